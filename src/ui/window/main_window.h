// One main window: its content (and so its own flow), its menus and its close guard, which asks
// this window's flow, not another window's. The commands that concern the whole application (a new
// window, Quit, the Help menu's) go out as signals to whoever keeps the windows.
#pragma once

#include <QMainWindow>

#include <filesystem>

namespace tv::ui {

class ContentView;
class Dialogs;
class QtDesktopServices;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(const std::filesystem::path &supportFolder, Dialogs &dialogs, QtDesktopServices *desktop,
               QWidget *parent = nullptr);

    ContentView &content() const { return *content_; }
    bool hasUnsavedEdits() const;

    // Closes without this window's question about unsaved edits: a confirmed quit has asked it for
    // every window at once. A window busy with a long operation still refuses.
    void closeWithoutAsking();

signals:
    void newWindowRequested();
    void quitRequested();
    void checkForUpdatesRequested();
    void showSupportFolderRequested();
    void openSupportPageRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void restoreLayout();
    void buildEditMenu();

    ContentView *content_;
    bool closingWithoutAsking_ = false;
};

} // namespace tv::ui
