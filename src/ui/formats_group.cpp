/*
 * Shows how the selected profile reads amounts and turns the user's changes into edits of that
 * profile. The controls hold no settings of their own: each user action hands edit_ a function
 * that alters the profile, and refresh() copies the flow's current profile back into the controls.
 * The handlers listen to signals sent for user actions only, so refresh() can set the controls
 * without causing new edits. refresh() also keeps the format suggested for the file in suggested_,
 * which the suggestion button applies.
 */
#include "ui/formats_group.h"

#include "ui/app_colours.h"
#include "ui/flow_bridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tv::ui {

namespace {

using mapping::AmountFormat;
using mapping::DecimalMark;

constexpr int kSpacing = 8;

// The picker's items, in order, and the decimal mark each stands for.
const std::optional<DecimalMark> kMarks[] = {std::nullopt, DecimalMark::point, DecimalMark::comma};

// The reverse of kMarks: no mark is item 0, point 1, comma 2. The array, this function and the
// order of the addItem calls must change together.
int markItem(const std::optional<DecimalMark> &mark) {
    if (!mark) return 0;
    return *mark == DecimalMark::point ? 1 : 2;
}

// Writes the form that wordsOf reads back: the words D and DR become "D, DR".
QString joined(const std::vector<std::string> &words) {
    QStringList list;
    for (const std::string &word : words) list << QString::fromStdString(word);
    return list.join(QStringLiteral(", "));
}

// What a suggested format turns on (or changes) against the profile's, for the hint.
QStringList changesOf(const AmountFormat &from, const AmountFormat &to) {
    // Flags are named only when the suggestion turns them on. From a format with nothing set to
    // one with a decimal comma and parentheses, the list is "decimal comma", "negatives in
    // parentheses". An empty list makes refresh() hide the suggestion.
    QStringList changes;
    if (from.decimalMark != to.decimalMark) {
        if (to.decimalMark == DecimalMark::comma) changes << QStringLiteral("decimal comma");
        else if (to.decimalMark == DecimalMark::point) changes << QStringLiteral("decimal point with any grouping");
        else changes << QStringLiteral("plain decimal point");
    }
    if (to.negativeParentheses && !from.negativeParentheses) changes << QStringLiteral("negatives in parentheses");
    if (to.negativeTrailingMinus && !from.negativeTrailingMinus) changes << QStringLiteral("trailing minus");
    if (to.debitCreditMarks && !from.debitCreditMarks) changes << QStringLiteral("CR/DR marks");
    if (to.currencySigns && !from.currencySigns) changes << QStringLiteral("currency signs");
    return changes;
}

} // namespace

// Trims each word and drops empty ones, so " DR, , D" gives DR and D, and an empty field gives an
// empty list. Order and duplicates are kept.
std::vector<std::string> FormatsGroup::wordsOf(const QString &text) {
    std::vector<std::string> words;
    for (const QString &part : text.split(QLatin1Char(',')))
        if (const QString word = part.trimmed(); !word.isEmpty()) words.push_back(word.toStdString());
    return words;
}

FormatsGroup::FormatsGroup(FlowBridge &bridge, Edit edit, QWidget *parent)
    : QWidget(parent), bridge_(bridge), edit_(std::move(edit)) {
    setObjectName(QStringLiteral("amountFormatGroup"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSpacing);
    auto *title = new QLabel(QStringLiteral("Formats"), this);
    title->setFont(headlineFont(font()));
    stack->addWidget(title);

    noHeaderRow_ = new QCheckBox(QStringLiteral("No header row: every row is a transaction"), this);
    noHeaderRow_->setToolTip(QStringLiteral("The columns are then named Column 1, Column 2, \u2026"));
    // clicked, unlike toggled, is not sent by setChecked, so refresh() does not edit the profile
    // it is showing.
    connect(noHeaderRow_, &QCheckBox::clicked, this,
            [this](bool on) { edit_([on](mapping::MappingProfile &p) { p.noHeaderRow = on; }); });
    stack->addWidget(noHeaderRow_);

    auto *markRow = new QWidget(this);
    auto *markLayout = new QHBoxLayout(markRow);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->setSpacing(kSpacing);
    markLayout->addWidget(new QLabel(QStringLiteral("Amounts"), markRow));
    decimalMark_ = new QComboBox(markRow);
    decimalMark_->setAccessibleName(QStringLiteral("Decimal mark"));
    decimalMark_->addItem(QStringLiteral("1,234.56"));
    decimalMark_->addItem(QStringLiteral("1,234.56 or 1 234.56 or 1'234.56"));
    decimalMark_->addItem(QStringLiteral("1.234,56 or 1 234,56"));
    decimalMark_->setToolTip(QStringLiteral("How the amounts write their decimals and thousands"));
    markLayout->addWidget(decimalMark_);
    markLayout->addStretch(1);
    stack->addWidget(markRow);
    // activated comes only from the user's choice, not from setCurrentIndex in refresh(). The
    // range test guards the lookup in kMarks.
    connect(decimalMark_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (item < 0 || item >= int(std::size(kMarks))) return;
        change([item](AmountFormat &f) { f.decimalMark = kMarks[item]; });
    });

    auto *boxes = new QWidget(this);
    auto *grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2 * kSpacing);
    grid->setVerticalSpacing(4);
    // Makes one check box bound to one flag of the format. Position counts along rows of two: 3
    // lands in row 1, column 1, and 4 in row 2, column 0. The flag is captured by value, as a
    // member pointer, because the handler outlives this constructor.
    const auto box = [&](const QString &text, bool AmountFormat::*flag, int at) {
        auto *check = new QCheckBox(text, boxes);
        grid->addWidget(check, at / 2, at % 2);
        connect(check, &QCheckBox::clicked, this, [this, flag](bool on) { change([flag, on](AmountFormat &f) { f.*flag = on; }); });
        return check;
    };
    parentheses_ = box(QStringLiteral("Negative in parentheses: (12.50)"), &AmountFormat::negativeParentheses, 0);
    trailingMinus_ = box(QStringLiteral("Trailing minus: 12.50-"), &AmountFormat::negativeTrailingMinus, 1);
    marks_ = box(QStringLiteral("CR / DR marks: 12.50 DR"), &AmountFormat::debitCreditMarks, 2);
    currency_ = box(QStringLiteral("Currency signs: $12.50, 12,50 \u20AC"), &AmountFormat::currencySigns, 3);
    flip_ = box(QStringLiteral("Flip the sign of every amount"), &AmountFormat::flipSign, 4);
    flip_->setToolTip(QStringLiteral("For card exports that list purchases as positive amounts"));
    // Column 2 is empty and takes the spare width, which keeps the two columns of boxes together
    // on the left.
    grid->setColumnStretch(2, 1);
    stack->addWidget(boxes);

    wordsRow_ = new QWidget(this);
    auto *words = new QHBoxLayout(wordsRow_);
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(kSpacing);
    debitWords_ = new QLineEdit(wordsRow_);
    creditWords_ = new QLineEdit(wordsRow_);
    debitWords_->setAccessibleName(QStringLiteral("Debit words"));
    creditWords_->setAccessibleName(QStringLiteral("Credit words"));
    words->addWidget(new QLabel(QStringLiteral("Debit words"), wordsRow_));
    words->addWidget(debitWords_);
    words->addWidget(new QLabel(QStringLiteral("Credit words"), wordsRow_));
    words->addWidget(creditWords_);
    words->addStretch(1);
    for (QLineEdit *field : {debitWords_, creditWords_}) {
        field->setMaximumWidth(160);
        field->setToolTip(QStringLiteral("The words of the debit/credit column, separated by commas"));
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            // editingFinished also comes when the field merely loses focus. The modified flag is
            // set by typing and cleared by setText, so only text the user changed leads to an
            // edit.
            if (!field->isModified()) return;
            // Cleared before the edit goes out, so a second editingFinished for the same text is
            // ignored.
            field->setModified(false);
            const auto list = wordsOf(field->text());
            const bool debit = field == debitWords_;
            change([&](AmountFormat &f) { (debit ? f.debitWords : f.creditWords) = list; });
        });
    }
    stack->addWidget(wordsRow_);

    suggestionRow_ = new QWidget(this);
    auto *suggestionLayout = new QHBoxLayout(suggestionRow_);
    suggestionLayout->setContentsMargins(0, 0, 0, 0);
    suggestionLayout->setSpacing(kSpacing);
    suggestion_ = new QLabel(suggestionRow_);
    suggestion_->setObjectName(QStringLiteral("amountFormatSuggestion"));
    suggestion_->setWordWrap(false);
    suggestion_->setFont(captionFont(font()));
    useSuggestion_ = new QPushButton(QStringLiteral("Use Suggested Format"), suggestionRow_);
    connect(useSuggestion_, &QPushButton::clicked, this, [this] {
        if (!suggested_) return;
        // A copy, because the edit may lead to a refresh() that replaces suggested_ while the
        // format is still being applied. The whole format is taken over, including the words and
        // the flipped sign.
        const AmountFormat take = *suggested_;
        change([&take](AmountFormat &f) { f = take; });
    });
    // The button right after the text it acts on.
    suggestionLayout->addWidget(suggestion_);
    suggestionLayout->addWidget(useSuggestion_);
    suggestionLayout->addStretch(1);
    stack->addWidget(suggestionRow_);
    // Fills the controls from the flow, so they are right before the first change signal arrives.
    refresh();
}

// Narrows an edit of the profile to its amount format. The function handed to edit_ refers to
// apply by reference, so edit_ must run it before returning and must not keep it.
void FormatsGroup::change(const std::function<void(AmountFormat &)> &apply) {
    edit_([&apply](mapping::MappingProfile &p) { apply(p.amountFormat); });
}

void FormatsGroup::refresh() {
    // During background work the flow may be changing on another thread, so the controls keep what
    // they show until a later refresh.
    if (bridge_.isBusy()) return;
    const auto &flow = bridge_.flow();
    const auto &selected = flow.selectedProfile();
    // Without a selected profile the controls show the default format.
    const AmountFormat format = selected ? selected->amountFormat : AmountFormat{};
    {
        const QSignalBlocker blocker(decimalMark_);
        decimalMark_->setCurrentIndex(markItem(format.decimalMark));
    }
    parentheses_->setChecked(format.negativeParentheses);
    trailingMinus_->setChecked(format.negativeTrailingMinus);
    marks_->setChecked(format.debitCreditMarks);
    currency_->setChecked(format.currencySigns);
    flip_->setChecked(format.flipSign);
    noHeaderRow_->setChecked(selected && selected->noHeaderRow);

    // The words matter only for a debit/credit column, so their row appears once at least one
    // column is mapped to that field.
    bool indicator = false;
    if (selected)
        for (const auto &[column, field] : selected->columnMappings)
            indicator = indicator || field == mapping::QFXField::debitCreditIndicator;
    wordsRow_->setVisible(indicator);
    // A field with the focus is left alone, or a refresh would wipe out what the user is typing.
    if (!debitWords_->hasFocus()) debitWords_->setText(joined(format.debitWords));
    if (!creditWords_->hasFocus()) creditWords_->setText(joined(format.creditWords));

    // Kept as a member because the button applies it later. The changes are measured against the
    // format shown now, so once the profile matches the suggestion in the points compared, the row
    // disappears.
    suggested_ = flow.suggestedAmountFormat();
    const QStringList changes = suggested_ ? changesOf(format, *suggested_) : QStringList{};
    suggestionRow_->setVisible(!changes.isEmpty());
    suggestion_->setText(QStringLiteral("Some amounts could not be read. Suggested for this file: ") +
                         changes.join(QStringLiteral(", ")) + QStringLiteral("."));
    // Set at each refresh, so the colour follows the palette in force at that time.
    setTextColour(suggestion_, appOrange(palette()));
}

} // namespace tv::ui
