#include "ui/convert/export_confirmation_view.h"

#include "ui/look/app_colours.h"
#include "ui/look/icons.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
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

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString symbolName(EC::VerdictSymbol symbol) {
    switch (symbol) {
    case EC::VerdictSymbol::checkmark: return QStringLiteral("Check mark");
    case EC::VerdictSymbol::warning: return QStringLiteral("Warning");
    case EC::VerdictSymbol::question: return QStringLiteral("Question mark");
    }
    return {};
}

} // namespace

ExportConfirmationView::ExportConfirmationView(flow::ExportCheck check, QWidget *parent)
    : QDialog(parent), check_(std::move(check)), verdict_(EC::verdictLine(check_)),
      balance_(EC::balanceLine(check_)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(qs(EC::title));
    setSizeGripEnabled(false);

    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(kSpacing);

    auto *title = new QLabel(qs(EC::title), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(headlineFont(font()));
    title->setWordWrap(true);
    stack->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(kGridColumnSpacing);
    grid->setVerticalSpacing(kGridRowSpacing);
    int row = 0;
    for (const EC::SummaryRow &summary : EC::summaryRows(check_)) {
        auto *label = new QLabel(qs(summary.label), this);
        auto *value = new QLabel(qs(summary.value), this);
        // A long profile name wraps rather than widening the fixed-width sheet.
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(qs(summary.label) + QStringLiteral(": ") + qs(summary.value));
        label->setBuddy(value);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        rowLabels_.append(label);
        ++row;
    }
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

    if (const std::optional<std::string> label = EC::acknowledgementLabel(check_)) {
        // A QCheckBox never wraps its text, and a long profile name would run past the fixed
        // width; so the box has a word-wrapped label beside it that toggles it when clicked.
        acknowledgement_ = new QCheckBox(this);
        acknowledgement_->setObjectName(QStringLiteral("acknowledgement"));
        acknowledgement_->setAccessibleName(qs(*label));
        connect(acknowledgement_, &QCheckBox::toggled, this, [this] { updateConfirmButton(); });
        acknowledgementText_ = new QLabel(qs(*label), this);
        acknowledgementText_->setObjectName(QStringLiteral("acknowledgementText"));
        acknowledgementText_->setWordWrap(true);
        acknowledgementText_->setBuddy(acknowledgement_);
        acknowledgementText_->installEventFilter(this);
        const int boxHeight = acknowledgement_->sizeHint().height();
        const int textHeight = acknowledgementText_->fontMetrics().height();
        auto *boxColumn = new QVBoxLayout;
        boxColumn->setContentsMargins(0, std::max(0, (textHeight - boxHeight) / 2), 0, 0);
        boxColumn->addWidget(acknowledgement_);
        boxColumn->addStretch();
        acknowledgementText_->setContentsMargins(0, std::max(0, (boxHeight - textHeight) / 2), 0, 0);
        auto *acknowledgementRow = new QHBoxLayout;
        acknowledgementRow->setSpacing(style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
        acknowledgementRow->addLayout(boxColumn);
        acknowledgementRow->addWidget(acknowledgementText_, 1);
        stack->addLayout(acknowledgementRow);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(qs(EC::cancelTitle), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(cancelButton->text());
    // Return belongs to the confirm button alone, even while Cancel has the focus; Escape goes
    // to reject() through QDialog.
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancelButton);
    confirmButton_ = new QPushButton(qs(EC::confirmButtonTitle(check_)), this);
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
    updateConfirmButton();
    applyColours();
    fitHeight();
}

QHBoxLayout *ExportConfirmationView::symbolLine(const EC::VerdictLine &line, QLabel *icon, QLabel *text) {
    auto *row = new QHBoxLayout;
    row->setSpacing(kIconTextSpacing);
    icon->setAccessibleName(symbolName(line.symbol));
    icon->setFixedSize(kIconSize, kIconSize);
    text->setText(qs(line.text));
    text->setAccessibleName(qs(line.text));
    text->setWordWrap(true);
    // The icon sits on the middle of the text's first line, whichever of the two is taller.
    const int lineHeight = text->fontMetrics().height();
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

bool ExportConfirmationView::acknowledged() const {
    return acknowledgement_ && acknowledgement_->isChecked();
}

void ExportConfirmationView::showEvent(QShowEvent *event) {
    // Every presentation asks for the acknowledgement afresh.
    if (acknowledgement_) acknowledgement_->setChecked(false);
    updateConfirmButton();
    fitHeight();
    QDialog::showEvent(event);
}

bool ExportConfirmationView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == acknowledgementText_ && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            acknowledgementText_->rect().contains(mouse->position().toPoint())) {
            acknowledgement_->setFocus(Qt::MouseFocusReason);
            acknowledgement_->toggle();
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
        applyColours();
        break;
    case QEvent::FontChange:
        fitHeight();
        break;
    default:
        break;
    }
}

void ExportConfirmationView::updateConfirmButton() {
    confirmButton_->setEnabled(EC::isConfirmEnabled(check_, acknowledged()));
}

void ExportConfirmationView::applyColours() {
    const QPalette &palette = this->palette();
    const QColor secondary = secondaryText(palette);
    for (QLabel *label : std::as_const(rowLabels_)) setTextColour(label, secondary);

    const auto colourLine = [&](const EC::VerdictLine &line, QLabel *icon, QLabel *text) {
        const QColor colour = severityColour(line.severity, palette);
        setTextColour(text, colour);
        const QSize size(kIconSize, kIconSize);
        icon->setPixmap(symbolIcon(symbolFor(line.symbol), colour).pixmap(size, devicePixelRatioF()));
    };
    colourLine(verdict_, verdictIcon_, verdictText_);
    if (balance_) colourLine(*balance_, balanceIcon_, balanceText_);
}

// A top-level window takes its layout's size hint, which knows nothing of the wrapped lines'
// height at the fixed width; the height is asked for at that width instead.
void ExportConfirmationView::fitHeight() {
    setFixedWidth(kWidth);
    const int forWidth = heightForWidth(kWidth);
    const int height = forWidth > 0 ? forWidth : sizeHint().height();
    setFixedHeight(height);
}

} // namespace tv::ui
