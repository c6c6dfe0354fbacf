#include "ui/convert/mapped_preview_view.h"

#include "flow/preview_summary.h"
#include "ui/look/app_colours.h"
#include "ui/models/mapped_preview_model.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tv::ui {

namespace {

using Column = MappedPreviewModel::Column;

struct ColumnWidth {
    int minimum;
    int ideal;
};
// Exclude is fixed; Payee and Memo stretch over what is left (their entries are unused).
constexpr std::array<ColumnWidth, MappedPreviewModel::columnTotal> columnWidths{{
    {55, 55}, {90, 110}, {60, 0}, {60, 0}, {70, 90}, {140, 230},
}};
constexpr int rowPadding = 6;

// The Exclude cell is a switch: its check box sits in the middle of the cell and the whole cell
// answers a click (or Space), which asks the model for the other state. The other cells are drawn
// as usual.
class ExcludeSwitchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (index.column() != MappedPreviewModel::excludeColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget != nullptr ? widget->style() : QApplication::style();

        // The cell's background and focus without the box, then the box centred.
        QStyleOptionViewItem cell = opt;
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        QStyleOptionViewItem box = opt;
        box.rect = indicatorRect(opt, style, widget);
        box.state &= ~QStyle::State_HasFocus;
        box.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override {
        if (index.column() != MappedPreviewModel::excludeColumn || !(index.flags() & Qt::ItemIsUserCheckable) ||
            !(index.flags() & Qt::ItemIsEnabled))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                   option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
            return toggle(model, index);
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
            return toggle(model, index);
        }
        default: return false;
        }
    }

private:
    static QRect indicatorRect(const QStyleOptionViewItem &opt, const QStyle *style, const QWidget *widget) {
        const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
        const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
        QRect rect(0, 0, width, height);
        rect.moveCenter(opt.rect.center());
        return rect;
    }

    static bool toggle(QAbstractItemModel *model, const QModelIndex &index) {
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

MappedPreviewView::MappedPreviewView(const flow::ConversionFlowViewModel &flow, QWidget *parent)
    : QWidget(parent), model_(new MappedPreviewModel(flow, this)), summary_(new QLabel(this)),
      hintLabel_(new QLabel(this)), table_(new QTableView(this)) {
    setAccessibleName(tr("Mapped preview"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(summary_, 0, Qt::AlignLeading);
    layout->addWidget(hintLabel_, 0, Qt::AlignLeading);
    layout->addWidget(table_, 1);

    summary_->setObjectName(QStringLiteral("previewSummary"));
    summary_->setFont(calloutFont(font()));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hintLabel_->setObjectName(QStringLiteral("previewHints"));
    hintLabel_->setFont(captionFont(font()));
    hintLabel_->setTextFormat(Qt::PlainText);
    hintLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hintLabel_->hide();

    table_->setModel(model_);
    table_->setItemDelegate(new ExcludeSwitchDelegate(table_));
    table_->setAccessibleName(tr("Mapped rows"));
    table_->setMinimumHeight(220);
    table_->setSortingEnabled(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto *header = table_->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(std::min(columnWidths[Column::excludeColumn].minimum,
                                           columnWidths[Column::payeeColumn].minimum));
    for (int column = 0; column < MappedPreviewModel::columnTotal; ++column) {
        switch (column) {
        case Column::excludeColumn:
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, columnWidths[std::size_t(column)].ideal);
            break;
        case Column::payeeColumn:
        case Column::memoColumn: header->setSectionResizeMode(column, QHeaderView::Stretch); break;
        default:
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, columnWidths[std::size_t(column)].ideal);
            break;
        }
    }
    // The header has one minimum for all sections; the wider minimums are kept here.
    connect(header, &QHeaderView::sectionResized, this, [header](int column, int, int size) {
        if (column < 0 || column >= MappedPreviewModel::columnTotal) return;
        const int minimum = columnWidths[std::size_t(column)].minimum;
        if (size < minimum && header->sectionResizeMode(column) == QHeaderView::Interactive)
            header->resizeSection(column, minimum);
    });

    connect(model_, &MappedPreviewModel::summaryChanged, this, &MappedPreviewView::refreshSummary);

    applyRowHeight();
    refreshSummary();
}

void MappedPreviewView::applyRowHeight() {
    const QFontMetrics metrics(font());
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, table_);
    table_->verticalHeader()->setDefaultSectionSize(std::max(metrics.height(), indicator) + rowPadding);
}

void MappedPreviewView::refreshSummary() {
    if (model_->isSuspended()) return;
    const auto &counts = model_->flow().rowSummary();
    summary_->setText(QString::fromStdString(flow::previewSummaryLine(counts)));
    setTextColour(summary_, flow::previewSummaryNeedsAttention(counts) ? appOrange(palette()) : secondaryText(palette()));

    QStringList hints;
    for (const auto &hint : model_->flow().hints()) hints << QString::fromStdString(hint.message);
    if (moreHints) hints << moreHints();
    hintLabel_->setText(hints.join(QLatin1Char('\n')));
    hintLabel_->setVisible(!hints.isEmpty());
    setTextColour(hintLabel_, appOrange(this->palette()));
}

void MappedPreviewView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
        refreshSummary();
        break;
    case QEvent::FontChange:
        summary_->setFont(calloutFont(font()));
        hintLabel_->setFont(captionFont(font()));
        applyRowHeight();
        break;
    default: break;
    }
}

} // namespace tv::ui
