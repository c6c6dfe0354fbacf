/*
 * Turns an opened sheet into mapped, reviewable rows and an exported statement, and tells an
 * observer which fields changed. State is split over file_ (source, grids, header row), session_
 * (saved profiles and the working one), review_ (rows, exclusions, export memory) and remembered_
 * (what is kept between runs). Public operations change these, gather the touched fields in a
 * FieldSet through private helpers, and end in notify(). Opening a file picks a profile, then an
 * encoding, a sheet and a header row, and maps last, because each step reads what the earlier ones
 * set. A change of profile, sheet or header row maps again, at once or through the mapping
 * scheduler when there is one.
 */
#include "flow/conversion_flow.h"

#include "flow/flow_stores.h"
#include "flow/header_detection.h"
#include "flow/sheet_release.h"
#include "store/profile_matcher.h"

#include <algorithm>
#include <utility>

namespace tv::flow {

using mapping::MappingProfile;

// Members are initialised in declaration order, whatever the order written here. remembered_ has
// to come before services_, since it reads the parameter that services_ then moves from, and
// session_ after it, since it reads the member.
ConversionFlowViewModel::ConversionFlowViewModel(store::ProfileStore profileStore,
                                                 store::AppStateStore appStateStore,
                                                 const store::SettingsStore &settingsStore,
                                                 FlowServices services)
    : remembered_(withLockWait(std::move(appStateStore), services), services.persistState),
      services_(std::move(services)),
      session_(withLockWait(std::move(profileStore), services_), settingsStore, services_.persistState) {
    // A caller may leave the clock null. The model then owns one, and services_.clock only points
    // to it, so ownedClock_ must stay alive as long as the pointer is used.
    if (services_.clock == nullptr) {
        ownedClock_ = std::make_unique<base::SystemClock>();
        services_.clock = ownedClock_.get();
    }
    // The locale is set after the assignment, which replaces the whole memory object and would
    // drop a locale set earlier.
    review_.memory() = ExportMemory(services_.exportHistoryFile);
    review_.memory().setLocale(services_.locale);
    // The last profile is selected again only if it is still among the saved ones; otherwise the
    // model starts without a selection.
    if (const auto &last = remembered_.state().lastProfileID)
        if (const auto *saved = session_.savedProfile(*last)) session_.setSelectedProfile(*saved);
    FieldSet ignored;
    afterSelectedProfileChange(ignored);
}

// services is copied into the other constructor, not moved: services.clock is read in the same
// argument list, whose evaluation order is unspecified.
ConversionFlowViewModel::ConversionFlowViewModel(const std::filesystem::path &supportFolder,
                                                 FlowServices services)
    : ConversionFlowViewModel(profileStoreOn(supportFolder, services.clock), store::AppStateStore(supportFolder),
                              store::SettingsStore(supportFolder), services) {}

// An empty set is not passed on, unless a store problem is waiting; then the observer is called
// with at least that field.
void ConversionFlowViewModel::notify(const FieldSet &changed) {
    if (storeProblemToTell_) {
        // The export history spoke up (set aside, unreadable) during the operation.
        storeProblemToTell_ = false;
        // The flag is already down when the observer runs, so an observer that calls back into the
        // model does not get the same problem announced twice.
        FieldSet withProblem = changed;
        withProblem.add(FlowField::storeProblem);
        if (observer_) observer_(withProblem);
        return;
    }
    if (observer_ && !changed.empty()) observer_(changed);
}

void ConversionFlowViewModel::recogniseExported() {
    tellStoreProblem(review_.recogniseExported(profileInUse(), clock().now()));
}

// Only stores the text and raises the flag, so the problem goes out with the next notify(). No
// problem leaves an earlier text standing; a new one replaces it.
void ConversionFlowViewModel::tellStoreProblem(std::optional<std::string> problem) {
    if (!problem) return;
    storeProblem_ = std::move(problem);
    storeProblemToTell_ = true;
}

void ConversionFlowViewModel::reloadProfiles() {
    if (session_.reload()) notify(FieldSet{FlowField::profiles});
}

void ConversionFlowViewModel::clearStoreProblem() {
    // Problems have two sources, this model and the session. The model's own is noted before the
    // reset, and the session's call stands first in the condition because || would skip it if
    // history were already true.
    const bool history = storeProblem_.has_value();
    storeProblem_.reset();
    if (session_.clearStoreProblem() || history) notify(FieldSet{FlowField::storeProblem});
}

// ---- loading and mapping

void ConversionFlowViewModel::openFile(const std::filesystem::path &requested) {
    // The encoding is worked out once and handed on with the grids, so openImported() can tell
    // whether the profile it then picks wants a different one.
    const std::string encoding = openingEncoding();
    openImported(requested, OpenedFile::importFile(requested, services_.mappingThreads, encoding), encoding);
}

void ConversionFlowViewModel::openImported(const std::filesystem::path &requested, ImportedFile grids,
                                           const std::string &encoding) {
    const std::filesystem::path file = OpenedFile::normalPath(requested);

    // What every open changes; the profile fields only when the open switches the profile, the
    // notice only when the import succeeds.
    FieldSet changed{FlowField::sourceURL,  FlowField::appState,       FlowField::sheetGrids,
                     FlowField::selectedSheetIndex, FlowField::headerRowIndex, FlowField::mappedRows,
                     FlowField::excludedRowIDs, FlowField::errorMessage};
    // Done before the grids are accepted, so a file that turns out to be unreadable has still been
    // remembered as opened.
    file_.setSource(file);
    remembered_.rememberOpened(file);

    if (auto taken = file_.take(std::move(grids), encoding); !taken) {
        dropUnreadableFile(taken.error(), changed);
        return notify(changed);
    }
    const auto &sheets = file_.sheetGrids();
    // The profile is chosen from all rows of the first sheet, since no header row is known yet; a
    // workbook without sheets offers an empty range. The choice does not map or read again by
    // itself: the steps below do that.
    selectProfileForFile(sheets.empty() ? import::RowRange{} : sheets.front().allRows(), changed);
    // The profile the file belongs to reads its text in another encoding: read it again so.
    if (OpenedFile::isCsvFile(file) && openingEncoding() != encoding) {
        if (auto again = file_.readAgain(openingEncoding(), services_.mappingThreads); !again) {
            dropUnreadableFile(again.error(), changed);
            return notify(changed);
        }
    }
    // The profile's sheet, when the workbook has it.
    if (session_.selectedProfile() && !session_.selectedProfile()->sheetName.empty())
        if (const auto named = file_.sheetNamed(session_.selectedProfile()->sheetName)) file_.selectSheet(*named);
    // Must follow the choice of profile and sheet: the search runs over the current sheet's rows
    // and takes the profile in use into account.
    file_.setHeaderRowIndex(initialHeaderRow(file_.currentGridRows()));
    errorMessage_.reset();

    // Fetched before recompute(), which clears the exclusions and records the now empty set under
    // this same path.
    const auto remembered = remembered_.exclusionsFor(file.string());
    recompute(changed);
    // A front end that maps later restores them itself (see OneTimeConversion).
    if (remembered && services_.mappingScheduler == nullptr) {
        review_.excludeSourceRows(*remembered);
        recordExclusions(changed);
    }
    notify(changed);
}

// A file that could not be read leaves no sheet and no rows, and says why.
void ConversionFlowViewModel::dropUnreadableFile(const std::string &reason, FieldSet &changed) {
    file_.drop();
    review_.clearRows();
    review_.clearExclusions();
    recordExclusions(changed);
    errorMessage_ = "Could not read file: " + reason;
}

// The working profile now names another encoding than the open CSV file was read in (picked,
// or its encoding edited): the file is read again in it, keeping the header row where it fits.
void ConversionFlowViewModel::readAgainInProfileEncoding(FieldSet &changed) {
    // Nothing to do without a file, for a file that is not CSV, or when the grids were already
    // read in the wanted encoding. Mapping is left to the caller, which runs recompute()
    // afterwards.
    if (!file_.sourceURL() || !OpenedFile::isCsvFile(*file_.sourceURL()) || openingEncoding() == file_.gridsEncoding())
        return;
    for (const FlowField field : {FlowField::sheetGrids, FlowField::selectedSheetIndex, FlowField::headerRowIndex,
                                  FlowField::mappedRows, FlowField::excludedRowIDs, FlowField::errorMessage})
        changed.add(field);
    // Noted before reading again, which replaces the grids. It is false when the earlier read
    // failed, and then there is no header row worth keeping.
    const bool hadGrid = !file_.sheetGrids().empty();
    if (auto again = file_.readAgain(openingEncoding(), services_.mappingThreads); !again)
        return dropUnreadableFile(again.error(), changed);
    // The index must lie below the row count: header row 4 is kept if the new grid has 5 rows, but
    // looked for again if it has only 4.
    if (!hadGrid || file_.headerRowIndex() >= file_.sheetGrids().front().rowCount())
        file_.setHeaderRowIndex(initialHeaderRow(file_.currentGridRows()));
    errorMessage_.reset();
}

// Without a match the current profile stays selected and only the notice is cleared. With one, the
// session is set directly and not through changeSelectedProfile(), which would map before
// openImported() has settled the sheet and header row.
void ConversionFlowViewModel::selectProfileForFile(import::RowRange rows, FieldSet &changed) {
    changed.add(FlowField::profileNotice);
    auto found = session_.profileForFile(rows, services_.locale);
    profileNotice_ = found ? std::optional<std::string>(std::move(found->notice)) : std::nullopt;
    if (!found) return;
    session_.setSelectedProfile(std::move(found->profile));
    changed.add(FlowField::selectedProfile);
    afterSelectedProfileChange(changed);
}

std::size_t ConversionFlowViewModel::initialHeaderRow(import::RowRange rows) const {
    // The qualifier is needed: inside this member the plain name would find the member itself, not
    // the free function.
    return flow::initialHeaderRow(rows, remembered_.state(), profileInUse());
}

// Choosing the row that is already set skips the mapping, but still remembers it for the profile,
// so a detected row becomes a confirmed one.
void ConversionFlowViewModel::setHeaderRowIndex(std::size_t index) {
    FieldSet changed;
    const bool valueChanged = index != file_.headerRowIndex();
    file_.setHeaderRowIndex(index);
    changed.add(FlowField::headerRowIndex);
    if (session_.selectedProfile()) {
        remembered_.rememberHeaderRow(session_.selectedProfile()->id, index);
        changed.add(FlowField::appState);
    }
    if (valueChanged) recompute(changed);
    notify(changed);
}

// Maps with the new header row first and commits it afterwards, so a cancelled call returns false
// with the header row and the remembered state as they were and no notification sent. Where there
// is nothing to map here (same row, a scheduler that maps later, no profile, no header row) it
// falls back on the plain overload and returns true.
bool ConversionFlowViewModel::setHeaderRowIndex(std::size_t index, const std::function<bool()> &cancelled) {
    if (index == file_.headerRowIndex() || services_.mappingScheduler != nullptr || !session_.selectedProfile() ||
        !hasHeaderRow()) {
        setHeaderRowIndex(index);
        return true;
    }
    const auto *grid = currentGrid();
    if (grid == nullptr || index >= grid->rowCount()) {
        // A header row beyond the sheet, such as index 12 in 10 rows, is accepted and gives no
        // rows.
        review_.replace({}, {}, {});
        review_.memory().startKeys(0);
    } else {
        auto context = mappingContext();
        context.cancelled = cancelled;
        // The rows come straight from the grid because file_ still holds the old header row. With
        // index 3, row 3 is the header and the data starts at row 4.
        if (!review_.mapUnlessCancelled(grid->row(index), grid->rowsFrom(index + 1), *session_.selectedProfile(),
                                        std::move(context)))
            return false;
    }
    FieldSet changed{FlowField::headerRowIndex, FlowField::mappedRows, FlowField::appState};
    file_.setHeaderRowIndex(index);
    remembered_.rememberHeaderRow(session_.selectedProfile()->id, index);
    recogniseExported();
    recordExclusions(changed);
    notify(changed);
    return true;
}

void ConversionFlowViewModel::recomputeMappedRows() {
    FieldSet changed;
    recompute(changed);
    notify(changed);
}

// Expects the file, sheet, header row and profile to be settled, and leaves notify() to the
// caller.
void ConversionFlowViewModel::recompute(FieldSet &changed) {
    changed.add(FlowField::mappedRows);
    if (services_.mappingScheduler != nullptr) {
        // With a scheduler the rows stay empty until mapRows() or mapRowsGivingUpSheet() is
        // called.
        services_.mappingScheduler->mappingDue();
        review_.clearRows();
    } else {
        mapRowsNow();
    }
    // Row ids are new after every mapping: the exclusions cannot survive it.
    review_.clearExclusions();
    recordExclusions(changed);
}

mapping::MappingContext ConversionFlowViewModel::mappingContext() const {
    auto context = mapping::MappingContext::from(clock());
    // A thread count of 0 becomes 1.
    context.threads = std::max(1u, services_.mappingThreads);
    return context;
}

void ConversionFlowViewModel::mapRowsNow() {
    if (!session_.selectedProfile()) return review_.clearRows();
    review_.map(headerRow(), dataRows(), *session_.selectedProfile(), mappingContext());
    recogniseExported();
}

// The entry for deferred mapping. Unlike recompute() it does not go to the scheduler, which would
// ask for yet another mapping, and it does not clear the exclusions.
void ConversionFlowViewModel::mapRows() {
    mapRowsNow();
    notify(FieldSet{FlowField::mappedRows});
}

// Maps while releasing the sheet, so the grid cannot be relied on afterwards; hence sheetGrids in
// the notification. Returns the profile verdict, or nothing when there was no grid to give up or
// no profile and the ordinary mapping ran.
std::optional<store::Verdict> ConversionFlowViewModel::mapRowsGivingUpSheet() {
    import::SheetGrid *const grid = file_.currentGridToGiveUp();
    if (grid == nullptr || !session_.selectedProfile()) {
        mapRows();
        return std::nullopt;
    }
    const MappingProfile &profile = *session_.selectedProfile();
    // The identifiers are looked for while the sheet is whole.
    store::Verdict found = store::ProfileMatcher::verdict(grid->allRows(), &profile, session_.profiles(), services_.locale);
    // The second argument is the first data row: header row 2 gives 3, and a sheet without a
    // header row gives 0. The profile is a reference into session_, so the selection must not
    // change before this returns.
    mapReleasingSheet(*grid, hasHeaderRow() ? file_.headerRowIndex() + 1 : 0, headerRow(), dataRows(), profile,
                      mappingContext(), review_);
    recogniseExported();
    notify(FieldSet{FlowField::mappedRows, FlowField::sheetGrids});
    return found;
}

void ConversionFlowViewModel::setSelectedProfile(std::optional<MappingProfile> profile) {
    FieldSet changed;
    changeSelectedProfile(std::move(profile), changed);
    notify(changed);
}

void ConversionFlowViewModel::changeSelectedProfile(std::optional<MappingProfile> profile, FieldSet &changed) {
    // The session takes the profile first because the steps below read it from there: the encoding
    // decides how the file is read again, and only then can the rows be mapped. An unchanged
    // profile ends here, without mapping.
    if (!session_.setSelectedProfile(std::move(profile))) return;
    changed.add(FlowField::selectedProfile);
    afterSelectedProfileChange(changed);
    readAgainInProfileEncoding(changed);
    recompute(changed);
}

void ConversionFlowViewModel::afterSelectedProfileChange(FieldSet &changed) {
    // Only a saved profile is remembered, since the constructor looks the id up among the saved
    // ones at the next start.
    if (!session_.selectedProfile() || session_.savedProfile(session_.selectedProfile()->id) == nullptr) return;
    if (remembered_.rememberProfileUsed(session_.selectedProfile()->id)) changed.add(FlowField::appState);
}

// ---- exclusions

void ConversionFlowViewModel::setExcludedRowIDs(ExcludedIDs ids) {
    FieldSet changed{FlowField::excludedRowIDs};
    review_.setExcludedRowIDs(std::move(ids));
    recordExclusions(changed);
    notify(changed);
}

void ConversionFlowViewModel::setRowExcluded(std::size_t row, bool excluded) {
    if (!review_.setRowExcluded(row, excluded)) return;
    FieldSet changed{FlowField::excludedRowIDs};
    changed.setOnlyExclusionRow(row);
    recordExclusions(changed);
    notify(changed);
}

// Exclusions are kept as source rows under the file's path, because row ids do not outlast a
// mapping. Without a file there is nothing to keep them under, but the field still counts as
// changed.
void ConversionFlowViewModel::recordExclusions(FieldSet &changed) {
    changed.add(FlowField::excludedRowIDs);
    if (!file_.sourceURL()) return;
    if (remembered_.rememberExclusions(file_.sourceURL()->string(), review_.excludedSourceRows()))
        changed.add(FlowField::appState);
}

// ---- profiles

bool ConversionFlowViewModel::selectProfile(std::optional<base::Uuid> id) {
    const std::optional<base::Uuid> current =
        session_.selectedProfile() ? std::optional<base::Uuid>(session_.selectedProfile()->id) : std::nullopt;
    // Picking the current profile, or none when none is selected, succeeds without a question and
    // keeps unsaved edits.
    if (id == current) return true;
    // With nobody to ask, unsaved changes are kept and the switch is refused.
    if (session_.hasUnsavedChanges() &&
        (services_.questions == nullptr || !services_.questions->confirmDiscardingChanges()))
        return false;
    std::optional<MappingProfile> next;
    // An id that is not among the saved profiles leaves next empty, so the selection is cleared.
    if (const auto *saved = id ? session_.savedProfile(*id) : nullptr) next = *saved;
    FieldSet changed;
    changeSelectedProfile(std::move(next), changed);
    notify(changed);
    return true;
}

void ConversionFlowViewModel::discardProfileChanges() {
    if (!session_.selectedProfile()) return;
    std::optional<MappingProfile> saved;
    // A working profile that was never saved has nothing to go back to, and the selection is
    // cleared.
    if (const auto *p = session_.savedProfile(session_.selectedProfile()->id)) saved = *p;
    FieldSet changed;
    changeSelectedProfile(std::move(saved), changed);
    notify(changed);
}

bool ConversionFlowViewModel::storeProfile(const MappingProfile &profile) {
    FieldSet changed;
    const bool stored = session_.store(profile, changed);
    notify(changed);
    return stored;
}

// Unlike storeProfile(), this also makes the profile the working one, whether or not storing
// succeeds.
void ConversionFlowViewModel::saveProfile(const MappingProfile &profile) {
    FieldSet changed;
    const bool stored = session_.store(profile, changed);
    if (!stored) {
        // The edits stay in the working copy, now unsaved changes.
        changeSelectedProfile(profile, changed);
    } else if (session_.selectedProfile() == profile) {
        // Same value: no remap, but a newly saved profile still becomes the remembered one.
        afterSelectedProfileChange(changed);
    } else {
        changeSelectedProfile(profile, changed);
    }
    notify(changed);
}

// Returns false, with nothing changed, when the session offers no edit for these rules. Otherwise
// the working profile changes first and the rules are stored after it if the edit asks for that.
bool ConversionFlowViewModel::editRenameRules(const std::vector<mapping::RenameRule> &rules) {
    auto edit = session_.ruleEdit(rules);
    if (!edit) return false;
    FieldSet changed;
    changeSelectedProfile(std::move(edit->profile), changed);
    if (edit->storeAtOnce) session_.storeRenameRules(rules, changed);
    notify(changed);
    return true;
}

void ConversionFlowViewModel::deleteProfile(const MappingProfile &profile) {
    // The id is copied because the argument may refer to an entry in the session's own list, which
    // remove() can invalidate.
    const base::Uuid id = profile.id;
    FieldSet changed;
    if (!session_.remove(id, changed)) return notify(changed);
    changed.add(FlowField::appState);
    remembered_.forgetProfile(id);
    // Clearing the selection does not bring the forgotten id back: afterSelectedProfileChange()
    // returns early when no profile is selected.
    if (session_.selectedProfile() && session_.selectedProfile()->id == id) changeSelectedProfile(std::nullopt, changed);
    notify(changed);
}

// ---- export

Result<void, std::string> ConversionFlowViewModel::exportQFX(const std::filesystem::path &file,
                                                             const std::function<bool()> &cancelled) {
    // Two layers come back: an error if writing failed, and inside a success an optional that is
    // empty when there is nothing to record. A failed export therefore leaves no entry in the
    // history.
    auto written = writeStatement(statement(), file, clock().now(), services_.mappingThreads, cancelled);
    if (!written) return unexpected(std::move(written.error()));
    // With a history, the export is recorded once the file is in place.
    if (*written) tellStoreProblem(review_.recordExport(*selectedProfile(), **written, file, clock().now()));
    return {};
}

void ConversionFlowViewModel::includeExportedAgain() {
    review_.includeExportedAgain();
    notify(FieldSet{FlowField::excludedRowIDs});
}

ConversionFlowViewModel::ExportOutcome ConversionFlowViewModel::exportConfirmed(const ExportRunner &runner) {
    // The callbacks capture this model, so it must outlive the whole sequence, including the part
    // the runner carries out.
    return runExportSequence({services_.questions, services_.desktop, flow::defaultExportFileName(file_.sourceURL()),
                              [this](const std::filesystem::path &file, const std::function<bool()> &cancelled) {
                                  return exportQFX(file, cancelled);
                              },
                              [this](const std::string &description) { reportExportFailure(description); }},
                             runner);
}

void ConversionFlowViewModel::reportExportFailure(const std::string &description) {
    errorMessage_ = "Could not export file: " + description;
    notify(FieldSet{FlowField::errorMessage});
}

void ConversionFlowViewModel::selectSheet(std::size_t index) {
    if (index >= file_.sheetGrids().size() || index == file_.selectedSheetIndex()) return;
    FieldSet changed{FlowField::selectedSheetIndex, FlowField::headerRowIndex};
    file_.selectSheet(index);
    // The old index belonged to the sheet just left, so the row is looked for again, before
    // recompute() splits header from data by it.
    file_.setHeaderRowIndex(initialHeaderRow(file_.currentGridRows()));
    recompute(changed);
    notify(changed);
}

} // namespace tv::flow
