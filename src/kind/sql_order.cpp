#include "kind/sql_order.h"

namespace ib {

namespace {

// An integer against a real, exactly (neither rounded to the other's type).
int CompareIntegerReal(std::int64_t i, double r) {
    // 2^63: every real at or beyond it is above every integer, every one below -2^63 below.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (r < -kTwo63) return 1;
    if (r >= kTwo63) return -1;
    // Here r's integer part fits: compare with it, and on equal parts the fraction decides.
    const auto whole = static_cast<std::int64_t>(r);
    if (i != whole) return i < whole ? -1 : 1;
    const auto asReal = static_cast<double>(i);
    return asReal < r ? -1 : (asReal > r ? 1 : 0);
}

}  // namespace

bool ReadKeyValue(const SqliteDb::Row& row, int i, SqlKeyValue* out) {
    switch (row.Type(i)) {
        case SQLITE_NULL:
            *out = SqlKeyValue{};
            return true;
        case SQLITE_INTEGER:
            out->type = SqlKeyValue::kInteger;
            return row.Integer(i, &out->integer);
        case SQLITE_FLOAT:
            // SQLite reads a NaN stored in a file as NULL, so a real here is a number.
            out->type = SqlKeyValue::kReal;
            return row.Real(i, &out->real);
        default:
            return false;
    }
}

int CompareKeyValues(const SqlKeyValue& a, const SqlKeyValue& b) {
    if (a.type == SqlKeyValue::kNull || b.type == SqlKeyValue::kNull)
        return (a.type == SqlKeyValue::kNull ? 0 : 1) - (b.type == SqlKeyValue::kNull ? 0 : 1);
    if (a.type == SqlKeyValue::kInteger && b.type == SqlKeyValue::kInteger)
        return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    if (a.type == SqlKeyValue::kReal && b.type == SqlKeyValue::kReal)
        return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    if (a.type == SqlKeyValue::kInteger) return CompareIntegerReal(a.integer, b.real);
    return -CompareIntegerReal(b.integer, a.real);
}

}  // namespace ib
