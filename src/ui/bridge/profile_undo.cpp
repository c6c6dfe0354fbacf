/*
 * Keeps edits of the selected profile as undo steps, each holding whole copies of the profile from
 * before and after the edit. record runs an edit on the flow and pushes what came of it; undo and
 * redo hand one of the copies back through the apply callback. Quick typing into one place merges
 * into a single step. While an edit or step is being put in place, applying_ makes flowChanged
 * return at once, so it answers only to changes that come from elsewhere.
 */
#include "ui/bridge/profile_undo.h"

#include "flow/conversion_flow.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <string>
#include <utility>

namespace tv::ui {

using mapping::MappingProfile;

namespace {

// The rules keep their ids and conditions in the same order: only texts inside them changed.
bool sameRuleShape(const std::vector<mapping::RenameRule> &a, const std::vector<mapping::RenameRule> &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].conditions.size() != b[i].conditions.size()) return false;
        for (std::size_t c = 0; c < a[i].conditions.size(); ++c)
            if (a[i].conditions[c].id != b[i].conditions[c].id) return false;
    }
    return true;
}

// An added, removed or re-keyed entry is a choice, not typing. The sizes are compared first, so
// the second iterator cannot run past its end.
bool sameTransformShape(const mapping::ColumnTransforms &a, const mapping::ColumnTransforms &b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || i->second.size() != j->second.size()) return false;
    return true;
}

// The one field of a map whose entry differs, when exactly one does.
template <class Map>
std::optional<typename Map::key_type> onlyDifferingKey(const Map &a, const Map &b) {
    // Two passes are needed because a key present only in b is missed by the first. With {x:1} and
    // {x:2} both passes meet x, but it counts once and is returned; with {} and {x:1, y:1} the
    // count reaches 2 and nothing is. Several differing keys may be counted twice, which is
    // harmless, as only a count of 1 matters.
    std::optional<typename Map::key_type> found;
    int count = 0;
    const auto look = [&](const Map &from, const Map &other) {
        for (const auto &[key, value] : from) {
            const auto it = other.find(key);
            if (it != other.end() && it->second == value) continue;
            if (!found || *found != key) ++count;
            found = key;
        }
    };
    look(a, b);
    look(b, a);
    if (count != 1) return std::nullopt;
    return found;
}

// What a step changed, when it is text typed into one place: steps with the same key merge.
// Nothing for a choice (a picker, a check box, a button), which is a step of its own.
std::optional<std::string> typedTextKey(const ProfileUndo::Profile &before, const ProfileUndo::Profile &after) {
    if (!before || !after || before->id != after->id) return std::nullopt;
    // A working copy: each branch below copies the part it recognised from b into it, so the last
    // comparison finds whatever else differs. A new bankID together with a new template takes the
    // first branch, still differs in the template, and gives no key.
    MappingProfile a = *before;
    const MappingProfile &b = *after;
    std::optional<std::string> key;
    if (a.accountSettings != b.accountSettings) {
        const auto &x = a.accountSettings;
        const auto &y = b.accountSettings;
        // The account type is a choice, so a step that changes it never merges.
        if (x.accountType != y.accountType) return std::nullopt;
        const int changed = int(x.bankID != y.bankID) + int(x.accountID != y.accountID) + int(x.currency != y.currency);
        if (changed != 1) return std::nullopt;
        key = x.bankID != y.bankID ? "bankID" : x.accountID != y.accountID ? "accountID" : "currency";
        a.accountSettings = b.accountSettings;
    } else if (a.fieldTemplates != b.fieldTemplates) {
        const auto field = onlyDifferingKey(a.fieldTemplates, b.fieldTemplates);
        if (!field) return std::nullopt;
        key = "template:" + std::string(mapping::toCode(*field));
        a.fieldTemplates = b.fieldTemplates;
    } else if (a.columnTransforms != b.columnTransforms) {
        const auto field = onlyDifferingKey(a.columnTransforms, b.columnTransforms);
        // The field must have an entry on both sides; at() would throw for one just added or
        // removed.
        if (!field || !a.columnTransforms.count(*field) || !b.columnTransforms.count(*field) ||
            !sameTransformShape(a.columnTransforms.at(*field), b.columnTransforms.at(*field)))
            return std::nullopt;
        key = "cleanUp:" + std::string(mapping::toCode(*field));
        a.columnTransforms = b.columnTransforms;
    } else if (a.renameRules != b.renameRules) {
        if (!sameRuleShape(a.renameRules, b.renameRules)) return std::nullopt;
        std::optional<std::size_t> rule;
        for (std::size_t i = 0; i < a.renameRules.size(); ++i) {
            if (a.renameRules[i] == b.renameRules[i]) continue;
            if (rule) return std::nullopt;
            rule = i;
        }
        // A rule was found for certain: the lists differ, yet have equal length. Its id in the key
        // keeps typing in two rules as two steps.
        key = "rule:" + a.renameRules[*rule].id.toString();
        a.renameRules = b.renameRules;
    } else if (a.dateFormat != b.dateFormat) {
        if (a.dateFormat.order || b.dateFormat.order) return std::nullopt;
        key = "datePattern";
        a.dateFormat = b.dateFormat;
    } else if (a.encoding != b.encoding) {
        key = "encoding";
        a.encoding = b.encoding;
    } else if (a.amountFormat != b.amountFormat) {
        // Takes over both word lists; if the formats still differ, something other than the words
        // changed and the step stands alone.
        mapping::AmountFormat words = a.amountFormat;
        words.debitWords = b.amountFormat.debitWords;
        words.creditWords = b.amountFormat.creditWords;
        if (words != b.amountFormat) return std::nullopt;
        key = a.amountFormat.debitWords != b.amountFormat.debitWords ? "debitWords" : "creditWords";
        if (a.amountFormat.debitWords != b.amountFormat.debitWords &&
            a.amountFormat.creditWords != b.amountFormat.creditWords)
            return std::nullopt;
        a.amountFormat = b.amountFormat;
    }
    // Nothing else may have changed in the same step.
    if (!key || a != b) return std::nullopt;
    return key;
}

} // namespace

class ProfileUndo::Step : public QUndoCommand {
public:
    // The base class is built first, so describe reads the arguments before they are moved from.
    // The key is then taken from the members, which hold the profiles by that time.
    Step(ProfileUndo &owner, Profile before, Profile after, Clock::time_point at)
        : QUndoCommand(ProfileUndo::describe(before, after)), owner_(owner), before_(std::move(before)),
          after_(std::move(after)), key_(typedTextKey(before_, after_)), at_(at) {}

    // Qt tries to merge only commands with equal ids other than -1, so a step without a key is
    // never offered to mergeWith.
    int id() const override { return key_ ? 1 : -1; }

    bool mergeWith(const QUndoCommand *other) override {
        const auto *next = dynamic_cast<const Step *>(other);
        // The newer step must start exactly where this one ends; a change made between them
        // outside the stack would otherwise vanish into the merged step.
        if (next == nullptr || !key_ || next->key_ != key_ || next->before_ != after_) return false;
        // The time is measured from the latest merged edit, so steady typing stays one step
        // however long it lasts: "A" to "Ab" to "Abc" becomes "A" to "Abc".
        if (next->at_ - at_ > mergeWindow) return false;
        after_ = next->after_;
        at_ = next->at_;
        // Typed and typed back: the step changes nothing and goes.
        setObsolete(before_ == after_);
        return true;
    }

    void undo() override { owner_.applyStep(before_); }
    // QUndoStack::push calls this at once, so the first call only clears the flag.
    void redo() override {
        // The edit was already applied when it was recorded.
        if (std::exchange(recorded_, false)) return;
        owner_.applyStep(after_);
    }

private:
    ProfileUndo &owner_;
    Profile before_;
    Profile after_;
    // Must stay declared after before_ and after_, since it is computed from them.
    std::optional<std::string> key_;
    Clock::time_point at_;
    bool recorded_ = true;
};

ProfileUndo::ProfileUndo(const flow::ConversionFlowViewModel &flow, Apply apply, QObject *parent)
    : QObject(parent), flow_(flow), apply_(std::move(apply)), stack_(new QUndoStack(this)) {
    // Each step holds the profile twice; a profile at its limits (thousands of rules) is megabytes.
    stack_->setUndoLimit(stepLimit);
    const auto &selected = flow_.selectedProfile();
    shownProfile_ = selected ? std::optional<base::Uuid>(selected->id) : std::nullopt;
    followClean();
}

ProfileUndo::~ProfileUndo() = default;

// Needed after each edit or step, because flowChanged skipped the notices meanwhile; a stale id
// would make its next call clear the stack.
void ProfileUndo::noteShownProfile() {
    const auto &selected = flow_.selectedProfile();
    shownProfile_ = selected ? std::optional<base::Uuid>(selected->id) : std::nullopt;
}

void ProfileUndo::applyStep(const Profile &profile) {
    applying_ = true;
    apply_(profile);
    applying_ = false;
    noteShownProfile();
}

void ProfileUndo::record(const std::function<void()> &edit) {
    // A nested call is dropped whole: its edit does not run.
    if (applying_) return;
    Profile before = flow_.selectedProfile();
    applying_ = true;
    edit();
    applying_ = false;
    noteShownProfile();
    // What the flow took, not what was asked: a refused or failed edit is no step.
    Profile after = flow_.selectedProfile();
    if (before != after) stack_->push(new Step(*this, std::move(before), std::move(after), now()));
    followClean();
}

void ProfileUndo::undo() {
    if (applying_ || !stack_->canUndo()) return;
    stack_->undo();
    followClean();
}

void ProfileUndo::redo() {
    if (applying_ || !stack_->canRedo()) return;
    stack_->redo();
    followClean();
}

void ProfileUndo::flowChanged(const flow::FieldSet &fields) {
    using flow::FlowField;
    if (applying_) return; // a step of this stack; record, undo and redo follow up themselves
    const auto &selected = flow_.selectedProfile();
    const std::optional<base::Uuid> id = selected ? std::optional<base::Uuid>(selected->id) : std::nullopt;
    // Steps hold whole profiles, so undoing one after a switch would put the earlier profile in
    // place of the one now shown.
    if (fields.has(FlowField::sourceURL) || shownProfile_ != id) stack_->clear();
    shownProfile_ = id;
    if (fields.has(FlowField::profiles) || fields.has(FlowField::selectedProfile) || fields.has(FlowField::sourceURL))
        followClean();
}

// The flow decides what counts as saved, not the stack's position. An edit after a save drops the
// clean mark; undoing back to the saved content sets it again at the step reached.
void ProfileUndo::followClean() {
    const bool unsaved = flow_.hasUnsavedProfileChanges();
    if (unsaved && stack_->cleanIndex() != -1) stack_->resetClean();
    if (!unsaved && !stack_->isClean()) stack_->setClean();
}

QString ProfileUndo::describe(const Profile &before, const Profile &after) {
    if (!before || !after) return tr("Profile Edit");
    const MappingProfile &a = *before;
    const MappingProfile &b = *after;
    QString what;
    int parts = 0;
    const auto part = [&](bool differs, const QString &name) {
        if (!differs) return;
        ++parts;
        what = name;
    };
    part(a.columnMappings != b.columnMappings, tr("Field Choice"));
    part(a.fieldTemplates != b.fieldTemplates, tr("Template"));
    part(a.columnTransforms != b.columnTransforms, tr("Clean-up"));
    part(a.renameRules != b.renameRules, tr("Rename Rules"));
    part(a.accountSettings != b.accountSettings, tr("Account Settings"));
    part(a.identifiers != b.identifiers, tr("Identifiers"));
    part(a.amountFormat != b.amountFormat || a.dateFormat != b.dateFormat || a.encoding != b.encoding ||
             a.noHeaderRow != b.noHeaderRow || a.sheetName != b.sheetName,
         tr("Formats"));
    part(a.name != b.name || a.id != b.id, tr("Profile Edit"));
    // Two kinds of change at once, say a template and an account setting, get the general name, as
    // does a difference in none of the parts above.
    return parts == 1 ? what : tr("Profile Edit");
}

} // namespace tv::ui
