/*
 * Puts into words what the reading of a date column left open. One hint names the years given to
 * dates whose pattern has none, the other says that a whole column could be read in either order.
 * Both depend only on their arguments, and no hint means nothing to say.
 */
#include "flow/date_hints.h"

#include "mapping/date_pattern.h"

#include <chrono>
#include <set>

namespace tv::flow {

std::vector<int> yearsWithoutYear(const mapping::DateFormat &format, const std::vector<mapping::MappedRow> &rows) {
    // An empty pattern is turned away before its fields are looked up.
    if (format.pattern.empty() || mapping::datePatternFields(format.pattern).year) return {};
    // The set drops repeats and sorts, so rows dated 2026, 2025, 2026 give 2025, 2026.
    std::set<int> years;
    for (const auto &row : rows)
        if (const auto *transaction = row.transaction())
            years.insert(int(std::chrono::year_month_day{transaction->date}.year()));
    return {years.begin(), years.end()};
}

std::optional<std::string> datesWithoutYearHint(const mapping::DateFormat &format,
                                                const std::vector<mapping::MappedRow> &rows) {
    const std::vector<int> years = yearsWithoutYear(format, rows);
    if (years.empty()) return std::nullopt;
    std::string list;
    std::size_t i = 0;
    for (const int year : years) {
        if (i > 0) list += i + 1 == years.size() ? " and " : ", ";
        list += std::to_string(year);
        ++i;
    }
    return "The dates have no year: they were read in " + list +
           (years.size() == 1 ? ", the latest year that does not put them after today."
                              : ", the latest years that do not put them after today.");
}

std::optional<std::string> datesAmbiguousHint(const mapping::DateFormat &format,
                                              const mapping::DateColumnEvidence &evidence, std::string_view locale) {
    // Passing this test also guarantees that bothWays holds a value, which the text below
    // dereferences. Its position counts from 0, so 4 is shown as row 5.
    if (!format.isAutomatic() || evidence.dayFirstOnly || evidence.monthFirstOnly || !evidence.bothWays ||
        mapping::writesMonthFirst(locale))
        return std::nullopt;
    return "Every date can be read day first or month first (row " + std::to_string(*evidence.bothWays + 1) +
           " is the first); they were read month first. If they are day first, set the profile's date order "
           "to day first.";
}

} // namespace tv::flow
