#include "ui/convert/raw_grid_view.h"

#include "ui/models/raw_grid_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::ui {

namespace {

// Rows looked at to size the columns of a large grid (plus the header row).
constexpr int sampleRows = 2000;
// Columns measured when a grid arrives; the others are measured when scrolled into view. Every
// section resized costs the header a pass over all sections, so a grid of near a million columns
// has only about a screenful measured at first.
constexpr int measuredColumns = 300;
constexpr int measuredColumnsOfAHugeGrid = 40;
constexpr int hugeGridColumns = 400'000;
// Cells measured at most in one go (a few tens of milliseconds): a sample of a very wide grid
// looks at fewer rows.
constexpr long long cellBudget = 200'000;
// Characters of a cell measured: a longer text is as wide as a column can usefully be.
constexpr int measuredCharacters = 1000;
// A column never gets wider than this, whatever its text (the header's lengths are ints).
constexpr int widestColumn = 20'000;
constexpr int iconSide = 16;

// Draws a cell the way the grid is laid out: the row's tint with a gap to the next row, the text
// (or the marker) inset by the row margin, unelided, in the model's font. Drawing it here rather
// than through the style keeps the measured column widths exact: a style adds margins of its own.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const QVariant tint = index.data(Qt::BackgroundRole);
        if (tint.canConvert<QColor>())
            painter->fillRect(option.rect.adjusted(0, RawGridView::rowGap / 2, 0, -(RawGridView::rowGap / 2)),
                              tint.value<QColor>());

        const QRect inner = option.rect.adjusted(RawGridView::rowMargin, 0, -RawGridView::rowMargin, 0);
        if (index.column() == RawGridModel::markerColumn) {
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            QRect iconRect(0, 0, iconSide, iconSide);
            iconRect.moveCenter(inner.center());
            icon.paint(painter, iconRect);
        } else {
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty()) {
                painter->save();
                painter->setFont(index.data(Qt::FontRole).value<QFont>());
                const bool enabled = (option.state & QStyle::State_Enabled) != 0;
                // The model's colour (rows the workbook hides are dimmed), else the text colour.
                const QVariant foreground = index.data(Qt::ForegroundRole);
                painter->setPen(enabled && foreground.canConvert<QColor>()
                                    ? foreground.value<QColor>()
                                    : option.palette.color(enabled ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
                painter->drawText(inner, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text);
                painter->restore();
            }
        }

        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(option.widget);
            focus.rect = option.rect.adjusted(1, RawGridView::rowGap / 2, -1, -(RawGridView::rowGap / 2));
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = option.palette.color(QPalette::Base);
            const QStyle *style = option.widget != nullptr ? option.widget->style() : nullptr;
            if (style != nullptr) style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }
};

} // namespace

RawGridView::RawGridView(const flow::ConversionFlowViewModel &flow, QWidget *parent)
    : QWidget(parent), model_(new RawGridModel(flow, this)), table_(new QTableView(this)) {
    setAccessibleName(tr("Source grid"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // room for the border painted around the grid
    layout->addWidget(table_);

    table_->setModel(model_);
    table_->setItemDelegate(new GridCellDelegate(table_));
    table_->setFrameShape(QFrame::NoFrame);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setTabKeyNavigation(false);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setIconSize(QSize(iconSide, iconSide));
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setMinimumSectionSize(2 * rowMargin);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->setAccessibleName(tr("Source grid"));
    table_->setAccessibleDescription(tr("The sheet as read. Click a row's marker to use that row as the header row."));
    table_->installEventFilter(this);

    connect(table_, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == RawGridModel::markerColumn) chooseRow(index.row());
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &RawGridView::gridReset);
    connect(model_, &RawGridModel::suspensionChanged, this, &RawGridView::holdPlace);
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &RawGridView::measureShownColumns);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // A new header row far down the sheet widens the columns for that row; a notice
                // covering many rows is no reason to measure them all.
                if (bottomRight.row() - topLeft.row() < 16) widenForRows(topLeft.row(), bottomRight.row());
            });

    applyRowHeight();
    measureColumns();
}

// A new grid starts at its top left; a grid back from a suspension is put back where it was by
// holdPlace, which runs after this.
void RawGridView::gridReset() {
    measureColumns();
    table_->scrollToTop();
    table_->horizontalScrollBar()->setValue(0);
}

void RawGridView::holdPlace(bool suspended) {
    if (suspended) {
        const QModelIndex current = table_->currentIndex();
        heldPlace_ = Place{table_->horizontalScrollBar()->value(), table_->verticalScrollBar()->value(),
                           current.row(), current.column()};
        return;
    }
    if (!heldPlace_) return;
    const Place place = *heldPlace_;
    heldPlace_.reset();
    table_->doItemsLayout(); // the scroll ranges of the rows just read, before the values go in
    const QModelIndex current = model_->index(place.currentRow, place.currentColumn);
    if (current.isValid()) table_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    table_->horizontalScrollBar()->setValue(place.horizontal);
    table_->verticalScrollBar()->setValue(place.vertical);
}

void RawGridView::chooseRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    emit model_->headerRowChosen(static_cast<std::size_t>(row));
}

bool RawGridView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = table_->currentIndex();
        const bool press = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select ||
                           key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (press && key->modifiers() == Qt::NoModifier && current.isValid() &&
            current.column() == RawGridModel::markerColumn) {
            chooseRow(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RawGridView::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    QColor grey(Qt::gray);
    grey.setAlphaF(0.3f);
    painter.setPen(QPen(grey, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void RawGridView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        applyRowHeight();
        measureColumns();
    }
}

int RawGridView::rowsHeight() const {
    const long long rows = model_->rowCount();
    const auto *layout = this->layout();
    const QMargins margins = layout != nullptr ? layout->contentsMargins() : QMargins();
    long long height = rows * table_->verticalHeader()->defaultSectionSize() + 2LL * table_->frameWidth() +
                       margins.top() + margins.bottom();
    const int viewWidth = width() - margins.left() - margins.right() - 2 * table_->frameWidth();
    if (table_->horizontalHeader()->length() > viewWidth)
        height += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_);
    return static_cast<int>(std::min<long long>(height, 1'000'000));
}

void RawGridView::applyRowHeight() {
    const QFontMetrics metrics(model_->font());
    const int content = std::max(metrics.height(), iconSide);
    table_->verticalHeader()->setDefaultSectionSize(content + 2 * rowMargin + rowGap);
}

void RawGridView::measureColumns() {
    const int columns = model_->columnCount();
    const QFontMetrics metrics(model_->font());
    defaultWidth_ = metrics.horizontalAdvance(QLatin1Char('0')) * 12 + 2 * rowMargin;
    widths_.assign(std::size_t(columns), -1);
    if (columns > 0) widths_[0] = iconSide;
    // Sections not resized take the default: one call for all of them instead of one each.
    auto *header = table_->horizontalHeader();
    header->setDefaultSectionSize(defaultWidth_);
    const int measured = columns > hugeGridColumns ? measuredColumnsOfAHugeGrid : measuredColumns;
    measureColumnRange(1, std::min(columns, measured + 1) - 1);
    if (columns > 0) applyWidths(0, 0);
    applyRowHeight();
}

void RawGridView::measureShownColumns() {
    const int columns = model_->columnCount();
    if (columns <= 1 || std::size_t(columns) != widths_.size()) return;
    const int left = std::max(1, table_->columnAt(0));
    int right = table_->columnAt(table_->viewport()->width() - 1);
    if (right < 0) right = columns - 1;
    // A little ahead of the view, so that a slow scroll rarely sees a column change its width.
    measureColumnRange(left, std::min(columns - 1, right + 16));
}

void RawGridView::measureColumnRange(int first, int last) {
    if (first > last || last >= int(widths_.size())) return;
    std::vector<int> pending;
    for (int column = first; column <= last; ++column)
        if (widths_[std::size_t(column)] < 0) pending.push_back(column);
    if (pending.empty()) return;
    for (const int column : pending) widths_[std::size_t(column)] = 0;
    const QFontMetrics metrics(model_->font());
    const auto widen = [&](int row) {
        for (const int column : pending) {
            QString text = model_->data(model_->index(row, column), Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            if (text.size() > measuredCharacters) text.truncate(measuredCharacters);
            int &width = widths_[std::size_t(column)];
            width = std::min(widestColumn, std::max(width, metrics.horizontalAdvance(text)));
        }
    };
    const long long perRow = std::max<long long>(1, static_cast<long long>(pending.size()));
    const int rows = static_cast<int>(std::clamp<long long>(cellBudget / perRow, 1, sampleRows));
    for (int row = 0; row < std::min(model_->rowCount(), rows); ++row) widen(row);
    if (const auto header = model_->headerRow(); header && int(*header) >= rows) widen(int(*header));
    for (const int column : pending) applyWidths(column, column);
}

void RawGridView::widenForRows(int first, int last) {
    const int columns = model_->columnCount();
    if (first < 0 || last < first || std::size_t(columns) != widths_.size()) return;
    const QFontMetrics metrics(model_->font());
    for (int row = first; row <= last; ++row)
        for (int column = 1; column < columns; ++column) {
            int &width = widths_[std::size_t(column)];
            if (width < 0) continue; // measured when it comes into view, this row included
            QString text = model_->data(model_->index(row, column), Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            if (text.size() > measuredCharacters) text.truncate(measuredCharacters);
            const int wider = std::min(widestColumn, std::max(width, metrics.horizontalAdvance(text)));
            if (wider != width) {
                width = wider;
                applyWidths(column, column);
            }
        }
}

void RawGridView::applyWidths(int first, int last) {
    auto *header = table_->horizontalHeader();
    for (int column = first; column <= last; ++column) {
        const int measured = widths_[std::size_t(column)];
        if (measured < 0) continue;
        const int width = measured + 2 * rowMargin;
        if (header->sectionSize(column) != width) header->resizeSection(column, width);
    }
}

} // namespace tv::ui
