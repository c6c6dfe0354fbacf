// The one question before the application quits, covering every window at once: asked once per
// quit request, and only when some window holds unsaved profile edits.
#pragma once

#include "ui/support/dialogs.h"

#include <functional>

namespace tv::app {

class AppQuitGuard {
public:
    AppQuitGuard(ui::Dialogs &dialogs, std::function<int()> windowsWithUnsavedEdits);

    // True: quit now. False: cancel the quit, every window stays as it is.
    bool applicationShouldTerminate(QWidget *parent);

private:
    ui::Dialogs &dialogs_;
    std::function<int()> windowsWithUnsavedEdits_;
};

} // namespace tv::app
