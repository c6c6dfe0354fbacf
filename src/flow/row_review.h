// The mapped rows of the file in use and what the user decides about them: the exclusions, the
// rows' statuses and counts, the balance column's findings, and which transactions an export
// takes. The statuses, the balances and whether every row is exportable are worked out on first
// asking and kept until the rows or the exclusions change.
#pragma once

#include "flow/export_memory.h"
#include "import/sheet_grid.h"
#include "mapping/balance_check.h"
#include "mapping/icu_regex.h"
#include "mapping/parts_in_order.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_diagnostics.h"
#include "mapping/row_mapper.h"
#include "mapping/transaction.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <span>
#include <vector>

namespace tv::flow {

class RowReview {
public:
    using ExcludedIDs = mapping::RowDiagnostics::ExcludedIDs;

    const std::vector<mapping::MappedRow> &mappedRows() const { return mappedRows_; }
    // Per pattern, the cells of the last mapping it gave up on (too slow to match; those cells
    // were left as they were).
    const mapping::RegexGiveUps &patternGiveUps() const { return patternGiveUps_; }
    const mapping::DateColumnEvidence &dateEvidence() const { return dateEvidence_; }
    const ExcludedIDs &excludedRowIDs() const { return excludedRowIDs_; }

    // Maps the data rows with the profile in place of the rows there were; `partDone` as in
    // mapping::mapRowsInto. A mapping that fails part way leaves no rows. The exclusions are the
    // caller's to clear (row ids are new).
    void map(import::RowView headerRow, import::RowRange dataRows, const mapping::MappingProfile &profile,
             mapping::MappingContext context, const mapping::MappedPartDone &partDone = {});
    // The same into a list of their own, put in place (the exclusions going, the rows keyed for the
    // export history) only when the mapping ran to its end: false, and everything as it was, when
    // the context's `cancelled` turned true.
    bool mapUnlessCancelled(import::RowView headerRow, import::RowRange dataRows,
                            const mapping::MappingProfile &profile, mapping::MappingContext context);
    // Rows mapped aside (a change that could still be cancelled) put in place; the exclusions go.
    void replace(std::vector<mapping::MappedRow> rows, mapping::RegexGiveUps giveUps,
                 mapping::DateColumnEvidence evidence);
    // No rows (and nothing the last mapping found); the exclusions are kept.
    void clearRows();
    // The balance cells of the rows just mapped, read while their sheet went away.
    void keepBalances(mapping::RowBalances balances);

    void clearExclusions();
    void setExcludedRowIDs(ExcludedIDs ids);
    // One row's switch (position in mappedRows); keeps the statuses and counts up to date. False
    // when the row does not exist or was already so.
    bool setRowExcluded(std::size_t row, bool excluded);
    // Excludes the rows mapped from these source row indices.
    void excludeSourceRows(const std::unordered_set<int> &sourceRowIndices);
    // The source row indices of the excluded rows, in row order.
    std::vector<int> excludedSourceRows() const;

    // ---- rows exported before (the export history's view of the rows, see export_memory.h)
    ExportMemory &memory() { return memory_; }
    const ExportMemory &memory() const { return memory_; }
    // After a mapping: which rows the history knows. A problem to tell the user comes back.
    std::optional<std::string> recogniseExported(const mapping::MappingProfile *profile,
                                                 std::chrono::system_clock::time_point now);
    // Excluded by the user, or exported before and not included again.
    bool rowLeftOut(std::size_t row) const;
    std::size_t exportedBeforeLeftOut() const { return memory_.leftOutCount(mappedRows_, excludedRowIDs_); }
    // Every row left out, some because they were exported before.
    bool everyRowExportedBefore() const;
    void includeExportedAgain();
    // After an export was recorded: what it wrote counts as exported before.
    void exportRecorded() { statuses_.reset(); }
    // Records the export written to `file` by `plan`, and then exportRecorded(). A problem to tell
    // the user comes back.
    std::optional<std::string> recordExport(const mapping::MappingProfile &profile, const ExportMemory::ExportPlan &plan,
                                            const std::filesystem::path &file, std::chrono::system_clock::time_point now);
    // How many rows exported before `edited` would give other FITIDs than `before` gives them
    // (null: the rows as mapped now), the data rows mapped with both.
    std::size_t exportedRowsWithOtherFitids(const mapping::MappingProfile &edited, const mapping::MappingProfile *before,
                                            import::RowView headerRow, import::RowRange dataRows,
                                            const mapping::MappingContext &context) const;

    const mapping::RowDiagnostics::Statuses &rowStatuses() const { return keptStatuses().statuses; }
    const mapping::RowDiagnostics::Summary &rowSummary() const { return keptStatuses().summary; }

    // Rows mapped, none with an error outside the exclusions, at least one outside them.
    bool canExport() const;
    std::vector<mapping::Transaction> exportableTransactions() const;
    // The exportable transactions where they are, in the mapped rows: a copy of a million of
    // them would cost as much memory as the rows themselves.
    std::vector<const mapping::Transaction *> exportableTransactionRefs() const;
    // The mapped rows themselves when every one is exported (no errors, none excluded): the
    // export then needs no list of its own.
    std::optional<mapping::RowTransactions> allRowsExportable() const;

    // Over the rows that would be exported; nothing when the profile maps no balance column.
    // `dataRows`: the rows the mapped rows came from.
    std::optional<mapping::BalanceCheck> balanceCheck(const mapping::MappingProfile *profile,
                                                      import::RowRange dataRows) const;
    // When some mapped row's amount or balance could not be read: the amount format that reads
    // more of the cells of the profile's amount, debit, credit and balance columns than its own.
    std::optional<mapping::AmountFormat> suggestedAmountFormat(const mapping::MappingProfile *profile,
                                                               import::RowRange dataRows) const;

private:
    struct KeptStatuses {
        mapping::RowDiagnostics::Statuses statuses;
        mapping::RowDiagnostics::Summary summary;
    };
    const KeptStatuses &keptStatuses() const;
    const mapping::RowBalances &rowBalances(const mapping::MappingProfile *profile, import::RowRange dataRows) const;

    // The user's exclusions and the rows exported before that are not included again.
    const ExcludedIDs &leftOutIDs() const { return memory_.leftOut(mappedRows_, excludedRowIDs_); }

    std::vector<mapping::MappedRow> mappedRows_;
    ExportMemory memory_;
    mapping::RegexGiveUps patternGiveUps_;
    mapping::DateColumnEvidence dateEvidence_;
    ExcludedIDs excludedRowIDs_;
    // Counted up before every mapping: what is kept for one mapping knows it by this.
    std::uint64_t mappingCount_ = 0;
    // Whether every mapped row holds a transaction, found once per mapping: the export asks three
    // times, and a million rows take a pass over 80 MB each time. A cleared list is known by its
    // size.
    struct RowsChecked {
        std::uint64_t mapping = 0;
        const mapping::MappedRow *data = nullptr;
        std::size_t size = 0;
        std::optional<mapping::RowTransactions> transactions;
    };
    mutable std::optional<RowsChecked> rowsChecked_;
    mutable std::optional<KeptStatuses> statuses_;
    // The balance cells of the data rows, by sourceRowIndex: read on first asking after a mapping,
    // or while a mapping gives its sheet up.
    struct KeptBalances {
        std::uint64_t mapping = 0;
        mapping::RowBalances balances;
    };
    mutable std::optional<KeptBalances> balances_;
};

// The transactions of the rows outside the exclusions, in order (copies: for a check or a test, not
// for a million rows).
std::vector<mapping::Transaction> exportableTransactions(std::span<const mapping::MappedRow> rows,
                                                         const RowReview::ExcludedIDs &excluded);

} // namespace tv::flow
