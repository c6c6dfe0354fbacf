#include "ui/rules/rename_rules_sheet.h"

#include "base/text.h"
#include "ui/look/app_colours.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/look/icons.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
constexpr int kEditorSpacing = 10;
constexpr int kNameFieldMaximumWidth = 320;
constexpr int kSetGridMaximumWidth = 420;
constexpr int kSetGridColumnSpacing = 8;
constexpr int kSetGridRowSpacing = 6;
constexpr int kIssueLineSpacing = 2;
constexpr int kPreviewMinimumHeight = 140;
constexpr int kPreviewInnerMargin = 4;
constexpr int kPreviewColumnSpacing = 12;
constexpr int kPreviewRowSpacing = 4;

const QString kNeitherPayeeNorMemo = QStringLiteral(
    "This rule sets neither Payee nor Memo, so it changes nothing but still stops later rules from running.");

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string trimmed(std::string_view text) { return std::string(base::trim(text)); }

// Cells may hold line breaks; every cell of the preview is one line.
QString oneLine(std::string_view text) {
    QString line = qs(text);
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}

QFont subheadlineFont(const QFont &base) {
    QFont font = calloutFont(base);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The list's and the condition rows' small button symbols, drawn in the text colour at any size:
// the desktop's icon theme may lack them, or draw a minus that reads as a dash.
enum class Glyph { plus, minus, arrowUp, arrowDown, minusCircle };

void drawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &colour) {
    const qreal s = box.width();
    const qreal stroke = std::max(1.25, s * 0.1);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF o = box.topLeft();
    const auto at = [&](qreal x, qreal y) { return o + QPointF(s * x, s * y); };
    switch (glyph) {
    case Glyph::plus:
        painter.drawLine(at(0.5, 0.22), at(0.5, 0.78));
        painter.drawLine(at(0.22, 0.5), at(0.78, 0.5));
        break;
    case Glyph::minus: painter.drawLine(at(0.22, 0.5), at(0.78, 0.5)); break;
    case Glyph::arrowUp:
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        painter.drawPolyline(QPolygonF{at(0.26, 0.44), at(0.5, 0.2), at(0.74, 0.44)});
        break;
    case Glyph::arrowDown:
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        painter.drawPolyline(QPolygonF{at(0.26, 0.56), at(0.5, 0.8), at(0.74, 0.56)});
        break;
    case Glyph::minusCircle: {
        const qreal inset = s * 0.06 + stroke / 2;
        painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        painter.drawLine(at(0.3, 0.5), at(0.7, 0.5));
        break;
    }
    }
}

QIcon glyphIcon(Glyph glyph, const QWidget *widget) {
    return drawnIcon([glyph](QPainter &painter, const QRectF &box,
                             const QColor &colour) { drawGlyph(painter, glyph, box, colour); },
                     widget->palette().color(QPalette::ButtonText), 0.35);
}

QToolButton *iconButton(const QString &objectName, const QString &toolTip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIconSize(QSize(16, 16));
    return button;
}

QLineEdit *textField(const QString &objectName, const QString &placeholder, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    return field;
}

// Shows the stored text unless the user has typed into the field and it is not written yet.
void showText(QLineEdit *field, const std::string &text) {
    if (field->isModified()) return;
    const QString shown = qs(text);
    if (field->text() != shown) field->setText(shown);
}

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
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A scroll area that asks for the whole height of its content: the sheet gives the rule editor what
// it needs before the preview takes the rest. (QScrollArea keeps the first size hint of its
// content for good.)
class EditorScrollArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        QSize size = widget() != nullptr ? widget()->sizeHint() : QSize(0, 0);
        size += QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
        return size;
    }
};

} // namespace

// ---- Condition row

RenameConditionRow::RenameConditionRow(const base::Uuid &conditionID, QWidget *parent)
    : QWidget(parent), conditionID_(conditionID) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    columnPicker_ = new QComboBox(this);
    columnPicker_->setObjectName(QStringLiteral("columnPicker"));
    columnPicker_->setAccessibleName(QStringLiteral("Column"));
    columnPicker_->setFixedWidth(kColumnPickerWidth);
    connect(columnPicker_, &QComboBox::activated, this, [this](int item) {
        if (item >= 0 && item < static_cast<int>(options_.size())) emit columnChosen(options_[std::size_t(item)].index);
    });

    operatorPicker_ = new QComboBox(this);
    operatorPicker_->setObjectName(QStringLiteral("operatorPicker"));
    operatorPicker_->setAccessibleName(QStringLiteral("Operator"));
    operatorPicker_->setFixedWidth(kOperatorPickerWidth);
    for (const RenameOperator op : mapping::allRenameOperators)
        operatorPicker_->addItem(operatorText(op), static_cast<int>(op));
    connect(operatorPicker_, &QComboBox::activated, this, [this](int item) {
        if (item >= 0 && item < static_cast<int>(mapping::allRenameOperators.size()))
            emit operatorChosen(mapping::allRenameOperators[std::size_t(item)]);
    });

    value_ = textField(QStringLiteral("value"), QStringLiteral("Value"), this);
    and_ = new QLabel(QStringLiteral("and"), this);
    and_->setObjectName(QStringLiteral("and"));
    upper_ = textField(QStringLiteral("upperValue"), QStringLiteral("To"), this);
    upper_->setFixedWidth(kBoundFieldWidth);
    for (QLineEdit *field : {value_, upper_}) {
        connect(field, &QLineEdit::textEdited, this, &RenameConditionRow::textTyped);
        connect(field, &QLineEdit::editingFinished, this, &RenameConditionRow::textFinished);
    }

    remove_ = iconButton(QStringLiteral("removeCondition"), QStringLiteral("Remove this condition"), this);
    remove_->setAutoRaise(true);
    connect(remove_, &QToolButton::clicked, this, &RenameConditionRow::removeClicked);
    refreshIcons();

    layout_->addWidget(columnPicker_);
    layout_->addWidget(operatorPicker_);
    layout_->addWidget(value_);
    layout_->addWidget(and_);
    layout_->addWidget(upper_);
    layout_->addWidget(remove_);
    layout_->addStretch();
    layOutValueFields(RenameOperator::contains);
}

QString RenameConditionRow::operatorText(RenameOperator op) {
    switch (op) {
    case RenameOperator::contains: return QStringLiteral("contains");
    case RenameOperator::startsWith: return QStringLiteral("starts with");
    case RenameOperator::equals: return QStringLiteral("equals");
    case RenameOperator::regex: return QStringLiteral("matches regex");
    case RenameOperator::amountEquals: return QStringLiteral("amount equals");
    case RenameOperator::amountBetween: return QStringLiteral("amount between");
    case RenameOperator::isEmpty: return QStringLiteral("is empty");
    }
    return {};
}

std::vector<RenameConditionRow::ColumnOption>
RenameConditionRow::columnOptions(const RenameCondition &condition, import::RowView headerRow) {
    std::vector<ColumnOption> options;
    bool ownListed = false;
    for (std::size_t i = 0; i < headerRow.size(); ++i) {
        const std::string_view header = base::trim(headerRow[i]);
        if (header.empty()) continue;
        options.push_back({static_cast<int>(i), qs(header)});
        if (static_cast<int>(i) == condition.columnIndex) ownListed = true;
    }
    if (!ownListed) {
        // The condition's column is not in this file (or has no header here): it stays on offer
        // under the name it was saved with, so the condition is not silently moved.
        const int index = condition.columnIndex;
        const qint64 number = qint64(index) + 1;
        const bool inside = index >= 0 && static_cast<std::size_t>(index) < headerRow.size();
        const std::string_view header = inside ? base::trim(headerRow[std::size_t(index)]) : std::string_view{};
        const std::string_view saved = base::trim(condition.headerName);
        QString text;
        if (!header.empty()) {
            text = qs(header);
        } else if (!saved.empty()) {
            text = qs(saved) + QStringLiteral(" (column ") + QString::number(number) + QStringLiteral(", missing)");
        } else {
            text = QStringLiteral("Column ") + QString::number(number) + QStringLiteral(" (missing)");
        }
        options.push_back({index, text});
    }
    return options;
}

void RenameConditionRow::showCondition(const RenameCondition &condition, import::RowView headerRow, bool canRemove) {
    const QSignalBlocker columnBlock(columnPicker_);
    std::vector<ColumnOption> options = columnOptions(condition, headerRow);
    if (options != options_) {
        options_ = std::move(options);
        columnPicker_->clear();
        for (const ColumnOption &option : options_) columnPicker_->addItem(option.text, option.index);
    }
    const auto shown = std::find_if(options_.begin(), options_.end(),
                                    [&](const ColumnOption &o) { return o.index == condition.columnIndex; });
    columnPicker_->setCurrentIndex(shown == options_.end() ? -1 : static_cast<int>(shown - options_.begin()));
    // A long header name does not fit the fixed width; the tooltip has all of it.
    columnPicker_->setToolTip(columnPicker_->currentText());

    const QSignalBlocker operatorBlock(operatorPicker_);
    operatorPicker_->setCurrentIndex(operatorPicker_->findData(static_cast<int>(condition.op)));
    layOutValueFields(condition.op);

    showText(value_, condition.value);
    showText(upper_, condition.upperValue);

    remove_->setEnabled(canRemove);
    const QString tip = canRemove ? QStringLiteral("Remove this condition")
                                  : QStringLiteral("A rule needs at least one condition");
    remove_->setToolTip(tip);
    remove_->setAccessibleName(tip);
}

void RenameConditionRow::layOutValueFields(RenameOperator op) {
    const bool range = op == RenameOperator::amountBetween;
    if (range) {
        value_->setPlaceholderText(QStringLiteral("From"));
        value_->setFixedWidth(kBoundFieldWidth);
    } else {
        value_->setPlaceholderText(op == RenameOperator::amountEquals ? QStringLiteral("Amount")
                                                                      : QStringLiteral("Value"));
        value_->setMinimumWidth(kValueFieldMinimumWidth);
        value_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    value_->setAccessibleName(value_->placeholderText());
    value_->setVisible(op != RenameOperator::isEmpty); // nothing to compare with
    and_->setVisible(range);
    upper_->setVisible(range);
    // A single value field takes the row's spare width; the two bounds keep their fixed widths
    // and the spare width goes after the remove button.
    layout_->setStretch(layout_->indexOf(value_), range ? 0 : 1);
    layout_->setStretch(layout_->count() - 1, range ? 1 : 0);
}

void RenameConditionRow::overlayTypedTexts(RenameCondition &condition) const {
    if (value_->isModified()) condition.value = value_->text().toStdString();
    if (upper_->isModified()) condition.upperValue = upper_->text().toStdString();
}

void RenameConditionRow::clearTyping() {
    value_->setModified(false);
    upper_->setModified(false);
}

void RenameConditionRow::refreshIcons() { remove_->setIcon(glyphIcon(Glyph::minusCircle, this)); }

// ---- Preview model

RenameRulePreviewModel::RenameRulePreviewModel(QObject *parent) : QAbstractTableModel(parent) {}

std::vector<int> RenameRulePreviewModel::conditionColumns(const RenameRule &rule) {
    std::vector<int> columns;
    for (const RenameCondition &condition : rule.conditions) {
        if (condition.columnIndex < 0) continue;
        if (std::find(columns.begin(), columns.end(), condition.columnIndex) == columns.end())
            columns.push_back(condition.columnIndex);
    }
    return columns;
}

bool RenameRulePreviewModel::show(const RenameRule &rule, import::RowView headerRow, import::RowRange dataRows,
                                  const mapping::FieldTransforms &transforms, const void *source,
                                  const mapping::AmountFormat &format) {
    Inputs inputs{rule, headerRow.toStrings(), source, dataRows.firstRowIndex(), dataRows.size(), transforms, format};
    inputs.rule.name.clear();
    if (inputs_ && *inputs_ == inputs) return false;

    beginResetModel();
    columns_ = conditionColumns(rule);
    headerTitles_.clear();
    for (const int column : columns_) {
        headerTitles_.push_back(static_cast<std::size_t>(column) < headerRow.size()
                                    ? trimmed(headerRow[std::size_t(column)])
                                    : "Column " + std::to_string(qint64(column) + 1));
    }
    rows_.clear();
    matchCount_ = 0;
    // The same evaluation as mapping::previewRows, keeping only the cells shown.
    mapping::PreparedRenameRules prepared({rule}, headerRow, transforms, format);
    for (std::size_t i = 0; i < dataRows.size(); ++i) {
        const import::RowView row = dataRows[i];
        if (mapping::rowIsBlank(row)) continue;
        Row shown;
        shown.id = i;
        auto result = prepared.firstMatch(row);
        shown.matches = result.has_value();
        if (result) {
            ++matchCount_;
            shown.payee = std::move(result->payee);
            shown.memo = std::move(result->memo);
        }
        shown.conditionCells.reserve(columns_.size());
        for (const int column : columns_) shown.conditionCells.emplace_back(row.cellOrEmpty(std::size_t(column)));
        rows_.push_back(std::move(shown));
    }
    inputs_ = std::move(inputs);
    endResetModel();
    return true;
}

void RenameRulePreviewModel::clear() {
    if (!inputs_ && rows_.empty()) return;
    beginResetModel();
    inputs_.reset();
    columns_.clear();
    headerTitles_.clear();
    rows_.clear();
    matchCount_ = 0;
    endResetModel();
}

int RenameRulePreviewModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RenameRulePreviewModel::columnCount(const QModelIndex &parent) const {
    // The mark, the condition columns, payee and memo.
    return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + 3;
}

QVariant RenameRulePreviewModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row &row = rows_[std::size_t(index.row())];
    const int column = index.column();
    const int payeeColumn = static_cast<int>(columns_.size()) + 1;
    const auto text = [&]() -> QString {
        if (column == 0) return row.matches ? QStringLiteral("\u2713") : QStringLiteral("\u2717");
        if (column < payeeColumn) return oneLine(row.conditionCells[std::size_t(column - 1)]);
        if (!row.matches) return {};
        const std::optional<std::string> &value = column == payeeColumn ? row.payee : row.memo;
        return value ? oneLine(*value) : QStringLiteral("(unchanged)");
    };
    switch (role) {
    case Qt::DisplayRole: return text();
    case Qt::ToolTipRole:
        return column == 0 ? QVariant() : QVariant(text());
    case Qt::AccessibleTextRole:
        if (column == 0) return row.matches ? QStringLiteral("Matches") : QStringLiteral("Does not match");
        return text();
    case Qt::ForegroundRole:
        if (column == 0) return row.matches ? green_ : secondary_;
        return row.matches ? primary_ : secondary_;
    case Qt::TextAlignmentRole: return int(Qt::AlignLeading | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant RenameRulePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const int payeeColumn = static_cast<int>(columns_.size()) + 1;
    switch (role) {
    case Qt::DisplayRole:
        if (section == 0) return QString();
        if (section < payeeColumn) return oneLine(headerTitles_[std::size_t(section - 1)]);
        return section == payeeColumn ? QStringLiteral("Payee") : QStringLiteral("Memo");
    case Qt::FontRole: return headerFont_;
    case Qt::TextAlignmentRole: return int(Qt::AlignLeading | Qt::AlignVCenter);
    default: return {};
    }
}

void RenameRulePreviewModel::setColours(const QColor &primary, const QColor &secondary, const QColor &green) {
    primary_ = primary;
    secondary_ = secondary;
    green_ = green;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void RenameRulePreviewModel::setHeaderFont(const QFont &font) {
    headerFont_ = font;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// ---- The sheet

RenameRulesSheet::RenameRulesSheet(FlowBridge &bridge, QWidget *parent) : QDialog(parent), bridge_(bridge) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Rename rules"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    typingPause_.setSingleShot(true);
    typingPause_.setInterval(kTypingPauseMs);
    connect(&typingPause_, &QTimer::timeout, this, &RenameRulesSheet::applyTypedTexts);

    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(kSheetSpacing);

    title_ = new QLabel(QStringLiteral("Rename rules"), this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(headlineFont(font()));
    stack->addWidget(title_);

    explanation_ = new QLabel(
        QStringLiteral("Rules run top to bottom; the first rule whose conditions all match renames the row."), this);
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
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setObjectName(QStringLiteral("doneButton"));
    done_->setAccessibleName(done_->text());
    done_->setAutoDefault(false);
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done_);
    stack->addLayout(buttons);

    connect(&bridge_, &FlowBridge::changed, this, [this](const flow::FieldSet &fields) {
        using flow::FlowField;
        if (fields.has(FlowField::selectedProfile) || fields.has(FlowField::profiles) ||
            fields.has(FlowField::sheetGrids) || fields.has(FlowField::selectedSheetIndex) ||
            fields.has(FlowField::headerRowIndex))
            refresh();
    });

    applyColours();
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
    ruleList_->setAccessibleName(QStringLiteral("Rename rules"));
    ruleList_->setSelectionMode(QAbstractItemView::SingleSelection);
    ruleList_->setAlternatingRowColors(false);
    ruleList_->setTextElideMode(Qt::ElideRight);
    connect(ruleList_, &QListWidget::currentRowChanged, this, &RenameRulesSheet::ruleRowChosen);
    layout->addWidget(ruleList_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kListButtonSpacing);
    addRule_ = iconButton(QStringLiteral("addRule"), QStringLiteral("Add a rule"), column);
    deleteRule_ = iconButton(QStringLiteral("deleteRule"), QStringLiteral("Delete the selected rule"), column);
    moveUp_ = iconButton(QStringLiteral("moveRuleUp"), QStringLiteral("Move up (runs earlier)"), column);
    moveDown_ = iconButton(QStringLiteral("moveRuleDown"), QStringLiteral("Move down (runs later)"), column);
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

QWidget *RenameRulesSheet::makeEditor() {
    editorScroll_ = new EditorScrollArea(editorStack_);
    editorScroll_->setObjectName(QStringLiteral("editor"));
    editorScroll_->setWidgetResizable(true);
    editorScroll_->setFrameShape(QFrame::NoFrame);
    editorScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editorScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *content = new QWidget(editorScroll_);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kEditorSpacing);

    name_ = textField(QStringLiteral("ruleName"), QStringLiteral("Rule name"), content);
    name_->setMaximumWidth(kNameFieldMaximumWidth);
    layout->addWidget(name_);

    conditionsLabel_ = new QLabel(QStringLiteral("Conditions (all must match)"), content);
    conditionsLabel_->setFont(subheadlineFont(font()));
    layout->addWidget(conditionsLabel_);

    conditionLayout_ = new QVBoxLayout;
    conditionLayout_->setContentsMargins(0, 0, 0, 0);
    conditionLayout_->setSpacing(kEditorSpacing);
    layout->addLayout(conditionLayout_);

    addCondition_ = new QPushButton(QStringLiteral("Add Condition"), content);
    addCondition_->setObjectName(QStringLiteral("addCondition"));
    addCondition_->setAccessibleName(addCondition_->text());
    // Return belongs to Done.
    addCondition_->setAutoDefault(false);
    connect(addCondition_, &QPushButton::clicked, this,
            [this] { editSelectedRule([this](RenameRule &rule) { rule.conditions.push_back(makeCondition()); }); });
    layout->addWidget(addCondition_, 0, Qt::AlignLeft);

    setLabel_ = new QLabel(QStringLiteral("Set"), content);
    setLabel_->setFont(subheadlineFont(font()));
    layout->addWidget(setLabel_);

    auto *setBox = new QWidget(content);
    setBox->setMaximumWidth(kSetGridMaximumWidth);
    auto *grid = new QGridLayout(setBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kSetGridColumnSpacing);
    grid->setVerticalSpacing(kSetGridRowSpacing);
    payee_ = textField(QStringLiteral("payeeTemplate"), QStringLiteral("leave as is"), setBox);
    payee_->setAccessibleName(QStringLiteral("Payee"));
    memo_ = textField(QStringLiteral("memoTemplate"), QStringLiteral("leave as is"), setBox);
    memo_->setAccessibleName(QStringLiteral("Memo"));
    auto *payeeLabel = new QLabel(QStringLiteral("Payee"), setBox);
    payeeLabel->setBuddy(payee_);
    auto *memoLabel = new QLabel(QStringLiteral("Memo"), setBox);
    memoLabel->setBuddy(memo_);
    grid->addWidget(payeeLabel, 0, 0);
    grid->addWidget(payee_, 0, 1);
    grid->addWidget(memoLabel, 1, 0);
    grid->addWidget(memo_, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(setBox);

    hint_ = new QLabel(QStringLiteral("Plain text, or use {Column name} to insert a column's value."), content);
    hint_->setFont(captionFont(font()));
    hint_->setWordWrap(true);
    layout->addWidget(hint_);
    layout->addStretch();

    for (QLineEdit *field : {name_, payee_, memo_}) {
        connect(field, &QLineEdit::textEdited, this, &RenameRulesSheet::textTyped);
        connect(field, &QLineEdit::editingFinished, this, &RenameRulesSheet::applyTypedTexts);
    }

    editorScroll_->setWidget(content);
    return editorScroll_;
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
    inside->setContentsMargins(1 + kPreviewInnerMargin, 1 + kPreviewInnerMargin, 1 + kPreviewInnerMargin,
                               1 + kPreviewInnerMargin);
    previewModel_ = new RenameRulePreviewModel(this);
    previewTable_ = new QTableView(frame);
    previewTable_->setObjectName(QStringLiteral("previewTable"));
    previewTable_->setAccessibleName(QStringLiteral("Preview"));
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
    previewTable_->horizontalHeader()->setStretchLastSection(false);
    previewTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    inside->addWidget(previewTable_);
    layout->addWidget(frame, 1);
    return previewArea_;
}

QWidget *RenameRulesSheet::editor() const { return editorScroll_; }

QStringList RenameRulesSheet::issueTexts() const {
    QStringList texts;
    for (const QLabel *label : issues_->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!label->isHidden()) texts << label->text();
    }
    return texts;
}

QStringList RenameRulesSheet::issuesOf(const RenameRule &rule, import::RowView headerRow,
                                       const mapping::AmountFormat &format) {
    QStringList issues;
    for (const std::string &message : mapping::conditionIssues(rule, headerRow, format)) issues << qs(message);
    for (const std::string &message : mapping::templateIssues(rule, headerRow)) issues << qs(message);
    if (base::isBlank(rule.payeeTemplate) && base::isBlank(rule.memoTemplate)) issues << kNeitherPayeeNorMemo;
    return issues;
}

// ---- Reading and writing the rules

// A combo box's list is a window of its own, which the bridge's hold on input may not cover.
bool RenameRulesSheet::canEdit() const { return !bridge_.isBusy(); }

std::vector<RenameRule> RenameRulesSheet::currentRules() const {
    const auto &selected = bridge_.flow().selectedProfile();
    std::vector<RenameRule> rules = selected ? selected->renameRules : std::vector<RenameRule>{};
    if (!editorRuleID_) return rules;
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const RenameRule &r) { return r.id == *editorRuleID_; });
    if (rule == rules.end()) return rules;
    if (name_->isModified()) rule->name = name_->text().toStdString();
    if (payee_->isModified()) rule->payeeTemplate = payee_->text().toStdString();
    if (memo_->isModified()) rule->memoTemplate = memo_->text().toStdString();
    for (const RenameConditionRow *row : conditionRows_) {
        for (RenameCondition &condition : rule->conditions) {
            if (condition.id == row->conditionID()) row->overlayTypedTexts(condition);
        }
    }
    return rules;
}

void RenameRulesSheet::writeRules(std::vector<RenameRule> rules) {
    typingPause_.stop();
    for (QLineEdit *field : {name_, payee_, memo_}) field->setModified(false);
    for (RenameConditionRow *row : conditionRows_) row->clearTyping();

    const flow::ConversionFlowViewModel &flow = bridge_.flow();
    const auto &selected = flow.selectedProfile();
    if ((selected ? selected->renameRules : std::vector<RenameRule>{}) == rules) {
        refresh();
        return;
    }
    // The first edit with no profile in use starts an unsaved one, as every other edit does.
    mapping::MappingProfile profile = selected ? *selected : mapping::MappingProfile::blank();
    profile.renameRules = rules;
    const bool saved = std::any_of(flow.profiles().begin(), flow.profiles().end(),
                                   [&](const mapping::MappingProfile &p) { return p.id == profile.id; });
    bridge_.setSelectedProfile(std::move(profile));
    // Rules of a saved profile are kept at once: they are the kind of edit made while looking at
    // one file and expected to hold for the next, without a separate save of the profile.
    if (saved) bridge_.saveRenameRules(rules);
}

void RenameRulesSheet::applyTypedTexts() {
    if (!canEdit()) {
        // The flow is being changed on another thread: the typing waits for it.
        typingPause_.start();
        return;
    }
    typingPause_.stop();
    const bool typed = name_->isModified() || payee_->isModified() || memo_->isModified() ||
                       std::any_of(conditionRows_.begin(), conditionRows_.end(), [](const RenameConditionRow *row) {
                           return row->valueField()->isModified() || row->upperField()->isModified();
                       });
    if (!typed) return;
    writeRules(currentRules());
}

void RenameRulesSheet::textTyped() {
    if (!refreshing_) typingPause_.start();
}

std::optional<std::size_t> RenameRulesSheet::selectedPosition(const std::vector<RenameRule> &rules) const {
    if (!selectedRuleID_) return std::nullopt;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].id == *selectedRuleID_) return i;
    }
    return std::nullopt;
}

void RenameRulesSheet::editSelectedRule(const std::function<void(RenameRule &)> &change) {
    if (!canEdit()) return;
    std::vector<RenameRule> rules = currentRules();
    const auto position = selectedPosition(rules);
    if (!position) return;
    change(rules[*position]);
    writeRules(std::move(rules));
}

void RenameRulesSheet::editCondition(const base::Uuid &conditionID,
                                     const std::function<void(RenameCondition &)> &change) {
    editSelectedRule([&](RenameRule &rule) {
        for (RenameCondition &condition : rule.conditions) {
            if (condition.id == conditionID) change(condition);
        }
    });
}

RenameRule RenameRulesSheet::makeRule() const {
    RenameRule rule;
    rule.id = base::Uuid::random();
    rule.name = "New rule";
    rule.conditions.push_back(makeCondition());
    return rule;
}

RenameCondition RenameRulesSheet::makeCondition() const {
    const import::RowView header = bridge_.flow().headerRow();
    RenameCondition condition;
    condition.id = base::Uuid::random();
    condition.columnIndex = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (!base::isBlank(header[i])) {
            condition.columnIndex = static_cast<int>(i);
            break;
        }
    }
    if (static_cast<std::size_t>(condition.columnIndex) < header.size())
        condition.headerName = trimmed(header[std::size_t(condition.columnIndex)]);
    condition.op = RenameOperator::contains;
    return condition;
}

void RenameRulesSheet::addRule() {
    if (!canEdit()) return;
    std::vector<RenameRule> rules = currentRules();
    RenameRule rule = makeRule();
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
        selectedRuleID_ = rules[std::min(*position, rules.size() - 1)].id;
    }
    writeRules(std::move(rules));
}

void RenameRulesSheet::moveRule(int step) {
    if (!canEdit()) return;
    std::vector<RenameRule> rules = currentRules();
    const auto position = selectedPosition(rules);
    if (!position) return;
    const auto target = static_cast<std::ptrdiff_t>(*position) + step;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(rules.size())) return;
    std::swap(rules[*position], rules[std::size_t(target)]);
    writeRules(std::move(rules));
}

void RenameRulesSheet::ruleRowChosen(int row) {
    if (refreshing_ || row < 0 || !canEdit()) return;
    const auto &selected = bridge_.flow().selectedProfile();
    if (!selected || row >= static_cast<int>(selected->renameRules.size())) return;
    const base::Uuid chosen = selected->renameRules[std::size_t(row)].id;
    if (selectedRuleID_ == chosen) return;
    // What was typed belongs to the rule being left.
    applyTypedTexts();
    selectedRuleID_ = chosen;
    refresh();
}

// ---- Showing

void RenameRulesSheet::showEvent(QShowEvent *event) {
    const auto &selected = bridge_.flow().selectedProfile();
    if (!bridge_.isBusy() && selected && !selected->renameRules.empty() &&
        !selectedPosition(selected->renameRules)) {
        selectedRuleID_ = selected->renameRules.front().id;
        refresh();
    }
    QDialog::showEvent(event);
}

void RenameRulesSheet::done(int result) {
    applyTypedTexts();
    QDialog::done(result);
}

void RenameRulesSheet::refresh() {
    if (!canEdit()) return;
    const flow::ConversionFlowViewModel &flow = bridge_.flow();
    const auto &selected = flow.selectedProfile();
    static const std::vector<RenameRule> none;
    const std::vector<RenameRule> &rules = selected ? selected->renameRules : none;
    const auto position = selectedPosition(rules);
    const RenameRule *rule = position ? &rules[*position] : nullptr;

    refreshing_ = true;
    refreshList(rules);
    refreshEditor(rule);
    refreshIssues(rule);
    refreshPreview(rule);
    bottom_->setVisible(rule != nullptr);
    // With a rule, the editor takes the height it needs (scrolling below its minimum) and the
    // preview the rest; without one, the prompt is centred in all of it.
    stack_->setStretchFactor(topArea_, rule != nullptr ? 0 : 1);
    editorScroll_->updateGeometry();
    refreshing_ = false;
}

void RenameRulesSheet::refreshList(const std::vector<RenameRule> &rules) {
    const QSignalBlocker block(ruleList_);
    while (ruleList_->count() > static_cast<int>(rules.size())) delete ruleList_->takeItem(ruleList_->count() - 1);
    while (ruleList_->count() < static_cast<int>(rules.size())) ruleList_->addItem(QString());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const QString name = rules[i].name.empty() ? QStringLiteral("Untitled rule") : qs(rules[i].name);
        const QString text = QString::number(i + 1) + QStringLiteral(". ") + name;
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
    moveDown_->setEnabled(position && *position + 1 < rules.size());
}

void RenameRulesSheet::refreshEditor(const RenameRule *rule) {
    if (rule == nullptr) {
        const auto &selected = bridge_.flow().selectedProfile();
        const bool empty = !selected || selected->renameRules.empty();
        noRuleText_->setText(empty ? QStringLiteral("No rules yet. Click + to add one.")
                                   : QStringLiteral("Select a rule to edit it."));
        editorStack_->setCurrentWidget(noRuleText_);
        editorRuleID_.reset();
        for (RenameConditionRow *row : conditionRows_) {
            row->hide();
            row->deleteLater();
        }
        conditionRows_.clear();
        return;
    }

    editorStack_->setCurrentWidget(editorScroll_);
    if (editorRuleID_ != rule->id) {
        // Another rule: anything typed was written before the selection moved.
        for (QLineEdit *field : {name_, payee_, memo_}) field->setModified(false);
        editorRuleID_ = rule->id;
        editorScroll_->verticalScrollBar()->setValue(0);
    }
    showText(name_, rule->name);
    showText(payee_, rule->payeeTemplate);
    showText(memo_, rule->memoTemplate);

    // Rows are kept by condition id, so a field being typed in keeps its place and focus when
    // another condition comes or goes.
    const import::RowView header = bridge_.flow().headerRow();
    std::vector<RenameConditionRow *> rows;
    rows.reserve(rule->conditions.size());
    for (const RenameCondition &condition : rule->conditions) {
        const auto kept = std::find_if(conditionRows_.begin(), conditionRows_.end(), [&](RenameConditionRow *row) {
            return row != nullptr && row->conditionID() == condition.id;
        });
        RenameConditionRow *row = nullptr;
        if (kept != conditionRows_.end()) {
            row = *kept;
            *kept = nullptr;
        } else {
            row = new RenameConditionRow(condition.id, editorScroll_->widget());
            const base::Uuid id = condition.id;
            connect(row, &RenameConditionRow::columnChosen, this, [this, id](int index) {
                editCondition(id, [&](RenameCondition &c) {
                    c.columnIndex = index;
                    const import::RowView headerRow = bridge_.flow().headerRow();
                    if (index >= 0 && static_cast<std::size_t>(index) < headerRow.size())
                        c.headerName = trimmed(headerRow[std::size_t(index)]);
                });
            });
            connect(row, &RenameConditionRow::operatorChosen, this,
                    [this, id](RenameOperator op) { editCondition(id, [&](RenameCondition &c) { c.op = op; }); });
            connect(row, &RenameConditionRow::textTyped, this, &RenameRulesSheet::textTyped);
            connect(row, &RenameConditionRow::textFinished, this, &RenameRulesSheet::applyTypedTexts);
            connect(row, &RenameConditionRow::removeClicked, this, [this, id] {
                editSelectedRule([&](RenameRule &r) {
                    if (r.conditions.size() < 2) return;
                    std::erase_if(r.conditions, [&](const RenameCondition &c) { return c.id == id; });
                });
            });
        }
        row->showCondition(condition, header, rule->conditions.size() > 1);
        rows.push_back(row);
    }
    for (RenameConditionRow *gone : conditionRows_) {
        if (gone == nullptr) continue;
        // Possibly the sender of the click that removed it.
        gone->hide();
        gone->deleteLater();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (conditionLayout_->indexOf(rows[i]) != static_cast<int>(i)) {
            conditionLayout_->removeWidget(rows[i]);
            conditionLayout_->insertWidget(static_cast<int>(i), rows[i]);
        }
        rows[i]->setVisible(true);
    }
    conditionRows_ = std::move(rows);
    // Tab order follows reading order.
    QWidget *previous = name_;
    for (RenameConditionRow *row : conditionRows_) {
        for (QWidget *next : std::initializer_list<QWidget *>{row->columnPicker(), row->operatorPicker(),
                                                              row->valueField(), row->upperField(),
                                                              row->removeButton()}) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
    setTabOrder(previous, addCondition_);
    setTabOrder(addCondition_, payee_);
    setTabOrder(payee_, memo_);
}

void RenameRulesSheet::refreshIssues(const RenameRule *rule) {
    const auto &selected = bridge_.flow().selectedProfile();
    const QStringList issues =
        rule ? issuesOf(*rule, bridge_.flow().headerRow(), selected ? selected->amountFormat : mapping::AmountFormat{})
             : QStringList{};
    if (issues == issueTexts()) {
        issues_->setVisible(!issues.isEmpty());
        return;
    }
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
    previewSummary_->setText(QStringLiteral("Preview: ") + QString::number(previewModel_->matchCount()) +
                             QStringLiteral(" of ") + QString::number(previewModel_->totalCount()) +
                             QStringLiteral(" rows match this rule"));
    if (redone) {
        // Columns as wide as their widest cell among the first rows, plus the gap between them.
        previewTable_->resizeColumnsToContents();
        QHeaderView *header = previewTable_->horizontalHeader();
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, header->sectionSize(section) + kPreviewColumnSpacing);
    }
}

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
    setTextColour(hint_, secondary);
    const QColor red = appRed(colours);
    for (QLabel *label : issues_->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) setTextColour(label, red);

    addRule_->setIcon(glyphIcon(Glyph::plus, this));
    deleteRule_->setIcon(glyphIcon(Glyph::minus, this));
    moveUp_->setIcon(glyphIcon(Glyph::arrowUp, this));
    moveDown_->setIcon(glyphIcon(Glyph::arrowDown, this));
    for (RenameConditionRow *row : conditionRows_) row->refreshIcons();

    const QFont caption = captionFont(font());
    previewTable_->setFont(caption);
    QFont bold = caption;
    bold.setBold(true);
    previewTable_->horizontalHeader()->setFont(bold);
    previewModel_->setHeaderFont(bold);
    previewModel_->setColours(colours.color(QPalette::Text), secondary, appGreen(colours));
    previewTable_->verticalHeader()->setDefaultSectionSize(QFontMetrics(caption).height() + kPreviewRowSpacing);
}

void RenameRulesSheet::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        applyColours();
}

} // namespace tv::ui
