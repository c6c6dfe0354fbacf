// The texts a QFX document is made of: dates, amounts with two decimals, escaped texts. The
// writers work on a raw pointer into room reserved beforehand and return the end of what they
// wrote; they are inline because the writer calls them several times per transaction.
#pragma once

#include "base/decimal.h"
#include "base/short_copy.h"
#include "mapping/transaction.h"
#include "qfx/qfx_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tv::qfx::detail {

// The amount text computed by ICU's decimal number formatter from the exact value (never through
// a binary double). formatAmount takes a faster route for ordinary amounts; tests hold the two
// to identical results.
std::string formatAmountWithICU(const base::Decimal &amount);

// The two-decimal rounding done on the digits of a plain decimal text ("-1234.567").
std::string formatPlainAmount(std::string_view plain);

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days), in 64 bits
// so that every representable instant converts; std::chrono::year stops at 32767.
struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

inline CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<std::uint64_t>(z - era * 146097);
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

inline char *writeTwoDigits(char *out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// "yyyyMMdd": the year of the era (1 BC is year 1 of the era before, as the pattern letter "y"
// reads it), zero-padded to four digits.
inline char *writeDate(char *out, std::int64_t daysSinceEpoch) {
    const CivilDate date = civilFromDays(daysSinceEpoch);
    const std::uint64_t yearOfEra = date.year > 0 ? static_cast<std::uint64_t>(date.year)
                                                  : static_cast<std::uint64_t>(1 - date.year);
    if (yearOfEra < 10000) {
        // Four digits: every date a statement holds.
        out = writeTwoDigits(out, static_cast<unsigned>(yearOfEra / 100));
        out = writeTwoDigits(out, static_cast<unsigned>(yearOfEra % 100));
        out = writeTwoDigits(out, date.month);
        return writeTwoDigits(out, date.day);
    }
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), yearOfEra);
    out = std::copy(digits.data(), result.ptr, out);
    out = writeTwoDigits(out, date.month);
    return writeTwoDigits(out, date.day);
}

// Large enough for a 14-digit date-time with the longest possible year.
using DateTimeBuffer = std::array<char, 40>;

inline std::string_view dateTimeText(DateTimeBuffer &buffer, std::chrono::sys_seconds instant) {
    const std::int64_t seconds = instant.time_since_epoch().count();
    // Floor division: instants before 1970 belong to the earlier day.
    std::int64_t days = seconds / 86400;
    std::int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    char *out = writeDate(buffer.data(), days);
    out = writeTwoDigits(out, static_cast<unsigned>(secondOfDay / 3600));
    out = writeTwoDigits(out, static_cast<unsigned>(secondOfDay / 60 % 60));
    out = writeTwoDigits(out, static_cast<unsigned>(secondOfDay % 60));
    return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

inline std::string_view dayText(DateTimeBuffer &buffer, mapping::Day day) {
    const char *end = writeDate(buffer.data(), day.time_since_epoch().count());
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// Beyond this length the plain text is not built for the amount text; ICU takes the value in
// exponent form instead (1e-999999999 would otherwise need a billion-character string).
constexpr std::size_t kLongestPlainAmount = 4096;

// Room for the plain text of every ordinary amount; longer ones go to a string.
using PlainAmountBuffer = std::array<char, 64>;

// The amount's plain text ("-1234.5"): written into `buffer` when it fits, else built in `spill`.
// The view lasts as long as the one of the two it points into.
inline std::string_view plainAmountText(const base::Decimal &amount, PlainAmountBuffer &buffer,
                                        std::string &spill) {
    if (const std::size_t length = amount.tryWritePlain(buffer.data(), buffer.size()))
        return std::string_view(buffer.data(), length);
    spill = amount.toPlainString();
    return spill;
}

// Always inlined, so that a literal's copy folds to fixed moves.
[[gnu::always_inline]] inline char *writeText(char *out, std::string_view text) {
    return base::copyShort(out, text.data(), text.size());
}

// Whether any byte of the word is `byte`: the zero-byte test on the word xor that byte repeated.
inline bool hasByte(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const std::uint64_t x = word ^ (ones * byte);
    return ((x - ones) & ~x & highs) != 0;
}

// The escaped text; needs room for five bytes per byte of text.
inline char *writeEscaped(char *out, std::string_view text) {
    // Most texts have nothing to escape: the run before the first '&', '<' or '>' is found eight
    // bytes at a time and copied at once.
    std::size_t clean = 0;
    for (; clean + 8 <= text.size(); clean += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + clean, 8);
        if (hasByte(word, '&') || hasByte(word, '<') || hasByte(word, '>')) break;
    }
    out = writeText(out, text.substr(0, clean));
    for (const char c : text.substr(clean)) {
        switch (c) {
        case '&':
            out = writeText(out, "&amp;");
            break;
        case '<':
            out = writeText(out, "&lt;");
            break;
        case '>':
            out = writeText(out, "&gt;");
            break;
        default:
            *out++ = c;
        }
    }
    return out;
}

// The amount with exactly two decimals from its plain text. Up to two fraction digits only need
// zeros added (the plain text has no "-0" and no leading zeros); more take the rounding.
inline char *writeAmount(char *out, std::string_view plain) {
    const std::size_t point = plain.find('.');
    const std::size_t fraction = point == std::string_view::npos ? 0 : plain.size() - point - 1;
    if (fraction > 2) return writeText(out, formatPlainAmount(plain));
    out = writeText(out, plain);
    if (point == std::string_view::npos) *out++ = '.';
    for (std::size_t i = fraction; i < 2; ++i) *out++ = '0';
    return out;
}

} // namespace tv::qfx::detail
