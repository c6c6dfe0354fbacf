/*
 * Answers questions about ICU date patterns without reading a date: which fields a pattern names,
 * whether they settle a day, and whether a locale's short format puts the month first. DateParser
 * uses the field scan to spot a pattern without a year, then yearNotAfter to choose the year of
 * each date it reads.
 */
#include "mapping/date_pattern.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <chrono>
#include <memory>

namespace tv::mapping {

DatePatternFields datePatternFields(std::string_view pattern) {
    bool quoted = false, dayOfMonth = false, month = false;
    DatePatternFields fields;
    for (const char c : pattern) {
        if (c == '\'') {
            quoted = !quoted; // '' inside or outside quotes toggles twice: a literal quote
            continue;
        }
        if (quoted) continue;
        switch (c) {
        case 'y': case 'Y': case 'u': case 'U': case 'r': fields.year = true; break;
        case 'd': dayOfMonth = true; break;
        case 'M': case 'L': month = true; break;
        case 'D': case 'g': fields.day = true; break;
        default: break;
        }
    }
    // A day of the month counts only together with a month: "d MMM" names a day, "MMM yyyy" does
    // not.
    fields.day = fields.day || (dayOfMonth && month);
    return fields;
}

std::optional<std::string> datePatternProblem(std::string_view pattern) {
    if (pattern.empty() || datePatternFields(pattern).day) return std::nullopt;
    return "The date pattern \u201C" + std::string(pattern) +
           "\u201D names no day: it needs a day (d) and a month (M or MMM), or a day of the year (D).";
}

bool writesMonthFirst(std::string_view locale) {
    const icu::Locale where(std::string(locale).c_str()); // takes "fr_FR" and "fr-FR" alike
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, where));
    const auto *simple = dynamic_cast<const icu::SimpleDateFormat *>(format.get());
    if (simple == nullptr) return true;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    std::string text;
    pattern.toUTF8String(text);
    const auto fields = [&text](char letter) { return text.find(letter); };
    const std::size_t month = std::min(fields('M'), fields('L')), day = fields('d'), year = fields('y');
    // A missing letter gives npos, the largest position, so a pattern without a year passes the
    // second test; "y-MM-dd" fails it.
    return month < day && !(year < month);
}

std::int64_t yearNotAfter(unsigned month, unsigned day, Day today) {
    const std::chrono::year_month_day now{today};
    std::int64_t year = int(now.year());
    const bool later = month > unsigned(now.month()) || (month == unsigned(now.month()) && day > unsigned(now.day()));
    // With today 2024-03-10, 11 March goes to 2023 and 10 March stays in 2024.
    if (later) --year;
    if (month == 2 && day == 29)
        while (!std::chrono::year(int(year)).is_leap()) --year;
    return year;
}

} // namespace tv::mapping
