// How the window copes with a very wide file: a real main window (offscreen) opens a one-line CSV
// of many columns, and the open is timed from the call to the repainted window, then the Mapping
// tab, a scroll to the far right of the grid and a close while a large file is being opened. The
// peak memory of the whole process is printed at the end (run one file per process to read it as
// that file's figure).
//
//   wide_file_open [columns, default 150000]        a generated file of that many short cells
//   wide_file_open --file FILE                      any file, e.g. a 200 MB one-line export
#include "store/app_state_store.h"
#include "app/app_shell.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/convert/raw_grid_view.h"
#include "ui/support/dialogs.h"
#include "app/updater.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tv;

class QuietDialogs : public ui::Dialogs {
public:
    bool askOpenOtherFile(QWidget *) override { return true; }
    bool askDiscardChanges(QWidget *) override { return true; }
    bool askQuitDiscarding(QWidget *, int) override { return true; }
    bool askExportAgain(QWidget *, std::size_t, const QString &) override { return false; }
    bool askUpdateChangingFitids(QWidget *, std::size_t) override { return true; }
    std::optional<fs::path> chooseSpreadsheetFile(QWidget *, const std::optional<fs::path> &) override { return {}; }
    std::optional<flow::ExportDestination> chooseExportDestination(QWidget *, const std::string &) override {
        return {};
    }
    void showProblem(QWidget *, const QString &title, const QString &detail) override {
        std::printf("  told: %s: %s\n", qPrintable(title), qPrintable(detail.left(200)));
    }
};

class NoUpdates : public app::Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override {}
};

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <class Action>
void timed(const char *what, QWidget &window, Action action) {
    QElapsedTimer clock;
    clock.start();
    action();
    window.repaint();
    std::printf("%-50s %8lld ms\n", what, static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
}

void writeWideFile(const fs::path &file, std::size_t columns) {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) out << ',';
        out << 'c' << (c % 100 < 10 ? "0" : "") << c % 100;
    }
    out << '\n';
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::random_device random;
    const fs::path root = fs::temp_directory_path() / ("colvaro-wide-file-" + std::to_string(random()));
    fs::create_directories(root / "support");

    fs::path file;
    if (argc > 2 && std::string(argv[1]) == "--file") {
        file = argv[2];
    } else {
        const std::size_t columns = argc > 1 ? std::stoul(argv[1]) : 150'000;
        file = root / ("wide-" + std::to_string(columns) + ".csv");
        writeWideFile(file, columns);
    }
    std::printf("%s (%lld bytes)\n", file.filename().c_str(), static_cast<long long>(fs::file_size(file)));

    {
        app::AppShell shell(root / "support", std::make_unique<QuietDialogs>(), std::make_unique<NoUpdates>());
        shell.endApplication = [] {};
        ui::MainWindow *window = shell.newWindow();
        window->show();
        ui::ContentView &content = window->content();
        QCoreApplication::processEvents();

        timed("open (to the repainted window)", *window, [&] { content.openFile(file); });
        QTableView *grid = content.gridView()->table();
        std::printf("  grid: %d rows, %d columns\n", grid->model()->rowCount(), grid->model()->columnCount());
        timed("scroll to the far right", *window, [&] {
            grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
            QCoreApplication::processEvents();
        });
        timed("Mapping tab shown", *window, [&] {
            content.tabBar()->setCurrentIndex(1);
            QCoreApplication::processEvents();
        });
        timed("Convert tab shown again", *window, [&] {
            content.tabBar()->setCurrentIndex(0);
            QCoreApplication::processEvents();
        });

        // Closing the window while the file is being opened again: the open gives up and the
        // window goes.
        QPointer<ui::MainWindow> closing = window;
        QElapsedTimer sinceClose;
        QTimer::singleShot(100, window, [&] {
            sinceClose.start();
            window->close();
        });
        timed("open again, window closed after 100 ms", *window, [&] { content.openFile(file); });
        QCoreApplication::processEvents(); // the close, once the open has returned
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (sinceClose.isValid())
            std::printf("  %s %lld ms after the close\n", closing ? "window still open" : "window gone",
                        static_cast<long long>(sinceClose.elapsed()));
        if (closing) closing->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("peak memory of the process                         %8ld KB\n", peakKilobytes());
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
