#include "ui/support/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace tv::ui {

void WheelGuard::guard(QWidget *picker) {
    if (picker == nullptr || picker->findChild<WheelGuard *>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
    // The default of a combo box is WheelFocus: the wheel itself would give it the focus.
    picker->setFocusPolicy(Qt::StrongFocus);
    picker->installEventFilter(new WheelGuard(picker));
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Wheel) return false;
    const auto *picker = qobject_cast<QWidget *>(watched);
    if (picker == nullptr || picker->hasFocus()) return false;
    // Ignored and filtered: the picker never sees it, and the application hands it on to the
    // picker's parents, the scrolling pane among them.
    event->ignore();
    return true;
}

} // namespace tv::ui
