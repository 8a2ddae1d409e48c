// A reader's query as one table of its columns. Each row gives the column's select expression (as
// it stands in the SQL text, with the blanks before it), the name SQLite gives the column, the key
// of the kind's dictionary it fills (none for a column that the reader's own code uses: an id to
// group by, a flag, a join) and how its value is shown:
//
//     constexpr QueryColumn kCallColumns[] = {
//         {"name", "name", key::kName, shown::Text},
//         {"duration", "duration", key::kDuration, shown::Duration},
//     };
//     constexpr ReaderQuery kCallQuery{"CallQuery", kDevicePath, "select ", kCallColumns,
//                                      " from call", "call"};
//
// From it follow the SQL text (the head, the select expressions joined by "," and the tail), the
// columns' indices (their positions in the table), the names, and the tables and columns the query
// reads (SqliteDb's uses): a plain column "t.x" or "x" reads x of the table of alias t or of the
// query's first table, an expression names what it reads, and the tail names what the joins and
// conditions read. A row is read into a dictionary through the table: each key of the kind, in
// the order of its keys, takes the shown value of the column that fills it, or what the reader's
// code gives for a key no column fills and for a key whose column has no conversion of its own
// (a value made from several columns, such as a date in its row's time zone).
//
// Showing one more column of a device database is one row here (with its conversion), its key in
// ib/kind_keys.h (and in that kind's kKeys, at its place), and the program's field and column.
#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kind/sqlite_db.h"
#include "kind/table_columns.h"
#include "util/ib_util.h"

namespace ib {

// The text a column shows under its key, from column i of a row; null for the empty text. scratch
// holds a text made for the row and stays valid until the next call with it.
using TextOf = const char* (*)(const SqliteDb::Row& row, int i, std::string& scratch);
// An unsigned integer a column shows under its key.
using NumberOf = std::uint32_t (*)(const SqliteDb::Row& row, int i);

// The conversions shared by the readers.
namespace shown {
// The text as stored.
const char* Text(const SqliteDb::Row& row, int i, std::string& scratch);
// Seconds since 2001-01-01 or since 1970-01-01 as local time text; empty for no date.
const char* AppleDate(const SqliteDb::Row& row, int i, std::string& scratch);
const char* UnixDate(const SqliteDb::Row& row, int i, std::string& scratch);
// As AppleDate, an integer stored as one taken as it is, a real's integer part straight.
const char* AppleDateTyped(const SqliteDb::Row& row, int i, std::string& scratch);
// Whole seconds as "hh:mm:ss".
const char* Duration(const SqliteDb::Row& row, int i, std::string& scratch);
// The signed 32-bit number, as the unsigned integer of its bits.
std::uint32_t Number32(const SqliteDb::Row& row, int i);
}  // namespace shown

struct QueryColumn {
    const char* select;         // the expression, with the blanks before it in the SQL text
    const char* name;           // the name SQLite gives the column
    const char* key = nullptr;  // the key the column fills; null for one the reader's code uses
    TextOf text = nullptr;      // a text shown under key, or
    NumberOf number = nullptr;  // an unsigned integer shown under key
    // What an expression reads, "alias: column column; alias: column" (a plain column says it
    // itself).
    const char* reads = nullptr;
    // A column that not every version of its table has: "alias.column" names it, and absent is the
    // expression the select takes in its place where the table lacks it.
    const char* needs = nullptr;
    const char* absent = nullptr;

    constexpr QueryColumn(const char* select, const char* name) : select(select), name(name) {}
    // A column whose text under key the reader's code makes (from more than this column).
    constexpr QueryColumn(const char* select, const char* name, const char* key)
        : select(select), name(name), key(key) {}
    constexpr QueryColumn(const char* select, const char* name, const char* key, TextOf text)
        : select(select), name(name), key(key), text(text) {}
    constexpr QueryColumn(const char* select, const char* name, const char* key, NumberOf number)
        : select(select), name(name), key(key), number(number) {}
    // The same column reading what reads names.
    constexpr QueryColumn Reads(const char* what) const {
        QueryColumn c = *this;
        c.reads = what;
        return c;
    }
    // The same column, or otherwise where the table of alias.column lacks the column.
    constexpr QueryColumn Or(const char* aliasColumn, const char* otherwise) const {
        QueryColumn c = *this;
        c.needs = aliasColumn;
        c.absent = otherwise;
        return c;
    }
};

// Which tables of a database have which columns, each table asked once.
class Schema {
  public:
    explicit Schema(SqliteDb& db) : db_(db) {}
    const TableColumns& Of(const char* table);

  private:
    SqliteDb& db_;
    std::vector<std::pair<std::string, TableColumns>> tables_;
};

struct ReaderQuery {
    const char* name;        // for messages
    const char* devicePath;  // the database it runs on
    const char* head;        // "select " and anything before the first column
    const QueryColumn* columns;
    std::size_t count;
    const char* tail;  // " from ..." to the end
    // The tables by alias, "alias table alias table", the first the one of plain columns without
    // alias (one name alone: that table, without alias).
    const char* tables;
    const char* tailReads = "";  // what the tail reads, "alias: column; alias: column"
    // Puts the tail together from the select expressions taken, where it repeats one of them.
    std::string (*tailOf)(const std::vector<std::string>& selects) = nullptr;

    template <std::size_t N>
    constexpr ReaderQuery(const char* name, const char* devicePath, const char* head,
                          const QueryColumn (&columns)[N], const char* tail, const char* tables,
                          const char* tailReads = "",
                          std::string (*tailOf)(const std::vector<std::string>&) = nullptr)
        : name(name),
          devicePath(devicePath),
          head(head),
          columns(columns),
          count(N),
          tail(tail),
          tables(tables),
          tailReads(tailReads),
          tailOf(tailOf) {}

    // Whether the text depends on the database (a column not every version has).
    bool Built() const;
    // The SQL text on a database whose tables schema describes; a query that is not built needs
    // none (null).
    std::string Sql(Schema* schema) const;
    // The tables and columns it reads, as SqliteDb takes them.
    std::string Uses() const;
    // The columns it reads, each as its table and name: those it reads only where the table has
    // them (optional), or all the others.
    std::vector<std::pair<std::string, std::string>> ReadColumns(bool optional) const;
    // The column that fills key, or -1.
    int ColumnOf(const char* key) const;
};

// For each key of a kind, in order, the column of query that fills it, or -1.
template <std::size_t N>
std::vector<int> KeyColumns(const ReaderQuery& query, const char* const (&keys)[N]) {
    std::vector<int> out;
    out.reserve(N);
    for (const char* key : keys) out.push_back(query.ColumnOf(key));
    return out;
}

// The texts the columns of a row show, by column (empty for a column without a text).
void ReadTexts(const ReaderQuery& query, const SqliteDb::Row& row, std::vector<std::string>* texts);

// Puts the value column i of a row shows into dict under the column's key.
inline void PutColumn(plist_t dict, const ReaderQuery& query, int i, const SqliteDb::Row& row,
                      std::string& scratch) {
    const QueryColumn& c = query.columns[i];
    if (c.number != nullptr) {
        plist_dict_set_item(dict, c.key, plist_new_uint(c.number(row, i)));
    } else if (c.text != nullptr) {
        DictInsertString(dict, c.key, c.text(row, i, scratch));
    }
}

// The uses of several queries on one database, as one text.
std::string UsesOf(std::initializer_list<const ReaderQuery*> queries);

// Every query of every reader.
std::vector<const ReaderQuery*> ReaderQueries();

}  // namespace ib
