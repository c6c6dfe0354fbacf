// What exists from launch to quit around the windows: the dialogs, the updater, the list of main
// windows and the quit guard, which asks one question about all windows with unsaved edits.
#pragma once

#include "ui/support/dialogs.h"
#include "ui/updater.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QSessionManager;

namespace tv::ui {

class AppQuitGuard;
class MainWindow;
class QtDesktopServices;

class AppShell : public QObject {
    Q_OBJECT

public:
    // `dialogs` null: the real Qt dialogs.
    AppShell(std::filesystem::path supportFolder, std::unique_ptr<Dialogs> dialogs = nullptr,
             std::unique_ptr<Updater> updater = nullptr);
    ~AppShell() override;

    MainWindow *newWindow();
    std::vector<MainWindow *> windows() const;
    int windowsWithUnsavedEdits() const;

    // The Quit command: one question for every window with unsaved edits, then every window
    // closes without asking again. False when the user went back.
    bool quit();
    // True while a confirmed quit closes the windows: their own guards then ask nothing.
    bool quitting() const { return quitting_; }
    // What a confirmed quit does once every window is closed (tests keep the application).
    std::function<void()> endApplication = [] { QCoreApplication::quit(); };

    void checkForUpdates(QWidget *parent);
    void showSupportFolder();
    void openSupportPage();
    void about(QWidget *parent);

    Dialogs &dialogs() const { return *dialogs_; }
    QtDesktopServices &desktop() const { return *desktop_; }
    const std::filesystem::path &supportFolder() const { return supportFolder_; }

private:
    void commitData(QSessionManager &manager);

    std::filesystem::path supportFolder_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<QtDesktopServices> desktop_;
    std::unique_ptr<AppQuitGuard> quitGuard_;
    std::vector<QPointer<MainWindow>> windows_;
    bool quitting_ = false;
};

} // namespace tv::ui
