#include "flow/reading_hints.h"

#include <algorithm>

namespace tv::flow {

std::optional<HiddenRowsHint> hiddenRowsHint(const import::ReadingNotes &notes, std::size_t firstDataRow) {
    constexpr std::size_t kNamed = 5;
    const auto first = std::lower_bound(notes.hiddenRows.begin(), notes.hiddenRows.end(), firstDataRow);
    const auto count = static_cast<std::size_t>(notes.hiddenRows.end() - first);
    if (count == 0) return std::nullopt;
    std::string list;
    for (std::size_t i = 0; i < std::min(count, kNamed); ++i) {
        if (i > 0) list += i + 1 == count ? " and " : ", ";
        list += std::to_string(first[std::ptrdiff_t(i)] - firstDataRow + 1);
    }
    if (count > kNamed) list += " and " + std::to_string(count - kNamed) + " more";
    HiddenRowsHint hint;
    hint.firstRow = *first - firstDataRow + 1;
    hint.message = (count == 1 ? "The workbook hides row " : "The workbook hides rows ") + list +
                   ", which are mapped like the others. If they are not transactions (pending rows, "
                   "perhaps), exclude them or leave them out with a rule.";
    return hint;
}

} // namespace tv::flow
