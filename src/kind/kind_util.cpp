/*
 * Shared helpers for the kind readers. They turn column text into 64- and 32-bit numbers, and
 * stored seconds (counted from the Apple epoch or from Unix time) into fixed-width date texts or
 * empty strings. They also format durations and locate a device file in the backup manifest.
 * Decomposed canonically decomposes UTF-8 text with utf8proc. The date helpers share DateSeconds,
 * which decides what counts as a numeric date, and the Into variants write into a caller buffer of
 * 20 bytes.
 */
#include "kind/kind_util.h"

#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/wz_base.h"
#include "mbdb/mbdb.h"
#include "util/ib_util.h"

namespace ib {

namespace {

// Takes ownership of text allocated with malloc and frees it; a null pointer gives an empty
// string.
std::string Take(char* text) {
    std::string out = text ? std::string(text) : std::string();
    std::free(text);
    return out;
}

}  // namespace

// Each NUL byte becomes a fixed three-byte sequence, so "a\0b" turns into five bytes. Text with no
// NUL is returned unchanged.
std::string KindUtil::Shown(const std::string& text) {
    if (text.find('\0') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out += c;
        }
    }
    return out;
}

std::int64_t KindUtil::Number(const char* value) {
    return ColumnToInt(value);
}

// A value outside the 32-bit range gives 0 instead of being truncated, so 3000000000 reads as 0.
std::int32_t KindUtil::Number32(const char* value) {
    const std::int64_t v = ColumnToInt(value);
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<std::int32_t>(v);
}

std::int64_t KindUtil::Number(const SqliteDb::Row& row, int i) {
    std::int64_t v = 0;
    // A column stored as an integer is used as it is; any other column falls back to parsing its
    // text.
    return row.Integer(i, &v) ? v : ColumnToInt(row.Text(i));
}

std::int32_t KindUtil::Number32(const SqliteDb::Row& row, int i) {
    const std::int64_t v = Number(row, i);
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<std::int32_t>(v);
}

const char* KindUtil::AppleDateInto(const SqliteDb::Row& row, int i, char out[20]) {
    std::int64_t seconds = 0;
    if (row.Integer(i, &seconds)) return AppleTimeInto(seconds, out);
    // A real is read as its text would be: SQLite writes it with 15 significant digits, and the
    // text's integer part is the date. Below 1e13 that rounding moves the value by at most 0.005,
    // so a real whose fraction is at most 0.9 away from its integer part gives that integer
    // part without the text; any other real (one beyond, near the next integer, infinite) goes
    // through its text.
    double real = 0;
    // For example, 700000000.5 has a fraction of 0.5 and gives 700000000. A value of 700000000.95
    // goes through its text instead.
    if (row.Real(i, &real) && real > -1e13 && real < 1e13) {
        // The cast truncates toward zero, so -5.3 gives a whole part of -5 and a fraction of -0.3,
        // which passes the check.
        const auto whole = static_cast<std::int64_t>(real);
        const double fraction = real - static_cast<double>(whole);
        if (fraction <= 0.9 && fraction >= -0.9) return AppleTimeInto(whole, out);
    }
    return AppleDateInto(row.Text(i), out);
}

bool KindUtil::DateSeconds(const char* value, std::int64_t* seconds) {
    *seconds = 0;
    // A null value counts as a date at second 0, while text that is not a number returns false.
    if (value == nullptr) return true;
    // A number as SQLite writes an integer or a real, with the blanks its numeric texts allow.
    const char* p = value;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    // Digits before and after the point are counted together, so ".5" passes but "." or "-" alone
    // fails.
    std::size_t digits = 0;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p, ++digits;
    }
    if (digits == 0) return false;
    bool exponent = false;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        // An 'e' with no digits after it rejects the whole text; "12e" gives false.
        if (!(*e >= '0' && *e <= '9')) return false;
        while (*e >= '0' && *e <= '9') ++e;
        p = e;
        exponent = true;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    // Anything after the number except trailing blanks rejects the text; "12abc" gives false.
    if (*p != 0) return false;
    if (!exponent) {
        *seconds = ColumnToInt(start);
        return true;
    }
    // A real in exponent form (1e9) is read whole, whatever the locale's decimal separator; one
    // beyond 64 bits has no date.
    if (*start == '+') ++start;
    const char* end = start;
    while (*end != 0 && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r') ++end;
    double v = 0;
    if (std::from_chars(start, end, v).ec != std::errc()) return false;
    // This bound keeps the cast below in range, and NaN fails it as well; "1e19" gives false.
    if (!(v > -9.0e18 && v < 9.0e18)) return false;
    *seconds = static_cast<std::int64_t>(v);
    return true;
}

std::string KindUtil::AppleDate(const char* value) {
    std::int64_t seconds = 0;
    // Text that is not a number gives an empty string, while null gives the date of second 0.
    return DateSeconds(value, &seconds) ? AppleTime(seconds) : std::string();
}

std::string KindUtil::UnixDate(const char* value) {
    std::int64_t seconds = 0;
    return DateSeconds(value, &seconds) ? UnixTime(seconds) : std::string();
}

const char* KindUtil::AppleDateInto(const char* value, char out[20]) {
    std::int64_t seconds = 0;
    if (!DateSeconds(value, &seconds)) {
        out[0] = 0;
        return out;
    }
    return AppleTimeInto(seconds, out);
}

const char* KindUtil::AppleTimeInto(std::int64_t seconds, char out[20]) {
    // A successful format ends the 19 characters with a terminator at index 19; a failure leaves
    // out empty. The buffer must therefore hold 20 bytes.
    out[FormatAppleTimeInto(seconds, out) ? 19 : 0] = 0;
    return out;
}

const char* KindUtil::UnixTimeInto(std::int64_t seconds, char out[20]) {
    out[FormatUnixTimeInto(seconds, out) ? 19 : 0] = 0;
    return out;
}

std::string KindUtil::AppleTime(std::int64_t seconds) {
    // The result is built from exactly 19 bytes, so this buffer needs no terminator.
    char out[19];
    return FormatAppleTimeInto(seconds, out) ? std::string(out, sizeof out) : std::string();
}

std::string KindUtil::UnixTime(std::int64_t seconds) {
    return LocalText(seconds);
}

std::string KindUtil::AppleWallClock(std::int64_t seconds) {
    std::int64_t unixSeconds = 0;
    // If adding the epoch offset overflows, the result is empty.
    if (__builtin_add_overflow(seconds, kAppleEpochUnixSeconds, &unixSeconds)) return std::string();
    // Values beyond half the 64-bit range are refused before they are converted to time_t.
    if (unixSeconds < LLONG_MIN / 2 || unixSeconds > LLONG_MAX / 2) return std::string();
    const time_t tt = static_cast<time_t>(unixSeconds);
    struct tm t;
    if (gmtime_r(&tt, &t) == nullptr) return std::string();
    const int year = t.tm_year + 1900;
    // Only years 0 to 9999 are formatted, which keeps the text at a fixed width.
    if (year < 0 || year > 9999) return std::string();
    char out[64];
    std::snprintf(out, sizeof out, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", year, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

std::string KindUtil::Duration(std::int64_t seconds) {
    // A negative duration or one above UINT32_MAX is shown as 0.
    if (seconds < 0 || seconds > static_cast<std::int64_t>(UINT32_MAX)) seconds = 0;
    return Take(FormatDuration(static_cast<std::uint32_t>(seconds)));
}

std::string KindUtil::LocalText(std::int64_t seconds) {
    char out[19];
    return FormatUnixTimeInto(seconds, out) ? std::string(out, sizeof out) : std::string();
}

std::string KindUtil::LocateFirst(const Mbdb* mbdb, const char* devicePath) {
    if (mbdb == nullptr) return std::string();
    return CheckedPtr(mbdb)->FindStoredFile(devicePath);
}

std::string KindUtil::Decomposed(const std::string& text, std::size_t* steps) {
    std::vector<utf8proc_int32_t> points;
    points.reserve(text.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t c = 0;
        // Invalid UTF-8 anywhere makes the whole result empty.
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
        if (n <= 0 || c < 0) return std::string();
        // utf8proc_NFD reads up to a NUL.
        if (c == 0) break;
        p += n;
        left -= n;
        utf8proc_int32_t parts[16];
        int boundary = 0;
        const utf8proc_ssize_t count =
            utf8proc_decompose_char(c, parts, 16, UTF8PROC_DECOMPOSE, &boundary);
        // Each code point may expand into at most 16 slots; a larger expansion gives an empty
        // result.
        if (count < 0 || count > 16) return std::string();
        points.insert(points.end(), parts, parts + count);
    }
    // Canonical order: within each run of marks (combining class above 0), the marks in
    // ascending class, marks of one class in the order they came; a starter never moves.
    std::size_t compared = 0;
    const auto classOf = [](utf8proc_int32_t c) {
        return utf8proc_get_property(c)->combining_class;
    };
    for (std::size_t i = 0; i < points.size();) {
        if (classOf(points[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < points.size() && classOf(points[end]) != 0) ++end;
        if (end - i > 1) {
            // A stable sort keeps marks of the same class in their input order. A mark of class
            // 230 followed by one of class 220 comes out with the 220 mark first.
            std::stable_sort(points.begin() + static_cast<std::ptrdiff_t>(i),
                             points.begin() + static_cast<std::ptrdiff_t>(end),
                             [&](utf8proc_int32_t a, utf8proc_int32_t b) {
                                 ++compared;
                                 return classOf(a) < classOf(b);
                             });
        }
        i = end;
    }
    // steps reports how many comparisons the sorts made, which is 0 when no run had two or more
    // marks.
    if (steps != nullptr) *steps = compared;
    std::string out;
    out.reserve(points.size() * 2);
    for (utf8proc_int32_t c : points) {
        utf8proc_uint8_t bytes[4];
        // This returns the byte length of the code point's UTF-8 encoding, from 1 to 4.
        const utf8proc_ssize_t n = utf8proc_encode_char(c, bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace ib
