#include "mapping/date_pattern.h"

#include <chrono>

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
    fields.day = fields.day || (dayOfMonth && month);
    return fields;
}

std::optional<std::string> datePatternProblem(std::string_view pattern) {
    if (pattern.empty() || datePatternFields(pattern).day) return std::nullopt;
    return "The date pattern \u201C" + std::string(pattern) +
           "\u201D names no day: it needs a day (d) and a month (M or MMM), or a day of the year (D).";
}

std::int64_t yearNotAfter(unsigned month, unsigned day, Day today) {
    const std::chrono::year_month_day now{today};
    std::int64_t year = int(now.year());
    const bool later = month > unsigned(now.month()) || (month == unsigned(now.month()) && day > unsigned(now.day()));
    if (later) --year;
    if (month == 2 && day == 29)
        while (!std::chrono::year(int(year)).is_leap()) --year;
    return year;
}

} // namespace tv::mapping
