// Undo and redo of the working profile's edits, one stack per window. Every edit of the working
// copy reaches the flow through one call of the bridge, which hands it here as a step from the
// profile before to the profile after; the screens hold no undo code of their own. Steps that
// change the same text one pause in typing after another (an account field, a template, a
// clean-up, a rule's texts, a date pattern) merge into one step.
//
// The stack's clean state follows the unsaved-changes rule: it is clean exactly when the working
// copy equals its saved copy, so undoing every edit leaves no unsaved changes, and undoing past a
// save leaves some. Another profile, or another file, starts an empty stack.
#pragma once

// Qt's headers first: moc 6.4 fails to parse the standard <concepts> header when the project's
// headers bring it in before any Qt header.
#include <QObject>
#include <QString>

#include "mapping/mapping_profile.h"

#include <chrono>
#include <functional>
#include <optional>

class QUndoStack;

namespace tv::flow {
class ConversionFlowViewModel;
class FieldSet;
} // namespace tv::flow

namespace tv::ui {

class ProfileUndo : public QObject {
    Q_OBJECT

public:
    using Profile = std::optional<mapping::MappingProfile>;
    // Puts a step's profile in place as the working copy, for an undo or a redo.
    using Apply = std::function<void(Profile profile)>;
    using Clock = std::chrono::steady_clock;

    // Steps further apart than this do not merge, even when they change the same text.
    static constexpr std::chrono::milliseconds mergeWindow{2500};
    // The oldest steps go beyond this many.
    static constexpr int stepLimit = 200;

    ProfileUndo(const flow::ConversionFlowViewModel &flow, Apply apply, QObject *parent = nullptr);
    ~ProfileUndo() override;

    QUndoStack &stack() const { return *stack_; }

    // An edit of the working copy, run now: what it changed is kept as one step (or merged into
    // the last). An edit that changed nothing leaves no step.
    void record(const std::function<void()> &edit);
    void undo();
    void redo();
    // After every change of the flow: another profile or another file empties the stack, and the
    // clean state is set again from the unsaved-changes rule.
    void flowChanged(const flow::FieldSet &fields);

    // What one step changed, for the menu's "Undo …" ("Field Choice", "Template", …).
    static QString describe(const Profile &before, const Profile &after);

    // For tests: the time a step is recorded at.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

private:
    class Step;
    void followClean();
    void applyStep(const Profile &profile);
    void noteShownProfile();

    const flow::ConversionFlowViewModel &flow_;
    Apply apply_;
    QUndoStack *stack_;
    bool applying_ = false;
    std::optional<std::optional<base::Uuid>> shownProfile_; // the working copy's id last seen
};

} // namespace tv::ui
