// Keeps the mouse wheel from changing a picker the user never chose to work with. A combo box
// takes wheel events whenever the pointer is over it, so scrolling a long pane of pickers changes
// whichever one passes under the pointer. Guarded, a picker takes the wheel only once it has the
// keyboard focus (a click or Tab gives it); until then the wheel goes on to the pane, which
// scrolls.
#pragma once

#include <QObject>

class QWidget;

namespace tv::ui {

class WheelGuard : public QObject {
    Q_OBJECT

public:
    // Guards `picker` (a combo box, a spin box, a slider…) for as long as it lives.
    static void guard(QWidget *picker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace tv::ui
