#include "mapping/date_parser.h"

#include "mapping/date_pattern.h"
#include "mapping/icu_memory.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tv::mapping {

Day civilDay(std::int64_t year, unsigned month, unsigned day) {
    // Days from civil (H. Hinnant): March-based years put the leap day last.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    // Past what a Day holds (years beyond +-5.8 million): the last or first day it can hold,
    // which the parser's range check refuses, rather than a day the count wraps round to.
    if (days > std::numeric_limits<Day::rep>::max()) return Day::max();
    if (days < std::numeric_limits<Day::rep>::min()) return Day::min();
    return Day{Day::duration{static_cast<Day::rep>(days)}};
}

namespace {

constexpr double msPerDay = 86'400'000.0;

int centuryStartFor(int currentYear) { return currentYear - 80; }

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr std::array<unsigned, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// The start of the century two-digit years fall in, as ICU wants it (milliseconds since 1970).
double centuryStartMs(int currentYear) {
    return double(civilDay(centuryStartFor(currentYear), 1, 1).time_since_epoch().count()) * msPerDay;
}

// A strict date format of the pattern in `locale`, in UTC and the proleptic Gregorian calendar (ICU
// switches to the Julian calendar before 1582-10-15 unless told otherwise); null when ICU refuses the
// pattern. Out of memory throws.
std::unique_ptr<icu::SimpleDateFormat> strictFormat(const std::string &pattern, const icu::Locale &locale,
                                                    double centuryStart) {
    UErrorCode status = U_ZERO_ERROR;
    auto format =
        madeOrThrow(std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), locale, status));
    auto calendar = madeOrThrow(std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), status));
    throwIfOutOfMemory(status);
    if (U_FAILURE(status)) return nullptr;
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    calendar->setLenient(false);
    format->adoptCalendar(calendar.release());
    format->setLenient(false);
    format->set2DigitYearStart(centuryStart, status);
    throwIfOutOfMemory(status);
    if (U_FAILURE(status)) return nullptr;
    return format;
}

} // namespace

struct IcuDateParser::Impl {
    // "M/d/y", "y-M-d", "d/M/y". The fourth pattern of the list, "M/d/yyyy", reads exactly like
    // the first once both use single letters, so trying it again could never change the outcome.
    std::array<std::unique_ptr<icu::SimpleDateFormat>, 3> formats;
    std::unique_ptr<icu::Calendar> scratch;
};

IcuDateParser::IcuDateParser(int currentYear) : impl_(std::make_unique<Impl>()) {
    static constexpr std::array<const char *, 3> patterns{"M/d/y", "y-M-d", "d/M/y"};
    const icu::Locale posix("en_US_POSIX");
    const double centuryStart = centuryStartMs(currentYear);
    // A refusal cannot happen with these patterns; a null format fails closed.
    for (std::size_t i = 0; i < patterns.size(); ++i) impl_->formats[i] = strictFormat(patterns[i], posix, centuryStart);
    if (impl_->formats[0]) impl_->scratch.reset(madeOrThrow(impl_->formats[0]->getCalendar()->clone()));
}

IcuDateParser::IcuDateParser(IcuDateParser &&) noexcept = default;
IcuDateParser &IcuDateParser::operator=(IcuDateParser &&) noexcept = default;
IcuDateParser::~IcuDateParser() = default;

std::optional<Day> IcuDateParser::parse(std::string_view text) const {
    if (text.empty() || !impl_->scratch) return std::nullopt;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    icu::Calendar &calendar = *impl_->scratch;
    for (const auto &format : impl_->formats) {
        if (!format) continue;
        calendar.clear();
        icu::ParsePosition position(0);
        // A first number of one or two digits is not a year: "23-01-15" is not 2023-01-15.
        if (&format == &impl_->formats[1] && u.indexOf(char16_t('-')) <= 2) continue;
        format->parse(u, calendar, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != u.length()) continue;
        // The strict calendar reports a day that does not exist (02/30) only when asked for it.
        UErrorCode status = U_ZERO_ERROR;
        const int era = calendar.get(UCAL_ERA, status);
        const int year = calendar.get(UCAL_YEAR, status);
        const int month = calendar.get(UCAL_MONTH, status) + 1;
        const int day = calendar.get(UCAL_DATE, status);
        const UDate instant = calendar.getTime(status);
        if (U_FAILURE(status) || era != icu::GregorianCalendar::AD) continue;
        const Day result = civilDay(year, unsigned(month), unsigned(day));
        // Round trip: the instant ICU computed is midnight of the day its fields name.
        if (double(result.time_since_epoch().count()) * msPerDay != instant) continue;
        return result;
    }
    return std::nullopt;
}

// The profile's ICU pattern, in English and in the profile's locale, read strictly as the
// reference patterns are.
//
// A pattern without a year is read with a leap year appended (so that 29 February reads), and the
// date then goes in the latest year that does not put it after today.
struct DateParser::Pattern {
    std::vector<std::unique_ptr<icu::SimpleDateFormat>> formats;
    std::unique_ptr<icu::Calendar> scratch;
    bool yearless = false;
    Day today;

    static constexpr std::string_view leapYearSuffix = " 2000";

    Pattern(const std::string &pattern, const std::string &locale, int currentYear, Day today)
        : yearless(!datePatternFields(pattern).year), today(today) {
        const double centuryStart = centuryStartMs(currentYear);
        const std::string read = yearless ? pattern + " yyyy" : pattern;
        std::vector<icu::Locale> locales{icu::Locale("en_US_POSIX")};
        if (!locale.empty()) locales.emplace_back(locale.c_str());
        for (const icu::Locale &where : locales)
            if (auto format = strictFormat(read, where, centuryStart)) formats.push_back(std::move(format));
        if (!formats.empty()) scratch.reset(madeOrThrow(formats.front()->getCalendar()->clone()));
    }

    std::optional<Day> parse(std::string_view text) const {
        if (text.empty() || !scratch) return std::nullopt;
        std::string withYear;
        if (yearless) {
            withYear.reserve(text.size() + leapYearSuffix.size());
            withYear.append(text).append(leapYearSuffix);
            text = withYear;
        }
        const icu::UnicodeString u =
            icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
        for (const auto &format : formats) {
            scratch->clear();
            icu::ParsePosition position(0);
            format->parse(u, *scratch, position);
            if (position.getErrorIndex() >= 0 || position.getIndex() != u.length()) continue;
            UErrorCode status = U_ZERO_ERROR;
            const int era = scratch->get(UCAL_ERA, status);
            const int year = scratch->get(UCAL_YEAR, status);
            const int month = scratch->get(UCAL_MONTH, status) + 1;
            const int day = scratch->get(UCAL_DATE, status);
            if (U_FAILURE(status) || era != icu::GregorianCalendar::AD) continue;
            if (yearless) return civilDay(yearNotAfter(unsigned(month), unsigned(day), today), unsigned(month), unsigned(day));
            return civilDay(year, unsigned(month), unsigned(day));
        }
        return std::nullopt;
    }
};

DateParser::DateParser(int currentYear, const DateFormat &format, bool ambiguousDayFirst, std::optional<Day> today)
    : centuryStart_(centuryStartFor(currentYear)), format_(format), ambiguousDayFirst_(ambiguousDayFirst),
      icu_(currentYear) {
    if (!format_.pattern.empty())
        pattern_ = std::make_unique<Pattern>(format_.pattern, format_.locale, currentYear,
                                             today.value_or(civilDay(currentYear, 12, 31)));
}

DateParser::DateParser(DateParser &&) noexcept = default;
DateParser &DateParser::operator=(DateParser &&) noexcept = default;
DateParser::~DateParser() = default;

namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Characters that ICU's number reading never takes after a field's digits and that cannot start
// what the pattern expects next: a date followed by one of them fails every pattern ("13.04.2024",
// "2024-01-05T10:30", "1/5/2024 10:30"). Anything else after digits ("e3", "%") goes to ICU.
bool endsDateFields(char c) {
    return isAsciiSpace(c) || c == '.' || c == ',' || c == ':' || c == 'T' || c == '/' || c == '-';
}

struct Field {
    std::uint64_t value = 0; // saturated far above any valid year
    std::size_t digits = 0;
};

Field readDigits(std::string_view text, std::size_t &i) {
    Field f;
    while (i < text.size() && isDigit(text[i])) {
        if (f.value < 1'000'000'000'000ULL) f.value = f.value * 10 + unsigned(text[i] - '0');
        ++f.digits;
        ++i;
    }
    return f;
}

} // namespace

DateParser::Verdict DateParser::parseFast(std::string_view text, Day &out) const {
    if (text.empty()) return Verdict::failed;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return Verdict::undecided; // other digits
    if (!isDigit(text[0])) return isAsciiSpace(text[0]) ? Verdict::undecided : Verdict::failed;

    std::array<Field, 3> fields;
    char separator = 0;
    std::size_t i = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0) {
            // ICU skips white space after a literal separator ("12/ 31/2024"), never before it.
            while (i < text.size() && isAsciiSpace(text[i])) ++i;
            if (i == text.size()) return Verdict::failed;
            if (!isDigit(text[i])) return Verdict::undecided; // a sign: let ICU judge
        }
        fields[k] = readDigits(text, i);
        if (k < 2) {
            if (i == text.size()) return Verdict::failed;
            const char c = text[i];
            if ((c == '/' || c == '-') && (separator == 0 || c == separator)) {
                separator = c;
                ++i;
            } else {
                return endsDateFields(c) ? Verdict::failed : Verdict::undecided;
            }
        } else if (i < text.size()) {
            return endsDateFields(text[i]) ? Verdict::failed : Verdict::undecided;
        }
    }

    auto yearOf = [this](const Field &f) { return this->yearOf(f.value, f.digits); };
    auto accept = [&](std::int64_t year, std::uint64_t month, std::uint64_t day) {
        if (year < 1 || year > maxYear || month < 1 || month > 12 || day < 1) return false;
        if (day > daysInMonth(year, unsigned(month))) return false;
        out = civilDay(year, unsigned(month), unsigned(day));
        return true;
    };
    if (separator == '-') {
        if (fields[0].digits <= 2) return Verdict::failed; // not a year: "23-01-15"
        return accept(yearOf(fields[0]), fields[1].value, fields[2].value) ? Verdict::parsed
                                                                           : Verdict::failed;
    }
    const std::int64_t year = yearOf(fields[2]);
    if (ambiguousDayFirst_ && accept(year, fields[1].value, fields[0].value)) return Verdict::parsed;
    if (accept(year, fields[0].value, fields[1].value)) return Verdict::parsed; // month first
    if (accept(year, fields[1].value, fields[0].value)) return Verdict::parsed; // day first
    return Verdict::failed;
}

std::int64_t DateParser::yearOf(std::uint64_t value, std::size_t digits) const {
    if (digits == 2) {
        const std::int64_t century = centuryStart_ - ((centuryStart_ % 100) + 100) % 100;
        std::int64_t year = century + std::int64_t(value);
        if (year < centuryStart_) year += 100;
        return year;
    }
    return std::int64_t(value);
}

std::optional<Day> DateParser::parseBase(std::string_view text) const {
    // ICU reads years up to 144683, but a posting date past 9999 is a typo, and DTPOSTED has room
    // for four year digits only: such a row is an error rather than a date in the year 20245.
    static constexpr Day lastDay = std::chrono::sys_days(std::chrono::year(9999) / 12 / 31);
    Day day;
    switch (parseFast(text, day)) {
    case Verdict::parsed: return day <= lastDay ? std::optional<Day>(day) : std::nullopt;
    case Verdict::failed: return std::nullopt;
    case Verdict::undecided: break;
    }
    const auto parsed = icu_.parse(text);
    if (parsed && *parsed > lastDay) return std::nullopt;
    return parsed;
}

namespace {

constexpr Day kLastDay = std::chrono::sys_days(std::chrono::year(9999) / 12 / 31);

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// An English month name, full or abbreviated ("Jan", "Sept", "January"), letter case ignored;
// 0 for anything else.
unsigned monthNamed(std::string_view word) {
    static constexpr std::array<std::string_view, 12> names{"january", "february", "march",     "april",
                                                            "may",     "june",     "july",      "august",
                                                            "september", "october", "november", "december"};
    if (word.size() < 3) return 0;
    std::string lower;
    for (const char c : word) lower += lowerAscii(c);
    for (unsigned m = 0; m < 12; ++m) {
        if (lower == names[m] || lower == names[m].substr(0, 3)) return m + 1;
        if (m == 8 && lower == "sept") return 9;
    }
    return 0;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c); });
}

std::uint64_t numberOf(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) value = value < 1'000'000'000'000ULL ? value * 10 + unsigned(c - '0') : value;
    return value;
}

// Where a time of day starts after a date ("2017-10-25 09:15:00", "2017-10-25T09:15",
// "01.04.2022 05:27:35 PM +01:00"): the position of the space or "T" before it; npos without one.
std::size_t timeStart(std::string_view text) {
    for (std::size_t p = 1; p + 4 < text.size() + 1; ++p) {
        if (text[p] != ' ' && text[p] != 'T') continue;
        std::size_t i = p + 1;
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t hourStart = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i - hourStart < 1 || i - hourStart > 2 || i >= text.size() || text[i] != ':') continue;
        // The rest: digits, colons, a fraction, AM/PM, a zone.
        const std::string_view rest = text.substr(i);
        if (rest.find_first_not_of("0123456789:.,+- ZAPMapm") == std::string_view::npos) return p;
    }
    return std::string_view::npos;
}

// The first two numbers of a numeric date with one or two digits each before a year of two or
// four ("25/03/2021", "05.03.21 10:00"); nothing for any other text.
std::optional<std::pair<std::uint64_t, std::uint64_t>> leadingNumbers(std::string_view text) {
    std::size_t i = 0;
    std::array<std::string_view, 3> fields;
    char separator = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        fields[k] = text.substr(start, i - start);
        if (fields[k].empty()) return std::nullopt;
        if (k < 2) {
            if (i == text.size() || (text[i] != '/' && text[i] != '.' && text[i] != '-')) return std::nullopt;
            if (separator != 0 && text[i] != separator) return std::nullopt;
            separator = text[i++];
        }
    }
    // Anything after the year (a time of day) does not change the order.
    if (i < text.size() && text[i] != ' ' && text[i] != 'T') return std::nullopt;
    if (fields[0].size() > 2 || fields[1].size() > 2 || (fields[2].size() != 2 && fields[2].size() != 4))
        return std::nullopt;
    return std::pair{numberOf(fields[0]), numberOf(fields[1])};
}

} // namespace

OrderEvidence orderEvidence(std::string_view text) {
    const auto numbers = leadingNumbers(text);
    if (!numbers) return OrderEvidence::none;
    const auto [a, b] = *numbers;
    if (a > 12 && a <= 31 && b >= 1 && b <= 12) return OrderEvidence::dayFirstOnly;
    if (b > 12 && b <= 31 && a >= 1 && a <= 12) return OrderEvidence::monthFirstOnly;
    return OrderEvidence::none;
}

bool readsBothWays(std::string_view text) {
    const auto numbers = leadingNumbers(text);
    if (!numbers) return false;
    const auto [a, b] = *numbers;
    return a != b && a >= 1 && a <= 12 && b >= 1 && b <= 12;
}

std::optional<Day> DateParser::parse(std::string_view text) const {
    if (pattern_) {
        if (auto day = pattern_->parse(text)) return *day <= kLastDay ? day : std::nullopt;
        const std::size_t cut = timeStart(text);
        if (cut == std::string_view::npos) return std::nullopt;
        auto day = pattern_->parse(text.substr(0, cut));
        return day && *day <= kLastDay ? day : std::nullopt;
    }
    if (format_.order) return parseMore(text, format_.order);
    if (auto day = parseBase(text)) return day;
    return parseMore(text, std::nullopt);
}

std::optional<Day> DateParser::parseMore(std::string_view text, std::optional<DateOrder> order) const {
    if (auto day = parseDateAlone(text, order)) return day;
    const std::size_t cut = timeStart(text);
    if (cut == std::string_view::npos) return std::nullopt;
    std::string_view date = text.substr(0, cut);
    while (!date.empty() && date.back() == ' ') date.remove_suffix(1);
    if (!order)
        if (auto day = parseBase(date)) return day;
    return parseDateAlone(date, order);
}

std::optional<Day> DateParser::parseDateAlone(std::string_view text, std::optional<DateOrder> order) const {
    const auto accept = [](std::int64_t year, std::uint64_t month, std::uint64_t day) -> std::optional<Day> {
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
        if (day > daysInMonth(year, unsigned(month))) return std::nullopt;
        return civilDay(year, unsigned(month), unsigned(day));
    };
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;

    // Eight digits: yyyyMMdd.
    if (text.size() == 8 && allDigits(text))
        return accept(std::int64_t(numberOf(text.substr(0, 4))), numberOf(text.substr(4, 2)), numberOf(text.substr(6, 2)));

    // Three words: numbers and at most one English month name, between separators.
    std::array<std::string_view, 3> words;
    std::size_t count = 0, i = 0;
    char numericSeparator = 0;
    bool mixedSeparators = false;
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size() && (isDigit(text[i]) || (text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
            ++i;
        if (i == start || count == 3) return std::nullopt;
        words[count++] = text.substr(start, i - start);
        const std::size_t gap = i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '/' || text[i] == '.' || text[i] == '-' || text[i] == ','))
            ++i;
        if (i == text.size()) {
            if (gap != text.size()) return std::nullopt; // "25.10.2017."
            break;
        }
        const std::string_view between = text.substr(gap, i - gap);
        if (between.empty()) return std::nullopt;
        if (between.size() == 1) {
            if (numericSeparator != 0 && numericSeparator != between[0]) mixedSeparators = true;
            numericSeparator = between[0];
        } else {
            mixedSeparators = true; // ", " and the like: only with a month name
        }
    }
    if (count != 3) return std::nullopt;

    unsigned named = 0;
    std::size_t namedAt = 3;
    for (std::size_t k = 0; k < 3; ++k)
        if (!allDigits(words[k])) {
            if (namedAt != 3) return std::nullopt;
            named = monthNamed(words[k]);
            if (named == 0) return std::nullopt;
            namedAt = k;
        }
    const auto yearWord = [this](std::string_view w) -> std::int64_t {
        if (w.size() != 2 && w.size() != 4) return 0;
        return yearOf(numberOf(w), w.size());
    };
    if (namedAt != 3) {
        // "04 Nov 2009", "23-Jan-15", "Nov 4, 2009", "2009-Nov-04".
        if (namedAt == 1) {
            if (words[0].size() == 4) return accept(yearWord(words[0]), named, numberOf(words[2]));
            if (words[0].size() > 2) return std::nullopt;
            return accept(yearWord(words[2]), named, numberOf(words[0]));
        }
        if (namedAt == 0 && words[1].size() <= 2) return accept(yearWord(words[2]), named, numberOf(words[1]));
        return std::nullopt;
    }
    if (mixedSeparators) return std::nullopt;
    // Numbers only. A first number of three or more digits is the year.
    const std::uint64_t a = numberOf(words[0]), b = numberOf(words[1]), c = numberOf(words[2]);
    if (words[0].size() >= 3) return words[0].size() == 4 ? accept(std::int64_t(a), b, c) : std::nullopt;
    if (order == DateOrder::yearFirst) return accept(yearWord(words[0]), b, c);
    const std::int64_t year = yearWord(words[2]);
    if (order == DateOrder::dayFirst) return accept(year, b, a);
    if (order == DateOrder::monthFirst) return accept(year, a, b);
    // Automatic, after the reference patterns failed: dots and dashes are written day first, and
    // a dashed month-first date is read when it can only be that.
    if (numericSeparator != '.' && numericSeparator != '-') return std::nullopt;
    if (auto day = accept(year, b, a)) return day;
    return numericSeparator == '-' ? accept(year, a, b) : std::nullopt;
}

} // namespace tv::mapping
