// The conversion behind one window: the operations the screens call, and the notices of what each
// changed. It coordinates parts with one job each: the file in use (OpenedFile), the saved profiles
// and the working copy (ProfileSession), the mapped rows and the user's exclusions (RowReview), what
// the window remembers between runs (RememberedState), the preview's hints (collectHints), the
// export's check and write (statement_export.h) and the export sequence (runExportSequence); it
// keeps the messages. Plain C++: the window binds to it through the observer, which hears which
// fields every operation changed.
//
// Remapping: every operation that changes the value of `headerRowIndex` or `selectedProfile`
// remaps at once (this is the window's reaction folded into the flow, so every front end behaves
// the same), unless a MappingScheduler takes the mapping on (the command line's one-time
// conversion). An open maps once and then restores the exclusions remembered for the file; nothing
// remaps after that, so the restored exclusions stay.
#pragma once

#include "base/result.h"
#include "flow/export_check.h"
#include "flow/field_set.h"
#include "flow/hints.h"
#include "flow/opened_file.h"
#include "flow/profile_session.h"
#include "flow/qfx_export.h"
#include "flow/remembered_state.h"
#include "flow/row_review.h"
#include "flow/file_findings.h"
#include "flow/services.h"
#include "flow/statement_export.h"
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
#include "store/verdict.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tv::flow {

class ConversionFlowViewModel {
public:
    using Observer = std::function<void(const FieldSet &changed)>;
    using ExcludedIDs = RowReview::ExcludedIDs;

    // Loads the saved profiles (filling in legacy account settings once), the remembered state and
    // the profile used last. The settings store is read here and not kept.
    ConversionFlowViewModel(store::ProfileStore profileStore, store::AppStateStore appStateStore,
                            const store::SettingsStore &settingsStore, FlowServices services);
    // The three stores on one folder.
    ConversionFlowViewModel(const std::filesystem::path &supportFolder, FlowServices services);

    // One observer (the window's bridge); called after each operation with what it changed.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Observable fields.
    const std::vector<import::SheetGrid> &sheetGrids() const { return file_.sheetGrids(); }
    std::size_t selectedSheetIndex() const { return file_.selectedSheetIndex(); }
    std::size_t headerRowIndex() const { return file_.headerRowIndex(); }
    const std::vector<mapping::MappingProfile> &profiles() const { return session_.profiles(); }
    const std::optional<mapping::MappingProfile> &selectedProfile() const { return session_.selectedProfile(); }
    const std::vector<mapping::MappedRow> &mappedRows() const { return review_.mappedRows(); }
    // What the preview points out without blocking an export (see collectHints).
    using Hint = flow::Hint;
    std::vector<Hint> hints() const {
        return collectHints({review_.patternGiveUps(), review_.dateEvidence(), balanceCheck(), currentGrid(), profileInUse(),
                             review_.mappedRows(), review_.excludedRowIDs(), services_.locale,
                             hasHeaderRow() ? file_.headerRowIndex() + 1 : 0});
    }
    const mapping::RegexGiveUps &patternGiveUps() const { return review_.patternGiveUps(); }
    const ExcludedIDs &excludedRowIDs() const { return review_.excludedRowIDs(); }
    const std::optional<std::string> &errorMessage() const { return errorMessage_; }
    const std::optional<std::string> &profileNotice() const { return profileNotice_; }
    const std::optional<std::filesystem::path> &sourceURL() const { return file_.sourceURL(); }
    const store::AppState &appState() const { return remembered_.state(); }

    // Derived values.
    const import::SheetGrid *currentGrid() const { return file_.currentGrid(); }
    // With a profile whose files have no header row: "Column 1", "Column 2", … as wide as the
    // widest row, and every row of the sheet is data.
    import::RowView headerRow() const { return file_.headerRow(hasHeaderRow()); } // empty when out of range
    import::RowRange dataRows() const { return file_.dataRows(hasHeaderRow()); }   // empty when none
    bool hasHeaderRow() const { return !(selectedProfile() && selectedProfile()->noHeaderRow); }
    import::RowRange currentGridRows() const { return file_.currentGridRows(); } // empty when none
    std::optional<std::filesystem::path> lastOpenedFolderURL() const { return remembered_.lastOpenedFolder(); }
    bool hasUnsavedProfileChanges() const { return session_.hasUnsavedChanges(); }

    // Statuses of the mapped rows under the current exclusions, and their counts.
    const mapping::RowDiagnostics::Statuses &rowStatuses() const { return review_.rowStatuses(); }
    const mapping::RowDiagnostics::Summary &rowSummary() const { return review_.rowSummary(); }

    // A problem with the saved profiles the user should hear of once: a save that failed (the
    // edits then stay as unsaved changes), or a damaged profile file set aside at load.
    // Also what the export history should tell once: a history set aside, one that cannot be
    // read, an export not recorded.
    const std::optional<std::string> &storeProblem() const {
        return session_.storeProblem() ? session_.storeProblem() : storeProblem_;
    }
    void clearStoreProblem();

    // ---- export history (see export_memory.h)
    // The mapped row at `position` was exported before: with which FITID, by which export.
    const ExportMemory::Earlier *exportedBefore(std::size_t position) const { return review_.memory().earlier(position); }
    const ExportMemory::Export &exportOf(const ExportMemory::Earlier &earlier) const {
        return review_.memory().exportOf(earlier);
    }
    // Left out of the export: excluded by the user, or exported before and not included again
    // (the Exclude switch shows it off; turning it on includes the row again).
    bool rowLeftOut(std::size_t position) const { return review_.rowLeftOut(position); }
    // Rows left out as exported before, and whether that leaves nothing to export.
    std::size_t exportedBeforeLeftOut() const { return review_.exportedBeforeLeftOut(); }
    bool everyRowExportedBefore() const { return review_.everyRowExportedBefore(); }
    // Every row exported before included again (written with its first FITID).
    void includeExportedAgain();
    // How many rows of the open file that were exported before the edited profile would give
    // other FITIDs than `before` gives them (asked before an edit is stored); `before` null: the
    // rows as mapped now.
    std::size_t exportedRowsWithOtherFitids(const mapping::MappingProfile &edited,
                                            const mapping::MappingProfile *before = nullptr) const {
        // An empty sheet with rows mapped from it: one given up after its mapping.
        if (currentGridRows().empty()) return 0;
        return review_.exportedRowsWithOtherFitids(edited, before, headerRow(), dataRows(), mappingContext());
    }

    // Loading and mapping.
    using ImportedFile = OpenedFile::ImportedFile;
    // Reads a file into grids ("csv" as text, anything else as a workbook) without touching any
    // flow: safe on any thread, and its result may simply be dropped (a cancelled open).
    // A CSV file's text in `encoding` when one is named (see MappingProfile::encoding).
    static ImportedFile importFile(const std::filesystem::path &file, unsigned threads, const std::string &encoding = {}) {
        return OpenedFile::importFile(file, threads, encoding);
    }
    // The encoding a file opened now is read in: the selected profile's.
    std::string openingEncoding() const { return selectedProfile() ? selectedProfile()->encoding : std::string(); }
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
    // Maps the data rows now: for a front end with a MappingScheduler, when it is ready.
    void mapRows();
    // The mapping pane's binding: replaces the working copy (remaps when the value changed).
    void setSelectedProfile(std::optional<mapping::MappingProfile> profile);
    // The same for a one-time conversion, giving the selected sheet's memory back to the system
    // part by part as its rows are mapped (mapReleasingSheet). The identifiers the export check
    // looks for are found in the sheet first and come back: the sheet is empty afterwards, so
    // nothing may remap it, and the check is made with them (makeExportCheck(verdict)).
    // Nothing without a sheet and a profile (the rows are then mapped as mapRows does).
    std::optional<store::Verdict> mapRowsGivingUpSheet();

    // Exclusions: written as a whole, then remembered for the file.
    void setExcludedRowIDs(ExcludedIDs ids);
    // One row's switch (position in mappedRows): updates that row's status and the counts, then
    // remembers the exclusions for the file. The notice names the row.
    void setRowExcluded(std::size_t row, bool excluded);
    // Profiles saved elsewhere (another window, the command-line tool) since this flow last read
    // the list: reads it again. The working copy stays as it is.
    void reloadProfiles();

    // Profiles.
    bool selectProfile(std::optional<base::Uuid> id);
    void discardProfileChanges();
    void saveProfile(const mapping::MappingProfile &profile);
    // The same save of the one profile into the list on disk, without making it the working
    // profile or the one used last: for a front end that changes saved profiles without working
    // on one (the command-line tool). False when the save failed (storeProblem says why).
    bool storeProfile(const mapping::MappingProfile &profile);
    // The rename rules sheet's edit: the working copy takes the rules, and a saved profile's
    // are stored at once (ProfileSession::ruleEdit). False when they are the working copy's already.
    bool editRenameRules(const std::vector<mapping::RenameRule> &rules);
    void deleteProfile(const mapping::MappingProfile &profile);

    // The balance column's findings over the rows that would be exported (closing balance, rows
    // that do not add up); nothing when the selected profile maps no balance column.
    std::optional<mapping::BalanceCheck> balanceCheck() const { return balanceCheckOf(statement()); }
    // The statement's closing balance as the user gives it (the confirmation sheet, --closing-balance):
    // written as the ledger balance in place of the balance column's, until set to nothing. Kept
    // across files and remaps.
    void setStatedClosingBalance(std::optional<StatedBalance> balance) { statedClosing_ = std::move(balance); }
    const std::optional<StatedBalance> &statedClosingBalance() const { return statedClosing_; }
    // The ledger balance the export writes: the stated one, else the balance column's; nothing
    // writes 0.00.
    std::optional<mapping::LedgerBalance> closingBalance() const { return closingBalanceOf(statement()); }

    // Export.
    bool canExport() const { return review_.canExport(); }
    ExportCheck makeExportCheck() const {
        return flow::makeExportCheck(statement(), SheetIdentifiers{currentGridRows(), profiles()}, services_.locale);
    }
    // The same with the identifiers found before the sheet was given up (mapRowsGivingUpSheet).
    ExportCheck makeExportCheck(const store::Verdict &found) const {
        return flow::makeExportCheck(statement(), found, services_.locale);
    }
    // When some mapped row's amount or balance could not be read: the amount format that reads
    // more of the cells of the profile's amount, debit, credit and balance columns than the
    // profile's own does.
    std::optional<mapping::AmountFormat> suggestedAmountFormat() const {
        return review_.suggestedAmountFormat(profileInUse(), dataRows());
    }

    // Another sheet of the workbook: its header row found (or the profile's remembered one), its
    // rows mapped, the exclusions cleared. Nothing for the sheet in use or one that does not exist.
    void selectSheet(std::size_t index);
    // The sheet of that name (exact, else ignoring letter case); nothing when there is none.
    std::optional<std::size_t> sheetNamed(std::string_view name) const { return file_.sheetNamed(name); }
    // The selected profile's account (the defaults without one) and the exportable transactions,
    // written as writeQFXFile writes them (`cancelled` as QFXFileOptions says).
    [[nodiscard]] Result<void, std::string> exportQFX(const std::filesystem::path &file,
                                                      const std::function<bool()> &cancelled = {});

    // The export sequence after the user confirmed the check (runExportSequence); the window's
    // runner writes on another thread.
    using ExportOutcome = flow::ExportOutcome;
    ExportOutcome exportConfirmed(const ExportRunner &runner = {});
    // "Could not export file: " and the description, in place of the file view.
    void reportExportFailure(const std::string &description);

private:
    void notify(const FieldSet &changed);
    const base::Clock &clock() const { return *services_.clock; }
    const mapping::MappingProfile *profileInUse() const { return selectedProfile() ? &*selectedProfile() : nullptr; }
    ReviewedStatement statement() const {
        return {review_, profileInUse(), dataRows(), statedClosing_};
    }
    // Replaces the working copy, runs the after-change step and remaps when the value changed.
    void changeSelectedProfile(std::optional<mapping::MappingProfile> profile, FieldSet &changed);
    void afterSelectedProfileChange(FieldSet &changed);
    void dropUnreadableFile(const std::string &reason, FieldSet &changed);
    void readAgainInProfileEncoding(FieldSet &changed);
    void recompute(FieldSet &changed);
    mapping::MappingContext mappingContext() const;
    void mapRowsNow();
    void recordExclusions(FieldSet &changed);
    // The export history's view of the rows after every mapping (see export_memory.h).
    void recogniseExported();
    void tellStoreProblem(std::optional<std::string> problem);
    std::optional<std::string> storeProblem_; // the export history's
    bool storeProblemToTell_ = false;
    void selectProfileForFile(import::RowRange rows, FieldSet &changed);
    std::size_t initialHeaderRow(import::RowRange rows) const;

    std::unique_ptr<base::Clock> ownedClock_;

    RememberedState remembered_;
    FlowServices services_;
    Observer observer_;

    ProfileSession session_;
    OpenedFile file_;
    RowReview review_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> profileNotice_;
    std::optional<StatedBalance> statedClosing_;
};

} // namespace tv::flow
