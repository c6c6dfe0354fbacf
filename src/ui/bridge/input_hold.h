// Holds back the user's input to one window while its flow is being changed on another thread:
// the window still repaints, but no click, key or close reaches a control that would read the
// flow. Lives as long as the hold.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tv::ui {

class InputHold : public QObject {
public:
    // Holds input to the window that holds `widget`.
    explicit InputHold(QWidget *widget);
    ~InputHold() override;
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
};

} // namespace tv::ui
