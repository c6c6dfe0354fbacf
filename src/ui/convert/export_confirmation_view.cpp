/*
 * Builds the sheet for one export check and keeps its confirm button in step with what the user
 * ticks and types. The constructor turns the check into summary rows, symbol lines, an optional
 * acknowledgement and notes; the pointers of optional parts stay null when the check or caller
 * does not call for them, and later code tests for that. Each edit of the amount passes through
 * typedBalance(), which decides what is shown beside the field and whether confirming is possible.
 * Colours and height are applied apart from the building, because they must be worked out again
 * when the palette, the font or the visible lines change.
 */
#include "ui/convert/export_confirmation_view.h"

#include "mapping/amount_reader.h"
#include "ui/look/app_colours.h"
#include "ui/look/icons.h"
#include "ui/support/confirmation_texts.h"
#include "ui/support/qt_text.h"
#include "ui/support/wheel_guard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tv::ui {

namespace {

namespace EC = flow::ExportConfirmation;

constexpr int kSpacing = 12;
constexpr int kGridColumnSpacing = 12;
constexpr int kGridRowSpacing = 4;
constexpr int kIconSize = 18;
constexpr int kIconTextSpacing = 8;
constexpr int kAmountWidth = 110;
// The Julian day of 1970-01-01, where mapping::Day counts from.
constexpr qint64 kEpochJulianDay = 2440588;

// Day 0 is 1970-01-01 and day 31 gives Julian day 2440619, which is 1970-02-01.
QDate qDateOf(mapping::Day day) { return QDate::fromJulianDay(kEpochJulianDay + day.time_since_epoch().count()); }
// The exact inverse of qDateOf(): both count whole days, so a day put into the date field and read
// back compares equal. statedClosingBalance() depends on that.
mapping::Day dayOf(const QDate &date) { return mapping::Day(mapping::Day::duration(date.toJulianDay() - kEpochJulianDay)); }

// Any severity other than a refusal shows as a caution. Both carry the warning symbol, so only the
// colour and the text tell them apart.
EC::VerdictLine lineOf(const qfx::FileNote &note) {
    const bool refusal = note.severity == qfx::FileNote::Severity::refusal;
    return {EC::VerdictSymbol::warning, refusal ? EC::VerdictSeverity::danger : EC::VerdictSeverity::caution,
            toStdString(fileNoteText(note))};
}

// The icon labels hold only a picture, so this name is what a screen reader has to say for them.
QString symbolName(EC::VerdictSymbol symbol) {
    switch (symbol) {
    case EC::VerdictSymbol::checkmark: return ExportConfirmationView::tr("Check mark");
    case EC::VerdictSymbol::warning: return ExportConfirmationView::tr("Warning");
    case EC::VerdictSymbol::question: return ExportConfirmationView::tr("Question mark");
    }
    return {};
}

} // namespace

ExportConfirmationView::ExportConfirmationView(flow::ExportCheck check, QWidget *parent)
    : ExportConfirmationView(std::move(check), std::nullopt, parent) {}

// The verdict and balance lines are computed from the member check_, not from the parameter, which
// has been moved from by then. This works because check_ is declared before them in the class;
// keep that order.
ExportConfirmationView::ExportConfirmationView(flow::ExportCheck check, std::optional<ClosingBalanceQuestion> closing,
                                               QWidget *parent)
    : QDialog(parent), check_(std::move(check)), verdict_(EC::verdictLine(check_)),
      balance_(EC::balanceLine(check_)), closing_(std::move(closing)) {
    // The sentences in the window's language, from the check's values.
    verdict_.text = toStdString(verdictText(check_));
    // Whether there is a balance line was settled by balanceLine(); a missing text leaves the line
    // empty rather than removing it.
    if (balance_) balance_->text = toStdString(balanceText(check_).value_or(QString()));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(confirmationTitle());
    setSizeGripEnabled(false);

    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(kSpacing);

    auto *title = new QLabel(confirmationTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(headlineFont(font()));
    title->setWordWrap(true);
    stack->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(kGridColumnSpacing);
    grid->setVerticalSpacing(kGridRowSpacing);
    int row = 0;
    // Asked for, the closing balance has a field of its own in place of its summary row.
    flow::ExportCheck summarised = check_;
    // Only the copy loses its balance; check_ stays whole for the verdict, the button and check().
    if (closing_) summarised.balance.reset();
    for (const auto &[labelText, valueText] : confirmationSummaryRows(summarised)) {
        auto *label = new QLabel(labelText, this);
        auto *value = new QLabel(valueText, this);
        // A long profile name wraps rather than widening the fixed-width sheet.
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Both texts go into one arg() call, so a "%2" inside a label or value is not taken for a
        // placeholder.
        value->setAccessibleName(tr("%1: %2").arg(labelText, valueText));
        label->setBuddy(value);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        // Kept so that applyColours() can give the labels their secondary colour again after a
        // palette change.
        rowLabels_.append(label);
        ++row;
    }
    // After the loop, row is the first free one; the closing balance uses it and the next, for its
    // problem text.
    if (closing_) addClosingBalanceRow(grid, row);
    grid->setColumnStretch(1, 1);
    stack->addLayout(grid);

    // With a balance column, whether the amounts add up to the balances; then the verdict.
    if (balance_) {
        balanceIcon_ = new QLabel(this);
        balanceIcon_->setObjectName(QStringLiteral("balanceIcon"));
        balanceText_ = new QLabel(this);
        balanceText_->setObjectName(QStringLiteral("balanceText"));
        stack->addLayout(symbolLine(*balance_, balanceIcon_, balanceText_));
    }
    verdictIcon_ = new QLabel(this);
    verdictIcon_->setObjectName(QStringLiteral("verdictIcon"));
    verdictText_ = new QLabel(this);
    verdictText_->setObjectName(QStringLiteral("verdictText"));
    stack->addLayout(symbolLine(verdict_, verdictIcon_, verdictText_));

    if (const std::optional<QString> label = acknowledgementText(check_)) {
        // A QCheckBox never wraps its text, and a long profile name would run past the fixed
        // width; so the box has a word-wrapped label beside it that toggles it when clicked.
        acknowledgement_ = new QCheckBox(this);
        acknowledgement_->setObjectName(QStringLiteral("acknowledgement"));
        acknowledgement_->setAccessibleName(*label);
        // The toggled signal covers a click, a key, a click on the label beside the box and the
        // reset in showEvent(), so the button follows them all.
        connect(acknowledgement_, &QCheckBox::toggled, this, [this] { updateConfirmButton(); });
        acknowledgementText_ = new QLabel(*label, this);
        acknowledgementText_->setObjectName(QStringLiteral("acknowledgementText"));
        acknowledgementText_->setWordWrap(true);
        acknowledgementText_->setBuddy(acknowledgement_);
        // A QLabel has no click signal of its own; eventFilter() turns a click on it into a
        // toggle.
        acknowledgementText_->installEventFilter(this);
        const int boxHeight = acknowledgement_->sizeHint().height();
        const int textHeight = acknowledgementText_->fontMetrics().height();
        auto *boxColumn = new QVBoxLayout;
        // The shorter of box and text line is pushed down by half the difference, so at most one
        // margin is above zero: a box of 14 beside text of 20 gets 3, a box of 20 beside text of
        // 16 gives the text 2.
        boxColumn->setContentsMargins(0, std::max(0, (textHeight - boxHeight) / 2), 0, 0);
        boxColumn->addWidget(acknowledgement_);
        // Keeps the box at the first line when the text wraps onto more.
        boxColumn->addStretch();
        acknowledgementText_->setContentsMargins(0, std::max(0, (boxHeight - textHeight) / 2), 0, 0);
        auto *acknowledgementRow = new QHBoxLayout;
        acknowledgementRow->setSpacing(style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
        acknowledgementRow->addLayout(boxColumn);
        acknowledgementRow->addWidget(acknowledgementText_, 1);
        stack->addLayout(acknowledgementRow);
    }
    addFileNotes(stack);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(confirmationCancelTitle(), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(cancelButton->text());
    // Return belongs to the confirm button alone, even while Cancel has the focus; Escape goes
    // to reject() through QDialog.
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancelButton);
    confirmButton_ = new QPushButton(confirmButtonText(check_), this);
    confirmButton_->setObjectName(QStringLiteral("confirmButton"));
    confirmButton_->setAccessibleName(confirmButton_->text());
    confirmButton_->setAutoDefault(false);
    confirmButton_->setDefault(true);
    connect(confirmButton_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(confirmButton_);
    stack->addLayout(buttons);

    if (acknowledgement_) {
        acknowledgement_->setFocus();
    } else {
        confirmButton_->setFocus();
    }
    // Needs the confirm button and the notes, so it comes after both are built. It also runs for a
    // sheet without the field, because it gives the confirm button its first state, and it takes
    // in an amount filled in from before.
    closingBalanceTyped();
    // Colours need every label to exist, and the height is measured last, when all the contents
    // are in place.
    applyColours();
    fitHeight();
}

// Fills two grid rows, row and row + 1. Call it only when closing_ is set, since it reads the
// question without a test.
void ExportConfirmationView::addClosingBalanceRow(QGridLayout *grid, int row) {
    auto *label = new QLabel(tr("Closing balance"), this);
    rowLabels_.append(label);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(kIconTextSpacing);
    closingAmount_ = new QLineEdit(this);
    closingAmount_->setObjectName(QStringLiteral("closingBalanceField"));
    closingAmount_->setAccessibleName(tr("Closing balance"));
    closingAmount_->setPlaceholderText(tr("e.g. 1036.47"));
    closingAmount_->setToolTip(tr("The balance the statement ends with, written as the file's balance (LEDGERBAL)"));
    closingAmount_->setFixedWidth(kAmountWidth);
    closingAmount_->setMaxLength(40);
    label->setBuddy(closingAmount_);
    auto *currency = new QLabel(toQString(check_.currency), this);
    // The currency comes from the check, so it is shown literally and never read as rich text.
    currency->setTextFormat(Qt::PlainText);
    auto *on = new QLabel(tr("on"), this);
    closingDate_ = new QDateEdit(this);
    closingDate_->setObjectName(QStringLiteral("closingDateField"));
    closingDate_->setAccessibleName(tr("Closing balance date"));
    closingDate_->setCalendarPopup(true);
    WheelGuard::guard(closingDate_);
    on->setBuddy(closingDate_);
    const flow::StatedBalance given = closing_->given.value_or(flow::StatedBalance{});
    // Without an earlier answer the field stays empty, instead of showing the default balance's
    // amount as if it had been given.
    if (closing_->given) closingAmount_->setText(toQString(given.amount.toPlainString()));
    // An earlier balance without a day of its own falls back to the latest transaction's day, the
    // counterpart of statedClosingBalance() leaving that day out.
    closingDate_->setDate(qDateOf(given.asOf.value_or(closing_->lastDay)));
    fields->addWidget(closingAmount_);
    fields->addWidget(currency);
    fields->addWidget(on);
    fields->addWidget(closingDate_, 1);
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addLayout(fields, row, 1);
    closingProblem_ = new QLabel(this);
    closingProblem_->setObjectName(QStringLiteral("closingBalanceProblem"));
    closingProblem_->setWordWrap(true);
    closingProblem_->setTextFormat(Qt::PlainText);
    closingProblem_->setFont(captionFont(font()));
    closingProblem_->hide();
    grid->addWidget(closingProblem_, row + 1, 1);
    // Connected only after the field is filled: closingBalanceTyped() uses the confirm button and
    // the 0.00 note, which do not exist yet at this point.
    connect(closingAmount_, &QLineEdit::textChanged, this, &ExportConfirmationView::closingBalanceTyped);
}

// Adds the notes in the check's order. When the sheet asks for a closing balance, that note is
// held back and added last, so it appears once and can be shown and hidden by itself.
void ExportConfirmationView::addFileNotes(QLayout *stack) {
    const auto addNote = [&](const qfx::FileNote &note) {
        NoteLine line{lineOf(note), new QLabel(this), new QLabel(this)};
        line.icon->setObjectName(QStringLiteral("fileNoteIcon"));
        line.text->setObjectName(QStringLiteral("fileNote"));
        line.text->setProperty("noteCode", toQString(note.code));
        line.text->setTextFormat(Qt::PlainText);
        // A widget of its own for each note, because a layout cannot be hidden: one setVisible()
        // then takes the icon and the text away together.
        auto *box = new QWidget(this);
        QHBoxLayout *layout = symbolLine(line.line, line.icon, line.text);
        layout->setContentsMargins(0, 0, 0, 0);
        box->setLayout(layout);
        stack->addWidget(box);
        notes_.append(line);
        return box;
    };
    for (const qfx::FileNote &note : check_.fileNotes) {
        // Asked for, the closing balance's note follows the field (below).
        if (closing_ && note.code == flow::noClosingBalanceNote().code) continue;
        addNote(note);
    }
    // Added even if the check did not list it; closingBalanceTyped() decides whether it shows.
    if (closing_) noClosingBalance_ = addNote(flow::noClosingBalanceNote());
}

// Has three outcomes: empty for a blank field or a sheet without one, not empty and without an
// amount for an unreadable text, and an amount otherwise. Spaces alone are empty, "1e9" is
// unreadable.
ExportConfirmationView::TypedBalance ExportConfirmationView::typedBalance() const {
    if (!closingAmount_) return {};
    const std::string text = toStdString(closingAmount_->text().trimmed());
    if (text.empty()) return {};
    // A plain amount only: an exponent ("1e9") is no way to write a balance.
    if (text.find_first_of("eE") != std::string::npos) return {false, std::nullopt};
    // Read as amounts are read, so that its plain text is held to their digit limit.
    return {false, mapping::readTypedAmount(text, mapping::AmountFormat{})};
}

// An amount can only come from the field, so the date field and closing_ exist once the first test
// is passed. With a last day of 31 March, a date of 31 March returns no day, and 5 April returns 5
// April.
std::optional<flow::StatedBalance> ExportConfirmationView::statedClosingBalance() const {
    const TypedBalance typed = typedBalance();
    if (!typed.amount) return std::nullopt;
    const mapping::Day day = dayOf(closingDate_->date());
    return flow::StatedBalance{*typed.amount, day == closing_->lastDay ? std::nullopt : std::optional(day)};
}

// Brings everything around the field in line with its text. Empty: the 0.00 note shows and the
// date is disabled. Unreadable: the problem text shows as well. An amount: both texts go and the
// date can be chosen.
void ExportConfirmationView::closingBalanceTyped() {
    if (closingAmount_) {
        const TypedBalance typed = typedBalance();
        const bool unreadable = !typed.empty && !typed.amount;
        closingProblem_->setVisible(unreadable);
        if (unreadable)
            closingProblem_->setText(tr("\u201C%1\u201D is not an amount: write it with \u201C.\u201D as the decimal "
                                        "point, e.g. -1234.56.")
                                         .arg(closingAmount_->text().trimmed()));
        closingDate_->setEnabled(typed.amount.has_value());
        noClosingBalance_->setVisible(!typed.amount);
        // Lines may have appeared or gone, so the fixed height is out of date. Before the sheet is
        // visible, the constructor and showEvent() take care of it.
        if (isVisible()) fitHeight();
    }
    // Outside the test for the field, so that a sheet without one still gets its button set.
    updateConfirmButton();
}

// Arranges the icon and text but leaves them uncoloured; applyColours() does that later. The
// returned layout has no parent, so the caller must add it to another layout or set it on a
// widget.
QHBoxLayout *ExportConfirmationView::symbolLine(const EC::VerdictLine &line, QLabel *icon, QLabel *text) {
    auto *row = new QHBoxLayout;
    row->setSpacing(kIconTextSpacing);
    icon->setAccessibleName(symbolName(line.symbol));
    icon->setFixedSize(kIconSize, kIconSize);
    text->setText(toQString(line.text));
    text->setAccessibleName(toQString(line.text));
    text->setWordWrap(true);
    // The icon sits on the middle of the text's first line, whichever of the two is taller.
    const int lineHeight = text->fontMetrics().height();
    // At most one offset is above zero: with an 18 pixel icon, a line of 24 moves the icon down 3,
    // and a line of 14 moves the text down 2.
    const int iconOffset = std::max(0, (lineHeight - kIconSize) / 2);
    const int textOffset = std::max(0, (kIconSize - lineHeight) / 2);
    auto *iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, iconOffset, 0, 0);
    iconColumn->addWidget(icon);
    iconColumn->addStretch();
    text->setContentsMargins(0, textOffset, 0, 0);
    row->addLayout(iconColumn);
    row->addWidget(text, 1);
    return row;
}

// False as well when the sheet has no box; whether a tick is needed at all is for
// isConfirmEnabled() to say.
bool ExportConfirmationView::acknowledged() const {
    return acknowledgement_ && acknowledgement_->isChecked();
}

void ExportConfirmationView::showEvent(QShowEvent *event) {
    // Every presentation asks for the acknowledgement afresh.
    if (acknowledgement_) acknowledgement_->setChecked(false);
    // Called even though unticking may already have done so: a box that was not ticked sends no
    // toggled signal, and some sheets have no box.
    updateConfirmButton();
    fitHeight();
    QDialog::showEvent(event);
}

bool ExportConfirmationView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == acknowledgementText_ && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left release inside the label counts, so a press that is dragged off it changes
        // nothing, as with a real check box.
        if (mouse->button() == Qt::LeftButton &&
            acknowledgementText_->rect().contains(mouse->position().toPoint())) {
            acknowledgement_->setFocus(Qt::MouseFocusReason);
            acknowledgement_->toggle();
            // Handled here, so the label does not see the release too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ExportConfirmationView::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The icons are pixmaps with their colour drawn in, so they do not follow a new palette by
        // themselves.
        applyColours();
        break;
    case QEvent::FontChange:
        // Another font wraps the lines differently, which changes the height needed at the fixed
        // width.
        fitHeight();
        break;
    default:
        break;
    }
}

void ExportConfirmationView::updateConfirmButton() {
    // A refusal cannot be acknowledged away: the file as it is cannot be written.
    const TypedBalance typed = typedBalance();
    // An empty field may be confirmed, an unreadable one may not: statedClosingBalance() returns
    // nothing for both, so the user's mistyped balance would otherwise be dropped without a word.
    const bool balanceReadable = typed.empty || typed.amount.has_value();
    confirmButton_->setEnabled(EC::isConfirmEnabled(check_, acknowledged()) && !EC::hasRefusal(check_) &&
                               balanceReadable);
}

// Safe to repeat, since each call works out every colour from the current palette. It expects the
// verdict widgets to exist and tests only for the optional lines.
void ExportConfirmationView::applyColours() {
    const QPalette &palette = this->palette();
    const QColor secondary = secondaryText(palette);
    for (QLabel *label : std::as_const(rowLabels_)) setTextColour(label, secondary);

    const auto colourLine = [&](const EC::VerdictLine &line, QLabel *icon, QLabel *text) {
        const QColor colour = severityColour(line.severity, palette);
        setTextColour(text, colour);
        const QSize size(kIconSize, kIconSize);
        // Drawn at the screen's pixel ratio to stay sharp: at a ratio of 2, the 18 pixel icon is
        // asked for as 36 device pixels.
        icon->setPixmap(symbolIcon(symbolFor(line.symbol), colour).pixmap(size, devicePixelRatioF()));
    };
    colourLine(verdict_, verdictIcon_, verdictText_);
    if (balance_) colourLine(*balance_, balanceIcon_, balanceText_);
    for (const NoteLine &note : std::as_const(notes_)) colourLine(note.line, note.icon, note.text);
    if (closingProblem_) setTextColour(closingProblem_, appRed(palette));
}

// A top-level window takes its layout's size hint, which knows nothing of the wrapped lines'
// height at the fixed width; the height is asked for at that width instead.
void ExportConfirmationView::fitHeight() {
    // The width is fixed first, because the height of wrapped text only has a meaning for a given
    // width.
    setFixedWidth(kWidth);
    const int forWidth = heightForWidth(kWidth);
    // heightForWidth() gives -1 when the layout's height does not depend on its width; the size
    // hint serves then.
    const int height = forWidth > 0 ? forWidth : sizeHint().height();
    // Fixed rather than a minimum, so the sheet also shrinks again when a note or the problem text
    // is hidden.
    setFixedHeight(height);
}

} // namespace tv::ui
