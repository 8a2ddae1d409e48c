// SQLite's ascending order of numbers and NULL, for a reader that puts rows in order itself
// rather than through ORDER BY (whose sorter carries every column of every row). NULL comes
// first; integers and reals compare by value, an integer and a real exactly, as SQLite compares
// them. Texts and blobs are not taken: their order depends on the column's collation and, for a
// text, on the database's encoding, and a reader meeting one lets SQLite sort.
#pragma once

#include <cstdint>

#include "kind/sqlite_db.h"

namespace ib {

struct SqlKeyValue {
    enum Class : std::uint8_t { kNull, kInteger, kReal };
    Class type = kNull;
    std::int64_t integer = 0;
    double real = 0;
};

// Column i of the row as a key value; false for a text or a blob. Read the key columns of a row
// before anything reads them as text (which converts them).
bool ReadKeyValue(const SqliteDb::Row& row, int i, SqlKeyValue* out);

// Below 0, 0 or above 0 as a comes before, with or after b in ascending order.
int CompareKeyValues(const SqlKeyValue& a, const SqlKeyValue& b);

}  // namespace ib
