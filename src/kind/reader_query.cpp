/*
 * Turns each reader's table of QueryColumn rows into its SQL text, its uses text and the texts of
 * a row's columns. Reads parses a query's alias list and collects, per table, the columns read:
 * from plain select expressions, from each column's reads text and from the query's tailReads.
 * Uses and ReadColumns print or list that collection. Sql joins head, selects and tail, putting a
 * column's absent expression in its place where the Schema shows its table lacks the needed
 * column. ReaderQueries gathers the queries of every reader.
 */
#include "kind/reader_query.h"

#include <strings.h>

#include <cstring>

#include "kind/calendar/calendar.h"
#include "kind/call/call_history.h"
#include "kind/contact/contact.h"
#include "kind/kind_util.h"
#include "kind/note/note.h"
#include "kind/photo/photo.h"
#include "kind/recording/recording.h"
#include "kind/safari/history.h"
#include "kind/sms/sms.h"
#include "kind/sms/sms_attachment.h"
#include "util/ib_util.h"

namespace ib {

namespace shown {

const char* Text(const SqliteDb::Row& row, int i, std::string& /*scratch*/) {
    return row.Text(i);
}

const char* AppleDate(const SqliteDb::Row& row, int i, std::string& scratch) {
    scratch = KindUtil::AppleDate(row.Text(i));
    return scratch.c_str();
}

const char* UnixDate(const SqliteDb::Row& row, int i, std::string& scratch) {
    scratch = KindUtil::UnixDate(row.Text(i));
    return scratch.c_str();
}

const char* AppleDateTyped(const SqliteDb::Row& row, int i, std::string& scratch) {
    // Written in place: the text ends at its NUL.
    scratch.resize(20);
    // The returned pointer is scratch's own buffer, so ReadTexts takes scratch over by swapping
    // rather than copying.
    return KindUtil::AppleDateInto(row, i, &scratch[0]);
}

const char* Duration(const SqliteDb::Row& row, int i, std::string& scratch) {
    // Number reads only the leading integer of the text: "61.7" shows as 00:01:01.
    scratch = KindUtil::Duration(KindUtil::Number(row.Text(i)));
    return scratch.c_str();
}

std::uint32_t Number32(const SqliteDb::Row& row, int i) {
    // The bits are kept: a stored -1 shows as 4294967295.
    return static_cast<std::uint32_t>(KindUtil::Number32(row, i));
}

}  // namespace shown

namespace {

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Only spaces are trimmed; tabs and newlines stay.
std::string Trim(const char* text) {
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    return std::string(begin, end);
}

// The words of a text separated by blanks.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

// The tables and the columns read of each, in the order first named.
class Reads {
  public:
    explicit Reads(const char* tables) { Within(tables); }

    // Aliases of the tables of one query from now on.
    void Within(const char* tables) {
        aliases_.clear();
        const std::vector<std::string> words = Words(tables);
        // One word is a table without alias; otherwise the words pair up, "t ZNOTE b ZNOTEBODY"
        // giving t to ZNOTE and b to ZNOTEBODY, and an odd last word is dropped.
        if (words.size() == 1) {
            aliases_.emplace_back("", words[0]);
            return;
        }
        for (std::size_t i = 0; i + 1 < words.size(); i += 2)
            aliases_.emplace_back(words[i], words[i + 1]);
    }

    // Aliases match without regard to case; an unknown alias, the empty one included, falls back
    // to the first table, and with no aliases the table is the empty name.
    const std::string& TableOf(const std::string& alias) const {
        for (const auto& a : aliases_) {
            if (strcasecmp(a.first.c_str(), alias.c_str()) == 0) return a.second;
        }
        static const std::string kNone;
        return aliases_.empty() ? kNone : aliases_.front().second;
    }

    // Tables match exactly, columns without regard to case; a repeated column keeps its first
    // place and spelling.
    void Add(const std::string& table, const std::string& column) {
        for (auto& t : read_) {
            if (t.first != table) continue;
            for (const std::string& c : t.second) {
                if (strcasecmp(c.c_str(), column.c_str()) == 0) return;
            }
            t.second.push_back(column);
            return;
        }
        read_.push_back({table, {column}});
    }

    // "alias.column" or "column": false for anything else.
    bool AddPlain(const std::string& select) {
        std::string text = select;
        const std::size_t as = text.find(" as ");
        if (as != std::string::npos) text.resize(as);
        const std::size_t dot = text.find('.');
        const std::string alias = dot == std::string::npos ? "" : text.substr(0, dot);
        const std::string column = dot == std::string::npos ? text : text.substr(dot + 1);
        if (column.empty()) return false;
        for (char c : alias + column) {
            if (!IsNameChar(c)) return false;
        }
        Add(TableOf(alias), column);
        return true;
    }

    // "alias: column column; alias: column".
    void AddNamed(const char* reads) {
        const std::string text = reads;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find(';', at);
            if (end == std::string::npos) end = text.size();
            const std::string part = text.substr(at, end - at);
            const std::size_t colon = part.find(':');
            if (colon != std::string::npos) {
                const std::string table = TableOf(Trim(part.substr(0, colon).c_str()));
                for (const std::string& column : Words(part.substr(colon + 1))) Add(table, column);
            }
            at = end + 1;
        }
    }

    std::vector<std::pair<std::string, std::string>> Pairs() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& t : read_) {
            for (const std::string& c : t.second) out.emplace_back(t.first, c);
        }
        return out;
    }

    // For the notes query this gives "ZNOTE: ZCREATIONDATE ZMODIFICATIONDATE ztitle ZBODY;
    // ZNOTEBODY: ZCONTENT Z_PK", tables in the order first named.
    std::string Text() const {
        std::string out;
        for (const auto& t : read_) {
            if (!out.empty()) out += "; ";
            out += t.first + ":";
            for (const std::string& c : t.second) out += " " + c;
        }
        return out;
    }

  private:
    std::vector<std::pair<std::string, std::string>> aliases_;
    std::vector<std::pair<std::string, std::vector<std::string>>> read_;
};

}  // namespace

// Tables are matched by exact name, and each table's columns are asked of the database on its
// first lookup only.
const TableColumns& Schema::Of(const char* table) {
    for (const auto& t : tables_) {
        if (t.first == table) return t.second;
    }
    tables_.emplace_back(table, TableColumns(db_, table));
    return tables_.back().second;
}

bool ReaderQuery::Built() const {
    // A computed tail may differ with the selects taken, so such a query is built like one with
    // optional columns.
    if (tailOf != nullptr) return true;
    for (std::size_t i = 0; i < count; ++i) {
        if (columns[i].needs != nullptr) return true;
    }
    return false;
}

std::string ReaderQuery::Sql(Schema* schema) const {
    const Reads aliases(tables);
    std::vector<std::string> selects;
    selects.reserve(count);
    std::string sql = head;
    for (std::size_t i = 0; i < count; ++i) {
        const QueryColumn& c = columns[i];
        const char* select = c.select;
        // needs is taken as "alias.column"; with a null schema every optional column takes its
        // absent expression.
        if (c.needs != nullptr) {
            const std::string needs = c.needs;
            const std::size_t dot = needs.find('.');
            const std::string& table = aliases.TableOf(needs.substr(0, dot));
            if (schema == nullptr || !schema->Of(table.c_str()).Has(needs.c_str() + dot + 1))
                select = c.absent;
        }
        if (i > 0) sql += ",";
        sql += select;
        selects.emplace_back(select);
    }
    // tailOf receives the selects actually taken, so a tail repeating one uses the absent form
    // wherever that was chosen.
    sql += tailOf != nullptr ? tailOf(selects) : std::string(tail);
    return sql;
}

namespace {

// A column with reads is taken by that text instead of its select; with withOptional false,
// columns with needs are skipped, so their reads are not counted.
void AddReads(const ReaderQuery& q, Reads& reads, bool withOptional = true) {
    reads.Within(q.tables);
    for (std::size_t i = 0; i < q.count; ++i) {
        const QueryColumn& c = q.columns[i];
        if (!withOptional && c.needs != nullptr) continue;
        if (c.reads != nullptr) {
            reads.AddNamed(c.reads);
        } else {
            reads.AddPlain(Trim(c.select));
        }
    }
    reads.AddNamed(q.tailReads);
}

}  // namespace

std::string ReaderQuery::Uses() const {
    Reads reads(tables);
    AddReads(*this, reads);
    return reads.Text();
}

std::vector<std::pair<std::string, std::string>> ReaderQuery::ReadColumns(bool optional) const {
    Reads reads(tables);
    // The optional list holds only the needs columns, never what their absent expressions read;
    // the other list holds everything else, the tail's reads included.
    if (!optional) {
        AddReads(*this, reads, false);
        return reads.Pairs();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* needs = columns[i].needs;
        if (needs == nullptr) continue;
        const char* dot = std::strchr(needs, '.');
        reads.Add(reads.TableOf(std::string(needs, dot)), dot + 1);
    }
    return reads.Pairs();
}

// Keys are compared by their text here, and the first column with the key wins.
int ReaderQuery::ColumnOf(const char* key) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (columns[i].key != nullptr && std::strcmp(columns[i].key, key) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// resize keeps what texts held, so a column without a text conversion, a number column included,
// keeps its earlier value and is empty only in a new vector.
void ReadTexts(const ReaderQuery& query, const SqliteDb::Row& row,
               std::vector<std::string>* texts) {
    texts->resize(query.count);
    std::string scratch;
    for (std::size_t i = 0; i < query.count; ++i) {
        const QueryColumn& c = query.columns[i];
        if (c.text == nullptr) continue;
        std::string& to = (*texts)[i];
        const char* text = c.text(row, static_cast<int>(i), scratch);
        if (text == nullptr) {
            to.clear();
        } else if (text == scratch.c_str()) {
            to.swap(scratch);
        } else {
            to.assign(text);
        }
    }
}

std::string UsesOf(std::initializer_list<const ReaderQuery*> queries) {
    // Starting with no tables, each query sets its own aliases; a table read by several queries
    // gets one entry with all their columns.
    Reads reads("");
    for (const ReaderQuery* q : queries) AddReads(*q, reads);
    return reads.Text();
}

std::vector<const ReaderQuery*> ReaderQueries() {
    std::vector<const ReaderQuery*> all;
    for (auto queries :
         {CallHistory::Queries, Contact::Queries, Sms::Queries, SmsAttachment::Queries,
          Note::Queries, History::Queries, Calendar::Queries, Recording::Queries, Photo::Queries}) {
        // The readers come in this fixed order, each one's queries in the order its Queries gives.
        for (const ReaderQuery* query : queries()) all.push_back(query);
    }
    return all;
}

}  // namespace ib
