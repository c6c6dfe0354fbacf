/*
 * Edits the rename rules of the selected profile and shows the chosen rule's problems and the rows
 * it matches. An edit starts from currentRules, a copy of the profile's rules with the typed texts
 * laid over it, changes that copy and passes the whole list to the bridge through writeRules.
 * Changes reported by the bridge lead to refresh, which fills the list, editor, issues and preview
 * from the flow. The selection is held as a rule id, so it survives reordering. While refresh
 * runs, refreshing_ keeps filled widgets from being taken for user input, and while the bridge is
 * busy canEdit holds back both edits and refreshes.
 */
#include "ui/rules/rename_rules_sheet.h"

#include "base/text.h"
#include "ui/look/app_colours.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/look/glyphs.h"
#include "ui/rules/sheet_fields.h"
#include "ui/support/qt_text.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tv::ui {

namespace {

using mapping::RenameCondition;
using mapping::RenameOperator;
using mapping::RenameRule;

constexpr int kSheetSpacing = 12;
constexpr int kTopRowMinimumHeight = 220;
constexpr int kListSpacing = 6;
constexpr int kListButtonSpacing = 4;
constexpr int kIssueLineSpacing = 2;
constexpr int kPreviewMinimumHeight = 140;
constexpr int kPreviewInnerMargin = 4;
constexpr int kPreviewColumnSpacing = 12;
constexpr int kPreviewRowSpacing = 4;

// Returns a string of its own, because the result is stored in a condition's headerName.
std::string trimmed(std::string_view text) { return std::string(base::trim(text)); }

// A frame with a thin line drawn inside its edges, in the dimmed text colour at 30%.
class OutlinedFrame : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent *event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        QColor line = secondaryText(palette());
        line.setAlphaF(0.3f);
        painter.setPen(QPen(line, 1));
        // A one-pixel pen draws the right and bottom sides one pixel beyond the rectangle's size.
        // For a frame 100 wide the unadjusted line would fall on x = 100, outside the widget;
        // taking off one puts it on 99.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

// The order matters: makeEditor needs editorStack_ as its parent and makePreview needs bottom_,
// and applyColours and refresh at the end touch widgets from all the parts.
RenameRulesSheet::RenameRulesSheet(FlowBridge &bridge, QWidget *parent) : QDialog(parent), bridge_(bridge) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Rename rules"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(kSheetSpacing);

    title_ = new QLabel(tr("Rename rules"), this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(headlineFont(font()));
    stack->addWidget(title_);

    explanation_ =
        new QLabel(tr("Rules run top to bottom; the first rule whose conditions all match renames the row."), this);
    explanation_->setObjectName(QStringLiteral("explanation"));
    explanation_->setFont(captionFont(font()));
    explanation_->setWordWrap(true);
    stack->addWidget(explanation_);

    topArea_ = new QWidget(this);
    auto *top = topArea_;
    top->setMinimumHeight(kTopRowMinimumHeight);
    topRow_ = new QHBoxLayout(top);
    topRow_->setContentsMargins(0, 0, 0, 0);
    topRow_->setSpacing(kSheetSpacing);
    topRow_->addWidget(makeListColumn());
    dividers_[0] = new QFrame(top);
    dividers_[0]->setFrameShape(QFrame::VLine);
    topRow_->addWidget(dividers_[0]);
    editorStack_ = new QStackedWidget(top);
    noRuleText_ = new QLabel(editorStack_);
    noRuleText_->setObjectName(QStringLiteral("noRuleText"));
    noRuleText_->setAlignment(Qt::AlignCenter);
    noRuleText_->setWordWrap(true);
    editorStack_->addWidget(noRuleText_);
    editorStack_->addWidget(makeEditor());
    topRow_->addWidget(editorStack_, 1);
    stack->addWidget(top, 1);
    // Kept because refresh changes the stretch of the top area, depending on whether a rule is
    // selected.
    stack_ = stack;

    bottom_ = new QWidget(this);
    auto *bottomStack = new QVBoxLayout(bottom_);
    bottomStack->setContentsMargins(0, 0, 0, 0);
    bottomStack->setSpacing(kSheetSpacing);
    dividers_[1] = new QFrame(bottom_);
    dividers_[1]->setFrameShape(QFrame::HLine);
    bottomStack->addWidget(dividers_[1]);
    issues_ = new QWidget(bottom_);
    issues_->setObjectName(QStringLiteral("issues"));
    issuesLayout_ = new QVBoxLayout(issues_);
    issuesLayout_->setContentsMargins(0, 0, 0, 0);
    issuesLayout_->setSpacing(kIssueLineSpacing);
    bottomStack->addWidget(issues_);
    bottomStack->addWidget(makePreview(), 1);
    stack->addWidget(bottom_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    done_ = new QPushButton(tr("Done"), this);
    done_->setObjectName(QStringLiteral("doneButton"));
    done_->setAccessibleName(done_->text());
    // With auto-default off here and on Add Condition, the default does not move with the focus
    // between the two buttons, so Return keeps pressing Done.
    done_->setAutoDefault(false);
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done_);
    stack->addLayout(buttons);

    // Listens only for the fields that decide the rules, the header row or the data rows. Other
    // changes leave the sheet alone.
    connect(&bridge_, &FlowBridge::changed, this, [this](const flow::FieldSet &fields) {
        using flow::FlowField;
        if (fields.has(FlowField::selectedProfile) || fields.has(FlowField::profiles) ||
            fields.has(FlowField::sheetGrids) || fields.has(FlowField::selectedSheetIndex) ||
            fields.has(FlowField::headerRowIndex))
            refresh();
    });

    applyColours();
    // Nothing is selected yet, so this first pass shows the prompt; showEvent picks the first
    // rule.
    refresh();
}

RenameRulesSheet::~RenameRulesSheet() = default;

QWidget *RenameRulesSheet::makeListColumn() {
    auto *column = new QWidget(this);
    column->setFixedWidth(kListColumnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kListSpacing);

    ruleList_ = new QListWidget(column);
    ruleList_->setObjectName(QStringLiteral("ruleList"));
    ruleList_->setAccessibleName(tr("Rename rules"));
    ruleList_->setSelectionMode(QAbstractItemView::SingleSelection);
    ruleList_->setAlternatingRowColors(false);
    ruleList_->setTextElideMode(Qt::ElideRight);
    // This signal also comes when code moves the current row, so refreshList blocks it while it
    // works.
    connect(ruleList_, &QListWidget::currentRowChanged, this, &RenameRulesSheet::ruleRowChosen);
    layout->addWidget(ruleList_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kListButtonSpacing);
    addRule_ = iconButton(QStringLiteral("addRule"), tr("Add a rule"), column);
    deleteRule_ = iconButton(QStringLiteral("deleteRule"), tr("Delete the selected rule"), column);
    moveUp_ = iconButton(QStringLiteral("moveRuleUp"), tr("Move up (runs earlier)"), column);
    moveDown_ = iconButton(QStringLiteral("moveRuleDown"), tr("Move down (runs later)"), column);
    connect(addRule_, &QToolButton::clicked, this, &RenameRulesSheet::addRule);
    connect(deleteRule_, &QToolButton::clicked, this, &RenameRulesSheet::deleteRule);
    connect(moveUp_, &QToolButton::clicked, this, [this] { moveRule(-1); });
    connect(moveDown_, &QToolButton::clicked, this, [this] { moveRule(1); });
    buttons->addWidget(addRule_);
    buttons->addWidget(deleteRule_);
    buttons->addStretch();
    buttons->addWidget(moveUp_);
    buttons->addWidget(moveDown_);
    layout->addLayout(buttons);
    return column;
}

// Every change to the rule's structure goes through editSelectedRule, directly or by way of
// editCondition. Text still being typed is therefore written together with the click that follows
// it.
QWidget *RenameRulesSheet::makeEditor() {
    editor_ = new RenameRuleEditor(editorStack_);
    connect(editor_, &RenameRuleEditor::textTyped, this, &RenameRulesSheet::textTyped);
    connect(editor_, &RenameRuleEditor::textFinished, this, &RenameRulesSheet::applyTypedTexts);
    connect(editor_, &RenameRuleEditor::addConditionClicked, this,
            [this] { editSelectedRule([this](RenameRule &rule) { rule.conditions.push_back(makeCondition()); }); });
    connect(editor_, &RenameRuleEditor::conditionColumnChosen, this, [this](const base::Uuid &id, int index) {
        // Index and header name are kept in step: choosing index 2 under Date, Payee, Memo stores
        // 2 and "Memo". An index outside the current header row, such as the condition's own
        // column from another sheet, changes the index and keeps the old name.
        editCondition(id, [&](RenameCondition &c) {
            c.columnIndex = index;
            const import::RowView headerRow = bridge_.flow().headerRow();
            if (index >= 0 && static_cast<std::size_t>(index) < headerRow.size())
                c.headerName = trimmed(headerRow[std::size_t(index)]);
        });
    });
    connect(editor_, &RenameRuleEditor::conditionOperatorChosen, this, [this](const base::Uuid &id, RenameOperator op) {
        editCondition(id, [&](RenameCondition &c) { c.op = op; });
    });
    connect(editor_, &RenameRuleEditor::skipChosen, this,
            [this](bool skip) { editSelectedRule([skip](RenameRule &rule) { rule.skip = skip; }); });
    connect(editor_, &RenameRuleEditor::conditionRemoveClicked, this, [this](const base::Uuid &id) {
        editSelectedRule([&](RenameRule &r) {
            // A rule keeps at least one condition, whatever the remove button of the row allows.
            if (r.conditions.size() < 2) return;
            std::erase_if(r.conditions, [&](const RenameCondition &c) { return c.id == id; });
        });
    });
    return editor_;
}

QWidget *RenameRulesSheet::makePreview() {
    previewArea_ = new QWidget(bottom_);
    auto *layout = new QVBoxLayout(previewArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSheetSpacing);

    previewSummary_ = new QLabel(previewArea_);
    previewSummary_->setObjectName(QStringLiteral("previewSummary"));
    previewSummary_->setFont(subheadlineFont(font()));
    layout->addWidget(previewSummary_);

    auto *frame = new OutlinedFrame(previewArea_);
    frame->setMinimumHeight(kPreviewMinimumHeight);
    // Its height is what the editor leaves over, never taken from the editor.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *inside = new QVBoxLayout(frame);
    // The extra pixel is for the line OutlinedFrame paints inside its edge. The table starts 5
    // pixels in, 1 for the line and 4 of margin, and cannot cover it.
    inside->setContentsMargins(1 + kPreviewInnerMargin, 1 + kPreviewInnerMargin, 1 + kPreviewInnerMargin,
                               1 + kPreviewInnerMargin);
    previewModel_ = new RenameRulePreviewModel(this);
    previewTable_ = new QTableView(frame);
    previewTable_->setObjectName(QStringLiteral("previewTable"));
    previewTable_->setAccessibleName(tr("Preview"));
    previewTable_->setModel(previewModel_);
    previewTable_->setFrameShape(QFrame::NoFrame);
    previewTable_->setShowGrid(false);
    previewTable_->setWordWrap(false);
    previewTable_->setTextElideMode(Qt::ElideRight);
    previewTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    previewTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    previewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    previewTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    previewTable_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    previewTable_->verticalHeader()->hide();
    previewTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    previewTable_->horizontalHeader()->setHighlightSections(false);
    // refreshPreview sets the column widths itself, and a stretched last column would ignore the
    // width it is given.
    previewTable_->horizontalHeader()->setStretchLastSection(false);
    // Fixed rows take the header's default section size, which applyColours works out from the
    // caption font.
    previewTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    inside->addWidget(previewTable_);
    layout->addWidget(frame, 1);
    return previewArea_;
}

// Reads the texts back from the labels, so refreshIssues can tell whether anything changed without
// a second copy of the list.
QStringList RenameRulesSheet::issueTexts() const {
    QStringList texts;
    for (const QLabel *label : issues_->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!label->isHidden()) texts << label->text();
    }
    return texts;
}

// Lists condition problems first, then template problems, then a rule without effect. That last
// check is for renaming rules only, since a rule that leaves rows out needs no template. An empty
// list means there is nothing to report.
QStringList RenameRulesSheet::issuesOf(const RenameRule &rule, import::RowView headerRow,
                                       const mapping::AmountFormat &format) {
    QStringList issues;
    for (const std::string &message : mapping::conditionIssues(rule, headerRow, format)) issues << toQString(message);
    for (const std::string &message : mapping::templateIssues(rule, headerRow)) issues << toQString(message);
    if (!rule.skip && base::isBlank(rule.payeeTemplate) && base::isBlank(rule.memoTemplate))
        issues << tr("This rule sets neither Payee nor Memo, so it changes nothing but still stops later rules from "
                     "running.");
    return issues;
}

// ---- Reading and writing the rules

// A combo box's list is a window of its own, which the bridge's hold on input may not cover.
bool RenameRulesSheet::canEdit() const { return !bridge_.isBusy(); }

// The typed text belongs to the rule in the editor, so the rule is looked up by the editor's
// ruleID() and not by selectedRuleID_, which may already name another one. If that rule is no
// longer in the profile, the list is returned without the text. With no profile selected the list
// is empty.
std::vector<RenameRule> RenameRulesSheet::currentRules() const {
    const auto &selected = bridge_.flow().selectedProfile();
    std::vector<RenameRule> rules = selected ? selected->renameRules : std::vector<RenameRule>{};
    const std::optional<base::Uuid> &shown = editor_->ruleID();
    if (!shown) return rules;
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const RenameRule &r) { return r.id == *shown; });
    if (rule == rules.end()) return rules;
    editor_->overlayTypedTexts(*rule);
    return rules;
}

// Expects the typed texts to be in the list already, as currentRules leaves them, because the
// marks on the fields are dropped here. That happens before the bridge is called, so a refresh set
// off by the edit does not find text still marked as pending.
void RenameRulesSheet::writeRules(std::vector<RenameRule> rules) {
    typingPause_.stop();
    editor_->clearTyping();

    // When the bridge returns false, the sheet refreshes itself so that it shows what the flow
    // really holds.
    if (!bridge_.editRenameRules(rules)) refresh();
}

void RenameRulesSheet::applyTypedTexts() {
    if (!canEdit()) {
        // The flow is being changed on another thread: the typing waits for it.
        typingPause_.restart();
        return;
    }
    typingPause_.stop();
    // Leaving a field also leads here, so without this check moving the focus through untouched
    // fields would write the rules each time.
    if (!editor_->hasTypedTexts()) return;
    writeRules(currentRules());
}

// Each keystroke starts the pause again, so the pause only runs out once the typing stops.
void RenameRulesSheet::textTyped() {
    if (!refreshing_) typingPause_.restart();
}

// Looks the id up anew, so the position is good only for the list passed in. The result is empty
// both when nothing is selected and when the selected rule is not in the list.
std::optional<std::size_t> RenameRulesSheet::selectedPosition(const std::vector<RenameRule> &rules) const {
    if (!selectedRuleID_) return std::nullopt;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].id == *selectedRuleID_) return i;
    }
    return std::nullopt;
}

// The callback works on a reference into a local copy and must not keep it. The list is written
// afterwards even if the callback changed nothing.
void RenameRulesSheet::editSelectedRule(const std::function<void(RenameRule &)> &change) {
    if (!canEdit()) return;
    std::vector<RenameRule> rules = currentRules();
    const auto position = selectedPosition(rules);
    if (!position) return;
    change(rules[*position]);
    writeRules(std::move(rules));
}

// An id that is not in the selected rule leaves every condition as it was.
void RenameRulesSheet::editCondition(const base::Uuid &conditionID,
                                     const std::function<void(RenameCondition &)> &change) {
    editSelectedRule([&](RenameRule &rule) {
        for (RenameCondition &condition : rule.conditions) {
            if (condition.id == conditionID) change(condition);
        }
    });
}

// The rule starts with one condition, in line with the minimum that the remove handler keeps. Its
// random id is what the selection and the editor go by.
RenameRule RenameRulesSheet::makeRule() const {
    RenameRule rule;
    rule.id = base::Uuid::random();
    rule.name = toStdString(tr("New rule"));
    rule.conditions.push_back(makeCondition());
    return rule;
}

RenameCondition RenameRulesSheet::makeCondition() const {
    const import::RowView header = bridge_.flow().headerRow();
    RenameCondition condition;
    condition.id = base::Uuid::random();
    condition.columnIndex = 0;
    // Takes the first column that has a title: under a blank cell, Date, Amount this gives index
    // 1. If every title is blank, index 0 stays.
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (!base::isBlank(header[i])) {
            condition.columnIndex = static_cast<int>(i);
            break;
        }
    }
    // Fails only for an empty header row, where index 0 has no cell to read; headerName then keeps
    // its default.
    if (static_cast<std::size_t>(condition.columnIndex) < header.size())
        condition.headerName = trimmed(header[std::size_t(condition.columnIndex)]);
    condition.op = RenameOperator::contains;
    return condition;
}

void RenameRulesSheet::addRule() {
    if (!canEdit()) return;
    std::vector<RenameRule> rules = currentRules();
    RenameRule rule = makeRule();
    // Selected before the write, so that the refresh that follows finds the new rule and opens it.
    // The id has to be read before the rule is moved into the list.
    selectedRuleID_ = rule.id;
    rules.push_back(std::move(rule));
    writeRules(std::move(rules));
}

void RenameRulesSheet::deleteRule() {
    if (!canEdit()) return;
    std::vector<RenameRule> rules = currentRules();
    const auto position = selectedPosition(rules);
    if (!position) return;
    rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(*position));
    if (rules.empty()) {
        selectedRuleID_.reset();
    } else {
        // The rule that moves up into the gap is selected, or the new last one if the end was
        // deleted. Deleting position 2 of three gives min(2, 1) = 1, and deleting position 0
        // selects the new position 0.
        selectedRuleID_ = rules[std::min(*position, rules.size() - 1)].id;
    }
    writeRules(std::move(rules));
}

void RenameRulesSheet::moveRule(int step) {
    if (!canEdit()) return;
    std::vector<RenameRule> rules = currentRules();
    const auto position = selectedPosition(rules);
    if (!position) return;
    // Signed, because moving the first rule up gives 0 - 1 = -1, which has to be recognised and
    // refused. The selection follows the moved rule, since it is held by id.
    const auto target = static_cast<std::ptrdiff_t>(*position) + step;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(rules.size())) return;
    std::swap(rules[*position], rules[std::size_t(target)]);
    writeRules(std::move(rules));
}

void RenameRulesSheet::ruleRowChosen(int row) {
    // The row is -1 when the list has no current item.
    if (refreshing_ || row < 0 || !canEdit()) return;
    const auto &selected = bridge_.flow().selectedProfile();
    if (!selected || row >= static_cast<int>(selected->renameRules.size())) return;
    // Copied, because applyTypedTexts below may write the rules and so replace the list this id is
    // read from.
    const base::Uuid chosen = selected->renameRules[std::size_t(row)].id;
    if (selectedRuleID_ == chosen) return;
    // What was typed belongs to the rule being left.
    applyTypedTexts();
    selectedRuleID_ = chosen;
    // Runs after the typed text is written, since a refresh during that write still goes by the
    // old selection.
    refresh();
}

// ---- Showing

void RenameRulesSheet::showEvent(QShowEvent *event) {
    const auto &selected = bridge_.flow().selectedProfile();
    // Picks the first rule when nothing is selected or the selected rule is no longer in the
    // profile. A selection that still exists is kept when the sheet is shown again.
    if (!bridge_.isBusy() && selected && !selected->renameRules.empty() &&
        !selectedPosition(selected->renameRules)) {
        selectedRuleID_ = selected->renameRules.front().id;
        refresh();
    }
    QDialog::showEvent(event);
}

// QDialog's accept and reject both end here, so text typed just before closing with Done or Escape
// does not have to wait for the pause.
void RenameRulesSheet::done(int result) {
    applyTypedTexts();
    QDialog::done(result);
}

void RenameRulesSheet::refresh() {
    if (!canEdit()) return;
    const flow::ConversionFlowViewModel &flow = bridge_.flow();
    const auto &selected = flow.selectedProfile();
    // Gives the reference below something lasting to bind to. A temporary in its place would make
    // the conditional copy the profile's list on every refresh.
    static const std::vector<RenameRule> none;
    const std::vector<RenameRule> &rules = selected ? selected->renameRules : none;
    const auto position = selectedPosition(rules);
    const RenameRule *rule = position ? &rules[*position] : nullptr;

    // textTyped and ruleRowChosen check this flag, so filling the widgets neither starts the
    // typing pause nor changes the selection.
    refreshing_ = true;
    refreshList(rules);
    refreshEditor(rule);
    refreshIssues(rule);
    refreshPreview(rule);
    bottom_->setVisible(rule != nullptr);
    // With a rule, the editor takes the height it needs (scrolling below its minimum) and the
    // preview the rest; without one, the prompt is centred in all of it.
    stack_->setStretchFactor(topArea_, rule != nullptr ? 0 : 1);
    // The editor's size hint depends on the number of conditions shown, and the layout keeps the
    // old hint until it is told to ask again.
    editor_->updateGeometry();
    refreshing_ = false;
}

void RenameRulesSheet::refreshList(const std::vector<RenameRule> &rules) {
    // Existing items are reused: the count is adjusted at the end and then the texts are set.
    // Without the blocker, removing items or setting the current row would reach ruleRowChosen as
    // if the user had clicked.
    const QSignalBlocker block(ruleList_);
    while (ruleList_->count() > static_cast<int>(rules.size())) delete ruleList_->takeItem(ruleList_->count() - 1);
    while (ruleList_->count() < static_cast<int>(rules.size())) ruleList_->addItem(QString());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const QString name = rules[i].name.empty() ? tr("Untitled rule") : toQString(rules[i].name);
        // Both values go in with a single arg call, so a "%1" inside a rule's name is not replaced
        // in turn. The second rule without a name reads "2. Untitled rule".
        const QString text = tr("%1. %2").arg(QString::number(i + 1), name);
        QListWidgetItem *item = ruleList_->item(static_cast<int>(i));
        if (item->text() != text) item->setText(text);
        if (item->toolTip() != name) item->setToolTip(name);
    }
    const auto position = selectedPosition(rules);
    if (position) {
        ruleList_->setCurrentRow(static_cast<int>(*position));
        ruleList_->scrollToItem(ruleList_->currentItem());
    } else {
        ruleList_->setCurrentRow(-1);
        ruleList_->clearSelection();
    }

    deleteRule_->setEnabled(position.has_value());
    moveUp_->setEnabled(position && *position > 0);
    // The same bounds as in moveRule: with three rules, position 2 gives 3 < 3, so the last rule
    // cannot move down.
    moveDown_->setEnabled(position && *position + 1 < rules.size());
}

void RenameRulesSheet::refreshEditor(const RenameRule *rule) {
    if (rule == nullptr) {
        const auto &selected = bridge_.flow().selectedProfile();
        const bool empty = !selected || selected->renameRules.empty();
        noRuleText_->setText(empty ? tr("No rules yet. Click + to add one.")
                                   : tr("Select a rule to edit it."));
        editorStack_->setCurrentWidget(noRuleText_);
        // Also empties the editor's ruleID(), so currentRules stops overlaying text from fields
        // that no longer belong to a rule.
        editor_->clear();
        return;
    }
    editorStack_->setCurrentWidget(editor_);
    editor_->showRule(*rule, bridge_.flow().headerRow());
}

void RenameRulesSheet::refreshIssues(const RenameRule *rule) {
    const auto &selected = bridge_.flow().selectedProfile();
    const QStringList issues =
        rule ? issuesOf(*rule, bridge_.flow().headerRow(), selected ? selected->amountFormat : mapping::AmountFormat{})
             : QStringList{};
    // With the same texts the labels are kept, so the many refreshes that change no issue do not
    // rebuild them.
    if (issues == issueTexts()) {
        issues_->setVisible(!issues.isEmpty());
        return;
    }
    // A deleted label leaves its parent and its layout by itself. findChildren returns a separate
    // list, so deleting while going through it is fine.
    for (QLabel *label : issues_->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) delete label;
    const QColor red = appRed(palette());
    for (const QString &issue : issues) {
        auto *label = new QLabel(issue, issues_);
        label->setFont(captionFont(font()));
        label->setWordWrap(true);
        label->setAccessibleName(issue);
        setTextColour(label, red);
        issuesLayout_->addWidget(label);
    }
    issues_->setVisible(!issues.isEmpty());
}

void RenameRulesSheet::refreshPreview(const RenameRule *rule) {
    if (rule == nullptr) {
        previewModel_->clear();
        return;
    }
    const flow::ConversionFlowViewModel &flow = bridge_.flow();
    static const mapping::FieldTransforms noTransforms;
    const auto &selected = flow.selectedProfile();
    const bool redone = previewModel_->show(*rule, flow.headerRow(), flow.dataRows(),
                                            selected ? selected->columnTransforms : noTransforms, flow.currentGrid(),
                                            selected ? selected->amountFormat : mapping::AmountFormat{});
    previewSummary_->setText(tr("Preview: %1 of %2 rows match this rule")
                                 .arg(previewModel_->matchCount())
                                 .arg(previewModel_->totalCount()));
    // Widths are set only when show returned true; otherwise a column the user has dragged keeps
    // its width. A column whose contents need 80 pixels becomes 92.
    if (redone) {
        // Columns as wide as their widest cell among the first rows, plus the gap between them.
        previewTable_->resizeColumnsToContents();
        QHeaderView *header = previewTable_->horizontalHeader();
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, header->sectionSize(section) + kPreviewColumnSpacing);
    }
}

// Colours and icons set by hand do not follow the palette, so changeEvent runs this again. Only
// issue labels that already exist are recoloured here; refreshIssues colours new ones as it makes
// them.
void RenameRulesSheet::applyColours() {
    const QPalette &colours = palette();
    const QColor secondary = secondaryText(colours);
    QColor line = secondary;
    line.setAlphaF(0.4f);
    for (QFrame *divider : dividers_) {
        divider->setFrameShadow(QFrame::Plain);
        setTextColour(divider, line);
    }
    setTextColour(explanation_, secondary);
    setTextColour(noRuleText_, secondary);
    const QColor red = appRed(colours);
    for (QLabel *label : issues_->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) setTextColour(label, red);

    addRule_->setIcon(glyphIcon(Glyph::plus, this));
    deleteRule_->setIcon(glyphIcon(Glyph::minus, this));
    moveUp_->setIcon(glyphIcon(Glyph::arrowUp, this));
    moveDown_->setIcon(glyphIcon(Glyph::arrowDown, this));
    editor_->applyColours();

    const QFont caption = captionFont(font());
    previewTable_->setFont(caption);
    QFont bold = caption;
    bold.setBold(true);
    previewTable_->horizontalHeader()->setFont(bold);
    previewModel_->setHeaderFont(bold);
    previewModel_->setColours(colours.color(QPalette::Text), secondary, appGreen(colours));
    // Row height follows the font: a caption 14 pixels high gives rows of 18.
    previewTable_->verticalHeader()->setDefaultSectionSize(QFontMetrics(caption).height() + kPreviewRowSpacing);
}

// The base class handles the event first. applyColours sets fonts and colours on child widgets and
// the model, not on the sheet, so it does not set itself off again.
void RenameRulesSheet::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        applyColours();
}

} // namespace tv::ui
