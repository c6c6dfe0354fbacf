/*
 * Turns the notes an import left about a file into sentences the preview can show. One function
 * covers how the text was decoded and gives key and message pairs; the other covers hidden
 * workbook rows and converts sheet positions into the preview's row numbers. Both work from their
 * arguments alone and keep nothing between calls.
 */
#include "flow/reading_hints.h"

#include "mapping/work_limits.h"

#include <algorithm>

namespace tv::flow {

// The checks are independent, so one file can give several hints; an empty list means there is
// nothing to say.
std::vector<std::pair<std::string, std::string>> readingHints(const import::ReadingNotes &notes) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!notes.likelyEncoding.empty())
        out.emplace_back("encodingLooksWrong",
                         "The file was read as Windows-1252, but its text looks like " + notes.likelyEncoding +
                             ". If letters look wrong, set the profile's encoding to " + notes.likelyEncoding + ".");
    if (const auto &stray = notes.strayBytes) {
        // Bytes numbered from 1, as a hex editor's "go to" and cmp count them.
        const std::string where = "byte " + mapping::withThousands(stray->firstOffset + 1) + ", on line " +
                                  mapping::withThousands(stray->firstLine);
        out.emplace_back("bytesNotUtf8",
                         stray->count == 1
                             ? "The file is UTF-8 except for one byte (" + where +
                                   "), which was read as Windows-1252. If the letter there looks wrong, correct "
                                   "it in the file."
                             : "The file is UTF-8 except for " + mapping::withThousands(stray->count) +
                                   " bytes (the first is " + where +
                                   "), which were read as Windows-1252. If letters there look wrong, correct them "
                                   "in the file.");
    }
    if (!notes.unmarkedUtf16.empty())
        out.emplace_back("unmarkedUtf16", "The file has no byte-order mark, but every other byte is zero: it was "
                                          "read as " +
                                              notes.unmarkedUtf16 + ".");
    return out;
}

std::optional<HiddenRowsHint> hiddenRowsHint(const import::ReadingNotes &notes, std::size_t firstDataRow) {
    constexpr std::size_t kNamed = 5;
    // The binary search needs hiddenRows in ascending order. Hidden rows above the first data row
    // are skipped, which also keeps the subtractions below from wrapping around.
    const auto first = std::lower_bound(notes.hiddenRows.begin(), notes.hiddenRows.end(), firstDataRow);
    const auto count = static_cast<std::size_t>(notes.hiddenRows.end() - first);
    // Must come before *first is read further down: with no hidden data row, first is the end
    // iterator.
    if (count == 0) return std::nullopt;
    std::string list;
    for (std::size_t i = 0; i < std::min(count, kNamed); ++i) {
        // Three rows read "3, 4 and 7". With more than five, the last named row is not the last
        // hidden one, so commas run through and the tail closes the list: seven rows give "1, 2,
        // 3, 4, 5 and 2 more".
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
