// Which row of a freshly opened file holds the column headers.
#pragma once

#include "import/sheet_grid.h"

#include <cstddef>
#include <string_view>

namespace tv::mapping {

// Header-row detection: the first row, not the last, that keeps at least two non-blank cells of
// which at least 60% are label-like (not a number once commas are removed, at most 40
// characters, at least one letter); 0 when none qualifies.
std::size_t detectHeaderRow(import::RowRange rows);

// The label test of that detection, for a trimmed, non-blank cell.
bool isLabelLike(std::string_view trimmed);

} // namespace tv::mapping
