#include "ui/bridge/flow_bridge.h"

#include "store/export_history.h"
#include "ui/bridge/profile_undo.h"
#include "ui/support/dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tv::ui {

namespace {

using Clock = std::chrono::steady_clock;

unsigned workerThreads() { return static_cast<unsigned>(std::max(1, QThread::idealThreadCount())); }

// A file this large takes long enough to read that the window should not wait on it.
bool largeFile(const std::filesystem::path &file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return !error && size > 4u * 1024 * 1024;
}

std::size_t gridRows(const flow::ConversionFlowViewModel::ImportedFile &grids) {
    if (!grids || grids->empty()) return 0;
    return grids->front().rowCount();
}

// The measured log line of a long operation (COLVARO_TIMINGS set).
void logTiming(const QString &what, Clock::time_point start) {
    if (!qEnvironmentVariableIsSet("COLVARO_TIMINGS")) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    qInfo("%s: %lld ms", qPrintable(what), static_cast<long long>(elapsed.count()));
}

// What the user is told of a failure that is no ordinary result: out of memory, or an error of a
// library that throws.
QString failureText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        return FlowBridge::tr("There is not enough memory for this file.");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return FlowBridge::tr("An unexpected error occurred.");
}

// While the progress dialog shows: the window's own parts and its other windows (a sheet, a
// popup) are disabled, so no click or key reaches them, while the window itself still takes a
// close. What was disabled is enabled again when the hold ends.
class DisabledWhileWaiting {
public:
    DisabledWhileWaiting(QWidget *widget, const QWidget *progress) {
        QWidget *window = widget != nullptr ? widget->window() : nullptr;
        if (window == nullptr) return;
        const auto hold = [this](QWidget *widget) {
            if (!widget->isEnabled()) return;
            widget->setEnabled(false);
            disabled_.emplace_back(widget);
        };
        for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) hold(child);
        for (QWidget *child : window->findChildren<QWidget *>())
            if (child->isWindow() && child->isVisible() && child != progress) hold(child);
    }
    ~DisabledWhileWaiting() {
        for (const QPointer<QWidget> &widget : disabled_)
            if (widget) widget->setEnabled(true);
    }
    DisabledWhileWaiting(const DisabledWhileWaiting &) = delete;
    DisabledWhileWaiting &operator=(const DisabledWhileWaiting &) = delete;

private:
    std::vector<QPointer<QWidget>> disabled_;
};

} // namespace

// The flow's questions, asked on the GUI thread. A discard the window already confirmed before
// sending the work to another thread is answered yes there without asking again.
class FlowBridge::Questions : public flow::FlowQuestions {
public:
    Questions(Dialogs &dialogs, FlowBridge &bridge) : dialogs_(dialogs), bridge_(bridge) {}

    bool confirmDiscardingChanges() override {
        if (preApproved) return true;
        if (QThread::currentThread() != qApp->thread()) return false;
        return dialogs_.askDiscardChanges(bridge_.window_);
    }
    std::optional<flow::ExportDestination> chooseExportDestination(const std::string &suggestedName) override {
        return dialogs_.chooseExportDestination(bridge_.window_, suggestedName);
    }

    bool preApproved = false;

private:
    Dialogs &dialogs_;
    FlowBridge &bridge_;
};

FlowBridge::FlowBridge(const std::filesystem::path &supportFolder, Dialogs &dialogs, flow::DesktopServices *desktop,
                       QWidget *window, QObject *parent)
    : QObject(parent), questions_(std::make_unique<Questions>(dialogs, *this)), dialogs_(dialogs),
      window_(window),
      profileFile_(supportFolder / "mapping_profiles.json") {
    qRegisterMetaType<flow::FieldSet>();
    flow::FlowServices services;
    services.questions = questions_.get();
    services.desktop = desktop;
    // The locale the window writes its dates in: the system's unless the application set another.
    services.locale = QLocale().name().toStdString();
    // The work on large files runs off the GUI thread, so it may use every core.
    services.mappingThreads = workerThreads();
    // Every export is recorded beside the profiles, and rows exported before are left out.
    services.exportHistoryFile = supportFolder / store::ExportHistory::fileName;
    flow_ = std::make_unique<flow::ConversionFlowViewModel>(supportFolder, services);
    flow_->setObserver([this](const flow::FieldSet &fields) {
        std::lock_guard lock(pendingLock_);
        pending_ |= fields;
    });
    undo_ = new ProfileUndo(
        *flow_, [this](std::optional<mapping::MappingProfile> profile) { replayProfile(std::move(profile)); }, this);
    // First of the listeners: the stack is set before any screen reads it.
    connect(this, &FlowBridge::changed, undo_, &ProfileUndo::flowChanged);
    watchProfileFile();
}

FlowBridge::~FlowBridge() = default;

void FlowBridge::watchProfileFile() {
    watcher_ = new QFileSystemWatcher(this);
    const QString file = QString::fromStdString(profileFile_.string());
    const QString folder = QString::fromStdString(profileFile_.parent_path().string());
    // Saves replace the file (a new inode), so the folder is watched too and the file again
    // whenever it reappears.
    watcher_->addPath(folder);
    if (QFileInfo::exists(file)) watcher_->addPath(file);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FlowBridge::followProfileFile);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FlowBridge::followProfileFile);
}

void FlowBridge::followProfileFile() {
    const QString file = QString::fromStdString(profileFile_.string());
    if (QFileInfo::exists(file) && !watcher_->files().contains(file)) watcher_->addPath(file);
    // The flow is not read while another thread changes it: the list is read again afterwards.
    if (busy_) {
        QTimer::singleShot(200, this, &FlowBridge::followProfileFile);
        return;
    }
    flow_->reloadProfiles();
    deliver();
}

void FlowBridge::deliver() {
    flow::FieldSet fields;
    {
        std::lock_guard lock(pendingLock_);
        std::swap(fields, pending_);
    }
    if (!fields.empty()) {
        followProposal();
        emit changed(fields);
    }
}

void FlowBridge::followProposal() {
    if (!proposal_) return;
    const auto before = proposal_->settled;
    if (!flow::followWorkingProfile(*proposal_, *flow_)) {
        proposal_.reset();
        emit proposalChanged();
    } else if (proposal_->settled != before) {
        emit proposalChanged();
    }
}

bool FlowBridge::proposeForOpenFile() {
    // A failed open leaves the working profile, and the proposal it is, as they were.
    if (busy_ || flow_->currentGrid() == nullptr) return false;
    // The last file's proposal: its reasons were about that file. Left untouched, it gives way to
    // this file's; changed, its profile stays, as the question before the open promised.
    const bool untouched = proposalUntouched();
    std::optional<flow::ProposalInUse> last = std::exchange(proposal_, std::nullopt);
    if (last) emit proposalChanged();
    if (!(untouched || flow::mayPropose(*flow_))) return false;
    flow::ProposalInUse inUse;
    inUse.before = untouched ? last->before : flow_->selectedProfile();
    inUse.headerRowBefore = flow_->headerRowIndex();
    mapping::MappingProfile base = inUse.before.value_or(mapping::MappingProfile::blank());
    inUse.profileID = base.id;
    proposal_.reset();
    // Made part of the work, so that the notice of the change finds it in place and the screens
    // refresh once (the hints of a million rows take a while).
    run(tr("Mapping the rows\u2026"), largeData(), Cancel::notOffered, [&] {
        inUse.proposal = flow::adoptProposal(*flow_, base);
        if (!flow_->selectedProfile() || flow_->selectedProfile()->id != inUse.profileID) return;
        if (!inUse.proposal.summaryRows.empty()) {
            // Totals and closing lines after the transactions are left out of the export.
            const std::set<std::size_t> summary(inUse.proposal.summaryRows.begin(), inUse.proposal.summaryRows.end());
            flow::ConversionFlowViewModel::ExcludedIDs ids;
            for (const auto &row : flow_->mappedRows())
                if (summary.count(row.sourceRowIndex) != 0) ids.insert(row.id);
            flow_->setExcludedRowIDs(std::move(ids));
        }
        inUse.settled.assign(inUse.proposal.choices.size(), false);
        inUse.adopted = *flow_->selectedProfile();
        inUse.adoptedHeaderRow = flow_->headerRowIndex();
        proposal_ = std::move(inUse);
    });
    return proposal_.has_value();
}

bool FlowBridge::proposalUntouched() const {
    return proposal_ && flow_->selectedProfile() == proposal_->adopted &&
           flow_->headerRowIndex() == proposal_->adoptedHeaderRow;
}

void FlowBridge::takeProposalBack() {
    if (!proposal_ || busy_) return;
    const flow::ProposalInUse inUse = std::move(*proposal_);
    proposal_.reset();
    run(tr("Mapping the rows\u2026"), largeData(), Cancel::notOffered, [&] {
        flow_->setSelectedProfile(inUse.before);
        if (flow_->headerRowIndex() != inUse.headerRowBefore) flow_->setHeaderRowIndex(inUse.headerRowBefore);
    });
    emit proposalChanged();
}

void FlowBridge::acceptProposedChoice(std::size_t choice) {
    if (!proposal_ || choice >= proposal_->settled.size() || proposal_->settled[choice]) return;
    proposal_->settled[choice] = true;
    emit proposalChanged();
}

bool FlowBridge::largeData() const {
    const auto *grid = flow_->currentGrid();
    return grid != nullptr && grid->rowCount() > backgroundRowThreshold;
}

bool FlowBridge::waitFor(const QString &what, Cancel cancel, const QFuture<void> &work) {
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(work);
    waiting_ = &loop;
    bool cancelled = false;
    // The first half second: the user's clicks and keys wait in the queue (Qt delivers them once
    // the loop takes input again), so a short remap goes by unnoticed.
    QTimer patience;
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);
    patience.start(500);
    if (!work.isFinished() && !givenUp_) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!work.isFinished() && !givenUp_) {
        // A window of the top-level window, so that disabling the window's parts leaves it be.
        QProgressDialog progress(what, QString(), 0, 0, window_ != nullptr ? window_->window() : nullptr);
        progress.setWindowModality(Qt::NonModal); // the window must still take a close
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        if (cancel == Cancel::offered) {
            progress.setCancelButtonText(tr("Cancel"));
            const auto cancelWork = [&] {
                cancelled = true;
                loop.quit();
            };
            connect(&progress, &QProgressDialog::canceled, &loop, cancelWork);
            // Escape rejects the dialog, which only hides it: that is a cancel too.
            connect(&progress, &QDialog::rejected, &loop, cancelWork);
        } else {
            progress.setCancelButton(nullptr);
        }
        const DisabledWhileWaiting hold(window_, &progress);
        progress.show();
        // Reachable from the keyboard: the dialog takes the focus, Cancel first, and Escape
        // cancels as it does in any dialog.
        progress.raise();
        progress.activateWindow();
        if (auto *button = progress.findChild<QPushButton *>(); button != nullptr && button->isVisible())
            button->setFocus(Qt::ActiveWindowFocusReason);
        loop.exec();
        if (window_ != nullptr && progress.isActiveWindow()) window_->window()->activateWindow();
    }
    waiting_ = nullptr;
    return !cancelled && !givenUp_ && work.isFinished();
}

void FlowBridge::giveUp(std::function<void()> then) {
    afterGivingUp_ = std::move(then);
    if (!busy_) {
        afterWork();
        return;
    }
    givenUp_ = true;
    cancelled_ = true;
    if (waiting_ != nullptr) waiting_->quit();
}

void FlowBridge::afterWork() {
    givenUp_ = false;
    if (!afterGivingUp_) return;
    // Called once the operation has returned to whoever started it, on a later turn of the loop.
    QTimer::singleShot(0, this, [then = std::exchange(afterGivingUp_, {})] { then(); });
}

bool FlowBridge::run(const QString &what, bool large, Cancel cancel, const std::function<void()> &work) {
    const auto start = Clock::now();
    cancelled_ = false;
    std::exception_ptr failure;
    if (!large) {
        try {
            if (workProbe) workProbe();
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        logTiming(what, start);
        deliver();
        if (failure) tellFailure(failure, tr("The rows could not be mapped"));
        return !failure;
    }

    busy_ = true;
    emit suspended(true);
    QFuture<void> future = QtConcurrent::run([&] {
        try {
            if (workProbe) workProbe();
            work();
            // What the window reads first afterwards is worked out here too: the statuses of a
            // million rows take longer than a frame.
            if (!cancelled_) {
                (void)flow_->rowStatuses();
                (void)flow_->canExport();
            }
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // A cancelled work stops at its next check; work that cannot stop is waited for, as it
    // changes the flow.
    if (!waitFor(what, cancel, future)) cancelled_ = true;
    future.waitForFinished();
    busy_ = false;
    emit suspended(false);
    logTiming(what, start);
    deliver();
    const bool cancelled = cancelled_;
    afterWork();
    if (failure) {
        tellFailure(failure, tr("The rows could not be mapped"));
        return false;
    }
    return !cancelled;
}

void FlowBridge::tellFailure(const std::exception_ptr &failure, const QString &title) {
    dialogs_.showProblem(window_, title, failureText(failure));
}

void FlowBridge::openFile(const std::filesystem::path &file) {
    const unsigned threads = workerThreads();
    const std::string encoding = flow_->openingEncoding();
    std::optional<flow::ConversionFlowViewModel::ImportedFile> grids;
    if (largeFile(file)) {
        // Reading the file touches no flow: a cancelled read is left to finish on the pool and its
        // grids dropped with it, and the window keeps what it showed.
        struct Read {
            std::optional<flow::ConversionFlowViewModel::ImportedFile> result;
            std::exception_ptr failure;
        };
        auto read = std::make_shared<Read>();
        const auto start = Clock::now();
        const QFuture<void> reading = QtConcurrent::run([read, file, threads, encoding] {
            try {
                read->result = flow::ConversionFlowViewModel::importFile(file, threads, encoding);
            } catch (...) {
                read->failure = std::current_exception();
            }
        });
        const QString name = QString::fromStdString(file.filename().string());
        busy_ = true;
        const bool finished = waitFor(tr("Opening \u201C%1\u201D\u2026").arg(name), Cancel::offered, reading);
        busy_ = false;
        logTiming(QStringLiteral("Reading the file"), start);
        if (!finished) {
            afterWork();
            return;
        }
        if (read->failure) {
            tellFailure(read->failure, tr("The file could not be opened"));
            return;
        }
        grids = std::move(read->result);
    } else {
        try {
            grids = flow::ConversionFlowViewModel::importFile(file, threads, encoding);
        } catch (...) {
            tellFailure(std::current_exception(), tr("The file could not be opened"));
            return;
        }
    }
    const bool large = gridRows(*grids) > backgroundRowThreshold;
    run(tr("Mapping the rows\u2026"), large, Cancel::notOffered,
        [&] { flow_->openImported(file, std::move(*grids), encoding); });
}

void FlowBridge::setHeaderRowIndex(std::size_t index) {
    // Cancelling keeps the header row and the rows the window shows: the new rows are made aside.
    run(tr("Mapping the rows\u2026"), largeData() && index != flow_->headerRowIndex(), Cancel::offered,
        [&] { (void)flow_->setHeaderRowIndex(index, [this] { return cancelled_.load(std::memory_order_relaxed); }); });
}

void FlowBridge::selectSheet(std::size_t index) {
    const auto &sheets = flow_->sheetGrids();
    const bool large = index < sheets.size() && sheets[index].rowCount() > backgroundRowThreshold;
    run(tr("Mapping the rows\u2026"), large || largeData(), Cancel::notOffered,
        [&] { flow_->selectSheet(index); });
}

bool FlowBridge::selectProfile(std::optional<base::Uuid> id) {
    const std::optional<base::Uuid> current =
        flow_->selectedProfile() ? std::optional<base::Uuid>(flow_->selectedProfile()->id) : std::nullopt;
    if (id == current) return true;
    // The question comes first, here on the GUI thread; the switch and its remap may then go to
    // another thread.
    if (flow_->hasUnsavedProfileChanges() && !proposalUntouched() && !dialogs_.askDiscardChanges(window_))
        return false;
    bool selected = false;
    questions_->preApproved = true;
    run(tr("Mapping the rows\u2026"), largeData(), Cancel::notOffered,
        [&] { selected = flow_->selectProfile(id); });
    questions_->preApproved = false;
    return selected;
}

void FlowBridge::setSelectedProfile(std::optional<mapping::MappingProfile> profile) {
    if (busy_) return;
    undo_->record([&] { applySelectedProfile(std::move(profile)); });
}

void FlowBridge::applySelectedProfile(std::optional<mapping::MappingProfile> profile) {
    run(tr("Mapping the rows\u2026"), largeData() && profile != flow_->selectedProfile(),
        Cancel::notOffered, [&] { flow_->setSelectedProfile(std::move(profile)); });
}

void FlowBridge::replayProfile(std::optional<mapping::MappingProfile> profile) {
    const auto &before = flow_->selectedProfile();
    if (profile && before && before->id == profile->id && before->renameRules != profile->renameRules) {
        mapping::MappingProfile rulesOnly = *before;
        rulesOnly.renameRules = profile->renameRules;
        if (rulesOnly == *profile) {
            (void)applyRenameRules(profile->renameRules);
            return;
        }
    }
    applySelectedProfile(std::move(profile));
}

void FlowBridge::undoProfileEdit() {
    if (!busy_) undo_->undo();
}

void FlowBridge::redoProfileEdit() {
    if (!busy_) undo_->redo();
}

void FlowBridge::discardProfileChanges() {
    run(tr("Mapping the rows\u2026"), largeData() && flow_->hasUnsavedProfileChanges(), Cancel::notOffered,
        [&] { flow_->discardProfileChanges(); });
}

void FlowBridge::saveProfile(const mapping::MappingProfile &profile) {
    // A proposal saved under a name keeps its header row: the row is remembered for the new id.
    const bool proposed = proposal_ && profile.id != proposal_->profileID;
    run(tr("Mapping the rows\u2026"), largeData() && flow_->selectedProfile() != profile,
        Cancel::notOffered, [&] {
            flow_->saveProfile(profile);
            if (proposed && flow_->selectedProfile() && flow_->selectedProfile()->id == profile.id &&
                !profile.noHeaderRow)
                flow_->setHeaderRowIndex(flow_->headerRowIndex());
        });
}

bool FlowBridge::editRenameRules(const std::vector<mapping::RenameRule> &rules) {
    if (busy_) return false;
    bool edited = false;
    undo_->record([&] { edited = applyRenameRules(rules); });
    return edited;
}

bool FlowBridge::applyRenameRules(const std::vector<mapping::RenameRule> &rules) {
    const auto &selected = flow_->selectedProfile();
    const bool remaps = (selected ? selected->renameRules : std::vector<mapping::RenameRule>{}) != rules;
    bool edited = false;
    run(QStringLiteral("Mapping the rows\u2026"), largeData() && remaps, Cancel::notOffered,
        [&] { edited = flow_->editRenameRules(rules); });
    return edited;
}

void FlowBridge::deleteProfile(const mapping::MappingProfile &profile) {
    const bool remaps = flow_->selectedProfile() && flow_->selectedProfile()->id == profile.id;
    run(tr("Mapping the rows\u2026"), largeData() && remaps, Cancel::notOffered,
        [&] { flow_->deleteProfile(profile); });
}

void FlowBridge::setRowExcluded(std::size_t row, bool excluded) {
    flow_->setRowExcluded(row, excluded);
    deliver();
}

void FlowBridge::includeExportedAgain() {
    flow_->includeExportedAgain();
    deliver();
}

std::size_t FlowBridge::exportedRowsWithOtherFitids(const mapping::MappingProfile &edited) {
    if (busy_) return 0;
    const auto &profiles = flow_->profiles();
    const auto saved = std::find_if(profiles.begin(), profiles.end(),
                                    [&](const mapping::MappingProfile &p) { return p.id == edited.id; });
    if (saved == profiles.end()) return 0;
    std::size_t rows = 0;
    // Two mappings of the file: a million rows go to another thread.
    run(tr("Comparing FITIDs\u2026"), largeData(), Cancel::notOffered,
        [&] { rows = flow_->exportedRowsWithOtherFitids(edited, &*saved); });
    return rows;
}

void FlowBridge::clearStoreProblem() {
    flow_->clearStoreProblem();
    deliver();
}

void FlowBridge::refuseExport(const std::string &reason) {
    flow_->reportExportFailure(reason);
    deliver();
}

void FlowBridge::setStatedClosingBalance(std::optional<flow::StatedBalance> balance) {
    statedFor_.reset();
    if (balance && flow_->sourceURL()) statedFor_ = std::pair(*flow_->sourceURL(), flow_->selectedSheetIndex());
    flow_->setStatedClosingBalance(statedFor_ ? std::move(balance) : std::nullopt);
}

std::optional<flow::StatedBalance> FlowBridge::statedClosingBalance() {
    const bool sameStatement = statedFor_ && flow_->sourceURL() && statedFor_->first == *flow_->sourceURL() &&
                               statedFor_->second == flow_->selectedSheetIndex();
    if (!sameStatement) setStatedClosingBalance(std::nullopt);
    return flow_->statedClosingBalance();
}

flow::ExportOutcome FlowBridge::exportConfirmed() {
    const bool large = flow_->mappedRows().size() > backgroundRowThreshold;
    const auto outcome = flow_->exportConfirmed([&](const flow::ExportWrite &write) {
        Result<void, std::string> written;
        const bool finished = run(tr("Exporting\u2026"), large, Cancel::offered, [&] {
            try {
                written = write([this] { return cancelled_.load(std::memory_order_relaxed); });
            } catch (...) {
                // The writer's own threads hand theirs back; told as any failed write.
                written = tl::unexpected(failureText(std::current_exception()).toStdString());
            }
        });
        return finished ? std::optional(std::move(written)) : std::nullopt;
    });
    if (outcome == flow::ExportOutcome::exported) {
        // What was written now counts as exported before: the switches and statuses say so.
        std::lock_guard lock(pendingLock_);
        pending_.add(flow::FlowField::excludedRowIDs);
    }
    deliver();
    return outcome;
}

} // namespace tv::ui
