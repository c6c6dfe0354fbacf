// The preview's hints about how the date column was read, beside the other hints of the flow.
#pragma once

#include "mapping/date_format.h"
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

} // namespace tv::flow
