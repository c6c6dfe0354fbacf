// What exists from launch to quit around the windows: the dialogs, the updater, the list of main
// windows and the quit guard, which asks one question about all windows with unsaved edits.
#pragma once

#include "app/updater.h"
#include "ui/support/dialogs.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QSessionManager;

namespace tv::ui {
class MainWindow;
class QtDesktopServices;
} // namespace tv::ui

namespace tv::app {

class AppQuitGuard;

class AppShell : public QObject {
    Q_OBJECT

public:
    // `dialogs` null: the real Qt dialogs.
    AppShell(std::filesystem::path supportFolder, std::unique_ptr<ui::Dialogs> dialogs = nullptr,
             std::unique_ptr<Updater> updater = nullptr);
    ~AppShell() override;

    ui::MainWindow *newWindow();
    std::vector<ui::MainWindow *> windows() const;
    int windowsWithUnsavedEdits() const;

    // The Quit command: one question for every window with unsaved edits, then every window
    // closes without asking again. False when the user went back.
    bool quit();
    // What a confirmed quit does once every window is closed (tests keep the application).
    std::function<void()> endApplication = [] { QCoreApplication::quit(); };

    void checkForUpdates(QWidget *parent);
    void showSupportFolder();
    void openSupportPage();
    void about(QWidget *parent);

    ui::Dialogs &dialogs() const { return *dialogs_; }
    ui::QtDesktopServices &desktop() const { return *desktop_; }
    const std::filesystem::path &supportFolder() const { return supportFolder_; }

private:
    void commitData(QSessionManager &manager);

    std::filesystem::path supportFolder_;
    std::unique_ptr<ui::Dialogs> dialogs_;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<ui::QtDesktopServices> desktop_;
    std::unique_ptr<AppQuitGuard> quitGuard_;
    std::vector<QPointer<ui::MainWindow>> windows_;
};

} // namespace tv::app
