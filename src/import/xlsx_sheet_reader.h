// Streams one worksheet part through expat straight into a SheetGrid: row numbers place the rows
// (absent rows become rows with no cells), column letters place the cells (columns before and
// between them become empty texts), and each cell contributes its stored text untouched.
// Numbers in date-formatted cells keep their stored text and are marked as date serials.
#pragma once

#include "base/result.h"
#include "import/sheet_grid.h"
#include "import/xlsx_package.h"
#include "import/xlsx_segments.h"
#include "import/xlsx_shared_strings.h"
#include "import/xlsx_styles.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tv::import::xlsx {

inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384; // XFD

// Memory the grids of one workbook may take together: every cell text, plus 4 bytes per cell
// (the empty ones that fill gaps included) and 16 per row. A small file whose cells sit far apart,
// or that repeats a long shared string, would otherwise blow up into gigabytes.
class GridBudget {
public:
    static constexpr std::uint64_t kDefaultBytes = std::uint64_t{1} << 30;
    explicit GridBudget(std::uint64_t bytes = kDefaultBytes) : remaining_(bytes), limit_(bytes) {}
    bool take(std::uint64_t bytes) {
        if (bytes > remaining_) return false;
        remaining_ -= bytes;
        return true;
    }
    std::uint64_t limit() const { return limit_; }
    std::uint64_t remaining() const { return remaining_; }

private:
    std::uint64_t remaining_;
    std::uint64_t limit_;
};

// The column number of upper- or lower-case column letters (A = 1, AA = 27); 0 when the text is
// not 1 to 3 letters or lies beyond XFD.
std::uint32_t columnNumber(std::string_view letters);

// With threads that want the part (large enough), it is read in segments on helper threads; the
// grid and every failure are those of the ordered reading. Numbers in cells whose format shows a
// date are marked as date serials of the styles' date system.
[[nodiscard]] Result<SheetGrid, PartError> readWorksheet(Package &package, const SheetEntry &sheet,
                                                         const SharedStrings *sharedStrings,
                                                         const DateStyles &styles, GridBudget &budget,
                                                         const ReadThreads &threads = {});

} // namespace tv::import::xlsx
