// What an export of the reviewed rows takes: the balance column's findings, the closing balance
// the file states, the export check shown before it and the write of the QFX file itself. Plain
// functions over the row review and the profile, for every front end.
#pragma once

#include "base/result.h"
#include "flow/export_check.h"
#include "flow/export_memory.h"
#include "flow/file_findings.h"
#include "flow/row_review.h"
#include "import/sheet_grid.h"
#include "mapping/balance_check.h"
#include "mapping/mapping_profile.h"
#include "store/verdict.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::flow {

// The rows as the user reviewed them, under the profile they were mapped with (null: none).
struct ReviewedStatement {
    const RowReview &review;
    const mapping::MappingProfile *profile;
    import::RowRange dataRows; // where balance cells are read when the review kept none of its own
    const std::optional<StatedBalance> &stated;
};

// Nothing when the profile maps no balance column.
std::optional<mapping::BalanceCheck> balanceCheckOf(const ReviewedStatement &statement);
// The stated closing balance, else the balance column's; nothing writes 0.00.
std::optional<mapping::LedgerBalance> closingBalanceOf(const ReviewedStatement &statement);

// Where the export check's verdict comes from: the profile matcher over the sheet's rows, or a
// verdict found before (a sheet whose memory was given up after its mapping).
struct SheetIdentifiers {
    import::RowRange sheetRows;
    const std::vector<mapping::MappingProfile> &profiles;
};
ExportCheck makeExportCheck(const ReviewedStatement &statement, const SheetIdentifiers &identifiers,
                            std::string_view locale);
ExportCheck makeExportCheck(const ReviewedStatement &statement, const store::Verdict &verdict,
                            std::string_view locale);

// The profile's account (the defaults without one) and the exportable transactions, written as
// writeQFXFile writes them (`cancelled` as QFXFileOptions says). Text Windows-1252 cannot hold is
// refused by its row and column before anything is written. With the export history, the FITIDs
// are worked out first (rows exported before keep their first ones) and that plan comes back, for
// the export to be recorded (RowReview::recordExport).
[[nodiscard]] Result<std::optional<ExportMemory::ExportPlan>, std::string> writeStatement(const ReviewedStatement &statement,
                                                       const std::filesystem::path &file,
                                                       std::chrono::system_clock::time_point now, unsigned threads,
                                                       const std::function<bool()> &cancelled);

} // namespace tv::flow
