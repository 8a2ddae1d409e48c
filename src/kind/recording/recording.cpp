#include "kind/recording/recording.h"

#include <cstring>

#include "ib/kind_keys.h"
#include "kind/kind_util.h"
#include "kind/reader_query.h"
#include "kind/recording/name_matcher.h"
#include "kind/sqlite_db.h"
#include "mbdb/mbdb.h"
#include "util/ib_util.h"
#include "util/wz_tool.h"

namespace ib {

namespace key = ib::keys::memos;

namespace {

const char kFile[] = "src/kind/recording/recording";
const char kDevicePath[] = "Media/Recordings/Recordings.db";
// The text after the last '/' of the memo's device path, when something follows it.
const char* LastComponent(const SqliteDb::Row& row, int i, std::string& scratch) {
    const char* stored = row.Text(i);
    const char* slash = stored != nullptr ? std::strrchr(stored, '/') : nullptr;
    return slash != nullptr && slash[1] != 0 ? slash + 1 : nullptr;
}

// The memos' columns, shown under their keys; a memo's "path" and "size" are those of the stored
// file found for it.
constexpr QueryColumn kRecordingColumns[] = {
    {"ZDATE", "ZDATE", key::kDate, shown::AppleDate},
    {"ZDURATION", "ZDURATION", key::kDuration, shown::Duration},
    {"ZPATH", "ZPATH", key::kName, LastComponent},
};
enum RecordingColumn { kDate, kDuration, kName };
constexpr ReaderQuery kRecordingQuery{"RecordingQuery",  kDevicePath,        "select ",
                                      kRecordingColumns, " from ZRECORDING", "ZRECORDING"};

struct MemoRows {
    std::vector<VoiceMemos*>* memos;
};

}  // namespace

Recording::~Recording() {
    for (VoiceMemos*& memo : memos_) TrackedDelete(kFile, __LINE__, memo);
}

plist_t Recording::GetData(Mbdb* mbdb, int /*typeFilter*/) {
    if (!memos_.empty() || Failed()) return ToPlist();
    mbdb_ = mbdb;
    const std::string path = KindUtil::LocateFirst(mbdb, kDevicePath);
    if (!path.empty()) Load(path);
    if (mbdb != nullptr && !memos_.empty()) MatchFiles(CheckedPtr(mbdb));
    return ToPlist();
}

void Recording::Load(const std::string& path) {
    static const std::string kUses = kRecordingQuery.Uses();
    static const std::string kSql = kRecordingQuery.Sql(nullptr);
    SqliteDb db(path, {kUses.c_str()});
    MemoRows rows{&memos_};
    db.ExecRows(kSql.c_str(), &Recording::OnRecordingRow, &rows);
}

std::vector<const ReaderQuery*> Recording::Queries() {
    return {&kRecordingQuery};
}

const std::string& VoiceMemos::Name() const {
    return texts[kName];
}

int Recording::OnRecordingRow(void* context, const SqliteDb::Row& row) {
    auto* rows = static_cast<MemoRows*>(context);
    auto* memos = rows->memos;
    auto* memo = new VoiceMemos;
    ReadTexts(kRecordingQuery, row, &memo->texts);
    memos->push_back(memo);
    return 0;
}

// Every memo with a name takes the first manifest record of the phone's own files, in file order,
// whose device path contains that name; a memo without a name takes none, nor does one whose name
// is longer than every path of the manifest. The walk ends once every memo that can have a file
// has it. One pass over each path finds all names in it at once.
void Recording::MatchFiles(const Mbdb* mbdb) {
    std::vector<std::string> names;
    names.reserve(memos_.size());
    std::size_t wanted = 0;
    const std::size_t longest = mbdb->LongestPath();
    for (const VoiceMemos* memo : memos_) {
        const std::string& name = CheckedPtr(memo)->Name();
        names.push_back(name.size() <= longest ? name : std::string());
        if (!names.back().empty()) ++wanted;
    }
    if (wanted == 0) return;
    NameMatcher matcher(names);
    std::vector<bool> matched(memos_.size(), false);
    std::size_t count = 0;
    for (const Mbdb::MBFileRecord* rec : *mbdb->GetRecords()) {
        if (count == wanted) break;
        if (!Mbdb::IsPhoneFile(CheckedPtr(rec))) continue;
        matcher.Scan(rec->path, [&](std::size_t id) {
            if (matched[id]) return;
            matched[id] = true;
            ++count;
            VoiceMemos* memo = memos_[id];
            memo->path = mbdb->StoredPath(rec);
            memo->size = WZGetFileSize(memo->path.c_str());
        });
    }
}

plist_t Recording::ToPlist() const {
    if (memos_.empty()) return nullptr;
    static const std::vector<int> kKeyColumns = KeyColumns(kRecordingQuery, key::kKeys);
    plist_t array = plist_new_array();
    for (const VoiceMemos* memo : memos_) {
        CheckedPtr(memo);
        plist_t dict = plist_new_dict();
        for (std::size_t k = 0; k < kKeyColumns.size(); ++k) {
            const char* name = key::kKeys[k];
            if (kKeyColumns[k] >= 0) {
                DictInsertString(dict, name, memo->texts[kKeyColumns[k]].c_str());
            } else if (name == key::kPath) {
                DictInsertString(dict, name, memo->path.c_str());
            } else if (name == key::kSize) {
                plist_dict_set_item(dict, name, plist_new_uint(memo->size));
            }
        }
        plist_array_append_item(array, dict);
    }
    return array;
}

}  // namespace ib
