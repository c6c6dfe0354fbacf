/*
 * Filters the events of the whole application from construction to destruction, swallowing input
 * and close events aimed at widgets of one top-level window; painting and timers pass.
 */
#include "ui/bridge/input_hold.h"

#include <QApplication>
#include <QEvent>

namespace tv::ui {

InputHold::InputHold(QWidget *widget) : window_(widget != nullptr ? widget->window() : nullptr) {
    qApp->installEventFilter(this);
}

InputHold::~InputHold() { qApp->removeEventFilter(this); }

bool InputHold::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A dialog is a window of its own, so its buttons still work meanwhile.
        if (widget != nullptr && window_ != nullptr && widget->window() == window_) {
            // A close event starts out accepted, so swallowing it without this would still let the
            // window close.
            event->ignore();
            return true;
        }
        return false;
    }
    default: return false;
    }
}

} // namespace tv::ui
