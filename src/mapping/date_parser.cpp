#include "mapping/date_parser.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <limits>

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
    const double centuryStart =
        double(civilDay(centuryStartFor(currentYear), 1, 1).time_since_epoch().count()) * msPerDay;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(patterns[i]), posix, status);
        auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), status);
        // ICU switches to the Julian calendar before 1582-10-15 unless told otherwise.
        calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
        calendar->setLenient(false);
        format->adoptCalendar(calendar.release());
        format->setLenient(false);
        format->set2DigitYearStart(centuryStart, status);
        if (U_FAILURE(status)) format.reset(); // cannot happen with these patterns; fail closed
        impl_->formats[i] = std::move(format);
    }
    if (impl_->formats[0]) impl_->scratch.reset(impl_->formats[0]->getCalendar()->clone());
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

DateParser::DateParser(int currentYear)
    : centuryStart_(centuryStartFor(currentYear)), icu_(currentYear) {}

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

    auto yearOf = [this](const Field &f) -> std::int64_t {
        if (f.digits == 2) {
            const std::int64_t century = centuryStart_ - ((centuryStart_ % 100) + 100) % 100;
            std::int64_t year = century + std::int64_t(f.value);
            if (year < centuryStart_) year += 100;
            return year;
        }
        return std::int64_t(f.value);
    };
    auto accept = [&](std::int64_t year, std::uint64_t month, std::uint64_t day) {
        if (year < 1 || year > maxYear || month < 1 || month > 12 || day < 1) return false;
        if (day > daysInMonth(year, unsigned(month))) return false;
        out = civilDay(year, unsigned(month), unsigned(day));
        return true;
    };
    if (separator == '-') {
        return accept(yearOf(fields[0]), fields[1].value, fields[2].value) ? Verdict::parsed
                                                                           : Verdict::failed;
    }
    const std::int64_t year = yearOf(fields[2]);
    if (accept(year, fields[0].value, fields[1].value)) return Verdict::parsed; // month first
    if (accept(year, fields[1].value, fields[0].value)) return Verdict::parsed; // day first
    return Verdict::failed;
}

std::optional<Day> DateParser::parse(std::string_view text) const {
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

} // namespace tv::mapping
