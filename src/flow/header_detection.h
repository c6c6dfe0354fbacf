// Which row of a freshly opened file holds the column headers. The detection itself lives with the
// mapping (mapping/header_detection.h), where the proposal of a whole mapping uses it.
#pragma once

#include "import/sheet_grid.h"
#include "mapping/header_detection.h"
#include "mapping/mapping_profile.h"
#include "store/app_state.h"

#include <cstddef>

namespace tv::flow {

// The header row a sheet opens with: the row remembered for the profile when the sheet has that
// many rows, else the detected one.
std::size_t initialHeaderRow(import::RowRange rows, const store::AppState &state, const mapping::MappingProfile *profile);

} // namespace tv::flow
