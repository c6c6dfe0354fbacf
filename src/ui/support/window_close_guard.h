// Asks before a window closes. It filters the window's events: a Close is answered by mayClose(),
// every other event goes on to the window and its other filters untouched.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tv::ui {

class WindowCloseGuard : public QObject {
    Q_OBJECT

public:
    // Installs a guard on the window once; a second call for the same window returns the guard
    // already there and changes nothing. The window owns the guard.
    static WindowCloseGuard *install(QWidget *window, std::function<bool()> mayClose);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowCloseGuard(QWidget *window, std::function<bool()> mayClose);

    QWidget *window_;
    std::function<bool()> mayClose_;
};

} // namespace tv::ui
