// The window's hold on its conversion flow. It owns the flow, turns the flow's change notices into
// one Qt signal, follows the profile file on disk, and runs the operations that can take long on a
// million rows (open, remap, export) on Qt's thread pool: the window keeps repainting, input to it
// waits meanwhile, and after half a second a progress dialog offers Cancel where a result can
// still be dropped. Closing the window during such work gives the work up and then closes it.
#pragma once

#include "flow/conversion_flow.h"
#include "flow/proposal_session.h"
#include "flow/services.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class QEventLoop;
class QFileSystemWatcher;
class QWidget;

namespace tv::ui {

class Dialogs;
class ProfileUndo;

class FlowBridge : public QObject {
    Q_OBJECT

public:
    // `window` parents the questions and the progress dialog; `desktop` opens exported files.
    FlowBridge(const std::filesystem::path &supportFolder, Dialogs &dialogs, flow::DesktopServices *desktop,
               QWidget *window, QObject *parent = nullptr);
    ~FlowBridge() override;

    // Read the flow only on the GUI thread and only while not busy.
    const flow::ConversionFlowViewModel &flow() const { return *flow_; }
    bool isBusy() const { return busy_; }

    // Operations of the window. Those that may remap run off the GUI thread and return once done.
    void openFile(const std::filesystem::path &file);
    void setHeaderRowIndex(std::size_t index);
    void selectSheet(std::size_t index);
    bool selectProfile(std::optional<base::Uuid> id);
    // Every edit of the working copy comes here, and is kept as a step of the window's undo stack.
    void setSelectedProfile(std::optional<mapping::MappingProfile> profile);
    ProfileUndo &profileUndo() const { return *undo_; }
    // Edit > Undo and Redo of the working copy; nothing while busy.
    void undoProfileEdit();
    void redoProfileEdit();
    void discardProfileChanges();
    void saveProfile(const mapping::MappingProfile &profile);
    // The rename rules sheet's edit (see ConversionFlowViewModel::editRenameRules).
    bool editRenameRules(const std::vector<mapping::RenameRule> &rules);
    void deleteProfile(const mapping::MappingProfile &profile);
    void setRowExcluded(std::size_t row, bool excluded);
    // Every row exported before included again (written with its first FITID).
    void includeExportedAgain();
    // How many rows of the open file that were exported before `edited` would give other FITIDs
    // than its saved copy gives them; 0 for a profile never saved.
    std::size_t exportedRowsWithOtherFitids(const mapping::MappingProfile &edited);
    void clearStoreProblem();

    // A first open: when the working profile may be replaced (flow::mayPropose), "New mapping"
    // filled in with the mapping proposed from the open sheet, the rows it finds to be no
    // transactions left out. False when nothing was proposed.
    bool proposeForOpenFile();
    // The proposal the working profile was made from, until it is taken back or the working
    // profile is another (saved under a name, a profile chosen).
    const std::optional<flow::ProposalInUse> &proposalInUse() const { return proposal_; }
    // The working profile is the proposal as made, nothing changed: leaving it loses nothing the
    // user did, so no question is asked before it is replaced.
    bool proposalUntouched() const;
    // The working profile (and header row) as they were before the proposal.
    void takeProposalBack();
    // The user keeps a proposed choice as it is: it is no longer marked.
    void acceptProposedChoice(std::size_t choice);

    flow::ExportCheck makeExportCheck() const { return flow_->makeExportCheck(); }
    // The statement's closing balance as the user gave it in the confirmation sheet, for the file
    // and sheet in use now: the export writes it as the ledger balance.
    void setStatedClosingBalance(std::optional<flow::StatedBalance> balance);
    // What was given for the file and sheet in use; one given for another statement is forgotten
    // here, so that it never reaches this one's file.
    std::optional<flow::StatedBalance> statedClosingBalance();
    // An export refused before its confirmation, told as a failed one ("Could not export file: …").
    void refuseExport(const std::string &reason);
    // After the confirmation: the save dialog, the write (cancellable), the message on failure,
    // opening the file when asked.
    flow::ExportOutcome exportConfirmed();

    // Below this many data rows everything runs on the GUI thread: handing the work to another
    // thread and waiting for it would cost more than the work.
    static constexpr std::size_t backgroundRowThreshold = 20'000;

    // While busy: stops the work where it can stop (a read, a header-row remap, an export), waits
    // for the rest, and then calls `then` on the GUI thread once the operation has returned. The
    // window's close uses it; when not busy, `then` runs at once.
    void giveUp(std::function<void()> then);

    // Called first on the thread that runs each operation (tests make an operation fail here).
    // Whatever an operation throws (out of memory, say) is told in a message; nothing ends the
    // program.
    std::function<void()> workProbe;

signals:
    // After every operation, with what it changed.
    void changed(const tv::flow::FieldSet &fields);
    // Around work on another thread: while suspended, nobody reads the flow.
    void suspended(bool suspended);
    // The proposal in use began, ended or had a choice settled.
    void proposalChanged();

private:
    class Questions;
    enum class Cancel { notOffered, offered };
    // Runs `work` (which may touch the flow) on the thread pool when the data are large, holding
    // back input to the window and showing progress after half a second. Returns false when the
    // user cancelled (the work's result is then the work's own business: it checks `cancelled`).
    bool run(const QString &what, bool large, Cancel cancel, const std::function<void()> &work);
    // Turns the event loop until `work` has finished, input to the window waiting; after half a
    // second a progress dialog shows `what`, with Cancel when offered. False when cancelled or
    // given up.
    bool waitFor(const QString &what, Cancel cancel, const QFuture<void> &work);
    // Once an operation is over: what giveUp asked for.
    void afterWork();
    bool largeData() const;
    void deliver();
    void tellFailure(const std::exception_ptr &failure, const QString &title);
    void watchProfileFile();
    void applySelectedProfile(std::optional<mapping::MappingProfile> profile);
    bool applyRenameRules(const std::vector<mapping::RenameRule> &rules);
    // An undo step put in place: the working copy, or, for a step that changed only the rename
    // rules, the rules as the sheet's edit puts them (stored at once for a saved profile).
    void replayProfile(std::optional<mapping::MappingProfile> profile);
    void followProfileFile();

    void followProposal();

    std::optional<flow::ProposalInUse> proposal_;
    std::unique_ptr<Questions> questions_;
    std::unique_ptr<flow::ConversionFlowViewModel> flow_;
    ProfileUndo *undo_ = nullptr;
    Dialogs &dialogs_;
    QPointer<QWidget> window_;
    QFileSystemWatcher *watcher_ = nullptr;
    std::filesystem::path profileFile_;
    // The statement the stated closing balance was given for: its file and sheet.
    std::optional<std::pair<std::filesystem::path, std::size_t>> statedFor_;

    bool busy_ = false;
    std::atomic<bool> cancelled_{false};
    bool givenUp_ = false;
    std::function<void()> afterGivingUp_;
    QEventLoop *waiting_ = nullptr; // the event loop of waitFor, while it turns
    std::mutex pendingLock_;
    flow::FieldSet pending_;
};

} // namespace tv::ui

Q_DECLARE_METATYPE(tv::flow::FieldSet)
