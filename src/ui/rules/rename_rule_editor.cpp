/*
 * Shows one rename rule as a scrolling form and reports what the user does to it. showRule fills
 * the fixed fields and matches the condition rows to the rule's conditions by id, and the rows'
 * signals leave through the editor's own, with the condition's id added for column, operator and
 * removal. Pending text is marked by QLineEdit's modified flag alone: hasTypedTexts reads it,
 * overlayTypedTexts copies the marked texts into a caller's rule, and clearTyping takes the marks
 * away afterwards. The rule handed to showRule is never changed here.
 */
#include "ui/rules/rename_rule_editor.h"

#include "ui/look/app_colours.h"
#include "ui/rules/rename_condition_row.h"
#include "ui/rules/sheet_fields.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace tv::ui {

namespace {

using mapping::RenameCondition;
using mapping::RenameRule;

constexpr int kEditorSpacing = 10;
constexpr int kNameFieldMaximumWidth = 320;
constexpr int kSetGridMaximumWidth = 420;
// The gap between the two choice buttons is twice this, 16 pixels.
constexpr int kSetGridColumnSpacing = 8;
constexpr int kSetGridRowSpacing = 6;

} // namespace

// Builds the parts that every rule shares. No condition row exists yet: conditionLayout_ stays
// empty until showRule fills it.
RenameRuleEditor::RenameRuleEditor(QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("editor"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kEditorSpacing);

    name_ = textField(QStringLiteral("ruleName"), tr("Rule name"), content);
    name_->setMaximumWidth(kNameFieldMaximumWidth);
    layout->addWidget(name_);

    conditionsLabel_ = new QLabel(tr("Conditions (all must match)"), content);
    conditionsLabel_->setFont(subheadlineFont(font()));
    layout->addWidget(conditionsLabel_);

    // The rows have a layout to themselves, so a condition's position in the rule is also its
    // index in this layout; showRule relies on that.
    conditionLayout_ = new QVBoxLayout;
    conditionLayout_->setContentsMargins(0, 0, 0, 0);
    conditionLayout_->setSpacing(kEditorSpacing);
    layout->addLayout(conditionLayout_);

    addCondition_ = new QPushButton(tr("Add Condition"), content);
    addCondition_->setObjectName(QStringLiteral("addCondition"));
    addCondition_->setAccessibleName(addCondition_->text());
    // Return belongs to Done.
    addCondition_->setAutoDefault(false);
    connect(addCondition_, &QPushButton::clicked, this, &RenameRuleEditor::addConditionClicked);
    layout->addWidget(addCondition_, 0, Qt::AlignLeft);

    // What the rule does with the rows it matches: the templates below only for renaming.
    kindLabel_ = new QLabel(tr("Matching rows"), content);
    kindLabel_->setFont(subheadlineFont(font()));
    layout->addWidget(kindLabel_);
    auto *kindRow = new QWidget(content);
    auto *kinds = new QHBoxLayout(kindRow);
    kinds->setContentsMargins(0, 0, 0, 0);
    kinds->setSpacing(2 * kSetGridColumnSpacing);
    rename_ = new QRadioButton(tr("Rename"), kindRow);
    rename_->setObjectName(QStringLiteral("renameChoice"));
    leaveOut_ = new QRadioButton(tr("Leave out of the export"), kindRow);
    leaveOut_->setObjectName(QStringLiteral("leaveOutChoice"));
    leaveOut_->setToolTip(tr("Balance lines, totals, pending rows: shown in the preview, never exported"));
    // The group is exclusive, so showRule only has to check the button it wants and the other one
    // goes off.
    auto *kindGroup = new QButtonGroup(kindRow);
    kindGroup->addButton(rename_);
    kindGroup->addButton(leaveOut_);
    // An exclusive group starts with no button checked, so one is set before any rule is shown.
    rename_->setChecked(true);
    for (QRadioButton *choice : {rename_, leaveOut_}) {
        choice->setAccessibleName(choice->text());
        kinds->addWidget(choice);
    }
    kinds->addStretch(1);
    // Clicked, not toggled: showing a rule sets the buttons too.
    connect(rename_, &QRadioButton::clicked, this, [this] { emit skipChosen(false); });
    connect(leaveOut_, &QRadioButton::clicked, this, [this] { emit skipChosen(true); });
    layout->addWidget(kindRow);

    setLabel_ = new QLabel(tr("Set"), content);
    setLabel_->setFont(subheadlineFont(font()));
    layout->addWidget(setLabel_);

    auto *setBox = new QWidget(content);
    setBox->setMaximumWidth(kSetGridMaximumWidth);
    auto *grid = new QGridLayout(setBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kSetGridColumnSpacing);
    grid->setVerticalSpacing(kSetGridRowSpacing);
    // Both template fields get the same prompt text, so their accessible names are what tells them
    // apart.
    payee_ = textField(QStringLiteral("payeeTemplate"), tr("leave as is"), setBox);
    payee_->setAccessibleName(tr("Payee"));
    memo_ = textField(QStringLiteral("memoTemplate"), tr("leave as is"), setBox);
    memo_->setAccessibleName(tr("Memo"));
    auto *payeeLabel = new QLabel(tr("Payee"), setBox);
    payeeLabel->setBuddy(payee_);
    auto *memoLabel = new QLabel(tr("Memo"), setBox);
    memoLabel->setBuddy(memo_);
    grid->addWidget(payeeLabel, 0, 0);
    grid->addWidget(payee_, 0, 1);
    grid->addWidget(memoLabel, 1, 0);
    grid->addWidget(memo_, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(setBox);
    setBox_ = setBox;

    hint_ = new QLabel(tr("Plain text, or use {Column name} to insert a column's value."), content);
    hint_->setFont(captionFont(font()));
    hint_->setWordWrap(true);
    layout->addWidget(hint_);
    layout->addStretch();

    // textEdited comes only from the user's editing, not from setText, so filling a field does not
    // count as typing. editingFinished comes on Return or when the field loses focus.
    for (QLineEdit *field : {name_, payee_, memo_}) {
        connect(field, &QLineEdit::textEdited, this, &RenameRuleEditor::textTyped);
        connect(field, &QLineEdit::editingFinished, this, &RenameRuleEditor::textFinished);
    }

    // Comes last because the layout has to be in place when QScrollArea takes the widget over.
    // From here on widget() returns the content, which sizeHint and makeConditionRow use.
    setWidget(content);
}

// Asks the content for its present hint on every call and adds the frame on both sides and the
// width of the vertical bar, so the bar has room of its own. With no frame, a content of 400 by
// 300 and a bar of 15 give 415 by 300.
QSize RenameRuleEditor::sizeHint() const {
    const int frame = 2 * frameWidth();
    QSize size = widget() != nullptr ? widget()->sizeHint() : QSize(0, 0);
    size += QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
    return size;
}

RenameConditionRow *RenameRuleEditor::makeConditionRow(const base::Uuid &conditionID) {
    auto *row = new RenameConditionRow(conditionID, widget());
    // The lambdas hold a copy, since the reference passed in points into the rule being shown,
    // which an edit can replace before a signal fires.
    const base::Uuid id = conditionID;
    connect(row, &RenameConditionRow::columnChosen, this, [this, id](int index) { emit conditionColumnChosen(id, index); });
    connect(row, &RenameConditionRow::operatorChosen, this,
            [this, id](mapping::RenameOperator op) { emit conditionOperatorChosen(id, op); });
    connect(row, &RenameConditionRow::textTyped, this, &RenameRuleEditor::textTyped);
    connect(row, &RenameConditionRow::textFinished, this, &RenameRuleEditor::textFinished);
    connect(row, &RenameConditionRow::removeClicked, this, [this, id] { emit conditionRemoveClicked(id); });
    return row;
}

void RenameRuleEditor::showRule(const RenameRule &rule, import::RowView headerRow) {
    // After clear() ruleID_ is empty and differs from every id, so the next rule takes this branch
    // even if it is the same one. A mark left set here would make overlayTypedTexts put the old
    // rule's text into the new rule.
    if (ruleID_ != rule.id) {
        // Another rule: anything typed was written before the selection moved.
        for (QLineEdit *field : {name_, payee_, memo_}) field->setModified(false);
        ruleID_ = rule.id;
        verticalScrollBar()->setValue(0);
    }
    showText(name_, rule.name);
    showText(payee_, rule.payeeTemplate);
    showText(memo_, rule.memoTemplate);
    (rule.skip ? leaveOut_ : rename_)->setChecked(true);
    // A rule that leaves rows out sets nothing: its templates stay as they were, unused.
    for (QWidget *part : std::initializer_list<QWidget *>{setLabel_, setBox_, hint_}) part->setEnabled(!rule.skip);

    // Rows are kept by condition id, so a field being typed in keeps its place and focus when
    // another condition comes or goes.
    std::vector<RenameConditionRow *> rows;
    rows.reserve(rule.conditions.size());
    for (const RenameCondition &condition : rule.conditions) {
        // A row that is claimed becomes null in the old list, so what is left over afterwards
        // belongs to removed conditions. With rows A, B, C and conditions A, C the old list ends
        // as null, B, null, and only B is discarded.
        const auto kept = std::find_if(conditionRows_.begin(), conditionRows_.end(), [&](RenameConditionRow *row) {
            return row != nullptr && row->conditionID() == condition.id;
        });
        RenameConditionRow *row = nullptr;
        if (kept != conditionRows_.end()) {
            row = *kept;
            *kept = nullptr;
        } else {
            row = makeConditionRow(condition.id);
        }
        // The last condition cannot be removed, so its row is told so; the sheet checks the same
        // limit when the click arrives.
        row->showCondition(condition, headerRow, rule.conditions.size() > 1);
        rows.push_back(row);
    }
    for (RenameConditionRow *gone : conditionRows_) {
        if (gone == nullptr) continue;
        // Possibly the sender of the click that removed it.
        gone->hide();
        gone->deleteLater();
    }
    // Discarded rows are still in the layout until their deferred deletion, and the insertions
    // push them to the end. With A, B, C in the layout and A, C wanted, C is found at 2, moved to
    // 1, and B ends up last. A new row has index -1 and is always inserted.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (conditionLayout_->indexOf(rows[i]) != static_cast<int>(i)) {
            conditionLayout_->removeWidget(rows[i]);
            conditionLayout_->insertWidget(static_cast<int>(i), rows[i]);
        }
        // A child made under a parent that is already visible stays hidden until it is shown.
        rows[i]->setVisible(true);
    }
    // Also drops the nulls and the rows awaiting deletion, which the other methods would follow
    // without a check.
    conditionRows_ = std::move(rows);
    // Tab order follows reading order.
    QWidget *previous = name_;
    for (RenameConditionRow *row : conditionRows_) {
        for (QWidget *next : std::initializer_list<QWidget *>{row->columnPicker(), row->operatorPicker(),
                                                              row->valueField(), row->upperField(),
                                                              row->removeButton()}) {
            // Each call links one pair, so the last widget is carried over as the start of the
            // next: two rows make ten links here.
            setTabOrder(previous, next);
            previous = next;
        }
    }
    setTabOrder(previous, addCondition_);
    setTabOrder(addCondition_, rename_);
    setTabOrder(rename_, leaveOut_);
    setTabOrder(leaveOut_, payee_);
    setTabOrder(payee_, memo_);
}

// The marks of the three fixed fields stay as they are. With ruleID_ empty the sheet overlays no
// text from them, and the next showRule resets them.
void RenameRuleEditor::clear() {
    ruleID_.reset();
    for (RenameConditionRow *row : conditionRows_) {
        row->hide();
        row->deleteLater();
    }
    conditionRows_.clear();
}

// Tells whether a field was edited, not whether its text differs from the rule: a letter typed and
// deleted again still counts.
bool RenameRuleEditor::hasTypedTexts() const {
    return name_->isModified() || payee_->isModified() || memo_->isModified() ||
           std::any_of(conditionRows_.begin(), conditionRows_.end(), [](const RenameConditionRow *row) {
               return row->valueField()->isModified() || row->upperField()->isModified();
           });
}

// Unmarked fields leave the rule's own values alone. Rows find their condition by id, so the order
// in the given rule does not matter, and a row without a match is skipped.
void RenameRuleEditor::overlayTypedTexts(RenameRule &rule) const {
    if (name_->isModified()) rule.name = name_->text().toStdString();
    if (payee_->isModified()) rule.payeeTemplate = payee_->text().toStdString();
    if (memo_->isModified()) rule.memoTemplate = memo_->text().toStdString();
    for (const RenameConditionRow *row : conditionRows_) {
        for (RenameCondition &condition : rule.conditions) {
            if (condition.id == row->conditionID()) row->overlayTypedTexts(condition);
        }
    }
}

// The texts stay in the fields and only the marks go, so overlayTypedTexts has to run first or the
// typing is no longer picked up.
void RenameRuleEditor::clearTyping() {
    for (QLineEdit *field : {name_, payee_, memo_}) field->setModified(false);
    for (RenameConditionRow *row : conditionRows_) row->clearTyping();
}

void RenameRuleEditor::applyColours() {
    setTextColour(hint_, secondaryText(palette()));
    for (RenameConditionRow *row : conditionRows_) row->refreshIcons();
}

} // namespace tv::ui
