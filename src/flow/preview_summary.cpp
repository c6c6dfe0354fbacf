/*
 * Turns the preview's counts, row numbers and give-up tallies into finished English text, and
 * judges from the counts whether the summary calls for attention. The functions share no state and
 * do not call one another, so the order of calls does not matter.
 */
#include "flow/preview_summary.h"

namespace tv::flow {

std::string previewSummaryLine(const mapping::RowDiagnostics::Summary &summary) {
    // Middle dot U+00B7 between the parts.
    static constexpr const char *separator = " \u00B7 ";
    std::string line = std::to_string(summary.total) + " rows";
    line += separator + std::to_string(summary.included) + " will be exported";
    // Each optional part brings its own leading separator, so a zero count drops out without
    // leaving a stray dot.
    if (summary.excluded > 0) line += separator + std::to_string(summary.excluded) + " excluded by you";
    if (summary.leftOut > 0) line += separator + std::to_string(summary.leftOut) + " left out by rules";
    if (summary.exportedBefore > 0) line += separator + std::to_string(summary.exportedBefore) + " exported before";
    if (summary.errors > 0) line += separator + std::to_string(summary.errors) + " with errors (not exported)";
    if (summary.duplicates > 0) {
        line += separator + std::to_string(summary.duplicates) + " duplicate";
        // Zero was ruled out above, so only 1 keeps the singular.
        if (summary.duplicates != 1) line += "s";
        line += " of an earlier row";
    }
    return line;
}

std::string datesDisagreeFacts(std::size_t dayFirstRow, std::size_t monthFirstRow) {
    // Both numbers are printed as given: the caller has already turned zero-based indexes into
    // preview rows.
    return "Some dates can only be day first (row " + std::to_string(dayFirstRow) + ") and some only month first (row " +
           std::to_string(monthFirstRow) + "); dates that could be either are read month first.";
}

std::vector<std::string> patternGiveUpLines(const mapping::RegexGiveUps &giveUps) {
    constexpr std::size_t kNamed = 3;
    std::vector<std::string> lines;
    for (const auto &[pattern, cells] : giveUps) {
        if (lines.size() == kNamed) {
            // Reached only with a fourth entry in hand, so the subtraction cannot wrap: five
            // patterns give three lines and "2 more patterns".
            const std::size_t more = giveUps.size() - kNamed;
            lines.push_back("\u2026 and " + std::to_string(more) + " more pattern" + (more == 1 ? "" : "s") +
                            " that took too long on some cells.");
            break;
        }
        lines.push_back("The pattern \u201C" + pattern + "\u201D took too long on " + std::to_string(cells) +
                        (cells == 1 ? " cell, which was left as it was." : " cells, which were left as they were."));
    }
    return lines;
}

bool previewSummaryNeedsAttention(const mapping::RowDiagnostics::Summary &summary) {
    return summary.errors > 0 || summary.duplicates > 0;
}

} // namespace tv::flow
