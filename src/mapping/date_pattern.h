// What a profile's ICU date pattern can name, read from its letters: whether it holds a year, and
// whether it names a day at all. A pattern without a year ("MMMM d", as card exports that leave
// out the current year write "September 15") reads its dates in the latest year that does not put
// them after today.
#pragma once

#include "mapping/transaction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv::mapping {

struct DatePatternFields {
    bool year = false; // y, Y, u, U or r
    bool day = false;  // a day of the month with a month (d with M or L), a day of the year (D), or g
};
// Letters inside quotes ('de', '' for a quote) are literal text, not fields.
DatePatternFields datePatternFields(std::string_view pattern);

// A pattern that cannot name a day ("MMMM yyyy", "HH:mm") is refused where it is set: the
// message says why. Nothing for an empty pattern (automatic) or one that names a day.
std::optional<std::string> datePatternProblem(std::string_view pattern);

// Whether the locale (an ICU or BCP 47 id) writes its short numeric dates month before day, as
// en_US does ("3/18/24"); false for day-first locales (fr, de, en_GB) and year-first ones.
bool writesMonthFirst(std::string_view locale);

// The latest year in which month/day is not after `today`; 29 February goes back to a leap year.
std::int64_t yearNotAfter(unsigned month, unsigned day, Day today);

} // namespace tv::mapping
