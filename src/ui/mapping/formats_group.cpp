/*
 * Builds the controls for a mapping profile's formats and keeps them in step with the selected
 * profile. A user's action runs a handler that hands a small mutation to edit_, directly or, for
 * amounts, through change(); refresh() goes the other way and writes the flow's selected profile
 * into the controls. The handlers listen to signals that Qt sends for user actions, such as
 * clicked and activated, so refresh() can set values without causing an edit. Two optional profile
 * ids, patternChosen_ and patternRefusedFor_, hold the state of a date pattern that the profile
 * does not have yet. The constructor creates the controls before its closing refresh(), which
 * dereferences them.
 */
#include "ui/mapping/formats_group.h"

#include "mapping/date_pattern.h"
#include "ui/look/app_colours.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/support/wheel_guard.h"
#include "ui/support/core_texts.h"
#include "ui/support/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::ui {

namespace {

using mapping::AmountFormat;
using mapping::DecimalMark;

constexpr int kSpacing = 8;

// The picker's items, in order, and the decimal mark each stands for.
const std::optional<DecimalMark> kMarks[] = {std::nullopt, DecimalMark::point, DecimalMark::comma};

// The date picker's items after "Automatic", in order; the last item is "Pattern".
const mapping::DateOrder kOrders[] = {mapping::DateOrder::dayFirst, mapping::DateOrder::monthFirst,
                                      mapping::DateOrder::yearFirst};
// "Automatic" is item 0 and the three orders are items 1 to 3, so "Pattern" is item 4. The addItem
// calls in addDateAndEncodingRows must keep this order, because positions are compared, not texts.
constexpr int kPatternItem = 1 + int(std::size(kOrders));

// The picker item for a stored format. A pattern outranks an order, so a format holding both shows
// as "Pattern"; with monthFirst and no pattern the loop matches at i = 1 and gives item 2.
int dateItem(const mapping::DateFormat &format) {
    if (!format.pattern.empty()) return kPatternItem;
    for (int i = 0; i < int(std::size(kOrders)); ++i)
        if (format.order == kOrders[i]) return 1 + i;
    // An order absent from kOrders shows as "Automatic".
    return 0;
}

// Encodings banks are known to write besides the automatic ones; any other name ICU knows may be typed.
const char *const kEncodings[] = {"windows-1250", "windows-1251", "windows-1252", "ISO-8859-1", "ISO-8859-2",
                                  "ISO-8859-5",   "KOI8-R",       "KOI8-U",       "UTF-8",      "UTF-16LE",
                                  "UTF-16BE",     "Shift_JIS",    "GB18030",      "Big5"};

// The reverse of kMarks: the number returned must be the index of that mark in the table, because
// the picker's handler reads the table with the same number.
int markItem(const std::optional<DecimalMark> &mark) {
    if (!mark) return 0;
    return *mark == DecimalMark::point ? 1 : 2;
}

// The reverse of wordsOf for display: {"D", "Debit"} becomes "D, Debit". wordsOf never yields a
// word with a comma in it, so a typed list survives the round trip.
QString joined(const std::vector<std::string> &words) {
    QStringList list;
    for (const std::string &word : words) list << QString::fromStdString(word);
    return list.join(QStringLiteral(", "));
}

// What a suggested format turns on (or changes) against the profile's, for the hint.
QStringList changesOf(const AmountFormat &from, const AmountFormat &to) {
    const auto differ = mapping::changesBetween(from, to);
    QStringList changes;
    if (differ.decimalMark) {
        // Going from a comma to no set mark reaches the last branch and reads "plain decimal
        // point".
        if (to.decimalMark == DecimalMark::comma) changes << FormatsGroup::tr("decimal comma");
        else if (to.decimalMark == DecimalMark::point) changes << FormatsGroup::tr("decimal point with any grouping");
        else changes << FormatsGroup::tr("plain decimal point");
    }
    // Only options that the suggestion turns on and that have a suggestedName are listed. One that
    // it turns off adds nothing, so the list can be empty although the formats differ; refresh()
    // then hides the suggestion row.
    for (const auto *option : differ.flags)
        if (to.*option->member && !option->suggestedName.empty()) changes << toQString(option->suggestedName);
    return changes;
}

} // namespace

// Order and duplicates are kept: " D, ,Debit" gives {"D", "Debit"}, and an empty text gives an
// empty list.
std::vector<std::string> FormatsGroup::wordsOf(const QString &text) {
    std::vector<std::string> words;
    for (const QString &part : text.split(QLatin1Char(',')))
        if (const QString word = part.trimmed(); !word.isEmpty()) words.push_back(word.toStdString());
    return words;
}

// The bridge is kept by reference and must outlive this widget. The edit function must be
// callable, as the handlers call it without checking. The order of the steps matters: rows are
// stacked as they are added, and the alignment at the end needs the labels of the earlier rows.
FormatsGroup::FormatsGroup(FlowBridge &bridge, Edit edit, QWidget *parent)
    : QWidget(parent), bridge_(bridge), edit_(std::move(edit)) {
    setObjectName(QStringLiteral("amountFormatGroup"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSpacing);
    auto *title = new QLabel(tr("Formats"), this);
    title->setFont(headlineFont(font()));
    stack->addWidget(title);

    noHeaderRow_ = new QCheckBox(tr("No header row: every row is a transaction"), this);
    noHeaderRow_->setToolTip(tr("The columns are then named Column 1, Column 2, \u2026"));
    // clicked, not toggled: setChecked in refresh() emits toggled, which would write the shown
    // value straight back as an edit.
    connect(noHeaderRow_, &QCheckBox::clicked, this,
            [this](bool on) { edit_([on](mapping::MappingProfile &p) { p.noHeaderRow = on; }); });
    stack->addWidget(noHeaderRow_);
    // Besides placing its rows above the amounts, this creates datePatternProblem_ and two of the
    // row labels that the end of the constructor aligns.
    addDateAndEncodingRows(stack);

    auto *markRow = new QWidget(this);
    auto *markLayout = new QHBoxLayout(markRow);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->setSpacing(kSpacing);
    markLayout->addWidget(rowLabel(tr("Amounts"), markRow));
    decimalMark_ = new QComboBox(markRow);
    WheelGuard::guard(decimalMark_);
    decimalMark_->setAccessibleName(amountOptionLabel(mapping::decimalMarkOption.jsonKey, mapping::decimalMarkOption.label));
    // The three items follow kMarks, since the handler below uses the item number as an index into
    // it. A new item needs its entry there and in markItem.
    decimalMark_->addItem(QStringLiteral("1,234.56"));
    decimalMark_->addItem(tr("1,234.56 or 1 234.56 or 1'234.56"));
    decimalMark_->addItem(tr("1.234,56 or 1 234,56"));
    decimalMark_->setToolTip(tr("How the amounts write their decimals and thousands"));
    markLayout->addWidget(decimalMark_);
    markLayout->addStretch(1);
    stack->addWidget(markRow);
    connect(decimalMark_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (item < 0 || item >= int(std::size(kMarks))) return;
        change([item](AmountFormat &f) { f.decimalMark = kMarks[item]; });
    });

    auto *boxes = new QWidget(this);
    auto *grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2 * kSpacing);
    grid->setVerticalSpacing(4);
    // Two boxes to a row: the option at index 3 lands in row 1, column 1.
    for (std::size_t at = 0; at < mapping::amountFlagOptions.size(); ++at) {
        const auto &option = mapping::amountFlagOptions[at];
        auto *check = new QCheckBox(amountOptionLabel(option.jsonKey, option.label), boxes);
        grid->addWidget(check, int(at / 2), int(at % 2));
        // The member pointer is captured by value, so each box keeps its own option after the
        // loop's reference is gone.
        connect(check, &QCheckBox::clicked, this, [this, flag = option.member](bool on) {
            change([flag, on](AmountFormat &f) { f.*flag = on; });
        });
        // Same index as in the options table; flagBox() and refresh() rely on that match.
        flagBoxes_[at] = check;
    }
    // Must come after the loop, because flipSignBox() searches the boxes stored there. The result
    // is dereferenced unchecked, so flipSign has to stay in the options table.
    flipSignBox()->setToolTip(tr("For card exports that list purchases as positive amounts"));
    // Column 2 holds no box; it takes the spare width so that the two columns of boxes stay
    // together at the left.
    grid->setColumnStretch(2, 1);
    stack->addWidget(boxes);

    wordsRow_ = new QWidget(this);
    auto *words = new QHBoxLayout(wordsRow_);
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(kSpacing);
    for (std::size_t at = 0; at < mapping::amountWordsOptions.size(); ++at) {
        const auto &option = mapping::amountWordsOptions[at];
        auto *field = new QLineEdit(wordsRow_);
        field->setAccessibleName(amountOptionLabel(option.jsonKey, option.label));
        words->addWidget(new QLabel(amountOptionLabel(option.jsonKey, option.label), wordsRow_));
        words->addWidget(field);
        field->setMaximumWidth(160);
        field->setToolTip(tr("The words of the debit/credit column, separated by commas"));
        // editingFinished comes on Enter and again when the field loses focus, even if nothing was
        // typed. The modified flag lets only typed text through, and clearing it before the edit
        // makes the second signal do nothing.
        connect(field, &QLineEdit::editingFinished, this, [this, field, list = option.member] {
            if (!field->isModified()) return;
            field->setModified(false);
            const auto typed = wordsOf(field->text());
            change([&](AmountFormat &f) { f.*list = typed; });
        });
        wordsFields_[at] = field;
    }
    auto *emptyLabel = new QLabel(toQString(mapping::emptyIndicatorOption.label), wordsRow_);
    emptyIndicator_ = new QComboBox(wordsRow_);
    emptyIndicator_->setObjectName(QStringLiteral("emptyIndicatorPicker"));
    WheelGuard::guard(emptyIndicator_);
    emptyIndicator_->setAccessibleName(emptyLabel->text());
    emptyLabel->setBuddy(emptyIndicator_);
    // Items are added in the order of allEmptyIndicators, so an item number is also an index into
    // it, both in the handler below and in refresh().
    for (const mapping::EmptyIndicator meaning : mapping::allEmptyIndicators)
        emptyIndicator_->addItem(emptyIndicatorText(meaning));
    emptyIndicator_->setToolTip(tr("Some card exports mark only credits and leave the indicator of a charge empty"));
    connect(emptyIndicator_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (item < 0 || item >= int(mapping::allEmptyIndicators.size())) return;
        const mapping::EmptyIndicator meaning = mapping::allEmptyIndicators[std::size_t(item)];
        change([meaning](AmountFormat &f) { f.emptyIndicator = meaning; });
    });
    words->addSpacing(kSpacing);
    words->addWidget(emptyLabel);
    words->addWidget(emptyIndicator_);
    words->addStretch(1);
    stack->addWidget(wordsRow_);

    suggestionRow_ = new QWidget(this);
    auto *suggestionLayout = new QHBoxLayout(suggestionRow_);
    suggestionLayout->setContentsMargins(0, 0, 0, 0);
    suggestionLayout->setSpacing(kSpacing);
    suggestion_ = new QLabel(suggestionRow_);
    suggestion_->setObjectName(QStringLiteral("amountFormatSuggestion"));
    suggestion_->setWordWrap(false);
    suggestion_->setFont(captionFont(font()));
    useSuggestion_ = new QPushButton(tr("Use Suggested Format"), suggestionRow_);
    connect(useSuggestion_, &QPushButton::clicked, this, [this] {
        if (!suggested_) return;
        // A copy, because refresh() replaces suggested_ and the assignment must not depend on a
        // value that can change during the edit.
        const AmountFormat take = *suggested_;
        // Replaces the whole amount format, including the word lists and the empty indicator, not
        // just the changes named in the label.
        change([&take](AmountFormat &f) { f = take; });
    });
    // The button right after the text it acts on.
    suggestionLayout->addWidget(suggestion_);
    suggestionLayout->addWidget(useSuggestion_);
    suggestionLayout->addStretch(1);
    stack->addWidget(suggestionRow_);
    // The pickers of the dates, encoding and amounts rows start in one column.
    int labelWidth = 0;
    // The widest label sets the width for all: hints of 40, 62 and 95 give each label at least 95.
    // A label made by rowLabel() after this point would not be counted.
    for (const QLabel *label : rowLabels_) labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel *label : rowLabels_) label->setMinimumWidth(labelWidth);
    // The pattern's problem under the pattern field, which starts where the pickers do.
    datePatternProblem_->setContentsMargins(labelWidth + kSpacing, 0, 0, 0);
    refresh();
}

// The switch has no default, so a compiler can warn when an enumerator is added without a text. A
// value outside the enumeration gives an empty string.
QString FormatsGroup::emptyIndicatorText(mapping::EmptyIndicator meaning) {
    switch (meaning) {
    case mapping::EmptyIndicator::error: return tr("Error row");
    case mapping::EmptyIndicator::debit: return tr("Money out (debit)");
    case mapping::EmptyIndicator::credit: return tr("Money in (credit)");
    }
    return {};
}

// Finds the box by comparing member pointers, so callers do not depend on the table's order. The
// result is null for a member the table does not list.
QCheckBox *FormatsGroup::flagBox(bool AmountFormat::*member) const {
    for (std::size_t at = 0; at < mapping::amountFlagOptions.size(); ++at)
        if (mapping::amountFlagOptions[at].member == member) return flagBoxes_[at];
    return nullptr;
}

QLineEdit *FormatsGroup::wordsField(std::vector<std::string> AmountFormat::*member) const {
    for (std::size_t at = 0; at < mapping::amountWordsOptions.size(); ++at)
        if (mapping::amountWordsOptions[at].member == member) return wordsFields_[at];
    return nullptr;
}

// Makes the label and also records it for the shared width set at the end of the constructor. The
// row owns the label; rowLabels_ only points to it.
QLabel *FormatsGroup::rowLabel(const QString &text, QWidget *row) {
    auto *label = new QLabel(text, row);
    rowLabels_.push_back(label);
    return label;
}

// Called once, from the constructor. Picking an order writes to the profile at once, while picking
// "Pattern" only reveals fields, and the profile changes when takeDatePattern() accepts what was
// typed.
void FormatsGroup::addDateAndEncodingRows(QVBoxLayout *stack) {
    auto *dateRow = new QWidget(this);
    auto *dates = new QHBoxLayout(dateRow);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->setSpacing(kSpacing);
    dates->addWidget(rowLabel(tr("Dates"), dateRow));
    dateFormat_ = new QComboBox(dateRow);
    WheelGuard::guard(dateFormat_);
    dateFormat_->setAccessibleName(tr("Date format"));
    dateFormat_->addItem(tr("Automatic"));
    dateFormat_->addItem(tr("Day first: 25/03/2021"));
    dateFormat_->addItem(tr("Month first: 03/25/2021"));
    dateFormat_->addItem(tr("Year first: 2021/03/25"));
    dateFormat_->addItem(tr("Pattern"));
    dateFormat_->setToolTip(tr("Automatic reads the usual forms and decides day or month first "
                               "once for the whole date column"));
    datePattern_ = new QLineEdit(dateRow);
    datePattern_->setAccessibleName(tr("Date pattern"));
    datePattern_->setPlaceholderText(QStringLiteral("dd.MM.yyyy"));
    datePattern_->setToolTip(tr("An ICU date pattern: dd.MM.yyyy, yyyy/MM/dd, dd-MMM-yy, d MMM yyyy"));
    datePattern_->setMaximumWidth(160);
    dateLocale_ = new QLineEdit(dateRow);
    dateLocale_->setAccessibleName(tr("Month names locale"));
    dateLocale_->setPlaceholderText(tr("Month names: de, nl\u2026"));
    dateLocale_->setToolTip(tr("The language of month names besides English (an ICU locale such as de or nl_NL)"));
    dateLocale_->setMaximumWidth(160);
    // One click to the other order when every date read both ways and month first was taken.
    dayFirst_ = new QPushButton(tr("Read dates day first"), dateRow);
    dayFirst_->setObjectName(QStringLiteral("dayFirstButton"));
    dayFirst_->setAccessibleName(dayFirst_->text());
    dayFirst_->setToolTip(tr("Every date of this file can be read either way; they were read month first"));
    dayFirst_->setVisible(false);
    connect(dayFirst_, &QPushButton::clicked, this, [this] {
        edit_([](mapping::MappingProfile &p) {
            // The whole date format is cleared first, because a pattern left in place would
            // outrank the order in dateItem().
            p.dateFormat = {};
            p.dateFormat.order = mapping::DateOrder::dayFirst;
        });
    });
    dates->addWidget(dateFormat_);
    dates->addWidget(dayFirst_);
    dates->addWidget(datePattern_);
    dates->addWidget(dateLocale_);
    dates->addStretch(1);
    stack->addWidget(dateRow);
    datePatternProblem_ = new QLabel(this);
    datePatternProblem_->setObjectName(QStringLiteral("datePatternProblem"));
    datePatternProblem_->setWordWrap(true);
    datePatternProblem_->setTextFormat(Qt::PlainText);
    datePatternProblem_->setFont(captionFont(font()));
    datePatternProblem_->setVisible(false);
    stack->addWidget(datePatternProblem_);
    connect(dateFormat_, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        // Any pending choice or refusal belongs to the previous pick and is dropped before the new
        // one is handled, whichever item it is.
        patternChosen_.reset();
        patternRefusedFor_.reset();
        showDatePatternProblem({});
        if (item == kPatternItem) {
            const auto &selected = bridge_.flow().selectedProfile();
            // A default Uuid stands for "no profile". refresh() builds its comparison value in the
            // same way, so the choice holds without a profile too.
            patternChosen_ = selected ? selected->id : base::Uuid{};
            showDatePattern(true);
            dayFirst_->setVisible(false); // another way of reading the dates is being chosen
            datePattern_->setFocus();
            return; // the pattern is taken once typed
        }
        // Back from "Pattern" to the format the profile has: nothing changes, but the row shows
        // what it offers again.
        const auto &selected = bridge_.flow().selectedProfile();
        // With a day first profile, picking "Pattern" and then "Day first" compares 1 with 1: no
        // edit is made, and refresh() hides the pattern fields again.
        if (dateItem(selected ? selected->dateFormat : mapping::DateFormat{}) == item) {
            refresh();
            return;
        }
        edit_([item](mapping::MappingProfile &p) {
            // Clearing drops the pattern and its locale as well. Item 0 leaves it at that, while
            // item 2 takes kOrders[1], month first.
            p.dateFormat = {};
            if (item > 0 && item < kPatternItem) p.dateFormat.order = kOrders[item - 1];
        });
    });
    // Both fields lead to the same method because the pattern and its locale are stored together,
    // whichever of them was edited.
    for (QLineEdit *field : {datePattern_, dateLocale_})
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (!field->isModified()) return;
            field->setModified(false);
            takeDatePattern();
        });
    // A refusal goes as soon as the pattern typed would be taken.
    connect(datePattern_, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing can only lift a message, never raise one; a refusal waits for the end of editing.
        // patternRefusedFor_ is left set here, so refresh() still does not overwrite the
        // unfinished text.
        if (datePatternProblem_->isVisible() && !mapping::datePatternProblem(text.trimmed().toStdString()))
            showDatePatternProblem({});
    });

    auto *encodingRow = new QWidget(this);
    auto *encoding = new QHBoxLayout(encodingRow);
    encoding->setContentsMargins(0, 0, 0, 0);
    encoding->setSpacing(kSpacing);
    encoding->addWidget(rowLabel(tr("Text encoding"), encodingRow));
    encoding_ = new QComboBox(encodingRow);
    encoding_->setEditable(true);
    // A typed name is used as the encoding but does not become a new item in the list.
    encoding_->setInsertPolicy(QComboBox::NoInsert);
    WheelGuard::guard(encoding_);
    encoding_->setAccessibleName(tr("Text encoding"));
    encoding_->setToolTip(tr("How a CSV file's text is written. Automatic reads UTF-8, UTF-16 with a "
                             "byte-order mark, else Windows-1252; any other name ICU knows may be typed"));
    encoding_->addItem(tr("Automatic"));
    for (const char *name : kEncodings) encoding_->addItem(QString::fromLatin1(name));
    encoding_->setMinimumContentsLength(14);
    encoding->addWidget(encoding_);
    encoding->addStretch(1);
    stack->addWidget(encodingRow);
    const auto takeEncoding = [this] {
        const QString text = encoding_->currentText().trimmed();
        // An empty field and the word "Automatic" both mean the automatic reading, which the
        // profile stores as an empty name. The word is compared in its translated form, as that is
        // what the picker shows.
        const std::string name = text.isEmpty() || text == tr("Automatic") ? std::string() : text.toStdString();
        const auto &selected = bridge_.flow().selectedProfile();
        // Picking an item sends activated, and leaving the field later sends editingFinished.
        // Comparing with the profile's own value keeps the second signal from repeating the edit.
        if ((selected ? selected->encoding : std::string()) == name) return;
        edit_([&name](mapping::MappingProfile &p) { p.encoding = name; });
    };
    connect(encoding_, qOverload<int>(&QComboBox::activated), this, takeEncoding);
    connect(encoding_->lineEdit(), &QLineEdit::editingFinished, this, takeEncoding);
}

// Checks the pattern before anything is written, so a refused one never reaches the profile. The
// locale field is not checked here.
void FormatsGroup::takeDatePattern() {
    const std::string pattern = datePattern_->text().trimmed().toStdString();
    if (const auto problem = mapping::datePatternProblem(pattern)) {
        // Refused where it is typed: the profile keeps the pattern it has.
        const auto &selected = bridge_.flow().selectedProfile();
        // Tells refresh() to leave the refused text in its field for this profile instead of
        // restoring the stored pattern.
        patternRefusedFor_ = selected ? selected->id : base::Uuid{};
        showDatePatternProblem(toQString(*problem));
        return;
    }
    patternRefusedFor_.reset();
    showDatePatternProblem({});
    const std::string locale = dateLocale_->text().trimmed().toStdString();
    edit_([&](mapping::MappingProfile &p) {
        // Starting from an empty format removes an earlier order. The locale is kept only beside a
        // pattern; with an empty pattern the result is the same value that the "Automatic" item
        // writes.
        p.dateFormat = {};
        p.dateFormat.pattern = pattern;
        if (!pattern.empty()) p.dateFormat.locale = locale;
    });
}

// An empty text hides the label, so callers pass {} to clear a refusal.
void FormatsGroup::showDatePatternProblem(const QString &problem) {
    datePatternProblem_->setText(problem);
    setTextColour(datePatternProblem_, appRed(palette()));
    datePatternProblem_->setVisible(!problem.isEmpty());
}

// Changes visibility only; the texts stay in the fields, and refresh() decides whether to replace
// them.
void FormatsGroup::showDatePattern(bool shown) {
    datePattern_->setVisible(shown);
    dateLocale_->setVisible(shown);
}

// Narrows an edit of the profile to its amount format. apply is captured by reference, and some
// callers capture locals the same way, so edit_ must run the function before it returns and must
// not store it.
void FormatsGroup::change(const std::function<void(AmountFormat &)> &apply) {
    edit_([&apply](mapping::MappingProfile &p) { apply(p.amountFormat); });
}

void FormatsGroup::refresh() {
    // While the bridge is busy the controls keep what they show, so another call is needed once
    // the work is done.
    if (bridge_.isBusy()) return;
    const auto &flow = bridge_.flow();
    const auto &selected = flow.selectedProfile();
    // Without a profile the controls show the default format.
    const AmountFormat format = selected ? selected->amountFormat : AmountFormat{};
    {
        const QSignalBlocker blocker(decimalMark_);
        decimalMark_->setCurrentIndex(markItem(format.decimalMark));
    }
    for (std::size_t at = 0; at < mapping::amountFlagOptions.size(); ++at)
        flagBoxes_[at]->setChecked(format.*mapping::amountFlagOptions[at].member);
    noHeaderRow_->setChecked(selected && selected->noHeaderRow);

    const mapping::DateFormat dateFormat = selected ? selected->dateFormat : mapping::DateFormat{};
    // "Pattern" stays picked for the profile it was picked for until a pattern is typed.
    if (!dateFormat.pattern.empty() || patternChosen_ != (selected ? selected->id : base::Uuid{}))
        patternChosen_.reset();
    {
        const QSignalBlocker blocker(dateFormat_);
        // A pending "Pattern" choice overrides the stored format: a profile with no pattern or
        // order shows item 4 instead of 0 until a pattern is taken.
        dateFormat_->setCurrentIndex(patternChosen_ ? kPatternItem : dateItem(dateFormat));
    }
    // Reads the index set just above, so it has to come after it.
    showDatePattern(dateFormat_->currentIndex() == kPatternItem);
    // A refused pattern stays in its field while the same profile is shown with "Pattern".
    if (patternRefusedFor_ && (patternRefusedFor_ != (selected ? selected->id : base::Uuid{}) ||
                               dateFormat_->currentIndex() != kPatternItem)) {
        // Must precede the setText below: once the refusal is dropped, the field takes the
        // profile's stored pattern again, unless it has the focus.
        patternRefusedFor_.reset();
        showDatePatternProblem({});
    }
    // Text being typed or just refused is left alone; otherwise a refresh during typing would wipe
    // it out.
    if (!datePattern_->hasFocus() && !patternRefusedFor_)
        datePattern_->setText(QString::fromStdString(dateFormat.pattern));
    const auto hints = flow.hints();
    // Not offered while "Pattern" is picked, even if the hint is present, because the user is then
    // choosing another reading.
    dayFirst_->setVisible(dateFormat_->currentIndex() != kPatternItem &&
                          std::any_of(hints.begin(), hints.end(),
                                      [](const auto &hint) { return hint.code == "datesAmbiguous"; }));
    if (!dateLocale_->hasFocus()) dateLocale_->setText(QString::fromStdString(dateFormat.locale));
    if (!encoding_->lineEdit()->hasFocus()) {
        const QSignalBlocker blocker(encoding_);
        const std::string name = selected ? selected->encoding : std::string();
        // Sets the text, not the index, so a name outside kEncodings is shown as well.
        encoding_->setEditText(name.empty() ? tr("Automatic") : QString::fromStdString(name));
    }

    // Becomes true when at least one column is mapped to the debit/credit indicator; the words row
    // has no use otherwise. Its fields are still filled below while hidden, so they are current
    // when it appears.
    bool indicator = false;
    if (selected)
        for (const auto &[column, field] : selected->columnMappings)
            indicator = indicator || field == mapping::QFXField::debitCreditIndicator;
    wordsRow_->setVisible(indicator);
    // setText also clears the modified flag, so filling a field here does not count as typing when
    // editingFinished arrives.
    for (std::size_t at = 0; at < mapping::amountWordsOptions.size(); ++at)
        if (!wordsFields_[at]->hasFocus()) wordsFields_[at]->setText(joined(format.*mapping::amountWordsOptions[at].member));
    {
        const QSignalBlocker blocker(emptyIndicator_);
        const auto at = std::find(mapping::allEmptyIndicators.begin(), mapping::allEmptyIndicators.end(),
                                  format.emptyIndicator);
        emptyIndicator_->setCurrentIndex(int(at - mapping::allEmptyIndicators.begin()));
    }

    // Stored for the button's handler, so a click takes the suggestion that the label was built
    // from.
    suggested_ = flow.suggestedAmountFormat();
    const QStringList changes = suggested_ ? changesOf(format, *suggested_) : QStringList{};
    // Hidden both when there is no suggestion and when changesOf() finds nothing to name.
    suggestionRow_->setVisible(!changes.isEmpty());
    suggestion_->setText(tr("Some amounts could not be read. Suggested for this file: %1.")
                             .arg(changes.join(QStringLiteral(", "))));
    // The colours are taken from the current palette on each refresh, so a change of theme is
    // picked up here.
    setTextColour(suggestion_, appOrange(palette()));
    setTextColour(datePatternProblem_, appRed(palette()));
}

} // namespace tv::ui
