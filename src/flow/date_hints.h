// The preview's hints about how the date column was read, beside the other hints of the flow.
#pragma once

#include "mapping/date_format.h"
#include "mapping/row_mapper.h"
#include "mapping/transaction.h"

#include <optional>
#include <string>
#include <vector>

namespace tv::flow {

// With a date pattern that holds no year: the years the dates were placed in, said so that a
// wrong year is noticed ("The dates have no year: they were read in 2026, the latest year that
// does not put them after today."). Nothing for a pattern with a year or no dates read.
std::optional<std::string> datesWithoutYearHint(const mapping::DateFormat &format,
                                                const std::vector<mapping::MappedRow> &rows);
// Those years, in order; none for a pattern with a year or no dates read.
std::vector<int> yearsWithoutYear(const mapping::DateFormat &format, const std::vector<mapping::MappedRow> &rows);

// An automatic date column none of whose dates decides the order while some read as two different
// days ("05/03/2021"): they were read month first, which a user whose own dates are written day
// first (`locale`, "fr_FR") would not expect. Nothing otherwise, and nothing in a month-first
// locale, where that reading is the one the user expects. The hint's row is the first such date's.
std::optional<std::string> datesAmbiguousHint(const mapping::DateFormat &format,
                                              const mapping::DateColumnEvidence &evidence, std::string_view locale);

} // namespace tv::flow
