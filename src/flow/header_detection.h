// Which row of a freshly opened file holds the column headers.
#pragma once

#include "import/sheet_grid.h"
#include "mapping/mapping_profile.h"
#include "store/app_state.h"

#include <cstddef>

namespace tv::flow {

// Header-row detection: the first row, not the last, that keeps at least two non-blank cells of
// which at least 60% are label-like (not a number once commas are removed, at most 40
// characters, at least one letter); 0 when none qualifies.
std::size_t detectHeaderRow(import::RowRange rows);

// The header row a sheet opens with: the row remembered for the profile when the sheet has that
// many rows, else the detected one.
std::size_t initialHeaderRow(import::RowRange rows, const store::AppState &state, const mapping::MappingProfile *profile);

} // namespace tv::flow
