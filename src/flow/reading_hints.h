// What the preview says about how a file was read: a Windows-1252 text that looks written in
// another code page, a UTF-8 text with a few bytes that are not, a UTF-16 text without a
// byte-order mark, rows a workbook hides.
#pragma once

#include "import/sheet_grid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tv::flow {

// ("encodingLooksWrong" | "bytesNotUtf8" | "unmarkedUtf16", message), in that order.
std::vector<std::pair<std::string, std::string>> readingHints(const import::ReadingNotes &notes);

struct HiddenRowsHint {
    std::string message;  // "The workbook hides rows 3, 4 and 7, which …"
    std::size_t firstRow; // the first of them, numbered as the preview numbers rows
};

// Rows the workbook hides among the data rows (from `firstDataRow` of the sheet): pending rows
// a bank hides look like any other row, so they are named (the first few, then a count). Nothing
// when none is hidden.
std::optional<HiddenRowsHint> hiddenRowsHint(const import::ReadingNotes &notes, std::size_t firstDataRow);

} // namespace tv::flow
