// The preview's hints about how the sheet itself was read, beside the other hints of the flow.
#pragma once

#include "import/sheet_grid.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tv::flow {

struct HiddenRowsHint {
    std::string message;  // "The workbook hides rows 3, 4 and 7 of the preview; …"
    std::size_t firstRow; // the first of them, numbered as the preview numbers rows
};

// Rows the workbook hides among the data rows (from `firstDataRow` of the sheet): pending rows
// a bank hides look like any other row, so they are named (the first few, then a count). Nothing
// when none is hidden.
std::optional<HiddenRowsHint> hiddenRowsHint(const import::ReadingNotes &notes, std::size_t firstDataRow);

} // namespace tv::flow
