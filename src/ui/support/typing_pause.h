// The pause in typing that ends one edit: keystrokes closer together than `interval` make one
// change of the working copy, because every change remaps the whole file, and a remap of a large
// file is slower than keystrokes. Leaving the field ends the edit at once (the screens connect
// editingFinished to the same action).
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tv::ui {

class TypingPause {
public:
    static constexpr std::chrono::milliseconds interval{150};

    // `whenPaused` runs in `context`'s thread, and never once `context` is gone.
    TypingPause(const QObject *context, std::function<void()> whenPaused) {
        timer_.setSingleShot(true);
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, context, std::move(whenPaused));
    }

    // A keystroke: the edit ends `interval` after the last one.
    void restart() { timer_.start(); }
    void stop() { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace tv::ui
