// How the window keeps up with large files: a real main window (offscreen) opens generated bank
// exports and the user's actions are timed from the call to the repainted window. Also records
// the longest time the GUI thread went without turning its event loop (a timer every 5 ms), which
// is how long the window could not repaint.
//
//   window_timings [rows for the large file, default 1000000] [rows for the medium file, 100000]
#include "generator.h"

#include "mapping/mapping_profile.h"
#include "store/app_state_store.h"
#include "store/profile_store.h"
#include "ui/app_shell.h"
#include "ui/content_view.h"
#include "ui/dialogs.h"
#include "ui/flow_bridge.h"
#include "ui/main_window.h"
#include "ui/mapped_preview_model.h"
#include "ui/mapped_preview_view.h"
#include "ui/updater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace tv;

// Answers each question at once, because nobody is there to close a dialog and a waiting one would
// hold up the run. Confirmations get a yes, and problems are dropped without a message box.
class QuietDialogs : public ui::Dialogs {
public:
    // Must be set before an export is timed, since it is what chooseExportDestination() hands
    // back.
    fs::path destination;
    bool askOpenOtherFile(QWidget *) override { return true; }
    bool askDiscardChanges(QWidget *) override { return true; }
    bool askQuitDiscarding(QWidget *, int) override { return true; }
    std::optional<fs::path> chooseSpreadsheetFile(QWidget *, const std::optional<fs::path> &) override { return {}; }
    std::optional<flow::ExportDestination> chooseExportDestination(QWidget *, const std::string &) override {
        return flow::ExportDestination{destination, false};
    }
    void showProblem(QWidget *, const QString &, const QString &) override {}
};

// Leaves out update checks, so none can add work to the timings.
class NoUpdates : public ui::Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override {}
};

// The longest gap between two turns of the GUI thread's event loop while it runs.
class StallWatch {
public:
    // Each tick measures the gap since the one before. With ticks at 5 and 10 ms and the next held
    // up until 480 ms, the longest gap becomes 470 ms. An idle loop still shows about 5 ms, the
    // timer's interval.
    StallWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    // Counts the unfinished gap since the last tick too; otherwise a block lasting right up to the
    // end would be missed when no tick follows it.
    qint64 stop() {
        timer_.stop();
        return std::max(longest_, clock_.elapsed() - last_);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Prints two figures for one action: the time until the window is repainted, and the longest gap
// between event loop turns. An action that blocks the thread throughout makes them nearly equal,
// while one that keeps the loop turning shows a much shorter gap.
template <class Action>
void timed(const char *what, QWidget &window, Action action) {
    StallWatch watch;
    watch.start();
    QElapsedTimer clock;
    clock.start();
    action();
    // repaint() paints before it returns, unlike update(), which only schedules it, so the
    // painting falls within the measured time.
    window.repaint();
    // Read before processEvents(), so that the extra turn of the loop is not charged to the
    // action.
    const qint64 elapsed = clock.elapsed();
    // Let the timer see the loop turn once more.
    QCoreApplication::processEvents();
    const qint64 stall = watch.stop();
    std::printf("%-52s %7lld ms   (GUI thread longest without its event loop: %lld ms)\n", what,
                static_cast<long long>(elapsed), static_cast<long long>(stall));
    std::fflush(stdout);
}

// Each row count gets its own support directory. The profile and the state naming it as the last
// used are saved there before the shell is created on it. The steps run in sequence on one window,
// each starting from what the one before left.
void measure(std::size_t rows, const fs::path &root, bool large) {
    const fs::path support = root / ("support-" + std::to_string(rows));
    fs::create_directories(support);
    const auto profile = bench::generatedBankProfile();
    (void)store::ProfileStore(support).save({profile});
    store::AppState state;
    state.lastProfileID = profile.id;
    (void)store::AppStateStore(support).save(state);
    const fs::path file = root / ("bank-" + std::to_string(rows) + ".csv");
    bench::writeBankCsv(file, rows);

    auto dialogs = std::make_unique<QuietDialogs>();
    QuietDialogs *quiet = dialogs.get();
    quiet->destination = root / "out.qfx";
    ui::AppShell shell(support, std::move(dialogs), std::make_unique<NoUpdates>());
    // Replaced with a hook that does nothing, since the process has to live on for the second
    // measure() call.
    shell.endApplication = [] {};
    ui::MainWindow *window = shell.newWindow();
    window->show();
    ui::ContentView &content = window->content();
    ui::FlowBridge &bridge = content.bridge();
    const std::string label = std::to_string(rows) + " rows: ";

    timed((label + "open").c_str(), *window, [&] { content.openFile(file); });
    if (large) {
        timed((label + "header row marked (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(1); });
        timed((label + "header row marked back (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(0); });
        timed((label + "export (confirmed, writing the file)").c_str(), *window, [&] { (void)bridge.exportConfirmed(); });
    } else {
        auto *model = content.previewView()->table()->model();
        // A checked box in column 0 means excluded, so Qt::Checked takes the row out and
        // Qt::Unchecked brings it back. The change goes through the table's own model, as an edit
        // in the view does.
        timed((label + "exclude one row (switch clicked)").c_str(), *window,
              [&] { model->setData(model->index(5, 0), Qt::Checked, Qt::CheckStateRole); });
        timed((label + "include it again").c_str(), *window,
              [&] { model->setData(model->index(5, 0), Qt::Unchecked, Qt::CheckStateRole); });
        timed((label + "header row marked (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(1); });
        timed((label + "header row marked back (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(0); });
    }
    window->close();
    // No exec() loop runs here and processEvents() leaves deferred deletions pending, so they are
    // delivered by hand while the shell still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv) {
    // Has to come before QApplication, which picks its platform plugin on construction. A value
    // already set wins, so the run can also be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t largeRows = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
    const std::size_t mediumRows = argc > 2 ? std::stoul(argv[2]) : 100'000;
    std::random_device random;
    // The random suffix keeps runs at the same time out of each other's files.
    const fs::path root = fs::temp_directory_path() / ("colvaro-window-timings-" + std::to_string(random()));
    fs::create_directories(root);
    measure(mediumRows, root, false);
    measure(largeRows, root, true);
    std::error_code ignored;
    // The error_code overload does not throw on a failed removal, so the run still ends normally
    // once its timings are printed.
    fs::remove_all(root, ignored);
    return 0;
}
