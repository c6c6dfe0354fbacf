/*
 * Holds what the main windows share and runs the two ways the application ends. Quit and the
 * session's logout both put their question through the quit guard, which counts windows with
 * unsaved edits through a callback into this class. After a yes, quit() closes the windows with
 * quitting_ set and ends the application if none stays visible; logout just answers the session
 * manager.
 */
#include "ui/app_shell.h"

#include "ui/support/app_commands.h"
#include "ui/window/content_view.h"
#include "ui/support/desktop.h"
#include "ui/support/dialogs.h"
#include "ui/window/main_window.h"
#include "ui/support/qt_dialogs.h"
#include "ui/quit_guard.h"
#include "ui/updater.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <algorithm>

namespace tv::ui {

AppShell::AppShell(std::filesystem::path supportFolder, std::unique_ptr<Dialogs> dialogs,
                   std::unique_ptr<Updater> updater)
    : supportFolder_(std::move(supportFolder)),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()),
      updater_(updater ? std::move(updater) : makePlatformUpdater()),
      desktop_(std::make_unique<QtDesktopServices>()) {
    // The guard gets a reference to the dialogs and a callback into this object; being declared
    // after dialogs_, it is destroyed before them.
    quitGuard_ = std::make_unique<AppQuitGuard>(*dialogs_, [this] { return windowsWithUnsavedEdits(); });
    updater_->start();
    // Logging out asks the same one question as Quit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &AppShell::commitData, Qt::DirectConnection);
}

// Defined here because the header merely forward-declares types that the unique_ptr members must
// delete.
AppShell::~AppShell() = default;

MainWindow *AppShell::newWindow() {
    auto *window = new MainWindow(*this);
    // Tracked by QPointer, not owned: the entry turns null when the window is destroyed, and
    // windows() skips it.
    windows_.emplace_back(window);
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
    // Set just around the closing, so that the windows' own guards stay silent then and ask again
    // if the quit fails.
    quitting_ = true;
    for (MainWindow *window : windows()) window->close();
    // A window busy with a long operation refuses to close; the quit waits for none of them.
    const bool allClosed = windows().empty() ||
                           std::all_of(windows_.begin(), windows_.end(), [](const auto &w) { return !w || !w->isVisible(); });
    quitting_ = false;
    // So false can also mean that a window refused to close, even though the user agreed to quit.
    if (!allClosed) return false;
    if (endApplication) endApplication();
    return true;
}

void AppShell::commitData(QSessionManager &manager) {
    // Without permission to interact no question may be shown, and the logout goes on.
    if (!manager.allowsInteraction()) return;
    const bool mayQuit = quitGuard_->applicationShouldTerminate(QApplication::activeWindow());
    // Ends the interaction so the session manager can continue; cancel() then stops the logout if
    // the user went back.
    manager.release();
    if (!mayQuit) manager.cancel();
}

void AppShell::checkForUpdates(QWidget *parent) { updater_->checkForUpdates(parent); }

void AppShell::showSupportFolder() { showApplicationSupportFolder(); }

void AppShell::openSupportPage() { (void)openWebAddress(supportPageAddress()); }

void AppShell::about(QWidget *parent) {
    QMessageBox::about(parent, QStringLiteral("About Colvaro"),
                       QStringLiteral("<b>Colvaro</b> %1<p>Turns bank and credit-card exports (CSV or XLSX) into "
                                      "QFX statements for personal-finance programs.</p>")
                           .arg(QCoreApplication::applicationVersion()));
}

} // namespace tv::ui
