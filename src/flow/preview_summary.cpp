/*
 * Turns the counts of a row summary into the preview's one line of text, and decides from the same
 * counts whether that line needs attention.
 */
#include "flow/preview_summary.h"

namespace tv::flow {

std::string previewSummaryLine(const mapping::RowDiagnostics::Summary &summary) {
    // Middle dot U+00B7 between the parts.
    static constexpr const char *separator = " \u00B7 ";
    std::string line = std::to_string(summary.total) + " rows";
    // The number is converted first because `separator` is a plain pointer: adding the bare count
    // would move the pointer instead of joining text.
    line += separator + std::to_string(summary.included) + " will be exported";
    if (summary.excluded > 0) line += separator + std::to_string(summary.excluded) + " excluded by you";
    if (summary.errors > 0) line += separator + std::to_string(summary.errors) + " with errors (not exported)";
    if (summary.duplicates > 0) {
        line += separator + std::to_string(summary.duplicates) + " duplicate";
        if (summary.duplicates != 1) line += "s";
        line += " of an earlier row";
    }
    return line;
}

bool previewSummaryNeedsAttention(const mapping::RowDiagnostics::Summary &summary) {
    return summary.errors > 0 || summary.duplicates > 0;
}

} // namespace tv::flow
