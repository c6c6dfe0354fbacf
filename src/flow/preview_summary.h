// The texts of the mapped preview that are not a row's own status: the one-line summary of the
// counts above the table, and the one-based row number a row is shown with. The window and the
// command-line tool both build them here, so they never disagree.
#pragma once

#include "mapping/icu_regex.h"
#include "mapping/row_diagnostics.h"
#include "mapping/transaction.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tv::flow {

// "120 rows · 116 will be exported · 2 excluded by you · 4 left out by rules · 1 with errors (not
// exported) · 3 duplicates of an earlier row". The first two parts always; the others only when
// non-zero.
std::string previewSummaryLine(const mapping::RowDiagnostics::Summary &summary);

// Orange when there is something to look at (errors or duplicates); the secondary text colour
// otherwise, even with rows excluded.
bool previewSummaryNeedsAttention(const mapping::RowDiagnostics::Summary &summary);

// The hint under the summary when patterns gave up on cells (see ConversionFlowViewModel::
// patternGiveUps), a line per pattern in pattern order, the fourth and later ones counted in one
// last line: "The pattern “(a+)+$” took too long on 20 cells, which were left as they were." and
// "… and 2 more patterns that took too long on some cells.". Nothing when none gave up.
std::vector<std::string> patternGiveUpLines(const mapping::RegexGiveUps &giveUps);

// The facts of the hint when a date column is written both day first and month first, rows
// numbered as the preview numbers them: "Some dates can only be day first (row 2) and some only
// month first (row 3); dates that could be either are read month first." Each front end adds
// where its user sets the profile's date format.
std::string datesDisagreeFacts(std::size_t dayFirstRow, std::size_t monthFirstRow);

// The row number the preview shows for a row ("Row 3" for an error row) and the one
// `duplicateOfRow` refers to: the position within the data rows, counted from 1.
inline std::size_t previewRowNumber(const mapping::MappedRow &row) { return row.sourceRowIndex + 1; }

} // namespace tv::flow
