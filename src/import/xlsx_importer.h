// XLSX workbooks to sheet grids: one grid per worksheet, in the workbook's order, each cell at its
// row and column with its stored text (shared and inline strings resolved, numbers and dates as
// the file writes them). Nothing is interpreted or trimmed.
#pragma once

#include "base/result.h"
#include "import/sheet_grid.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tv::import {

struct XLSXImportError {
    enum class Kind {
        fileNotReadable, // missing, unreadable, not a ZIP archive, or a ZIP without a workbook
        noWorksheets,    // a workbook without a single worksheet
        partNotReadable, // a part of the package failed; `detail` says which and why
    };
    Kind kind = Kind::fileNotReadable;
    std::string detail;

    // A whole sentence for the user, such as "The file is not an XLSX workbook.".
    std::string description() const;

    bool operator==(const XLSXImportError &) const = default;
};

// Bounds that keep a hostile file from taking unbounded time or memory. Real workbooks stay far
// below them; tests lower them.
struct XLSXImportLimits {
    std::uint64_t partBytes = std::uint64_t{1} << 30;    // one part, inflated
    std::uint64_t packageBytes = std::uint64_t{4} << 30; // all parts read, inflated
    std::uint64_t gridBytes = std::uint64_t{1} << 30;    // all grids: texts, 4 B a cell, 16 B a row
};

namespace XLSXImporter {

// All worksheets of the workbook, or the first failure; never a partial result.
[[nodiscard]] Result<std::vector<SheetGrid>, XLSXImportError>
importGrids(const std::filesystem::path &file);
[[nodiscard]] Result<std::vector<SheetGrid>, XLSXImportError>
importGrids(const std::filesystem::path &file, const XLSXImportLimits &limits);

} // namespace XLSXImporter

} // namespace tv::import
