/*
 * Wraps one ContentView in a top-level window with menus, a remembered place and a guarded close.
 * Menu commands about the open file go to the content view, while those that concern the whole
 * application leave as signals. A close passes the guard set up in the constructor, which may put
 * it off or ask about unsaved changes; once the close is accepted, the geometry is stored for the
 * next window.
 */
#include "ui/window/main_window.h"

#include "ui/bridge/flow_bridge.h"
#include "ui/bridge/profile_undo.h"
#include "ui/support/app_commands.h"
#include "ui/support/desktop.h"
#include "ui/support/qt_dialogs.h"
#include "ui/support/unsaved_changes_guard.h"
#include "ui/support/window_close_guard.h"
#include "ui/window/content_view.h"
#include "ui/window/recent_files_menu.h"
#include "ui/window/window_layout.h"
#include "ui/support/recent_files.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUndoStack>

namespace tv::ui {

MainWindow::MainWindow(const std::filesystem::path &supportFolder, Dialogs &dialogs, QtDesktopServices *desktop,
                       QWidget *parent)
    : QMainWindow(parent), content_(new ContentView(supportFolder, dialogs, desktop, this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Colvaro"));
    setCentralWidget(content_);
    setMinimumSize(760, 480);
    resize(1180, 760);
    // Comes after resize(), so that the default size stays when no geometry is remembered or it
    // can't be restored.
    restoreLayout();
    buildMenus();
    connect(content_, &ContentView::fileOpened, this, [](const std::filesystem::path &file) { rememberRecentFile(file); });
    // This window's close asks this window's flow; a confirmed quit has asked already. Work under
    // way (opening a huge file, say) is given up first, and the close comes again once it stopped.
    WindowCloseGuard::install(this, [this] {
        // Tested ahead of closingWithoutAsking_, so even a close without a question waits until
        // the work has stopped. Returning false keeps the window open until giveUp calls back.
        if (content_->bridge().isBusy()) {
            content_->bridge().giveUp([this] { close(); });
            return false;
        }
        if (closingWithoutAsking_) return true;
        return content_->guard().confirmDiscardingChanges();
    });
}

// While work is under way the answer is false and the flow is not consulted.
bool MainWindow::hasUnsavedEdits() const {
    return !content_->bridge().isBusy() && content_->flow().hasUnsavedProfileChanges();
}

// The flag needs to hold just during close(), which runs the guard before it returns. Resetting it
// afterwards is possible because WA_DeleteOnClose deletes the window later, from the event loop;
// if the close was put off, the next one asks again.
void MainWindow::closeWithoutAsking() {
    closingWithoutAsking_ = true;
    close();
    closingWithoutAsking_ = false;
}

// The size and place the last window had when it closed; a window opened beside another one that
// sits there steps down and to the right, so that both can be seen.
void MainWindow::restoreLayout() {
    const QByteArray geometry = rememberedLayout().geometry;
    if (geometry.isEmpty() || !restoreGeometry(geometry)) return;
    QPoint place = pos();
    // Captures place by reference, so each call tests the position the loop below has reached.
    // Only an exact match counts as taken.
    const auto taken = [this, &place] {
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != this && other->isVisible() && qobject_cast<MainWindow *>(other) != nullptr &&
                other->pos() == place)
                return true;
        return false;
    };
    // With visible windows at (100, 100) and (128, 128), a remembered place of (100, 100) ends at
    // (156, 156). The limit of 20 steps moves the window by at most 560 pixels each way, even if
    // that place is taken too.
    for (int step = 0; step < 20 && taken(); ++step) place += QPoint(28, 28);
    move(place);
}

// The base class handles the event first, as only then is it known whether the close goes ahead; a
// refused close leaves the remembered geometry as it was.
void MainWindow::closeEvent(QCloseEvent *event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) rememberGeometry(saveGeometry());
}

void MainWindow::buildMenus() {
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *newWindow = file->addAction(tr("New Window"), this, &MainWindow::newWindowRequested);
    newWindow->setShortcut(QKeySequence::New);
    QAction *open = file->addAction(tr("Open xlsx or csv\u2026"), content_, &ContentView::openClicked);
    open->setShortcut(QKeySequence::Open);
    file->addMenu(new RecentFilesMenu([this](const std::filesystem::path &chosen) { content_->openRequested(chosen); }, file));
    QAction *exportQFX = file->addAction(tr("Export QFX\u2026"), content_, &ContentView::exportClicked);
    exportQFX->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Copies the state of the export button whenever the menu opens, so the rule for when an
    // export is possible stays in ContentView.
    connect(file, &QMenu::aboutToShow, this,
            [this, exportQFX] { exportQFX->setEnabled(content_->exportButton()->isEnabled()); });
    file->addSeparator();
    QAction *close = file->addAction(tr("Close Window"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    QAction *quit = file->addAction(tr("Quit"), this, &MainWindow::quitRequested);
    quit->setShortcut(QKeySequence::Quit);
    // Lets macOS move the entry to the application menu, where users expect it.
    quit->setMenuRole(QAction::QuitRole);

    buildEditMenu();

    AppCommands commands;
    commands.checkForUpdates = [this] { emit checkForUpdatesRequested(); };
    commands.showSupportFolder = [this] { emit showSupportFolderRequested(); };
    commands.openSupportPage = [this] { emit openSupportPageRequested(); };
    commands.about = [this] { emit aboutRequested(); };
    addApplicationCommands(menuBar(), commands);
}

void MainWindow::buildEditMenu() {
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    QAction *undo = edit->addAction(tr("Undo"), content_, &ContentView::undoProfileEdit);
    undo->setObjectName(QStringLiteral("undoAction"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = edit->addAction(tr("Redo"), content_, &ContentView::redoProfileEdit);
    redo->setObjectName(QStringLiteral("redoAction"));
    // Ctrl+Shift+Z comes first and works on every platform; the platform's own redo keys follow,
    // without a second entry if they include it.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(key)) redoKeys << key;
    redo->setShortcuts(redoKeys);
    const QUndoStack &stack = content_->bridge().profileUndo().stack();
    // Capturing stack by reference binds to the bridge's stack itself, not to the local name, so
    // the lambda stays usable after this method returns.
    const auto show = [undo, redo, &stack] {
        undo->setEnabled(stack.canUndo());
        undo->setText(stack.canUndo() ? tr("Undo %1").arg(stack.undoText()) : tr("Undo"));
        redo->setEnabled(stack.canRedo());
        redo->setText(stack.canRedo() ? tr("Redo %1").arg(stack.redoText()) : tr("Redo"));
    };
    connect(&stack, &QUndoStack::indexChanged, this, show);
    connect(&stack, &QUndoStack::cleanChanged, this, show);
    // Sets the first state, since no signal has arrived yet: with an empty stack both actions
    // start disabled and without a step's name.
    show();
}

} // namespace tv::ui
