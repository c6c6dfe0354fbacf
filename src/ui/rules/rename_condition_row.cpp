/*
 * Edits one condition of a rename rule in a single row of widgets: a column picker, an operator
 * picker, one or two value fields and a remove button. showCondition() fills the widgets from a
 * condition, and what the user does leaves as signals, so the row itself stores no changed
 * condition. Text still being typed is tracked by the modified flag of each line edit:
 * overlayTypedTexts() copies flagged texts into a condition the caller passes, and clearTyping()
 * lowers the flags.
 */
#include "ui/rules/rename_condition_row.h"

#include "base/text.h"
#include "ui/look/glyphs.h"
#include "ui/rules/sheet_fields.h"
#include "ui/support/qt_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace tv::ui {

using mapping::RenameCondition;
using mapping::RenameOperator;

RenameConditionRow::RenameConditionRow(const base::Uuid &conditionID, QWidget *parent)
    : QWidget(parent), conditionID_(conditionID) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    columnPicker_ = new QComboBox(this);
    columnPicker_->setObjectName(QStringLiteral("columnPicker"));
    columnPicker_->setAccessibleName(tr("Column"));
    columnPicker_->setFixedWidth(kColumnPickerWidth);
    // The signal comes only from a choice by the user, not from setCurrentIndex(). The item's
    // position is not the column index, because blank headers are left out: with headers "Date",
    // "" and "Payee", item 1 stands for column 2.
    connect(columnPicker_, &QComboBox::activated, this, [this](int item) {
        if (item >= 0 && item < static_cast<int>(options_.size())) emit columnChosen(options_[std::size_t(item)].index);
    });

    operatorPicker_ = new QComboBox(this);
    operatorPicker_->setObjectName(QStringLiteral("operatorPicker"));
    operatorPicker_->setAccessibleName(tr("Operator"));
    operatorPicker_->setFixedWidth(kOperatorPickerWidth);
    // Items follow the order of allRenameOperators, so the handler below can index that array by
    // position. The operator's number is kept as item data for the lookup in showCondition().
    for (const RenameOperator op : mapping::allRenameOperators)
        operatorPicker_->addItem(operatorText(op), static_cast<int>(op));
    connect(operatorPicker_, &QComboBox::activated, this, [this](int item) {
        if (item >= 0 && item < static_cast<int>(mapping::allRenameOperators.size()))
            emit operatorChosen(mapping::allRenameOperators[std::size_t(item)]);
    });

    value_ = textField(QStringLiteral("value"), tr("Value"), this);
    and_ = new QLabel(tr("and"), this);
    and_->setObjectName(tr("and"));
    upper_ = textField(QStringLiteral("upperValue"), tr("To"), this);
    upper_->setFixedWidth(kBoundFieldWidth);
    for (QLineEdit *field : {value_, upper_}) {
        // textEdited reports typing only; text set by the program does not come out as textTyped.
        connect(field, &QLineEdit::textEdited, this, &RenameConditionRow::textTyped);
        connect(field, &QLineEdit::editingFinished, this, &RenameConditionRow::textFinished);
    }

    remove_ = iconButton(QStringLiteral("removeCondition"), tr("Remove this condition"), this);
    remove_->setAutoRaise(true);
    connect(remove_, &QToolButton::clicked, this, &RenameConditionRow::removeClicked);
    refreshIcons();

    layout_->addWidget(columnPicker_);
    layout_->addWidget(operatorPicker_);
    layout_->addWidget(value_);
    layout_->addWidget(and_);
    layout_->addWidget(upper_);
    layout_->addWidget(remove_);
    // The stretch has to stay the last item, since layOutValueFields() finds it as count() - 1.
    layout_->addStretch();
    // Gives the row a valid arrangement before the first showCondition(): one value field, with
    // the range parts hidden.
    layOutValueFields(RenameOperator::contains);
}

// There is no default case, so compilers can warn when an operator is added without a text. A
// number outside the enumeration gives an empty string.
QString RenameConditionRow::operatorText(RenameOperator op) {
    switch (op) {
    case RenameOperator::contains: return tr("contains");
    case RenameOperator::startsWith: return tr("starts with");
    case RenameOperator::equals: return tr("equals");
    case RenameOperator::regex: return tr("matches regex");
    case RenameOperator::amountEquals: return tr("amount equals");
    case RenameOperator::amountBetween: return tr("amount between");
    case RenameOperator::isEmpty: return tr("is empty");
    }
    return {};
}

std::vector<RenameConditionRow::ColumnOption>
RenameConditionRow::columnOptions(const RenameCondition &condition, import::RowView headerRow) {
    std::vector<ColumnOption> options;
    bool ownListed = false;
    for (std::size_t i = 0; i < headerRow.size(); ++i) {
        const std::string_view header = base::trim(headerRow[i]);
        // A column without a header is not offered, yet the index stored for later columns still
        // counts it.
        if (header.empty()) continue;
        options.push_back({static_cast<int>(i), toQString(header)});
        if (static_cast<int>(i) == condition.columnIndex) ownListed = true;
    }
    if (!ownListed) {
        // The condition's column is not in this file (or has no header here): it stays on offer
        // under the name it was saved with, so the condition is not silently moved.
        const int index = condition.columnIndex;
        // Widened before adding one, so the largest int does not overflow. A condition on column
        // index 7 saved as "Memo", shown with a file of three columns, reads "Memo (column 8,
        // missing)".
        const qint64 number = qint64(index) + 1;
        const bool inside = index >= 0 && static_cast<std::size_t>(index) < headerRow.size();
        const std::string_view header = inside ? base::trim(headerRow[std::size_t(index)]) : std::string_view{};
        const std::string_view saved = base::trim(condition.headerName);
        QString text;
        if (!header.empty()) {
            text = toQString(header);
        } else if (!saved.empty()) {
            text = tr("%1 (column %2, missing)").arg(toQString(saved), QString::number(number));
        } else {
            text = tr("Column %1 (missing)").arg(number);
        }
        options.push_back({index, text});
    }
    return options;
}

void RenameConditionRow::showCondition(const RenameCondition &condition, import::RowView headerRow, bool canRemove) {
    // Refilling and selecting change the current index; with signals blocked until the function
    // returns, no listener takes that for a choice.
    const QSignalBlocker columnBlock(columnPicker_);
    std::vector<ColumnOption> options = columnOptions(condition, headerRow);
    // An unchanged list is left in place, and only the selection is set again below.
    if (options != options_) {
        options_ = std::move(options);
        columnPicker_->clear();
        for (const ColumnOption &option : options_) columnPicker_->addItem(option.text, option.index);
    }
    const auto shown = std::find_if(options_.begin(), options_.end(),
                                    [&](const ColumnOption &o) { return o.index == condition.columnIndex; });
    // columnOptions() lists the condition's own column in every case, so -1, which shows no
    // selection, is only a fallback.
    columnPicker_->setCurrentIndex(shown == options_.end() ? -1 : static_cast<int>(shown - options_.begin()));
    // A long header name does not fit the fixed width; the tooltip has all of it.
    columnPicker_->setToolTip(columnPicker_->currentText());

    const QSignalBlocker operatorBlock(operatorPicker_);
    operatorPicker_->setCurrentIndex(operatorPicker_->findData(static_cast<int>(condition.op)));
    layOutValueFields(condition.op);

    showText(value_, condition.value);
    showText(upper_, condition.upperValue);

    remove_->setEnabled(canRemove);
    // The same text serves as tooltip and accessible name, so a disabled button also says why it
    // cannot be used.
    const QString tip = canRemove ? tr("Remove this condition")
                                  : tr("A rule needs at least one condition");
    remove_->setToolTip(tip);
    remove_->setAccessibleName(tip);
}

// Runs again on the same widgets whenever a condition is shown, so each branch must set everything
// the other one may have changed.
void RenameConditionRow::layOutValueFields(RenameOperator op) {
    const bool range = op == RenameOperator::amountBetween;
    if (range) {
        value_->setPlaceholderText(tr("From"));
        value_->setFixedWidth(kBoundFieldWidth);
    } else {
        value_->setPlaceholderText(op == RenameOperator::amountEquals ? tr("Amount")
                                                                      : tr("Value"));
        // A fixed width sets both the minimum and the maximum. Both are set here, or a field last
        // used as a lower bound would stay narrow.
        value_->setMinimumWidth(kValueFieldMinimumWidth);
        value_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The field has no label, so its accessible name follows the placeholder: From, Amount or
    // Value.
    value_->setAccessibleName(value_->placeholderText());
    value_->setVisible(op != RenameOperator::isEmpty); // nothing to compare with
    and_->setVisible(range);
    upper_->setVisible(range);
    // A single value field takes the row's spare width; the two bounds keep their fixed widths
    // and the spare width goes after the remove button.
    layout_->setStretch(layout_->indexOf(value_), range ? 0 : 1);
    layout_->setStretch(layout_->count() - 1, range ? 1 : 0);
}

// A field the user has not edited leaves the condition's text alone. If only the value was typed,
// as "12", condition.value becomes "12" and condition.upperValue stays as passed in.
void RenameConditionRow::overlayTypedTexts(RenameCondition &condition) const {
    if (value_->isModified()) condition.value = value_->text().toStdString();
    if (upper_->isModified()) condition.upperValue = upper_->text().toStdString();
}

// The texts stay in the fields; overlayTypedTexts() just copies nothing more until the user types
// again.
void RenameConditionRow::clearTyping() {
    value_->setModified(false);
    upper_->setModified(false);
}

// Needs remove_ to exist, so the constructor calls it after creating the button; a later call
// replaces the icon.
void RenameConditionRow::refreshIcons() { remove_->setIcon(glyphIcon(Glyph::minusCircle, this)); }

} // namespace tv::ui
