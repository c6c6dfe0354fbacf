// The conversion behind one window: the open file's grids, the header row, the saved profiles and
// the working copy being edited, the mapped rows, the user's exclusions and the messages. Plain
// C++: the window binds to it through the observer, which hears which fields every operation
// changed.
//
// Remapping: every operation that changes the value of `headerRowIndex` or `selectedProfile`
// remaps at once (this is the window's reaction folded into the flow, so every front end behaves
// the same). An open maps once and then restores the exclusions remembered for the file; nothing
// remaps after that, so the restored exclusions stay.
#pragma once

#include "base/result.h"
#include "flow/export_check.h"
#include "flow/services.h"
#include "import/sheet_grid.h"
#include "mapping/balance_check.h"
#include "mapping/icu_regex.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_diagnostics.h"
#include "mapping/row_mapper.h"
#include "mapping/transaction.h"
#include "store/app_state.h"
#include "store/app_state_store.h"
#include "store/profile_store.h"
#include "store/settings_store.h"

#include <bitset>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tv::flow {

enum class FlowField {
    sheetGrids,
    selectedSheetIndex,
    headerRowIndex,
    profiles,
    selectedProfile,
    mappedRows,
    excludedRowIDs,
    errorMessage,
    profileNotice,
    sourceURL,
    appState,
    storeProblem,
};
inline constexpr std::size_t flowFieldCount = 12;

class FieldSet {
public:
    FieldSet() = default;
    FieldSet(std::initializer_list<FlowField> fields) { for (auto f : fields) add(f); }
    void add(FlowField f) { bits_.set(static_cast<std::size_t>(f)); }
    bool has(FlowField f) const { return bits_.test(static_cast<std::size_t>(f)); }
    bool empty() const { return bits_.none(); }
    // The one mapped row (position in mappedRows) whose exclusion alone changed `excludedRowIDs`:
    // a view then redraws that row and the counts, not the whole table. Nothing when any other
    // change to the exclusions, or to the rows, is in the set.
    std::optional<std::size_t> onlyExclusionRow() const { return onlyRow_; }
    void setOnlyExclusionRow(std::size_t row) { onlyRow_ = row; }
    FieldSet &operator|=(const FieldSet &o) {
        if (empty()) onlyRow_ = o.onlyRow_;
        else if (!o.empty() && onlyRow_ != o.onlyRow_) onlyRow_.reset();
        bits_ |= o.bits_;
        return *this;
    }
    friend bool operator==(const FieldSet &, const FieldSet &) = default;

private:
    std::bitset<flowFieldCount> bits_;
    std::optional<std::size_t> onlyRow_;
};

class ConversionFlowViewModel {
public:
    using Observer = std::function<void(const FieldSet &changed)>;
    using ExcludedIDs = mapping::RowDiagnostics::ExcludedIDs;

    // Loads the saved profiles (filling in legacy account settings once), the remembered state and
    // the profile used last. The settings store is read here and not kept.
    ConversionFlowViewModel(store::ProfileStore profileStore, store::AppStateStore appStateStore,
                            const store::SettingsStore &settingsStore, FlowServices services);
    // The three stores on one folder.
    ConversionFlowViewModel(const std::filesystem::path &supportFolder, FlowServices services);

    // One observer (the window's bridge); called after each operation with what it changed.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Observable fields.
    const std::vector<import::SheetGrid> &sheetGrids() const { return sheetGrids_; }
    std::size_t selectedSheetIndex() const { return selectedSheetIndex_; }
    std::size_t headerRowIndex() const { return headerRowIndex_; }
    const std::vector<mapping::MappingProfile> &profiles() const { return profiles_; }
    const std::optional<mapping::MappingProfile> &selectedProfile() const { return selectedProfile_; }
    const std::vector<mapping::MappedRow> &mappedRows() const { return mappedRows_; }
    // What the preview should point out without blocking an export, in this order: patterns that
    // took too long on some cells (code "patternTooSlow"), a date column written both day first
    // and month first ("datesDisagree", with the first row that can only be month first), rows
    // that do not add up to their balance ("balanceDisagrees", with the first of them), how the
    // text was read ("encodingLooksWrong", "bytesNotUtf8", "unmarkedUtf16": see readingHints), a
    // quote never closed that took the rest of the file ("unclosedQuote", with its row if a data
    // row).
    struct Hint {
        std::string code;
        std::string message;
        std::optional<std::size_t> row; // as the preview numbers rows, from 1
        // datesDisagree: a row whose date can only be day first (`row` has one only month first).
        std::optional<std::size_t> dayFirstRow;
        friend bool operator==(const Hint &, const Hint &) = default;
    };
    std::vector<Hint> hints() const;
    // Per pattern, the cells of the last mapping it gave up on (too slow to match; those cells
    // were left as they were). Changes with mappedRows.
    const mapping::RegexGiveUps &patternGiveUps() const { return patternGiveUps_; }
    const ExcludedIDs &excludedRowIDs() const { return excludedRowIDs_; }
    const std::optional<std::string> &errorMessage() const { return errorMessage_; }
    const std::optional<std::string> &profileNotice() const { return profileNotice_; }
    const std::optional<std::filesystem::path> &sourceURL() const { return sourceURL_; }
    const store::AppState &appState() const { return appState_; }

    // Derived values.
    const import::SheetGrid *currentGrid() const;
    // With a profile whose files have no header row: "Column 1", "Column 2", … as wide as the
    // widest row, and every row of the sheet is data.
    import::RowView headerRow() const;    // empty when out of range
    import::RowRange dataRows() const;    // empty when none
    bool hasHeaderRow() const { return !(selectedProfile_ && selectedProfile_->noHeaderRow); }
    import::RowRange currentGridRows() const; // all rows of the current grid, empty when none
    std::optional<std::filesystem::path> lastOpenedFolderURL() const;
    bool hasUnsavedProfileChanges() const;

    // Statuses of the mapped rows under the current exclusions, and their counts: worked out
    // once after a mapping or a change of the whole exclusion set (on first asking), and kept up
    // to date row by row by setRowExcluded.
    const mapping::RowDiagnostics::Statuses &rowStatuses() const;
    const mapping::RowDiagnostics::Summary &rowSummary() const;

    // A problem with the saved profiles the user should hear of once: a save that failed (the
    // edits then stay as unsaved changes), or a damaged profile file set aside at load.
    const std::optional<std::string> &storeProblem() const { return storeProblem_; }
    void clearStoreProblem();

    // Loading and mapping.
    using ImportedFile = Result<std::vector<import::SheetGrid>, std::string>;
    // Reads a file into grids ("csv" as text, anything else as a workbook) without touching any
    // flow: safe on any thread, and its result may simply be dropped (a cancelled open).
    // A CSV file's text in `encoding` when one is named (see MappingProfile::encoding).
    static ImportedFile importFile(const std::filesystem::path &file, unsigned threads, const std::string &encoding = {});
    // The encoding a file opened now is read in: the selected profile's.
    std::string openingEncoding() const { return selectedProfile_ ? selectedProfile_->encoding : std::string(); }
    // openImported(file, importFile(file, mappingThreads)).
    void openFile(const std::filesystem::path &file);
    // The rest of an open once the file was read: profile switch, header row, mapping,
    // remembered exclusions; or the "Could not read file: " message.
    // `encoding`: what importFile was given. When the profile the file turns out to belong to
    // names another encoding, a CSV file is read again in it.
    void openImported(const std::filesystem::path &file, ImportedFile grids, const std::string &encoding = {});
    void setHeaderRowIndex(std::size_t index);
    // The same, abandoned when `cancelled` turns true meanwhile (set from another thread; asked
    // from the mapping's threads): the rows are mapped into a list of their own and put in place
    // only when the mapping ran to its end, so a cancelled change leaves the header row, the rows
    // and the exclusions as they were (and says nothing). False when cancelled.
    bool setHeaderRowIndex(std::size_t index, const std::function<bool()> &cancelled);
    void recomputeMappedRows();
    // The mapping pane's binding: replaces the working copy (remaps when the value changed).
    void setSelectedProfile(std::optional<mapping::MappingProfile> profile);
    // With FlowServices::deferMapping: maps when a mapping is due, and restores the exclusions
    // remembered for the file if the open's mapping is the one due (as an open does at once).
    // With `giveUpGrid` the selected sheet's memory goes back to the system part by part as its
    // rows are mapped (for a one-time conversion: the peak then holds the sheet or the rows, not
    // both); the sheet is empty afterwards, the export check uses the identifiers found in it
    // before, and any later remap (or a check after the profile list changed) is refused with
    // std::logic_error until a file is opened.
    void mapPendingRows(bool giveUpGrid = false);
    bool isMappingPending() const { return mappingPending_; }

    // Exclusions: written as a whole, then remembered for the file.
    void setExcludedRowIDs(ExcludedIDs ids);
    // One row's switch (position in mappedRows): updates that row's status and the counts, then
    // remembers the exclusions for the file. The notice names the row.
    void setRowExcluded(std::size_t row, bool excluded);
    // Profiles saved elsewhere (another window, the command-line tool) since this flow last read
    // the list: reads it again. The working copy stays as it is.
    void reloadProfiles();
    void rememberExclusions();

    // Profiles.
    bool selectProfile(std::optional<base::Uuid> id);
    void discardProfileChanges();
    void saveProfile(const mapping::MappingProfile &profile);
    // The same save of the one profile into the list on disk, without making it the working
    // profile or the one used last: for a front end that changes saved profiles without working
    // on one (the command-line tool). False when the save failed (storeProblem says why).
    bool storeProfile(const mapping::MappingProfile &profile);
    void saveRenameRules(const std::vector<mapping::RenameRule> &rules);
    void deleteProfile(const mapping::MappingProfile &profile);

    // The balance column's findings over the rows that would be exported (closing balance, rows
    // that do not add up); nothing when the selected profile maps no balance column.
    std::optional<mapping::BalanceCheck> balanceCheck() const;

    // Export.
    std::vector<mapping::Transaction> exportableTransactions() const;
    bool canExport() const;
    ExportCheck makeExportCheck() const;
    // When some mapped row's amount or balance could not be read: the amount format that reads
    // more of the cells of the profile's amount, debit, credit and balance columns than the
    // profile's own does.
    std::optional<mapping::AmountFormat> suggestedAmountFormat() const;

    // Another sheet of the workbook: its header row found (or the profile's remembered one), its
    // rows mapped, the exclusions cleared. Nothing for the sheet in use or one that does not exist.
    void selectSheet(std::size_t index);
    // The sheet of that name (exact, else ignoring letter case); nothing when there is none.
    std::optional<std::size_t> sheetNamed(std::string_view name) const;
    std::string defaultExportFileName() const;
    // Writes atomically in Windows-1252; on failure the destination is left as it was and the
    // failure's description comes back.
    // `cancelled`, when given and true meanwhile (set from another thread), stops the write at its
    // next piece: the destination stays as it was and the failure says "cancelled".
    [[nodiscard]] Result<void, std::string> exportQFX(const std::filesystem::path &file,
                                                      const std::function<bool()> &cancelled = {});

    // The export sequence after the user confirmed the check: the save panel, the write, the
    // message on failure, opening the file when asked.
    enum class ExportOutcome { cancelled, exported, failed };
    ExportOutcome exportConfirmed();
    // "Could not export file: " and the description, in place of the file view.
    void reportExportFailure(const std::string &description);

private:
    void notify(const FieldSet &changed);
    const base::Clock &clock() const { return *services_.clock; }
    // The one change to the remembered state in memory and, under the data folder's lock, on disk.
    void changeAppState(const std::function<void(store::AppState &)> &change);
    // Applies one change to the saved list as it is on disk now (under the data folder's lock)
    // and saves it. When the change refuses (its text) or the save fails, the list is as on disk
    // and the problem is kept for the user. Adds `profiles` (and `storeProblem`).
    bool changeStoredProfiles(const store::ProfileStore::Change &change, FieldSet &changed);
    // Replaces the working copy, runs the after-change step and remaps when the value changed.
    void changeSelectedProfile(std::optional<mapping::MappingProfile> profile, FieldSet &changed);
    void afterSelectedProfileChange(FieldSet &changed);
    void dropUnreadableFile(const std::string &reason, FieldSet &changed);
    // The profile in place of the stored one with its id, else added at the end (changeStoredProfiles).
    bool storeInList(const mapping::MappingProfile &profile, FieldSet &changed);
    void readAgainInProfileEncoding(FieldSet &changed);
    void recompute(FieldSet &changed);
    // Maps the data rows now; `partDone` as in mapping::mapRowsInto.
    void mapRows(const std::function<void(std::size_t first, std::size_t last)> &partDone = {});
    void recordExclusions(FieldSet &changed);
    void selectProfileForFile(import::RowRange rows, FieldSet &changed);
    std::size_t initialHeaderRow(import::RowRange rows) const;
    const mapping::MappingProfile *savedProfile(const base::Uuid &id) const;
    // The exportable transactions where they are, in the mapped rows: a copy of a million of
    // them would cost as much memory as the rows themselves.
    std::vector<const mapping::Transaction *> exportableTransactionRefs() const;
    // The mapped rows themselves when every one is exported (no errors, none excluded): the
    // export then needs no list of its own.
    std::optional<mapping::RowTransactions> allRowsExportable() const;

    std::unique_ptr<base::Clock> ownedClock_;

    store::ProfileStore profileStore_;
    store::AppStateStore appStateStore_;
    FlowServices services_;
    Observer observer_;

    std::vector<import::SheetGrid> sheetGrids_;
    std::size_t selectedSheetIndex_ = 0;
    std::size_t headerRowIndex_ = 0;
    std::vector<mapping::MappingProfile> profiles_;
    std::optional<mapping::MappingProfile> selectedProfile_;
    std::vector<mapping::MappedRow> mappedRows_;
    mapping::RegexGiveUps patternGiveUps_;
    mapping::DateColumnEvidence dateEvidence_; // of the last mapping, for hints()
    // The column names of a sheet without a header row, for the grid and row count they were made for.
    mutable import::RowBuffer columnNames_;
    mutable const import::SheetGrid *columnNamesGrid_ = nullptr;
    mutable std::size_t columnNamesRows_ = 0;
    // Whether every mapped row holds a transaction, found once per mapping: the export asks three
    // times, and a million rows take a pass over 80 MB each time. Counted up before every mapping;
    // a cleared list is known by its size.
    std::uint64_t mappingCount_ = 0;
    struct RowsChecked {
        std::uint64_t mapping = 0;
        const mapping::MappedRow *data = nullptr;
        std::size_t size = 0;
        std::optional<mapping::RowTransactions> transactions;
    };
    mutable std::optional<RowsChecked> rowsChecked_;
    ExcludedIDs excludedRowIDs_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> profileNotice_;
    std::optional<std::filesystem::path> sourceURL_;
    std::string gridsEncoding_; // what the open file's grids were read in ("" for the usual rules)
    store::AppState appState_;
    std::optional<std::string> storeProblem_;
    // Statuses and counts under the current rows and exclusions; worked out on first asking.
    struct KeptStatuses {
        mapping::RowDiagnostics::Statuses statuses;
        mapping::RowDiagnostics::Summary summary;
    };
    mutable std::optional<KeptStatuses> statuses_;
    const KeptStatuses &keptStatuses() const;
    // The balance cells of the data rows the rows were mapped from, by sourceRowIndex: read on
    // first asking after a mapping, or while a mapping gives its sheet up. Valid for one mapping.
    struct KeptBalances {
        std::uint64_t mapping = 0;
        mapping::RowBalances balances;
    };
    mutable std::optional<KeptBalances> balances_;
    const mapping::RowBalances &rowBalances() const;

    // Deferred mapping: whether one is due, and the remembered exclusions the open's own mapping
    // restores.
    bool mappingPending_ = false;
    std::optional<std::unordered_set<int>> pendingRemembered_;
    // After the selected sheet was given up: the verdict found in it, and what it was found for.
    struct GivenUpSheet {
        store::Verdict verdict;
        std::optional<mapping::MappingProfile> profile;
        std::vector<mapping::MappingProfile> profiles;
    };
    std::optional<GivenUpSheet> givenUp_;
};

} // namespace tv::flow
