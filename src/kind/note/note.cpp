/*
 * Reads every note of the notes database into a fresh array of dictionaries, one per row. GetData
 * finds the stored file through the manifest and passes it to Load; when no file is found the
 * array stays empty. Load builds the SQL text, the uses text and the key-to-column map once, as
 * function statics, and runs the query. OnNoteRow turns each row into a dictionary by walking the
 * kind's keys in their order. Nothing is kept between calls.
 */
#include "kind/note/note.h"

#include "ib/kind_keys.h"
#include "kind/kind_util.h"
#include "kind/reader_query.h"
#include "kind/sqlite_db.h"
#include "util/ib_util.h"

namespace ib {

namespace key = ib::keys::notes;

namespace {

const char kDevicePath[] = "Library/Notes/notes.sqlite";
// Every note, also one whose body row is gone: its body is empty. Every column is shown under its
// key.
constexpr QueryColumn kNoteColumns[] = {
    {"t.ZCREATIONDATE", "ZCREATIONDATE", key::kCreateDate, shown::AppleDate},
    {"t.ZMODIFICATIONDATE", "ZMODIFICATIONDATE", key::kModifyDate, shown::AppleDate},
    {"t.ztitle", "ztitle", key::kTitle, shown::Text},
    {"b.ZCONTENT", "ZCONTENT", key::kBody, shown::Text},
};
// The left join keeps notes without a body row: their ZCONTENT is SQL NULL and shows as empty. The
// last two texts map the aliases to tables and name what the join reads.
constexpr ReaderQuery kNoteQuery{"NoteQuery",
                                 kDevicePath,
                                 "select ",
                                 kNoteColumns,
                                 " from ZNOTE t left join ZNOTEBODY b on t.zbody = b.Z_PK",
                                 "t ZNOTE b ZNOTEBODY",
                                 "t: ZBODY; b: Z_PK"};

struct NoteRows {
    plist_t array;
    const std::vector<int>* keyColumns;
    std::string scratch;
};

}  // namespace

plist_t Note::GetData(Mbdb* mbdb, int /*typeFilter*/) {
    plist_t array = plist_new_array();
    const std::string path = KindUtil::LocateFirst(mbdb, kDevicePath);
    if (!path.empty()) Load(path, array);
    return array;
}

void Note::Load(const std::string& path, plist_t array) {
    static const std::string kUses = kNoteQuery.Uses();
    static const std::string kSql = kNoteQuery.Sql(nullptr);
    // For each key of key::kKeys, in order, the column filling it or -1; a key no column fills is
    // left out of every note's dictionary.
    static const std::vector<int> kKeyColumns = KeyColumns(kNoteQuery, key::kKeys);
    SqliteDb db(path, {kUses.c_str()});
    // One scratch serves all rows, since each shown text is copied into the dictionary before the
    // next column is read.
    NoteRows rows{array, &kKeyColumns, {}};
    db.ExecRows(kSql.c_str(), &Note::OnNoteRow, &rows);
}

std::vector<const ReaderQuery*> Note::Queries() {
    return {&kNoteQuery};
}

int Note::OnNoteRow(void* context, const SqliteDb::Row& row) {
    auto* rows = static_cast<NoteRows*>(context);
    plist_t dict = plist_new_dict();
    for (int column : *rows->keyColumns) {
        if (column >= 0) PutColumn(dict, kNoteQuery, column, row, rows->scratch);
    }
    plist_array_append_item(rows->array, dict);
    return 0;
}

}  // namespace ib
