// One main window: its content (and so its own flow), its menus and its close guard, which asks
// this window's flow, not another window's.
#pragma once

#include <QMainWindow>

#include <filesystem>

namespace tv::ui {

class AppShell;
class ContentView;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(AppShell &shell, QWidget *parent = nullptr);

    ContentView &content() const { return *content_; }
    bool hasUnsavedEdits() const;

private:
    void buildMenus();

    AppShell &shell_;
    ContentView *content_;
};

} // namespace tv::ui
