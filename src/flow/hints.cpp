/*
 * Gathers findings of the mapping, the balance check and the file reading into one list, leaving
 * the detection to the helpers it calls. Hints from mapping and balances need no sheet; those from
 * the reading notes follow and are reached only when a grid is set. The date and balance evidence
 * counts rows from 0 while a Hint counts from 1, so one is added wherever such an index is used.
 */
#include "flow/hints.h"

#include "flow/date_hints.h"
#include "flow/file_findings.h"
#include "flow/preview_summary.h"
#include "flow/export_check.h"
#include "flow/reading_hints.h"

namespace tv::flow {

std::vector<Hint> collectHints(const HintSources &sources) {
    std::vector<Hint> out;
    for (std::string &line : patternGiveUpLines(sources.giveUps)) out.push_back({"patternTooSlow", std::move(line), {}, {}});
    // The column's order was left to each row: say where the two kinds are, numbered as the preview
    // numbers rows.
    const auto &dayFirst = sources.dateEvidence.dayFirstOnly;
    const auto &monthFirst = sources.dateEvidence.monthFirstOnly;
    // Evidence at indices 4 (day first) and 11 (month first) names rows 5 and 12; row then holds
    // 12 and dayFirstRow 5.
    if (dayFirst && monthFirst)
        out.push_back({"datesDisagree",
                       datesDisagreeFacts(*dayFirst + 1, *monthFirst + 1) +
                           " Set the date format on the Mapping tab's profile if that is wrong.",
                       *monthFirst + 1, *dayFirst + 1});
    if (sources.profile != nullptr) {
        if (auto line = datesWithoutYearHint(sources.profile->dateFormat, sources.rows))
            out.push_back({"datesWithoutYear", std::move(*line), {}, {},
                           yearsWithoutYear(sources.profile->dateFormat, sources.rows)});
        // bothWays is read on the strength of the returned line, so datesAmbiguousHint must give
        // one only when bothWays is set.
        if (auto line = datesAmbiguousHint(sources.profile->dateFormat, sources.dateEvidence, sources.locale))
            out.push_back({"datesAmbiguous", std::move(*line), *sources.dateEvidence.bothWays + 1, {}});
    }
    if (const auto &balances = sources.balances; balances && balances->rowsNotAddingUp > 0) {
        // A count above zero is taken to mean that firstNotAddingUp is set, so whoever fills the
        // check must keep the two together.
        const std::size_t first = *balances->firstNotAddingUp + 1;
        out.push_back({"balanceDisagrees",
                       ExportConfirmation::rowsNotAddingUpText(balances->rowsNotAddingUp) +
                           (balances->rowsNotAddingUp == 1 ? ": row " : "; the first is row ") +
                           std::to_string(first) + ".",
                       first, {}});
    }
    // firstRows already holds preview numbers, so nothing is added here.
    if (const auto found = findTextNotInEncoding(sources.rows, sources.excluded, sources.profile))
        out.push_back({"textNotInEncoding", textNotInEncodingHint(*found),
                       found->firstRows.empty() ? std::nullopt : std::optional(found->firstRows.front()), {}});
    if (sources.grid == nullptr) return out;
    const import::ReadingNotes &notes = sources.grid->readingNotes();
    for (auto &[code, message] : readingHints(notes)) out.push_back({std::move(code), std::move(message), {}, {}});
    if (auto hidden = hiddenRowsHint(notes, sources.firstDataRow))
        out.push_back({"hiddenRows", std::move(hidden->message), hidden->firstRow, {}});
    if (const auto quoteRow = notes.unclosedQuoteRow) {
        // The quote opened in the last row; numbered as the preview numbers rows when it is a data row.
        std::optional<std::size_t> row;
        // The test also keeps the unsigned subtraction from wrapping: with firstDataRow 3, sheet
        // index 5 becomes row 3, while index 2 leaves the row unset.
        if (*quoteRow >= sources.firstDataRow) row = *quoteRow - sources.firstDataRow + 1;
        out.push_back({"unclosedQuote",
                       (row ? "A quote opened in row " + std::to_string(*row) : std::string("A quote in the header row")) +
                           " is never closed, so the rest of the file was read into that row.",
                       row, {}});
    }
    return out;
}

} // namespace tv::flow
