/*
 * Both questions pass the same gate: with no unsaved changes, or no callback to ask, the answer is
 * yes and no dialog appears.
 */
#include "ui/support/unsaved_changes_guard.h"

#include <utility>

namespace tv::ui {

UnsavedChangesGuard::UnsavedChangesGuard(Dialogs &dialogs, std::function<bool()> hasUnsavedChanges,
                                         QWidget *parent)
    : dialogs_(dialogs), hasUnsavedChanges_(std::move(hasUnsavedChanges)), parent_(parent) {}

bool UnsavedChangesGuard::confirmOpeningOtherFile() {
    // The callback is tested first because calling an empty std::function throws.
    if (!hasUnsavedChanges_ || !hasUnsavedChanges_()) return true;
    return dialogs_.askOpenOtherFile(parent_);
}

bool UnsavedChangesGuard::confirmDiscardingChanges() {
    if (!hasUnsavedChanges_ || !hasUnsavedChanges_()) return true;
    return dialogs_.askDiscardChanges(parent_);
}

} // namespace tv::ui
