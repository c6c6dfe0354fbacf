#include "ui/window/main_window.h"

#include "ui/support/app_commands.h"
#include "ui/app_shell.h"
#include "ui/window/content_view.h"
#include "ui/support/desktop.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/support/qt_dialogs.h"
#include "ui/support/unsaved_changes_guard.h"
#include "ui/support/window_close_guard.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace tv::ui {

MainWindow::MainWindow(AppShell &shell, QWidget *parent)
    : QMainWindow(parent), shell_(shell),
      content_(new ContentView(shell.supportFolder(), shell.dialogs(),
                               &shell.desktop(), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Colvaro"));
    setCentralWidget(content_);
    setMinimumSize(760, 480);
    resize(1180, 760);
    buildMenus();
    // This window's close asks this window's flow; a confirmed quit has asked already. Work under
    // way (opening a huge file, say) is given up first, and the close comes again once it stopped.
    WindowCloseGuard::install(this, [this] {
        if (content_->bridge().isBusy()) {
            content_->bridge().giveUp([this] { close(); });
            return false;
        }
        if (shell_.quitting()) return true;
        return content_->guard().confirmDiscardingChanges();
    });
}

bool MainWindow::hasUnsavedEdits() const {
    return !content_->bridge().isBusy() && content_->flow().hasUnsavedProfileChanges();
}

void MainWindow::buildMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *newWindow = file->addAction(QStringLiteral("New Window"), &shell_, [this] { shell_.newWindow()->show(); });
    newWindow->setShortcut(QKeySequence::New);
    QAction *open = file->addAction(QStringLiteral("Open xlsx or csv\u2026"), content_, &ContentView::openClicked);
    open->setShortcut(QKeySequence::Open);
    QAction *exportQFX = file->addAction(QStringLiteral("Export QFX\u2026"), content_, &ContentView::exportClicked);
    exportQFX->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(file, &QMenu::aboutToShow, this,
            [this, exportQFX] { exportQFX->setEnabled(content_->exportButton()->isEnabled()); });
    file->addSeparator();
    QAction *close = file->addAction(QStringLiteral("Close Window"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    QAction *quit = file->addAction(QStringLiteral("Quit"), &shell_, [this] { shell_.quit(); });
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);

    AppCommands commands;
    commands.checkForUpdates = [this] { shell_.checkForUpdates(this); };
    commands.showSupportFolder = [this] { shell_.showSupportFolder(); };
    commands.openSupportPage = [this] { shell_.openSupportPage(); };
    commands.about = [this] { shell_.about(this); };
    addApplicationCommands(menuBar(), commands);
}

} // namespace tv::ui
