// Mapping in parts, each into a buffer of its own, handed over in row order: `out` grows part by
// part instead of being made whole first, and a caller can let the sheet's memory go as its rows
// are mapped (see MappedPartDone).
#pragma once

#include "import/sheet_grid.h"
#include "mapping/transaction.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace tv::mapping {

class RowMapper;
struct MappingContext;
struct MappingProfile;

// `partDone(first, last)` hears on a mapping thread that data rows [first, last) are mapped and
// will not be read again (their memory can go): in order, one call at a time, each range starting
// where the one before ended, the last ending at the last row.
using MappedPartDone = std::function<void(std::size_t first, std::size_t last)>;

namespace detail {

// Appends the MappedRows of data rows [first, last) to `into`, blank rows left out.
using MapRange =
    std::function<void(RowMapper &mapper, std::size_t first, std::size_t last, std::vector<MappedRow> &into)>;

// Maps `count` rows in parts on `threads` threads (see mapInParts), each part into a buffer of its
// own, appended to `out` in order by whichever thread finishes the part that comes next, so that
// the rows' memory grows as the memory the caller lets go shrinks; partDone hears of the rows
// appended, when given.
void mapPartsInOrder(std::vector<MappedRow> &out, std::size_t count, std::size_t threads,
                     import::RowView headerRow, const MappingProfile &profile, std::string_view accountCurrency,
                     const MappingContext &context, const MapRange &mapRange, const MappedPartDone &partDone);

} // namespace detail
} // namespace tv::mapping
