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
#include "app/app_shell.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/window/content_view.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/support/dialogs.h"
#include "ui/mapping/field_template_editor_view.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/window/main_window.h"
#include "ui/rules/rename_rules_sheet.h"
#include "ui/models/mapped_preview_model.h"
#include "ui/convert/mapped_preview_view.h"
#include "app/updater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace tv;

class QuietDialogs : public ui::Dialogs {
public:
    // Handed back as the answer to the export question, so a scenario that exports must set it
    // first.
    fs::path destination;
    bool askOpenOtherFile(QWidget *) override { return true; }
    bool askDiscardChanges(QWidget *) override { return true; }
    bool askQuitDiscarding(QWidget *, int) override { return true; }
    bool askExportAgain(QWidget *, std::size_t, const QString &) override { return false; }
    bool askUpdateChangingFitids(QWidget *, std::size_t) override { return true; }
    std::optional<fs::path> chooseSpreadsheetFile(QWidget *, const std::optional<fs::path> &) override { return {}; }
    std::optional<flow::ExportDestination> chooseExportDestination(QWidget *, const std::string &) override {
        return flow::ExportDestination{destination, false};
    }
    void showProblem(QWidget *, const QString &, const QString &) override {}
};

// Both calls do nothing, so the shell gets an updater that adds no work or windows to the timings.
class NoUpdates : public app::Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override {}
};

// The longest gap between two turns of the GUI thread's event loop while it runs.
class StallWatch {
public:
    // The timer can fire only when the event loop turns, so the distance between two ticks shows
    // how long the loop stood still. An idle loop still gives gaps of about 5 ms, which is the
    // floor of this measure.
    StallWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            // With ticks at 5 and 10 ms and the next one at 310 ms because an action blocked the
            // thread, the gap is 300 ms and becomes the longest.
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        // Zero is the clock's own start, so a block before the first tick counts as a gap too.
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    qint64 stop() {
        timer_.stop();
        // The stretch since the last tick has no closing tick of its own. Without it, a block that
        // lasted right up to this call would go unreported.
        return std::max(longest_, clock_.elapsed() - last_);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    // Clock reading in milliseconds at the latest tick.
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs the action and a forced repaint on the calling thread, and reports two figures: the time
// until the repaint returned and the longest stall of the event loop. Work that the action merely
// posts for later falls outside the first figure unless the action turns the loop itself.
template <class Action>
void timed(const char *what, QWidget &window, Action action) {
    StallWatch watch;
    watch.start();
    QElapsedTimer clock;
    clock.start();
    action();
    window.repaint();
    // Read before the loop is turned below, so that events handled there don't add to the action's
    // time.
    const qint64 elapsed = clock.elapsed();
    // Let the timer see the loop turn once more.
    QCoreApplication::processEvents();
    const qint64 stall = watch.stop();
    std::printf("%-60s %7lld ms   (GUI thread longest without its event loop: %lld ms)\n", what,
                static_cast<long long>(elapsed), static_cast<long long>(stall));
    std::fflush(stdout);
}

// Takes lowercase letters a to z only, since the key code is an offset from 'a': 'x' is 23 letters
// on and gives Qt::Key_X. sendEvent delivers before it returns, so the events can live on the
// stack.
void typeKey(QLineEdit *edit, char key) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (key - 'a'), Qt::NoModifier, QString(QChar(key)));
    QCoreApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (key - 'a'), Qt::NoModifier, QString(QChar(key)));
    QCoreApplication::sendEvent(edit, &release);
}

// Runs the event loop for `ms` milliseconds, then until the flow is idle again.
void settle(ui::FlowBridge &bridge, int ms) {
    // Both conditions must end: the minimum time lets timers such as the typing pause run, and the
    // busy check waits for work that they started. A call can therefore last longer than ms.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms || bridge.isBusy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Typing on the Mapping tab: one key as the user types it (the remap waits for the typing pause),
// the remap and repaint once the pause ends, and a burst of keys a little faster than the pause,
// which must cost one remap rather than one per key.
void measureTyping(const std::string &label, ui::MainWindow &window, ui::ContentView &content, ui::FlowBridge &bridge) {
    content.tabBar()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    ui::ColumnMappingView *pane = content.mappingView();
    int remaps = 0;
    QObject::connect(&bridge, &ui::FlowBridge::changed, [&](const flow::FieldSet &) { ++remaps; });

    QPushButton *advanced = pane->advancedButton(1);
    advanced->click();
    QCoreApplication::processEvents();
    // The editor is created by the click, so it has to be looked up among the window's children
    // after the loop has turned. If none is found, the rest of the typing measurements are left
    // out.
    auto *editor = window.findChild<ui::FieldTemplateEditorView *>();
    if (!editor) {
        std::printf("%sno template editor opened\n", label.c_str());
        return;
    }
    QLineEdit *templateBox = editor->templateEdit();
    templateBox->setFocus();
    // Puts the cursor at the end without selecting, so typed keys append to the template instead
    // of replacing it.
    templateBox->end(false);
    timed((label + "template: one key typed (before the pause)").c_str(), window, [&] { typeKey(templateBox, 'x'); });
    // Applies the edit directly instead of waiting for the pause, so the figure holds the work and
    // not the idle wait.
    timed((label + "template: pause over, remap and repaint").c_str(), window, [&] { editor->applyPendingEdits(); });
    if (QPushButton *addRule = editor->addRuleButton(1)) {
        addRule->click();
        settle(bridge, 50);
    }
    // Asked for only after the click above has settled, because the pattern box belongs to the
    // rule just added. Without the box these two measurements are skipped.
    if (QLineEdit *pattern = editor->patternEdit(1, 0)) {
        pattern->setFocus();
        pattern->end(false);
        timed((label + "clean-up pattern: one key typed").c_str(), window, [&] { typeKey(pattern, 'q'); });
        timed((label + "clean-up pattern: pause over, remap and repaint").c_str(), window,
              [&] { editor->applyPendingEdits(); });
    }
    // Drops the change signals caused by the edits above, so the printed count covers the burst
    // alone.
    remaps = 0;
    QElapsedTimer burst;
    burst.start();
    for (char key : std::string("abcdefgh")) {
        typeKey(templateBox, key);
        // Turns the loop between keys so that the pause timer gets its chance to fire. If a remap
        // does start, this waits for it, and the next key comes later than 60 ms.
        settle(bridge, 60);
    }
    // Leaves time for the pause after the last key to end and its remap to finish. The printed
    // time includes all these waits: 8 x 60 + 400 makes at least 880 ms, so the remap count is the
    // figure to read.
    settle(bridge, 400);
    std::printf("%-60s %7lld ms   (remaps: %d for 8 keys)\n", (label + "template: 8 keys 60 ms apart").c_str(),
                static_cast<long long>(burst.elapsed()), remaps);
    editor->doneButton()->click();
    settle(bridge, 50);

    QLineEdit *account = pane->accountIDField();
    account->setFocus();
    account->end(false);
    timed((label + "account number: one key typed").c_str(), window, [&] { typeKey(account, 'a'); });
    timed((label + "account number: pause over, remap and repaint").c_str(), window, [&] { pane->flushPendingEdits(); });

    {
        // Shown without a nested event loop, so this function can go on driving it. The block
        // destroys the sheet before the tab is changed and well before its parent window closes.
        ui::RenameRulesSheet sheet(bridge, &window);
        sheet.show();
        settle(bridge, 50);
        sheet.addRuleButton()->click();
        settle(bridge, 50);
        if (!sheet.conditionRows().empty()) {
            QLineEdit *value = sheet.conditionRows().front()->valueField();
            value->setFocus();
            timed((label + "rename rule value: one key typed").c_str(), window, [&] { typeKey(value, 's'); });
            timed((label + "rename rule value: pause over, stored, remap").c_str(), window,
                  [&] { sheet.applyTypedTexts(); });
        }
        sheet.doneButton()->click();
        settle(bridge, 50);
    }
    content.tabBar()->setCurrentIndex(0);
    settle(bridge, 50);
}

// Writes the profile, the state naming it as last used and the CSV before the shell exists, so the
// timed open starts from a saved mapping. The large file gets remaps, the confirmation sheet and
// an export; the medium one gets row switches and typing.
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
    // Kept because the pointer is moved into the shell below, which owns the dialogs from then on;
    // it must not be used after the shell is gone.
    QuietDialogs *quiet = dialogs.get();
    quiet->destination = root / "out.qfx";
    app::AppShell shell(support, std::move(dialogs), std::make_unique<NoUpdates>());
    shell.endApplication = [] {};
    ui::MainWindow *window = shell.newWindow();
    window->show();
    ui::ContentView &content = window->content();
    ui::FlowBridge &bridge = content.bridge();
    const std::string label = std::to_string(rows) + " rows: ";

    timed((label + "open").c_str(), *window, [&] { content.openFile(file); });
    if (large) {
        // Marking row 1 and then row 0 makes both calls a real change of the header row.
        timed((label + "header row marked (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(1); });
        timed((label + "header row marked back (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(0); });
        timed((label + "confirmation sheet (check, file notes)").c_str(), *window, [&] {
            const auto sheet = content.makeConfirmationSheet();
            sheet->show();
            // The timing helper repaints only the main window, so the sheet's own painting has to
            // happen here to be counted.
            QCoreApplication::processEvents();
        });
        timed((label + "export (confirmed, writing the file)").c_str(), *window, [&] { (void)bridge.exportConfirmed(); });
    } else {
        auto *model = content.previewView()->table()->model();
        // Checked excludes the row and Unchecked takes it back in; index 5 is the sixth row of the
        // preview.
        timed((label + "exclude one row (switch clicked)").c_str(), *window,
              [&] { model->setData(model->index(5, 0), Qt::Checked, Qt::CheckStateRole); });
        timed((label + "include it again").c_str(), *window,
              [&] { model->setData(model->index(5, 0), Qt::Unchecked, Qt::CheckStateRole); });
        timed((label + "header row marked (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(1); });
        timed((label + "header row marked back (remap)").c_str(), *window, [&] { bridge.setHeaderRowIndex(0); });
        measureTyping(label, *window, content, bridge);
    }
    window->close();
    // No exec() loop runs in this program, so deletions posted by the close are delivered by hand
    // while the shell is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The worst a clean-up pattern can do: it runs away on every cell of the file, each a distinct
// text, so every cell spends its whole budget.
void measureRunaway(std::size_t rows, const fs::path &root) {
    const fs::path support = root / "support-runaway";
    fs::create_directories(support);
    auto profile = mapping::MappingProfile::blank();
    profile.name = "Runaway";
    profile.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::payee}, {2, mapping::QFXField::amount}};
    profile.fieldTemplates[mapping::QFXField::payee] = "{Description}";
    // Column 1 is the Description column. Forty letters 'a' can be split into groups in 2^39 ways,
    // and the '!' after them makes the end anchor fail for each, so a backtracking matcher keeps
    // trying.
    profile.columnTransforms[mapping::QFXField::payee][1] = {mapping::ColumnTransformRule{"(a+)+$", ""}};
    (void)store::ProfileStore(support).save({profile});
    store::AppState state;
    state.lastProfileID = profile.id;
    (void)store::AppStateStore(support).save(state);
    const fs::path file = root / "runaway.csv";
    {
        std::FILE *out = std::fopen(file.c_str(), "wb");
        std::fputs("Date,Description,Amount\n", out);
        // The row number after the '!' makes each description distinct, so no result can be reused
        // from an earlier cell. Row 30 reads 01/03/2024, forty letters, !30 and -30.25.
        for (std::size_t i = 0; i < rows; ++i)
            std::fprintf(out, "01/%02zu/2024,%s!%zu,-%zu.25\n", 1 + i % 28, std::string(40, 'a').c_str(), i, i % 90);
        std::fclose(out);
    }
    app::AppShell shell(support, std::make_unique<QuietDialogs>(), std::make_unique<NoUpdates>());
    shell.endApplication = [] {};
    ui::MainWindow *window = shell.newWindow();
    window->show();
    const std::string label = std::to_string(rows) + " rows, every cell runs away: ";
    timed((label + "open").c_str(), *window, [&] { window->content().openFile(file); });
    timed((label + "header row marked (remap)").c_str(), *window, [&] { window->content().bridge().setHeaderRowIndex(1); });
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A first open without any profile: the window proposes the mapping and maps the rows with it,
// against the open with a saved profile measured above.
void measureFirstOpen(std::size_t rows, const fs::path &root) {
    // A folder of its own, into which no profile is saved, so the profiles of the other scenarios
    // can't be picked up.
    const fs::path support = root / "support-first-open";
    fs::create_directories(support);
    const fs::path file = root / ("bank-" + std::to_string(rows) + ".csv");
    // Normally present from the large run with the same row count; written here only if it is
    // missing.
    if (!fs::exists(file)) bench::writeBankCsv(file, rows);
    app::AppShell shell(support, std::make_unique<QuietDialogs>(), std::make_unique<NoUpdates>());
    shell.endApplication = [] {};
    ui::MainWindow *window = shell.newWindow();
    window->show();
    const std::string label = std::to_string(rows) + " rows, no profile: ";
    timed((label + "open with the proposal").c_str(), *window, [&] { window->content().openFile(file); });
    timed((label + "Undo Proposal").c_str(), *window, [&] { window->content().bridge().takeProposalBack(); });
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv) {
    // Must precede QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t largeRows = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
    const std::size_t mediumRows = argc > 2 ? std::stoul(argv[2]) : 100'000;
    std::random_device random;
    const fs::path root = fs::temp_directory_path() / ("colvaro-window-timings-" + std::to_string(random()));
    fs::create_directories(root);
    measure(mediumRows, root, false);
    // Comes before the first-open scenario, which then finds its CSV in place.
    measure(largeRows, root, true);
    measureFirstOpen(largeRows, root);
    measureRunaway(mediumRows, root);
    std::error_code ignored;
    // The error_code form doesn't throw, so a failed clean-up can't turn a finished run into a
    // crash.
    fs::remove_all(root, ignored);
    return 0;
}
