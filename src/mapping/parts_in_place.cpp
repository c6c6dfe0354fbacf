#include "mapping/parts_in_place.h"

#include "import/memory_advice.h"
#include "mapping/parts_on_threads.h"
#include "mapping/row_mapper.h"

#include <algorithm>

namespace tv::mapping::detail {

void mapPartsInPlace(std::vector<MappedRow> &out, std::size_t count, std::size_t threads,
                     import::RowView headerRow, const MappingProfile &profile, std::string_view accountCurrency,
                     const MappingContext &context, const MapIntoSlots &mapIntoSlots) {
    // The slots a part's blank rows would have taken stay at the end of the part and are closed
    // up at the end.
    // Fresh memory is reserved first so that it can be asked for in huge pages before the rows
    // are constructed: a million rows are 96 MB, otherwise ~23,000 page faults on this thread.
    if (out.capacity() < count || out.capacity() / 2 > count + minRowsPerThread) {
        std::vector<MappedRow>().swap(out);
        out.reserve(count);
        import::adviseHugePages(out.data(), count * sizeof(MappedRow));
        // Fresh pages are faulted in (and zeroed by the kernel) on as many threads as map, before
        // the rows are constructed in them: 96 MB took 50 ms on one thread.
        if (threads > 1) {
            const import::PageFaulter faulter(reinterpret_cast<char *>(out.data()), 0, count * sizeof(MappedRow),
                                              static_cast<unsigned>(threads));
        }
    }
    out.resize(count);
    // The rows go in parts, claimed in order by whichever thread is free.
    const std::size_t parts = threads == 1 ? 1 : std::min(threads * 8, count / (minRowsPerThread / 4));
    std::vector<std::size_t> filled(parts);
    mapInParts(count, parts, threads, headerRow, profile, accountCurrency, context,
               [&](RowMapper &mapper, std::size_t part, std::size_t first, std::size_t last) {
                   filled[part] = mapIntoSlots(mapper, first, last, out.data() + first);
               });
    std::size_t end = filled[0];
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t first = count * part / parts;
        if (end != first)
            std::move(out.begin() + std::ptrdiff_t(first), out.begin() + std::ptrdiff_t(first + filled[part]),
                      out.begin() + std::ptrdiff_t(end));
        end += filled[part];
    }
    out.erase(out.begin() + std::ptrdiff_t(end), out.end());
}

} // namespace tv::mapping::detail
