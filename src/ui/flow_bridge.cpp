/*
 * Carries the window's requests to the conversion flow and tells the views what changed. Small
 * jobs run directly; large ones go through run() to a worker thread while a nested event loop
 * keeps the window painting and InputHold keeps input away from it. The flow's observer can fire
 * on either thread, so it only gathers changed fields in pending_ under a lock, and deliver()
 * emits them later. While busy_ is set the flow may be in the worker's hands, so nothing else
 * should read or change it. Questions to the user come before the work is handed over, because
 * dialogs belong to the GUI thread.
 */
#include "ui/flow_bridge.h"

#include "ui/dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <thread>

namespace tv::ui {

namespace {

using Clock = std::chrono::steady_clock;

// Holds back the user's input to one window while its flow is being changed on another thread:
// the window still repaints, but no click or key reaches a control that would read the flow.
class InputHold : public QObject {
public:
    // The filter sits on the application, so it sees events before any widget does; the window
    // test in eventFilter narrows it down. A null widget holds nothing back.
    explicit InputHold(QWidget *widget) : window_(widget != nullptr ? widget->window() : nullptr) {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close: {
            auto *widget = qobject_cast<QWidget *>(watched);
            // A progress dialog is a window of its own, so its widgets fail this test and its
            // Cancel button keeps working. Once the held window is deleted, window_ reads null and
            // events pass.
            if (widget != nullptr && window_ != nullptr && widget->window() == window_) {
                // Returning true ends the delivery, but Close also has to be ignored: a close
                // event still marked accepted would let the window close in the middle of the
                // work.
                event->ignore();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> window_;
};

// hardware_concurrency() may return 0 when the count is not known, hence the lower bound of one.
unsigned workerThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

// A file this large takes long enough to read that the window should not wait on it.
bool largeFile(const std::filesystem::path &file) {
    // With an error_code the call does not throw: a file whose size cannot be read counts as small
    // and openFile reads it directly. The limit is 4,194,304 bytes, and a file of exactly that
    // size is still small.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return !error && size > 4u * 1024 * 1024;
}

// Counts the first grid only. An import without grids gives 0, which keeps the mapping step in
// openFile on the calling thread.
std::size_t gridRows(const flow::ConversionFlowViewModel::ImportedFile &grids) {
    if (!grids || grids->empty()) return 0;
    return grids->front().rowCount();
}

} // namespace

// The flow's questions, asked on the GUI thread. A discard the window already confirmed before
// sending the work to another thread is answered yes there without asking again.
class FlowBridge::Questions : public flow::FlowQuestions {
public:
    Questions(Dialogs &dialogs, FlowBridge &bridge) : dialogs_(dialogs), bridge_(bridge) {}

    bool confirmDiscardingChanges() override {
        // Tested before the thread, because an approved switch may ask from the worker, where no
        // dialog can be shown. Without approval, a question from another thread is answered no.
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

// The flow gets a raw pointer to questions_, so that object is made first and stays owned by the
// bridge.
FlowBridge::FlowBridge(const std::filesystem::path &supportFolder, Dialogs &dialogs, flow::DesktopServices *desktop,
                       QWidget *window, QObject *parent)
    : QObject(parent), questions_(std::make_unique<Questions>(dialogs, *this)), dialogs_(dialogs), desktop_(desktop),
      window_(window),
      profileFile_(supportFolder / "mapping_profiles.json") {
    qRegisterMetaType<flow::FieldSet>();
    flow::FlowServices services;
    services.questions = questions_.get();
    services.desktop = desktop;
    services.locale = QLocale::system().name().toStdString();
    // The work on large files runs off the GUI thread, so it may use every core.
    services.mappingThreads = workerThreads();
    flow_ = std::make_unique<flow::ConversionFlowViewModel>(supportFolder, services);
    // Runs on whichever thread is changing the flow, so it emits nothing and touches no widget.
    // Two changes before the next deliver() reach the views as one merged signal.
    flow_->setObserver([this](const flow::FieldSet &fields) {
        std::lock_guard lock(pendingLock_);
        pending_ |= fields;
    });
    watchProfileFile();
}

// Defined here because the unique_ptr can delete a Questions only where that class is complete.
FlowBridge::~FlowBridge() = default;

void FlowBridge::watchProfileFile() {
    watcher_ = new QFileSystemWatcher(this);
    const QString file = QString::fromStdString(profileFile_.string());
    const QString folder = QString::fromStdString(profileFile_.parent_path().string());
    // Saves replace the file (a new inode), so the folder is watched too and the file again
    // whenever it reappears.
    watcher_->addPath(folder);
    if (QFileInfo::exists(file)) watcher_->addPath(file);
    // A replaced file drops out of the watcher, hence the look at files() before adding it again.
    // One save can set off both signals, so the reload has to bear running twice.
    const auto reload = [this, file] {
        if (QFileInfo::exists(file) && !watcher_->files().contains(file)) watcher_->addPath(file);
        if (busy_) {
            QTimer::singleShot(200, this, [this] { if (!busy_) { flow_->reloadProfiles(); deliver(); } });
            return;
        }
        flow_->reloadProfiles();
        deliver();
    };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, reload);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, reload);
}

// Takes the gathered fields under the lock but emits after releasing it: a slot may change the
// flow again, and the observer then needs the same lock. With nothing pending, no signal goes out.
void FlowBridge::deliver() {
    flow::FieldSet fields;
    {
        std::lock_guard lock(pendingLock_);
        std::swap(fields, pending_);
    }
    if (!fields.empty()) emit changed(fields);
}

bool FlowBridge::largeData() const {
    const auto *grid = flow_->currentGrid();
    return grid != nullptr && grid->rowCount() > backgroundRowThreshold;
}

// Runs the work and returns false only if the user cancelled it. When it is not large, everything
// happens on the calling thread and the views are told before the return. When it is large, the
// call still returns only after the work has ended, so callers may capture locals by reference.
bool FlowBridge::run(const QString &what, bool large, Cancel cancel, const std::function<void()> &work) {
    const auto start = Clock::now();
    cancelled_ = false;
    const auto finish = [&] {
        lastTiming_ = {what, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
        if (qEnvironmentVariableIsSet("COLVARO_TIMINGS"))
            qInfo("%s: %lld ms", qPrintable(what), static_cast<long long>(lastTiming_.elapsed.count()));
    };
    if (!large) {
        work();
        finish();
        deliver();
        return true;
    }

    // Set before the signal goes out, so whatever the signal reaches already finds the bridge
    // busy.
    busy_ = true;
    emit suspended(true);
    // Lives until run() returns, so input stays held back while the views catch up through
    // suspended(false) and deliver().
    InputHold hold(window_);
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        // An exception leaving a thread's function would end the program, so it is kept and thrown
        // again on the calling thread after the join.
        try {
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
        // Queued, so the quit is handled by the loop's own thread. If the work ends before
        // loop.exec() starts, the call waits in the event queue and is not lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    std::unique_ptr<QProgressDialog> progress;
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, this, [&] {
        // The range 0 to 0 shows a moving bar without a percentage, since the work reports no
        // progress.
        progress = std::make_unique<QProgressDialog>(what, QString(), 0, 0, window_);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        if (cancel == Cancel::offered) {
            progress->setCancelButtonText(QStringLiteral("Cancel"));
            // The flag asks the work to stop, while quitting the loop only ends the waiting; the
            // join below still waits for the worker.
            connect(progress.get(), &QProgressDialog::canceled, &loop, [&] {
                cancelled_ = true;
                loop.quit();
            });
        } else {
            progress->setCancelButton(nullptr);
        }
        progress->show();
    });
    // Work that ends within half a second shows no dialog, which would only flicker.
    later.start(500);
    loop.exec();
    if (cancelled_) {
        // The work stops at its next check (or is left to finish on its own, see the callers).
        progress.reset();
    }
    // The worker uses the loop, the failure and the caller's locals by reference, so it must have
    // ended before any of them goes away.
    worker.join();
    later.stop();
    progress.reset();
    // The views are released and told of the changes before a failure is rethrown, so an exception
    // does not leave them suspended.
    busy_ = false;
    emit suspended(false);
    finish();
    deliver();
    if (failure) std::rethrow_exception(failure);
    return !cancelled_;
}

void FlowBridge::openFile(const std::filesystem::path &file) {
    const unsigned threads = workerThreads();
    // Reading the file touches no flow: a cancelled read is simply left to finish on its own and
    // its grids dropped, and the window keeps what it showed.
    if (largeFile(file)) {
        struct Read {
            std::mutex lock;
            std::optional<flow::ConversionFlowViewModel::ImportedFile> result;
        };
        // Shared by this call and the reading thread: after a cancel the call returns while the
        // thread still writes its result, and whichever lets go last frees it.
        auto read = std::make_shared<Read>();
        const auto start = Clock::now();
        QEventLoop loop;
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread([read, file, threads, done] {
            auto grids = flow::ConversionFlowViewModel::importFile(file, threads);
            std::lock_guard lock(read->lock);
            read->result = std::move(grids);
            done->store(true);
        }).detach();
        QTimer poll;
        // The reading thread does not quit the loop itself, because after a cancel the loop on
        // this stack may be gone. It only sets the shared flag, looked at every 10 ms.
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done->load()) loop.quit();
        });
        poll.start(10);
        std::unique_ptr<QProgressDialog> progress;
        bool cancelled = false;
        QTimer::singleShot(500, &loop, [&] {
            const QString name = QString::fromStdString(file.filename().string());
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Opening \u201C%1\u201D\u2026").arg(name),
                                                         QStringLiteral("Cancel"), 0, 0, window_);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            connect(progress.get(), &QProgressDialog::canceled, &loop, [&] {
                cancelled = true;
                loop.quit();
            });
            progress->show();
        });
        // Unlike in run(), suspended is not emitted: the flow is untouched during the read, so the
        // views can go on showing it.
        busy_ = true;
        {
            InputHold hold(window_);
            loop.exec();
        }
        busy_ = false;
        progress.reset();
        lastTiming_ = {QStringLiteral("Reading the file"),
                       std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
        if (qEnvironmentVariableIsSet("COLVARO_TIMINGS"))
            qInfo("Reading the file: %lld ms", static_cast<long long>(lastTiming_.elapsed.count()));
        // Leaves before the result is looked at, since after a cancel it may not be there yet.
        if (cancelled) return;
        flow::ConversionFlowViewModel::ImportedFile grids = [&] {
            std::lock_guard lock(read->lock);
            return std::move(*read->result);
        }();
        // File size decided how to read, but the row count decides how to map: a 10 MB file with
        // few, very wide rows is read on another thread and then mapped directly.
        const bool large = gridRows(grids) > backgroundRowThreshold;
        run(QStringLiteral("Mapping the rows\u2026"), large, Cancel::notOffered,
            [&] { flow_->openImported(file, std::move(grids)); });
        return;
    }
    auto grids = flow::ConversionFlowViewModel::importFile(file, threads);
    const bool large = gridRows(grids) > backgroundRowThreshold;
    run(QStringLiteral("Mapping the rows\u2026"), large, Cancel::notOffered,
        [&] { flow_->openImported(file, std::move(grids)); });
}

// Choosing the current header row again is not treated as large, whatever the sheet's size.
void FlowBridge::setHeaderRowIndex(std::size_t index) {
    // Cancelling keeps the header row and the rows the window shows: the new rows are made aside.
    run(QStringLiteral("Mapping the rows\u2026"), largeData() && index != flow_->headerRowIndex(), Cancel::offered,
        [&] { (void)flow_->setHeaderRowIndex(index, cancelled_); });
}

// Returns true at once when the profile is already selected, which includes asking for none when
// none is selected, and false when the user keeps the unsaved changes.
bool FlowBridge::selectProfile(std::optional<base::Uuid> id) {
    const std::optional<base::Uuid> current =
        flow_->selectedProfile() ? std::optional<base::Uuid>(flow_->selectedProfile()->id) : std::nullopt;
    if (id == current) return true;
    // The question comes first, here on the GUI thread; the switch and its remap may then go to
    // another thread.
    if (flow_->hasUnsavedProfileChanges() && !dialogs_.askDiscardChanges(window_)) return false;
    bool selected = false;
    // Set before the worker starts, so the flow's own question is answered yes there.
    questions_->preApproved = true;
    run(QStringLiteral("Mapping the rows\u2026"), largeData(), Cancel::notOffered,
        [&] { selected = flow_->selectProfile(id); });
    questions_->preApproved = false;
    return selected;
}

void FlowBridge::setSelectedProfile(std::optional<mapping::MappingProfile> profile) {
    // The comparison is made before run() is entered, so it still sees the profile that the lambda
    // later moves away.
    run(QStringLiteral("Mapping the rows\u2026"), largeData() && profile != flow_->selectedProfile(),
        Cancel::notOffered, [&] { flow_->setSelectedProfile(std::move(profile)); });
}

void FlowBridge::discardProfileChanges() {
    run(QStringLiteral("Mapping the rows\u2026"), largeData() && flow_->hasUnsavedProfileChanges(), Cancel::notOffered,
        [&] { flow_->discardProfileChanges(); });
}

void FlowBridge::saveProfile(const mapping::MappingProfile &profile) {
    run(QStringLiteral("Mapping the rows\u2026"), largeData() && flow_->selectedProfile() != profile,
        Cancel::notOffered, [&] { flow_->saveProfile(profile); });
}

void FlowBridge::saveRenameRules(const std::vector<mapping::RenameRule> &rules) {
    flow_->saveRenameRules(rules);
    deliver();
}

void FlowBridge::deleteProfile(const mapping::MappingProfile &profile) {
    // Worked out before the deletion, which may change the selection. Deleting a profile that is
    // not selected stays on the calling thread.
    const bool remaps = flow_->selectedProfile() && flow_->selectedProfile()->id == profile.id;
    run(QStringLiteral("Mapping the rows\u2026"), largeData() && remaps, Cancel::notOffered,
        [&] { flow_->deleteProfile(profile); });
}

void FlowBridge::setRowExcluded(std::size_t row, bool excluded) {
    // Timed here because this change does not go through run().
    const auto start = Clock::now();
    flow_->setRowExcluded(row, excluded);
    lastTiming_ = {QStringLiteral("Switching one row's exclusion"),
                   std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
    deliver();
}

void FlowBridge::clearStoreProblem() {
    flow_->clearStoreProblem();
    deliver();
}

// Asks for the destination first, so a dismissed dialog starts no work. The size test uses the
// mapped rows, since those are what gets written, not the rows of the opened grid.
flow::ConversionFlowViewModel::ExportOutcome FlowBridge::exportConfirmed() {
    using Outcome = flow::ConversionFlowViewModel::ExportOutcome;
    const auto destination = dialogs_.chooseExportDestination(window_, flow_->defaultExportFileName());
    if (!destination) return Outcome::cancelled;
    Result<void, std::string> written;
    const bool large = flow_->mappedRows().size() > backgroundRowThreshold;
    const bool finished = run(QStringLiteral("Exporting\u2026"), large, Cancel::offered,
                              [&] { written = flow_->exportQFX(destination->path, &cancelled_); });
    if (!finished) return Outcome::cancelled; // the write stopped; the destination is as it was
    if (!written) {
        flow_->reportExportFailure(written.error());
        // run() has already delivered its changes, so the failure reported after it needs a
        // delivery of its own.
        deliver();
        return Outcome::failed;
    }
    // The export counts as done even if no application could open the file.
    if (destination->openImmediately && desktop_ != nullptr) (void)desktop_->openInRegisteredApplication(destination->path);
    return Outcome::exported;
}

} // namespace tv::ui
