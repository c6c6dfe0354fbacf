// Mapping in parts straight into the rows' final slots, so that nothing is moved afterwards.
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

namespace detail {

// Maps data rows [first, last) into the slots from `slots` on, blank rows left out; returns how
// many slots it filled.
using MapIntoSlots =
    std::function<std::size_t(RowMapper &mapper, std::size_t first, std::size_t last, MappedRow *slots)>;

// Maps `count` rows in parts on `threads` threads (see mapInParts) into `out`, which is replaced:
// its memory is kept when large enough, so that a remap writes into pages that are already mapped
// instead of asking the kernel for a hundred megabytes of fresh zeroed ones.
void mapPartsInPlace(std::vector<MappedRow> &out, std::size_t count, std::size_t threads,
                     import::RowView headerRow, const MappingProfile &profile, std::string_view accountCurrency,
                     const MappingContext &context, const MapIntoSlots &mapIntoSlots);

} // namespace detail
} // namespace tv::mapping
