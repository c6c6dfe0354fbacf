// Mapping a sheet while its memory goes back to the system, for a one-time conversion: the peak
// then holds the sheet or the mapped rows, not both.
#pragma once

#include "flow/row_review.h"
#include "import/sheet_grid.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_mapper.h"

#include <cstddef>

namespace tv::flow {

// Maps the data rows (from `firstDataRow` of `grid` on) into `review`, giving each part's rows
// back as soon as they are mapped and keeping their balance cells; the sheet is empty afterwards,
// also when the mapping fails (the review then holds no rows either, and the failure goes on).
void mapReleasingSheet(import::SheetGrid &grid, std::size_t firstDataRow, import::RowView headerRow,
                       import::RowRange dataRows, const mapping::MappingProfile &profile,
                       mapping::MappingContext context, RowReview &review);

} // namespace tv::flow
