// The two questions asked before a window's unsaved profile edits could be set aside or lost.
// Each window has a guard of its own asking its own flow, so with two windows open, closing one
// never asks about the other's edits.
#pragma once

#include "ui/support/dialogs.h"

#include <functional>

namespace tv::ui {

class UnsavedChangesGuard {
public:
    UnsavedChangesGuard(Dialogs &dialogs, std::function<bool()> hasUnsavedChanges, QWidget *parent);

    // Yes: go ahead and open another file (the edits stay in place).
    bool confirmOpeningOtherFile();
    // Yes: the caller may go on and the edits may be dropped.
    bool confirmDiscardingChanges();

private:
    Dialogs &dialogs_;
    std::function<bool()> hasUnsavedChanges_;
    QWidget *parent_;
};

} // namespace tv::ui
