// XLSX workbooks to sheet grids: one grid per worksheet, in the workbook's order, each cell at its
// row and column with its stored text (shared and inline strings resolved, numbers and dates as
// the file writes them). Nothing is interpreted or trimmed; numbers in cells formatted as dates are
// marked as date serials beside their text (SheetGrid's date cells).
#pragma once

#include "base/result.h"
#include "import/sheet_grid.h"

#include <cstddef>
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

// How large worksheets are read: with helper threads, each part is inflated on the calling thread
// and parsed in segments cut at row starts on the helpers, while the call still returns only when
// every grid is done. The grids and every failure are exactly those of the reading in order, which
// small parts (below `minPartBytes` inflated) and a machine with one core always use.
struct XLSXImportThreads {
    unsigned workers = 0; // 0: everything in order on the calling thread
    std::size_t segmentBytes = std::size_t{256} << 10;
    std::uint64_t minPartBytes = std::uint64_t{2} << 20;
    std::size_t headBytes = std::size_t{4} << 10; // bytes past a cut searched for its row tag

    // Two helpers where the machine has two cores or more, none otherwise.
    static XLSXImportThreads automatic();
};

namespace XLSXImporter {

// All worksheets of the workbook, or the first failure; never a partial result. Without a
// XLSXImportThreads everything runs in order on the calling thread.
[[nodiscard]] Result<std::vector<SheetGrid>, XLSXImportError>
importGrids(const std::filesystem::path &file);
[[nodiscard]] Result<std::vector<SheetGrid>, XLSXImportError>
importGrids(const std::filesystem::path &file, const XLSXImportLimits &limits);
[[nodiscard]] Result<std::vector<SheetGrid>, XLSXImportError>
importGrids(const std::filesystem::path &file, const XLSXImportLimits &limits,
            const XLSXImportThreads &threads);

} // namespace XLSXImporter

} // namespace tv::import
