/*
 * Runs the application around its main windows: makes them, answers their signals and settles how
 * the program ends. A window only sends a request; the shell acts on it and owns the dialogs,
 * updater and desktop services behind it. The window list holds weak pointers, so deleted windows
 * drop out of the count on their own. Quit and the end of the session both ask the same guard,
 * which counts unsaved windows through that list.
 */
#include "app/app_shell.h"

#include "app/quit_guard.h"
#include "app/updater.h"
#include "ui/support/app_commands.h"
#include "ui/support/desktop.h"
#include "ui/support/dialogs.h"
#include "ui/support/qt_dialogs.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <algorithm>

namespace tv::app {

using ui::MainWindow;

AppShell::AppShell(std::filesystem::path supportFolder, std::unique_ptr<ui::Dialogs> dialogs,
                   std::unique_ptr<Updater> updater)
    : supportFolder_(std::move(supportFolder)),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<ui::QtDialogs>()),
      updater_(updater ? std::move(updater) : makePlatformUpdater()),
      desktop_(std::make_unique<ui::QtDesktopServices>()) {
    quitGuard_ = std::make_unique<AppQuitGuard>(*dialogs_, [this] { return windowsWithUnsavedEdits(); });
    updater_->start();
    // Logging out asks the same one question as Quit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &AppShell::commitData, Qt::DirectConnection);
}

// Defined here because the header only declares AppQuitGuard, and unique_ptr needs the full type
// to delete it.
AppShell::~AppShell() = default;

// Returns the window unshown; the caller shows it. The list holds it by QPointer and does not own
// it.
MainWindow *AppShell::newWindow() {
    auto *window = new MainWindow(supportFolder_, *dialogs_, desktop_.get());
    windows_.emplace_back(window);
    connect(window, &MainWindow::newWindowRequested, this, [this] { newWindow()->show(); });
    connect(window, &MainWindow::quitRequested, this, [this] { quit(); });
    connect(window, &MainWindow::checkForUpdatesRequested, this, [this, window] { checkForUpdates(window); });
    connect(window, &MainWindow::showSupportFolderRequested, this, &AppShell::showSupportFolder);
    connect(window, &MainWindow::openSupportPageRequested, this, &AppShell::openSupportPage);
    connect(window, &MainWindow::aboutRequested, this, [this, window] { about(window); });
    return window;
}

std::vector<MainWindow *> AppShell::windows() const {
    std::vector<MainWindow *> open;
    for (const auto &window : windows_)
        if (window) open.push_back(window.data());
    return open;
}

int AppShell::windowsWithUnsavedEdits() const {
    const auto open = windows();
    return static_cast<int>(std::count_if(open.begin(), open.end(), [](MainWindow *w) { return w->hasUnsavedEdits(); }));
}

bool AppShell::quit() {
    QWidget *parent = QApplication::activeWindow();
    if (!quitGuard_->applicationShouldTerminate(parent)) return false;
    // The windows' own guards ask nothing more: the one question has been answered.
    for (MainWindow *window : windows()) window->closeWithoutAsking();
    // A window busy with a long operation refuses to close; the quit waits for none of them.
    const bool allClosed = windows().empty() ||
                           std::all_of(windows_.begin(), windows_.end(), [](const auto &w) { return !w || !w->isVisible(); });
    // Windows that closed stay closed even when this returns false: with three open and one busy,
    // two are gone and the program runs on.
    if (!allClosed) return false;
    // An empty endApplication is skipped, since calling an empty std::function throws.
    if (endApplication) endApplication();
    return true;
}

// When the session allows no interaction, nothing can be asked and the logout is not held up.
// Unlike quit(), this closes no window; it only lets the logout go on or cancels it.
void AppShell::commitData(QSessionManager &manager) {
    if (!manager.allowsInteraction()) return;
    const bool mayQuit = quitGuard_->applicationShouldTerminate(QApplication::activeWindow());
    // Ends this program's turn to ask the user, which the session manager grants to one program at
    // a time.
    manager.release();
    if (!mayQuit) manager.cancel();
}

void AppShell::checkForUpdates(QWidget *parent) { updater_->checkForUpdates(parent); }

void AppShell::showSupportFolder() { ui::showApplicationSupportFolder(); }

void AppShell::openSupportPage() { (void)ui::openWebAddress(ui::supportPageAddress()); }

void AppShell::about(QWidget *parent) {
    QMessageBox::about(parent, tr("About Colvaro"),
                       tr("<b>Colvaro</b> %1<p>Turns bank and credit-card exports (CSV or XLSX) into "
                          "QFX statements for personal-finance programs.</p>")
                           .arg(QCoreApplication::applicationVersion()));
}

} // namespace tv::app
