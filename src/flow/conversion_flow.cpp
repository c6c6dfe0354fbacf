#include "flow/conversion_flow.h"

#include "base/atomic_file.h"
#include "base/currency_code.h"
#include "base/text.h"
#include "flow/date_hints.h"
#include "flow/header_detection.h"
#include "flow/reading_hints.h"
#include "flow/preview_summary.h"
#include "flow/reading_hints.h"
#include "import/csv_importer.h"
#include "import/xlsx_importer.h"
#include "mapping/account_field_checks.h"
#include "mapping/map_rows.h"
#include "qfx/qfx_text.h"
#include "qfx/qfx_writer.h"
#include "qfx/windows1252.h"
#include "store/profile_matcher.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

namespace tv::flow {

using mapping::MappingProfile;

namespace {

std::string lowercaseASCII(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

// Texts and workbooks are split on helper threads only where the front end allows more than one
// thread.
namespace {

bool isCsvFile(const std::filesystem::path &file) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return lowercaseASCII(extension) == "csv";
}

} // namespace

ConversionFlowViewModel::ImportedFile ConversionFlowViewModel::importFile(const std::filesystem::path &file,
                                                                          unsigned threads, const std::string &encoding) {
    if (isCsvFile(file)) {
        auto grids = import::CSVImporter::importGrids(
            file, threads > 1 ? import::CSVImportThreads::automatic() : import::CSVImportThreads{}, encoding);
        if (!grids) return unexpected(std::string(import::description(grids.error())));
        return std::move(*grids);
    }
    auto grids = import::XLSXImporter::importGrids(
        file, import::XLSXImportLimits{},
        threads > 1 ? import::XLSXImportThreads::automatic() : import::XLSXImportThreads{});
    if (!grids) return unexpected(grids.error().description());
    return std::move(*grids);
}

namespace {

// The copy kept of an undecodable profile file is named after the flow's clock too.
store::ProfileStore profileStoreOn(const std::filesystem::path &folder, const base::Clock *clock) {
    if (clock == nullptr) return store::ProfileStore(folder);
    return store::ProfileStore(folder, [clock] { return clock->now(); });
}

} // namespace

ConversionFlowViewModel::ConversionFlowViewModel(store::ProfileStore profileStore,
                                                 store::AppStateStore appStateStore,
                                                 const store::SettingsStore &settingsStore,
                                                 FlowServices services)
    : profileStore_(std::move(profileStore)), appStateStore_(std::move(appStateStore)),
      services_(std::move(services)) {
    if (services_.clock == nullptr) {
        ownedClock_ = std::make_unique<base::SystemClock>();
        services_.clock = ownedClock_.get();
    }
    if (services_.storeWaiting) {
        store::LockWait wait;
        wait.onLongWait = services_.storeWaiting;
        profileStore_.setLockWait(wait);
        appStateStore_.setLockWait(wait);
    }
    std::vector<MappingProfile> loaded;
    if (services_.persistState) {
        auto start = profileStore_.loadAtStart();
        loaded = std::move(start.profiles);
        if (start.keptCopy)
            storeProblem_ = "Your saved mapping profiles could not be read. The damaged file was kept as \u201C" +
                            start.keptCopy->string() + "\u201D, and the list starts empty.";
        else if (start.problem)
            storeProblem_ = "Your saved mapping profiles could not be read: " + *start.problem;
    } else {
        loaded = profileStore_.load();
    }
    // Settings of older versions fill in every profile whose account settings are all defaults.
    if (const auto legacy = settingsStore.load()) {
        const auto fillIn = [&legacy](std::vector<MappingProfile> &list) {
            bool changed = false;
            for (auto &profile : list) {
                if (profile.accountSettings == mapping::AccountSettings{} && *legacy != profile.accountSettings) {
                    profile.accountSettings = *legacy;
                    changed = true;
                }
            }
            return changed;
        };
        const bool changed = fillIn(loaded);
        profiles_ = std::move(loaded);
        if (changed && services_.persistState) {
            FieldSet ignored;
            (void)changeStoredProfiles(
                [&fillIn](std::vector<MappingProfile> &list) {
                    (void)fillIn(list);
                    return std::optional<std::string>();
                },
                ignored);
        }
    } else {
        profiles_ = std::move(loaded);
    }
    appState_ = appStateStore_.load();
    if (appState_.lastProfileID) {
        if (const auto *saved = savedProfile(*appState_.lastProfileID)) selectedProfile_ = *saved;
    }
    FieldSet ignored;
    afterSelectedProfileChange(ignored);
}

ConversionFlowViewModel::ConversionFlowViewModel(const std::filesystem::path &supportFolder,
                                                 FlowServices services)
    : ConversionFlowViewModel(profileStoreOn(supportFolder, services.clock), store::AppStateStore(supportFolder),
                              store::SettingsStore(supportFolder), services) {}

void ConversionFlowViewModel::notify(const FieldSet &changed) {
    if (observer_ && !changed.empty()) observer_(changed);
}

void ConversionFlowViewModel::changeAppState(const std::function<void(store::AppState &)> &change) {
    change(appState_);
    // The same change onto the state as on disk: another window's remembered header rows and
    // profile survive it. This window keeps its own state in memory.
    if (services_.persistState) (void)appStateStore_.change(change);
}

bool ConversionFlowViewModel::changeStoredProfiles(const store::ProfileStore::Change &change, FieldSet &changed) {
    changed.add(FlowField::profiles);
    if (!services_.persistState) {
        std::vector<MappingProfile> next = profiles_;
        if (auto refusal = change(next)) {
            storeProblem_ = std::move(*refusal);
            changed.add(FlowField::storeProblem);
            return false;
        }
        profiles_ = std::move(next);
        return true;
    }
    // Another window, or the command-line tool, may have saved since this list was read: the
    // change goes onto the list as it is on disk, read and replaced under the data folder's lock,
    // so their profiles survive it.
    auto saved = profileStore_.change(profiles_, change);
    if (!saved) {
        std::visit(
            [this](const auto &failure) {
                using Failure = std::decay_t<decltype(failure)>;
                if constexpr (std::is_same_v<Failure, store::ProfileStore::Refused>)
                    storeProblem_ = failure.message;
                else
                    storeProblem_ = "Could not save the mapping profiles: " + failure.message;
            },
            saved.error());
        // The list as on disk now, so the window shows what the refusal or failure was about.
        if (auto current = profileStore_.loadCurrent()) profiles_ = std::move(*current);
        changed.add(FlowField::storeProblem);
        return false;
    }
    profiles_ = std::move(saved->profiles);
    if (saved->keptCopy) {
        // The file became unreadable after this window read it: it was kept before this save.
        storeProblem_ = "Your saved mapping profiles could not be read. The damaged file was kept as \u201C" +
                        saved->keptCopy->string() + "\u201D, and this window\u2019s profiles were saved in its place.";
        changed.add(FlowField::storeProblem);
    }
    return true;
}

void ConversionFlowViewModel::reloadProfiles() {
    if (!services_.persistState) return;
    auto current = profileStore_.loadCurrent();
    if (!current || *current == profiles_) return;
    profiles_ = std::move(*current);
    notify(FieldSet{FlowField::profiles});
}

const MappingProfile *ConversionFlowViewModel::savedProfile(const base::Uuid &id) const {
    const auto it = std::find_if(profiles_.begin(), profiles_.end(), [&](const auto &p) { return p.id == id; });
    return it == profiles_.end() ? nullptr : &*it;
}

// ---- derived values

const import::SheetGrid *ConversionFlowViewModel::currentGrid() const {
    return selectedSheetIndex_ < sheetGrids_.size() ? &sheetGrids_[selectedSheetIndex_] : nullptr;
}

import::RowView ConversionFlowViewModel::headerRow() const {
    const auto *grid = currentGrid();
    if (grid == nullptr) return {};
    if (!hasHeaderRow()) {
        if (columnNamesGrid_ != grid || columnNamesRows_ != grid->rowCount()) {
            std::size_t width = 0;
            for (std::size_t r = 0; r < grid->rowCount(); ++r) width = std::max(width, grid->row(r).size());
            std::vector<std::string> names;
            for (std::size_t c = 0; c < width; ++c) names.push_back("Column " + std::to_string(c + 1));
            columnNames_ = import::RowBuffer(names);
            columnNamesGrid_ = grid;
            columnNamesRows_ = grid->rowCount();
        }
        return columnNames_.view();
    }
    if (headerRowIndex_ >= grid->rowCount()) return {};
    return grid->row(headerRowIndex_);
}

import::RowRange ConversionFlowViewModel::dataRows() const {
    const auto *grid = currentGrid();
    if (grid == nullptr) return {};
    if (!hasHeaderRow()) return grid->allRows();
    if (headerRowIndex_ >= grid->rowCount()) return {};
    return grid->rowsFrom(headerRowIndex_ + 1);
}

import::RowRange ConversionFlowViewModel::currentGridRows() const {
    const auto *grid = currentGrid();
    return grid == nullptr ? import::RowRange{} : grid->allRows();
}

std::optional<std::filesystem::path> ConversionFlowViewModel::lastOpenedFolderURL() const {
    if (!appState_.lastOpenedFolderPath) return std::nullopt;
    return std::filesystem::path(*appState_.lastOpenedFolderPath);
}

bool ConversionFlowViewModel::hasUnsavedProfileChanges() const {
    if (!selectedProfile_) return false;
    if (const auto *saved = savedProfile(selectedProfile_->id)) return !(*selectedProfile_ == *saved);
    MappingProfile blank;
    blank.id = selectedProfile_->id;
    blank.name = selectedProfile_->name;
    return !(*selectedProfile_ == blank);
}

const ConversionFlowViewModel::KeptStatuses &ConversionFlowViewModel::keptStatuses() const {
    if (!statuses_) {
        auto statuses = mapping::RowDiagnostics::statuses(mappedRows_, excludedRowIDs_);
        auto summary = mapping::RowDiagnostics::summary(statuses);
        statuses_ = KeptStatuses{std::move(statuses), summary};
    }
    return *statuses_;
}

const mapping::RowDiagnostics::Statuses &ConversionFlowViewModel::rowStatuses() const {
    return keptStatuses().statuses;
}

const mapping::RowDiagnostics::Summary &ConversionFlowViewModel::rowSummary() const {
    return keptStatuses().summary;
}

void ConversionFlowViewModel::clearStoreProblem() {
    if (!storeProblem_) return;
    storeProblem_.reset();
    notify(FieldSet{FlowField::storeProblem});
}

// ---- loading and mapping

void ConversionFlowViewModel::openFile(const std::filesystem::path &requested) {
    const std::string encoding = openingEncoding();
    openImported(requested, importFile(requested, services_.mappingThreads, encoding), encoding);
}

void ConversionFlowViewModel::openImported(const std::filesystem::path &requested, ImportedFile grids,
                                           const std::string &encoding) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(requested, ec);
    if (ec) file = requested;
    file = file.lexically_normal();

    // What every open changes; the profile fields only when the open switches the profile, the
    // notice only when the import succeeds.
    FieldSet changed{FlowField::sourceURL,  FlowField::appState,       FlowField::sheetGrids,
                     FlowField::selectedSheetIndex, FlowField::headerRowIndex, FlowField::mappedRows,
                     FlowField::excludedRowIDs, FlowField::errorMessage};
    // A new file can be mapped again, whatever became of the last one's sheet.
    givenUp_.reset();
    mappingPending_ = false;
    pendingRemembered_.reset();
    sourceURL_ = file;
    changeAppState([&file](store::AppState &state) {
        state.lastOpenedFolderPath = file.parent_path().string();
        state.lastOpenedFilePath = file.string();
    });

    gridsEncoding_ = encoding;
    if (!grids) {
        dropUnreadableFile(grids.error(), changed);
        return notify(changed);
    }
    sheetGrids_ = std::move(*grids);
    selectedSheetIndex_ = 0;
    columnNamesGrid_ = nullptr;
    const import::RowRange firstRows = sheetGrids_.empty() ? import::RowRange{} : sheetGrids_.front().allRows();
    selectProfileForFile(firstRows, changed);
    // The profile the file belongs to reads its text in another encoding: read it again so.
    if (isCsvFile(file) && openingEncoding() != encoding) {
        gridsEncoding_ = openingEncoding();
        auto again = importFile(file, services_.mappingThreads, gridsEncoding_);
        if (!again) {
            dropUnreadableFile(again.error(), changed);
            return notify(changed);
        }
        sheetGrids_ = std::move(*again);
    }
    // The profile's sheet, when the workbook has it.
    if (selectedProfile_ && !selectedProfile_->sheetName.empty())
        if (const auto named = sheetNamed(selectedProfile_->sheetName)) selectedSheetIndex_ = *named;
    headerRowIndex_ = initialHeaderRow(currentGridRows());
    errorMessage_.reset();

    if (appState_.lastExcludedFilePath && *appState_.lastExcludedFilePath == file.string()) {
        std::unordered_set<int> remembered(appState_.lastExcludedRowIndices.begin(),
                                           appState_.lastExcludedRowIndices.end());
        recompute(changed);
        if (mappingPending_) {
            // Restored by the mapping when it comes, unless another remap comes first.
            pendingRemembered_ = std::move(remembered);
        } else {
            for (const auto &row : mappedRows_)
                if (remembered.count(static_cast<int>(row.sourceRowIndex)) != 0) excludedRowIDs_.insert(row.id);
            statuses_.reset();
            recordExclusions(changed);
        }
    } else {
        recompute(changed);
    }
    notify(changed);
}

// A file that could not be read leaves no sheet and no rows, and says why.
void ConversionFlowViewModel::dropUnreadableFile(const std::string &reason, FieldSet &changed) {
    sheetGrids_.clear();
    selectedSheetIndex_ = 0;
    headerRowIndex_ = 0;
    mappedRows_.clear();
    patternGiveUps_.clear();
    dateEvidence_ = {};
    excludedRowIDs_.clear();
    statuses_.reset();
    recordExclusions(changed);
    errorMessage_ = "Could not read file: " + reason;
}

// The working profile now names another encoding than the open CSV file was read in (picked,
// or its encoding edited): the file is read again in it, keeping the header row where it fits.
void ConversionFlowViewModel::readAgainInProfileEncoding(FieldSet &changed) {
    if (!sourceURL_ || !isCsvFile(*sourceURL_) || openingEncoding() == gridsEncoding_) return;
    gridsEncoding_ = openingEncoding();
    for (const FlowField field : {FlowField::sheetGrids, FlowField::selectedSheetIndex, FlowField::headerRowIndex,
                                  FlowField::mappedRows, FlowField::excludedRowIDs, FlowField::errorMessage})
        changed.add(field);
    auto again = importFile(*sourceURL_, services_.mappingThreads, gridsEncoding_);
    if (!again) return dropUnreadableFile(again.error(), changed);
    const bool hadGrid = !sheetGrids_.empty();
    sheetGrids_ = std::move(*again);
    selectedSheetIndex_ = 0;
    columnNamesGrid_ = nullptr;
    if (!hadGrid || headerRowIndex_ >= sheetGrids_.front().rowCount()) headerRowIndex_ = initialHeaderRow(currentGridRows());
    errorMessage_.reset();
}

void ConversionFlowViewModel::selectProfileForFile(import::RowRange rows, FieldSet &changed) {
    profileNotice_.reset();
    changed.add(FlowField::profileNotice);
    // The working copy is never replaced while it has unsaved edits.
    if (hasUnsavedProfileChanges()) return;
    auto detected = store::ProfileMatcher::detectProfile(rows, profiles_, services_.locale);
    if (!detected) return;
    if (selectedProfile_ && selectedProfile_->id == detected->id) return;
    const auto matched = store::ProfileMatcher::matchedIdentifiers(*detected, rows, services_.locale);
    if (matched.empty()) return;
    const std::string name = detected->name;
    selectedProfile_ = std::move(*detected);
    changed.add(FlowField::selectedProfile);
    afterSelectedProfileChange(changed);
    profileNotice_ = "Profile set to \u201C" + name + "\u201D: this file contains " +
                     store::ProfileMatcher::maskedIdentifier(matched.front()) + ".";
}

std::size_t ConversionFlowViewModel::initialHeaderRow(import::RowRange rows) const {
    const std::size_t detected = detectHeaderRow(rows);
    if (!selectedProfile_) return detected;
    const auto it = appState_.headerRowOverrides.find(selectedProfile_->id.toString());
    if (it == appState_.headerRowOverrides.end()) return detected;
    // Overrides are per profile, not per file: used wherever the file has that many rows.
    if (it->second >= 0 && static_cast<std::size_t>(it->second) < rows.size())
        return static_cast<std::size_t>(it->second);
    return detected;
}

void ConversionFlowViewModel::setHeaderRowIndex(std::size_t index) {
    FieldSet changed;
    const bool valueChanged = index != headerRowIndex_;
    headerRowIndex_ = index;
    changed.add(FlowField::headerRowIndex);
    if (selectedProfile_) {
        changeAppState([key = selectedProfile_->id.toString(), index](store::AppState &state) {
            state.headerRowOverrides[key] = static_cast<int>(index);
        });
        changed.add(FlowField::appState);
    }
    if (valueChanged) recompute(changed);
    notify(changed);
}

bool ConversionFlowViewModel::setHeaderRowIndex(std::size_t index, const std::function<bool()> &cancelled) {
    if (index == headerRowIndex_ || services_.deferMapping || givenUp_ || !selectedProfile_ || !hasHeaderRow()) {
        setHeaderRowIndex(index);
        return true;
    }
    const auto *grid = currentGrid();
    std::vector<mapping::MappedRow> rows;
    mapping::RegexGiveUps giveUps;
    mapping::DateColumnEvidence evidence;
    if (grid != nullptr && index < grid->rowCount()) {
        auto context = mapping::MappingContext::from(clock());
        context.threads = std::max(1u, services_.mappingThreads);
        context.cancelled = cancelled;
        context.giveUps = &giveUps;
        context.dateEvidence = &evidence;
        mapping::mapRowsInto(rows, grid->row(index), grid->rowsFrom(index + 1), *selectedProfile_,
                             selectedProfile_->accountSettings.currency, context);
        if (context.stopped()) return false;
    }
    FieldSet changed{FlowField::headerRowIndex, FlowField::mappedRows};
    headerRowIndex_ = index;
    changeAppState([key = selectedProfile_->id.toString(), index](store::AppState &state) {
        state.headerRowOverrides[key] = static_cast<int>(index);
    });
    changed.add(FlowField::appState);
    ++mappingCount_;
    mappedRows_ = std::move(rows);
    patternGiveUps_ = std::move(giveUps);
    dateEvidence_ = evidence;
    excludedRowIDs_.clear();
    statuses_.reset();
    recordExclusions(changed);
    notify(changed);
    return true;
}

void ConversionFlowViewModel::recomputeMappedRows() {
    FieldSet changed;
    recompute(changed);
    notify(changed);
}

void ConversionFlowViewModel::recompute(FieldSet &changed) {
    if (givenUp_)
        throw std::logic_error("The sheet's memory was given up after its mapping: open the file again to remap.");
    changed.add(FlowField::mappedRows);
    if (services_.deferMapping) {
        mappedRows_.clear();
        patternGiveUps_.clear();
        dateEvidence_ = {};
        mappingPending_ = true;
        pendingRemembered_.reset();
    } else {
        mapRows();
    }
    // Row ids are new after every mapping: the exclusions cannot survive it.
    excludedRowIDs_.clear();
    statuses_.reset();
    recordExclusions(changed);
}

void ConversionFlowViewModel::mapRows(const std::function<void(std::size_t, std::size_t)> &partDone) {
    statuses_.reset();
    patternGiveUps_.clear();
    dateEvidence_ = {};
    if (!selectedProfile_) {
        mappedRows_.clear();
        return;
    }
    ++mappingCount_;
    auto context = mapping::MappingContext::from(clock());
    context.threads = std::max(1u, services_.mappingThreads);
    context.giveUps = &patternGiveUps_;
    context.dateEvidence = &dateEvidence_;
    // The old rows go first (a million of them need not live beside the new ones); their
    // memory takes the new ones when it is large enough.
    try {
        mapping::mapRowsInto(mappedRows_, headerRow(), dataRows(), *selectedProfile_,
                             selectedProfile_->accountSettings.currency, context, partDone);
    } catch (...) {
        // A mapping that failed part way (out of memory on a mapping thread, say) leaves no rows:
        // half a statement must not be exported as if it were the file.
        mappedRows_.clear();
        patternGiveUps_.clear();
        dateEvidence_ = {};
        throw;
    }
}

void ConversionFlowViewModel::mapPendingRows(bool giveUpGrid) {
    if (!mappingPending_) return;
    mappingPending_ = false;
    FieldSet changed{FlowField::mappedRows};
    import::SheetGrid *const grid =
        selectedSheetIndex_ < sheetGrids_.size() ? &sheetGrids_[selectedSheetIndex_] : nullptr;
    if (giveUpGrid && grid != nullptr && selectedProfile_) {
        // The identifiers are looked for while the sheet is whole.
        GivenUpSheet sheet{store::ProfileMatcher::verdict(grid->allRows(), &*selectedProfile_, profiles_,
                                                          services_.locale),
                           selectedProfile_, profiles_};
        // From here on the sheet is going: nothing may remap it, even if the mapping fails.
        givenUp_ = std::move(sheet);
        changed.add(FlowField::sheetGrids);
        // Swapped out and destroyed, so that its buffers are freed (a string moved over keeps its
        // own buffer).
        const auto dropSheet = [grid] { (void)std::exchange(*grid, import::SheetGrid(grid->sheetName(), {})); };
        grid->releaseSpareRoom();
        const std::size_t firstDataRow = hasHeaderRow() ? headerRowIndex_ + 1 : 0;
        // The balance cells are read as their rows are mapped, before the rows go.
        const mapping::BalanceColumn balanceColumn(*selectedProfile_);
        const import::RowRange rows = dataRows();
        balances_.reset();
        mapping::RowBalances balances(balanceColumn.isMapped() ? rows.size() : 0);
        try {
            mapRows([&, grid, firstDataRow](std::size_t first, std::size_t last) {
                if (balanceColumn.isMapped()) mapping::readBalances(balanceColumn, rows, first, last, balances);
                grid->releaseRows(firstDataRow + first, last - first);
            });
        } catch (...) {
            // A sheet given up in part reads as blank rows there: neither it nor a part of its
            // rows may stay.
            dropSheet();
            mappedRows_.clear();
            throw;
        }
        balances_ = KeptBalances{mappingCount_, std::move(balances)};
        dropSheet();
    } else {
        mapRows();
    }
    if (pendingRemembered_) {
        for (const auto &row : mappedRows_)
            if (pendingRemembered_->count(static_cast<int>(row.sourceRowIndex)) != 0) excludedRowIDs_.insert(row.id);
        pendingRemembered_.reset();
        statuses_.reset();
        recordExclusions(changed);
    }
    notify(changed);
}

void ConversionFlowViewModel::setSelectedProfile(std::optional<MappingProfile> profile) {
    FieldSet changed;
    changeSelectedProfile(std::move(profile), changed);
    notify(changed);
}

void ConversionFlowViewModel::changeSelectedProfile(std::optional<MappingProfile> profile, FieldSet &changed) {
    if (profile == selectedProfile_) return;
    selectedProfile_ = std::move(profile);
    changed.add(FlowField::selectedProfile);
    afterSelectedProfileChange(changed);
    readAgainInProfileEncoding(changed);
    recompute(changed);
}

void ConversionFlowViewModel::afterSelectedProfileChange(FieldSet &changed) {
    if (!selectedProfile_ || savedProfile(selectedProfile_->id) == nullptr) return;
    if (appState_.lastProfileID == selectedProfile_->id) return;
    changeAppState([id = selectedProfile_->id](store::AppState &state) { state.lastProfileID = id; });
    changed.add(FlowField::appState);
}

// ---- exclusions

void ConversionFlowViewModel::setExcludedRowIDs(ExcludedIDs ids) {
    FieldSet changed{FlowField::excludedRowIDs};
    excludedRowIDs_ = std::move(ids);
    statuses_.reset();
    recordExclusions(changed);
    notify(changed);
}

void ConversionFlowViewModel::setRowExcluded(std::size_t row, bool excluded) {
    if (row >= mappedRows_.size()) return;
    const mapping::MappedRow &mapped = mappedRows_[row];
    const bool was = excludedRowIDs_.count(mapped.id) != 0;
    if (was == excluded) return;
    if (excluded)
        excludedRowIDs_.insert(mapped.id);
    else
        excludedRowIDs_.erase(mapped.id);
    if (statuses_) {
        // Only this row's disposition moves: an error stays an error, and an excluded row keeps
        // its duplicate key, so no other row's duplicate mark changes.
        if (const auto *status = statuses_->statuses.find(mapped.id);
            status != nullptr && !std::holds_alternative<mapping::RowDiagnostics::RowStatus::Error>(status->disposition)) {
            mapping::RowDiagnostics::RowStatus next = *status;
            auto &summary = statuses_->summary;
            if (excluded) {
                next.disposition = mapping::RowDiagnostics::RowStatus::ExcludedByUser{};
                --summary.included;
                ++summary.excluded;
            } else {
                next.disposition = mapping::RowDiagnostics::RowStatus::Included{};
                ++summary.included;
                --summary.excluded;
            }
            statuses_->statuses.insertOrAssign(mapped.id, std::move(next));
        }
    }
    FieldSet changed{FlowField::excludedRowIDs};
    changed.setOnlyExclusionRow(row);
    recordExclusions(changed);
    notify(changed);
}

void ConversionFlowViewModel::rememberExclusions() {
    FieldSet changed;
    recordExclusions(changed);
    notify(changed);
}

void ConversionFlowViewModel::recordExclusions(FieldSet &changed) {
    changed.add(FlowField::excludedRowIDs);
    if (!sourceURL_) return;
    std::vector<int> indices;
    if (!excludedRowIDs_.empty()) {
        for (const auto &row : mappedRows_)
            if (excludedRowIDs_.count(row.id) != 0) indices.push_back(static_cast<int>(row.sourceRowIndex));
    }
    std::string path = sourceURL_->string();
    // Every remap (each keystroke in the mapping pane) records "this file, no rows": skip the
    // synced rewrite of a record that is already on disk.
    if (appState_.lastExcludedFilePath == path && appState_.lastExcludedRowIndices == indices) return;
    changeAppState([&path, &indices](store::AppState &state) {
        state.lastExcludedFilePath = path;
        state.lastExcludedRowIndices = indices;
    });
    changed.add(FlowField::appState);
}

// ---- profiles

bool ConversionFlowViewModel::selectProfile(std::optional<base::Uuid> id) {
    const std::optional<base::Uuid> current =
        selectedProfile_ ? std::optional<base::Uuid>(selectedProfile_->id) : std::nullopt;
    if (id == current) return true;
    if (hasUnsavedProfileChanges() &&
        (services_.questions == nullptr || !services_.questions->confirmDiscardingChanges()))
        return false;
    std::optional<MappingProfile> next;
    if (id) {
        if (const auto *saved = savedProfile(*id)) next = *saved;
    }
    FieldSet changed;
    changeSelectedProfile(std::move(next), changed);
    notify(changed);
    return true;
}

void ConversionFlowViewModel::discardProfileChanges() {
    if (!selectedProfile_) return;
    std::optional<MappingProfile> saved;
    if (const auto *p = savedProfile(selectedProfile_->id)) saved = *p;
    FieldSet changed;
    changeSelectedProfile(std::move(saved), changed);
    notify(changed);
}

namespace {

// The profile in place of the one with its id (keeping its position), else at the end. Whether
// a name may be shared is the front end's rule, decided on the list it shows (`known`: the
// window lets a copy differ from its original in letter case only); but a name that another
// window or command gave a profile meanwhile, which the front end could not see, is refused.
// That is decided on the list read under the lock, so two saves of one new name at once leave
// one profile. A name the stored profile already had is let through, so an older file with
// repeated names can still be edited.
std::optional<std::string> replaceOrAppend(std::vector<MappingProfile> &list, const MappingProfile &profile,
                                           const std::vector<MappingProfile> &known) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p.id == profile.id; });
    const bool keepsName = it != list.end() && base::equalsIgnoringCase(it->name, profile.name);
    const auto seen = [&](const MappingProfile &other) {
        return std::any_of(known.begin(), known.end(), [&](const auto &k) {
            return k.id == other.id && base::equalsIgnoringCase(k.name, other.name);
        });
    };
    if (!keepsName) {
        for (const auto &other : list)
            if (other.id != profile.id && base::equalsIgnoringCase(other.name, profile.name) && !seen(other))
                return "Another profile is already named \u201C" + other.name + "\u201D.";
    }
    if (it != list.end())
        *it = profile;
    else
        list.push_back(profile);
    return std::nullopt;
}

} // namespace

bool ConversionFlowViewModel::storeInList(const MappingProfile &profile, FieldSet &changed) {
    const std::vector<MappingProfile> known = profiles_;
    return changeStoredProfiles([&](std::vector<MappingProfile> &list) { return replaceOrAppend(list, profile, known); },
                                changed);
}

bool ConversionFlowViewModel::storeProfile(const MappingProfile &profile) {
    FieldSet changed;
    const bool stored = storeInList(profile, changed);
    notify(changed);
    return stored;
}

void ConversionFlowViewModel::saveProfile(const MappingProfile &profile) {
    FieldSet changed;
    const bool stored = storeInList(profile, changed);
    if (!stored) {
        // The edits stay in the working copy, now unsaved changes.
        changeSelectedProfile(profile, changed);
    } else if (selectedProfile_ == profile) {
        // Same value: no remap, but a newly saved profile still becomes the remembered one.
        afterSelectedProfileChange(changed);
    } else {
        changeSelectedProfile(profile, changed);
    }
    notify(changed);
}

void ConversionFlowViewModel::saveRenameRules(const std::vector<mapping::RenameRule> &rules) {
    if (!selectedProfile_) return;
    const auto it = std::find_if(profiles_.begin(), profiles_.end(),
                                 [&](const auto &p) { return p.id == selectedProfile_->id; });
    if (it == profiles_.end()) return;
    const base::Uuid id = selectedProfile_->id;
    FieldSet changed;
    (void)changeStoredProfiles(
        [&](std::vector<MappingProfile> &list) {
            const auto stored = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p.id == id; });
            if (stored != list.end()) stored->renameRules = rules;
            return std::optional<std::string>();
        },
        changed);
    notify(changed);
}

void ConversionFlowViewModel::deleteProfile(const MappingProfile &profile) {
    const base::Uuid id = profile.id;
    FieldSet changed;
    const auto removeIt = [&](std::vector<MappingProfile> &list) {
        std::erase_if(list, [&](const auto &p) { return p.id == id; });
        return std::optional<std::string>();
    };
    if (!changeStoredProfiles(removeIt, changed)) {
        notify(changed);
        return;
    }
    changed.add(FlowField::appState);
    changeAppState([&id](store::AppState &state) {
        state.headerRowOverrides.erase(id.toString());
        if (state.lastProfileID == id) state.lastProfileID.reset();
    });
    if (selectedProfile_ && selectedProfile_->id == id) changeSelectedProfile(std::nullopt, changed);
    notify(changed);
}

// ---- export

std::vector<const mapping::Transaction *> ConversionFlowViewModel::exportableTransactionRefs() const {
    std::vector<const mapping::Transaction *> out;
    out.reserve(mappedRows_.size());
    for (const auto &row : mappedRows_) {
        if (!excludedRowIDs_.empty() && excludedRowIDs_.count(row.id) != 0) continue;
        if (const auto *t = row.transaction()) out.push_back(t);
    }
    return out;
}

std::optional<mapping::RowTransactions> ConversionFlowViewModel::allRowsExportable() const {
    if (!excludedRowIDs_.empty()) return std::nullopt;
    if (!rowsChecked_ || rowsChecked_->mapping != mappingCount_ || rowsChecked_->data != mappedRows_.data() ||
        rowsChecked_->size != mappedRows_.size())
        rowsChecked_ = RowsChecked{mappingCount_, mappedRows_.data(), mappedRows_.size(),
                                   mapping::RowTransactions::of(mappedRows_)};
    return rowsChecked_->transactions;
}

std::vector<mapping::Transaction> ConversionFlowViewModel::exportableTransactions() const {
    std::vector<mapping::Transaction> out;
    out.reserve(mappedRows_.size());
    for (const auto &row : mappedRows_) {
        if (!excludedRowIDs_.empty() && excludedRowIDs_.count(row.id) != 0) continue;
        if (const auto *t = row.transaction()) out.push_back(*t);
    }
    return out;
}

bool ConversionFlowViewModel::canExport() const {
    if (mappedRows_.empty()) return false;
    if (excludedRowIDs_.empty() && allRowsExportable()) return true;
    bool anyIncluded = false;
    for (const auto &row : mappedRows_) {
        if (row.leftOut() != nullptr) continue; // never exported, never in the way
        if (!excludedRowIDs_.empty() && excludedRowIDs_.count(row.id) != 0) continue;
        if (row.error() != nullptr) return false;
        anyIncluded = true;
    }
    return anyIncluded;
}

const mapping::RowBalances &ConversionFlowViewModel::rowBalances() const {
    if (!balances_ || balances_->mapping != mappingCount_) {
        // A given-up sheet's balances were read while it was mapped; it is never mapped again.
        const import::RowRange rows = dataRows();
        mapping::RowBalances balances;
        if (selectedProfile_) {
            const mapping::BalanceColumn column(*selectedProfile_);
            if (column.isMapped()) {
                balances.resize(rows.size());
                mapping::readBalances(column, rows, 0, rows.size(), balances);
            }
        }
        balances_ = KeptBalances{mappingCount_, std::move(balances)};
    }
    return balances_->balances;
}

std::optional<mapping::BalanceCheck> ConversionFlowViewModel::balanceCheck() const {
    if (!selectedProfile_ || !mapping::BalanceColumn(*selectedProfile_).isMapped()) return std::nullopt;
    return mapping::checkBalances(mappedRows_, excludedRowIDs_, rowBalances());
}

ExportCheck ConversionFlowViewModel::makeExportCheck() const {
    const MappingProfile *profile = selectedProfile_ ? &*selectedProfile_ : nullptr;
    const auto make = [&](const auto &transactions) {
        if (!givenUp_)
            return ExportCheck::makeByReference(transactions, profile, currentGridRows(), profiles_,
                                                services_.locale);
        // Nothing can remap a given-up sheet, but the profile list can still change.
        if (givenUp_->profile != selectedProfile_ || givenUp_->profiles != profiles_)
            throw std::logic_error("The sheet's identifiers were looked for with other profiles: open the file again.");
        return ExportCheck::makeByReference(transactions, profile, givenUp_->verdict, services_.locale);
    };
    ExportCheck check = [&] {
        if (const auto rows = allRowsExportable()) return make(*rows);
        return make(exportableTransactionRefs());
    }();
    std::optional<mapping::BalanceCheck> balances = balanceCheck();
    if (statedClosing_) {
        if (!balances) balances = mapping::BalanceCheck{};
        balances->closing = closingBalance();
    }
    if (balances) check = std::move(check).withBalance(*balances, services_.locale);
    check.fileNotes = fileNotes(mappedRows_, excludedRowIDs_, profile, closingBalance().has_value());
    return check;
}

std::optional<mapping::LedgerBalance> ConversionFlowViewModel::closingBalance() const {
    if (statedClosing_) return ledgerBalanceOf(*statedClosing_, mappedRows_, excludedRowIDs_);
    if (const auto balances = balanceCheck()) return balances->closing;
    return std::nullopt;
}

std::string ConversionFlowViewModel::defaultExportFileName() const {
    if (!sourceURL_) return "transactions.qfx";
    return sourceURL_->stem().string() + ".qfx";
}

Result<void, std::string> ConversionFlowViewModel::exportQFX(const std::filesystem::path &file,
                                                             const std::function<bool()> &cancelled) {
    mapping::AccountSettings settings =
        selectedProfile_ ? selectedProfile_->accountSettings : mapping::AccountSettings{};
    // A profile stored before its fields were checked may hold what no QFX field can.
    if (const auto problem = mapping::accountSettingsProblem(settings)) return unexpected(problem->message);
    // CURDEF is what the importing program books the amounts in: a code it does not know must not
    // reach it. A code typed in small letters is written in capitals.
    const auto currency = base::isoCurrencyCode(settings.currency);
    if (!currency)
        return unexpected("the account currency \u201C" + settings.currency +
                          "\u201D is not an ISO 4217 currency code (such as USD, EUR or GBP)");
    settings.currency = *currency;
    // The document goes to the file piece by piece, each piece encoded as it is written: the
    // export never holds the whole text. Until the commit the destination keeps its old content,
    // and any failure before it removes the temporary file.
    auto writer = base::AtomicFileWriter::create(file);
    if (!writer) return unexpected(writer.error());
    qfx::Windows1252Encoder encoder;
    std::optional<std::string> failure;
    qfx::StreamOptions options;
    options.threads = std::max(1u, services_.mappingThreads);
    options.rules = qfx::DocumentRules::of(selectedProfile_ ? &*selectedProfile_ : nullptr);
    // Named by its row and column before anything is written: the encoder could only name a line
    // of a file the user never sees.
    if (options.rules.text == mapping::QFXText::windows1252)
        if (const auto found = findTextNotInEncoding(mappedRows_, excludedRowIDs_, selectedProfile_ ? &*selectedProfile_ : nullptr))
            return unexpected(firstCharacterNotInEncoding(*found) + ".");
    const bool encode = qfx::storedInWindows1252(options.rules.text);
    const auto sink = [&](std::string_view piece) {
        if (cancelled && cancelled()) {
            failure = "cancelled";
            return false;
        }
        const auto encoded = encode ? encoder.encode(piece) : Result<std::string_view, qfx::Windows1252Error>(piece);
        if (!encoded) {
            failure = encoded.error().description();
            return false;
        }
        if (auto appended = writer->append(*encoded); !appended) {
            failure = appended.error();
            return false;
        }
        return true;
    };
    // The closing balance, when the user or the balance column gives one.
    const qfx::QFXWriter::Balance closing = closingBalance();
    const auto rows = allRowsExportable();
    const bool complete =
        rows ? qfx::QFXWriter::streamDocumentByReference(settings, *rows, clock().now(), sink, options, closing)
             : qfx::QFXWriter::streamDocumentByReference(settings, exportableTransactionRefs(), clock().now(), sink,
                                                         options, closing);
    if (!complete) return unexpected(failure.value_or("The document was not completed."));
    if (auto finished = encoder.finish(); encode && !finished) return unexpected(finished.error().description());
    return writer->commit();
}

ConversionFlowViewModel::ExportOutcome ConversionFlowViewModel::exportConfirmed() {
    if (services_.questions == nullptr) return ExportOutcome::cancelled;
    const auto destination = services_.questions->chooseExportDestination(defaultExportFileName());
    if (!destination) return ExportOutcome::cancelled;
    if (auto written = exportQFX(destination->path); !written) {
        reportExportFailure(written.error());
        return ExportOutcome::failed;
    }
    if (destination->openImmediately && services_.desktop != nullptr)
        (void)services_.desktop->openInRegisteredApplication(destination->path);
    return ExportOutcome::exported;
}

void ConversionFlowViewModel::reportExportFailure(const std::string &description) {
    errorMessage_ = "Could not export file: " + description;
    notify(FieldSet{FlowField::errorMessage});
}

std::optional<mapping::AmountFormat> ConversionFlowViewModel::suggestedAmountFormat() const {
    if (!selectedProfile_) return std::nullopt;
    // A balance column is read with the same format, so its cells count too.
    const bool unread = std::any_of(mappedRows_.begin(), mappedRows_.end(), [](const mapping::MappedRow &row) {
        return row.error() != nullptr && (row.error()->message.starts_with("Could not parse amount '") ||
                                          row.error()->message.starts_with("Could not parse balance '"));
    });
    if (!unread) return std::nullopt;
    std::vector<int> columns;
    for (const auto &[column, field] : selectedProfile_->columnMappings)
        if (field == mapping::QFXField::amount || field == mapping::QFXField::debit ||
            field == mapping::QFXField::credit || field == mapping::QFXField::balance)
            columns.push_back(column);
    std::vector<std::string_view> cells;
    const import::RowRange rows = dataRows();
    for (std::size_t i = 0; i < rows.size() && cells.size() < 1000; ++i)
        for (const int column : columns)
            if (column >= 0 && std::size_t(column) < rows[i].size() && !base::isBlank(rows[i][std::size_t(column)]))
                cells.push_back(rows[i][std::size_t(column)]);
    return mapping::suggestAmountFormat(cells, selectedProfile_->amountFormat);
}

std::optional<std::size_t> ConversionFlowViewModel::sheetNamed(std::string_view name) const {
    for (std::size_t i = 0; i < sheetGrids_.size(); ++i)
        if (sheetGrids_[i].sheetName() == name) return i;
    for (std::size_t i = 0; i < sheetGrids_.size(); ++i)
        if (base::equalsIgnoringCase(sheetGrids_[i].sheetName(), name)) return i;
    return std::nullopt;
}

void ConversionFlowViewModel::selectSheet(std::size_t index) {
    if (index >= sheetGrids_.size() || index == selectedSheetIndex_ || givenUp_) return;
    FieldSet changed{FlowField::selectedSheetIndex, FlowField::headerRowIndex};
    selectedSheetIndex_ = index;
    columnNamesGrid_ = nullptr;
    headerRowIndex_ = initialHeaderRow(currentGridRows());
    pendingRemembered_.reset();
    recompute(changed);
    notify(changed);
}

std::vector<ConversionFlowViewModel::Hint> ConversionFlowViewModel::hints() const {
    std::vector<Hint> out;
    for (std::string &line : patternGiveUpLines(patternGiveUps_)) out.push_back({"patternTooSlow", std::move(line), {}, {}});
    // The column's order was left to each row: say where the two kinds are, numbered as the preview
    // numbers rows.
    const auto &dayFirst = dateEvidence_.dayFirstOnly;
    const auto &monthFirst = dateEvidence_.monthFirstOnly;
    if (dayFirst && monthFirst)
        out.push_back({"datesDisagree",
                       datesDisagreeFacts(*dayFirst + 1, *monthFirst + 1) +
                           " Set the date format on the Mapping tab's profile if that is wrong.",
                       *monthFirst + 1, *dayFirst + 1});
    if (selectedProfile_) {
        if (auto line = datesWithoutYearHint(selectedProfile_->dateFormat, mappedRows_))
            out.push_back({"datesWithoutYear", std::move(*line), {}, {}});
        if (auto line = datesAmbiguousHint(selectedProfile_->dateFormat, dateEvidence_, services_.locale))
            out.push_back({"datesAmbiguous", std::move(*line), *dateEvidence_.bothWays + 1, {}});
    }
    if (const auto balances = balanceCheck(); balances && balances->rowsNotAddingUp > 0) {
        const std::size_t first = *balances->firstNotAddingUp + 1;
        out.push_back({"balanceDisagrees",
                       ExportConfirmation::rowsNotAddingUpText(balances->rowsNotAddingUp) +
                           (balances->rowsNotAddingUp == 1 ? ": row " : "; the first is row ") +
                           std::to_string(first) + ".",
                       first, {}});
    }
    if (const auto found = findTextNotInEncoding(mappedRows_, excludedRowIDs_, selectedProfile_ ? &*selectedProfile_ : nullptr))
        out.push_back({"textNotInEncoding", textNotInEncodingHint(*found),
                       found->firstRows.empty() ? std::nullopt : std::optional(found->firstRows.front())});
    const import::SheetGrid *grid = currentGrid();
    if (grid == nullptr) return out;
    const import::ReadingNotes &notes = grid->readingNotes();
    for (auto &[code, message] : readingHints(notes)) out.push_back({std::move(code), std::move(message), {}, {}});
    if (auto hidden = hiddenRowsHint(notes, hasHeaderRow() ? headerRowIndex_ + 1 : 0))
        out.push_back({"hiddenRows", std::move(hidden->message), hidden->firstRow, {}});
    if (const auto quoteRow = notes.unclosedQuoteRow) {
        // The quote opened in the last row; numbered as the preview numbers rows when it is a data row.
        const std::size_t firstDataRow = hasHeaderRow() ? headerRowIndex_ + 1 : 0;
        std::optional<std::size_t> row;
        if (*quoteRow >= firstDataRow) row = *quoteRow - firstDataRow + 1;
        out.push_back({"unclosedQuote",
                       (row ? "A quote opened in row " + std::to_string(*row) : std::string("A quote in the header row")) +
                           " is never closed, so the rest of the file was read into that row.",
                       row, {}});
    }
    return out;
}

} // namespace tv::flow
