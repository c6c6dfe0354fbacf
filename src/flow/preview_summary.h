// The texts of the mapped preview that are not a row's own status: the one-line summary of the
// counts above the table, and the one-based row number a row is shown with. The window and the
// command-line tool both build them here, so they never disagree.
#pragma once

#include "mapping/row_diagnostics.h"
#include "mapping/transaction.h"

#include <cstddef>
#include <string>

namespace tv::flow {

// "120 rows · 116 will be exported · 2 excluded by you · 1 with errors (not exported) ·
// 3 duplicates of an earlier row". The first two parts always; the others only when non-zero.
std::string previewSummaryLine(const mapping::RowDiagnostics::Summary &summary);

// Orange when there is something to look at (errors or duplicates); the secondary text colour
// otherwise, even with rows excluded.
bool previewSummaryNeedsAttention(const mapping::RowDiagnostics::Summary &summary);

// The row number the preview shows for a row ("Row 3" for an error row) and the one
// `duplicateOfRow` refers to: the position within the data rows, counted from 1.
inline std::size_t previewRowNumber(const mapping::MappedRow &row) { return row.sourceRowIndex + 1; }

} // namespace tv::flow
