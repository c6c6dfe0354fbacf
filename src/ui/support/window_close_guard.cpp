#include "ui/support/window_close_guard.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace tv::ui {

WindowCloseGuard *WindowCloseGuard::install(QWidget *window, std::function<bool()> mayClose) {
    if (auto *existing = window->findChild<WindowCloseGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *guard = new WindowCloseGuard(window, std::move(mayClose));
    window->installEventFilter(guard);
    return guard;
}

WindowCloseGuard::WindowCloseGuard(QWidget *window, std::function<bool()> mayClose)
    : QObject(window), window_(window), mayClose_(std::move(mayClose)) {}

bool WindowCloseGuard::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window_ || event->type() != QEvent::Close) return false;
    if (mayClose_ && !mayClose_()) {
        // The close is refused: the window must see an ignored event, and its own closeEvent
        // has nothing left to decide.
        event->ignore();
        return true;
    }
    // Allowed: the window's own closeEvent still runs and may still refuse.
    return false;
}

} // namespace tv::ui
