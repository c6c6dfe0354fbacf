/*
 * Puts one quit question, and only when the callback counts unsaved windows.
 */
#include "app/quit_guard.h"

#include <utility>

namespace tv::app {

AppQuitGuard::AppQuitGuard(ui::Dialogs &dialogs, std::function<int()> windowsWithUnsavedEdits)
    : dialogs_(dialogs), windowsWithUnsavedEdits_(std::move(windowsWithUnsavedEdits)) {}

bool AppQuitGuard::applicationShouldTerminate(QWidget *parent) {
    // Without a callback the count is 0, so quitting goes ahead.
    const int count = windowsWithUnsavedEdits_ ? windowsWithUnsavedEdits_() : 0;
    if (count <= 0) return true;
    return dialogs_.askQuitDiscarding(parent, count);
}

} // namespace tv::app
