// Mapping a run's rows in parts on several threads. Rows map independently, so which thread maps
// a part changes nothing in the output.
#pragma once

#include "import/sheet_grid.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace tv::mapping {

class RowMapper;
struct MappingContext;
struct MappingProfile;

// Fewer rows than this per thread are not worth a thread's start and its own matchers.
inline constexpr std::size_t minRowsPerThread = 10'000;

namespace detail {

// Maps the rows [first, last) of part `part` with the calling thread's mapper.
using MapPart = std::function<void(RowMapper &mapper, std::size_t part, std::size_t first, std::size_t last)>;

// Calls mapPart(mapper, part, first, last) for parts [0, parts) of `count` rows, each claimed in
// order by whichever of `threads` threads is free, so that a thread whose rows take longer (more
// distinct texts for the matchers) does not leave the other waiting. Each thread prepares its own
// matchers on its first part: ICU matchers cannot be shared. The cells each thread's patterns gave
// up on are added to context.giveUps. Whatever a part throws (out of memory, say) stops the parts
// not yet claimed and is thrown again here, on the calling thread, once every thread has ended;
// the first one thrown wins.
void mapInParts(std::size_t count, std::size_t parts, std::size_t threads, import::RowView headerRow,
                const MappingProfile &profile, std::string_view accountCurrency, const MappingContext &context,
                const MapPart &mapPart);

} // namespace detail
} // namespace tv::mapping
