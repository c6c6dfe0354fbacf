#include "ui/models/raw_grid_model.h"

#include "ui/look/app_colours.h"
#include "ui/look/icons.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <climits>
#include <limits>

namespace tv::ui {

namespace {

// Bytes of a cell shown: a cell of megabytes cannot be seen whole in a grid anyway, and turning it
// into text for every paint would take seconds. A longer cell ends in an ellipsis.
constexpr std::size_t shownBytes = 10'000;
constexpr std::size_t shownColumns = 1'000'000;

QString cellText(std::string_view text) {
    if (text.size() <= shownBytes) return QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::size_t end = shownBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end; // a character's start
    return QString::fromUtf8(text.data(), qsizetype(end)) + QChar(0x2026);
}

} // namespace

RawGridModel::RawGridModel(const flow::ConversionFlowViewModel &flow, QObject *parent)
    : QAbstractTableModel(parent), flow_(flow) {
    readGrid();
}

const import::SheetGrid *RawGridModel::grid() const { return suspended_ ? nullptr : flow_.currentGrid(); }

// The width is found here, once per grid, in one pass over the rows' cell counts: a million-row
// grid must not be walked again for every columnCount() the view asks.
void RawGridModel::readGrid() {
    rows_ = 0;
    width_ = 0;
    headerRow_ = 0;
    font_ = captionFont(QGuiApplication::font());
    const auto *g = grid();
    if (g == nullptr) return;
    rows_ = std::min<std::size_t>(g->rowCount(), INT_MAX);
    for (std::size_t r = 0; r < rows_; ++r) width_ = std::max(width_, g->row(r).size());
    // The grid's positions are ints: 50 million columns of a hundred pixels would overflow them
    // and draw nothing. Columns past the first million are not shown.
    width_ = std::min<std::size_t>(width_, shownColumns);
    headerRow_ = shownHeaderRow();
}

std::size_t RawGridModel::shownHeaderRow() const {
    // A file without a header row marks none.
    return flow_.hasHeaderRow() ? flow_.headerRowIndex() : std::numeric_limits<std::size_t>::max();
}

std::optional<std::size_t> RawGridModel::headerRow() const {
    if (grid() == nullptr || headerRow_ >= rows_) return std::nullopt;
    return headerRow_;
}

int RawGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int RawGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(1 + width_);
}

QIcon RawGridModel::markerIcon(bool header) const {
    const QPalette palette = QGuiApplication::palette();
    const QColor colour = header ? palette.color(QPalette::Highlight) : secondaryText(palette);
    CachedIcon &cached = header ? headerIcon_ : otherIcon_;
    if (cached.icon.isNull() || cached.colour != colour) {
        cached.colour = colour;
        cached.icon = symbolIcon(header ? Symbol::checkmarkCircleFill : Symbol::circle, colour);
    }
    return cached.icon;
}

namespace {

bool hiddenInWorkbook(const import::SheetGrid &grid, std::size_t row) {
    const auto &hidden = grid.readingNotes().hiddenRows;
    return !hidden.empty() && std::binary_search(hidden.begin(), hidden.end(), row);
}

} // namespace

QVariant RawGridModel::data(const QModelIndex &index, int role) const {
    const auto *g = grid();
    if (!index.isValid() || index.model() != this || g == nullptr) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= rows_ || row >= g->rowCount()) return {};
    const bool header = row == headerRow_;

    if (role == Qt::BackgroundRole) {
        if (!header) return {};
        QColor tint = QGuiApplication::palette().color(QPalette::Highlight);
        tint.setAlpha(38);
        return tint;
    }
    if (role == Qt::FontRole) return font_;

    if (index.column() == markerColumn) {
        switch (role) {
        case Qt::DecorationRole: return markerIcon(header);
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: return tr("Mark this row as the header");
        case Qt::AccessibleDescriptionRole: return header ? tr("Header row") : QString();
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        default: return {};
        }
    }

    const auto cell = static_cast<std::size_t>(index.column() - 1);
    const import::RowView cells = g->row(row);
    if (cell >= cells.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return cellText(cells[cell]);
    case Qt::TextAlignmentRole: return int(Qt::AlignLeading | Qt::AlignVCenter);
    // Rows the workbook hides (pending rows, say) are shown dimmed, with a word why.
    case Qt::ForegroundRole:
        if (hiddenInWorkbook(*g, row)) return QGuiApplication::palette().color(QPalette::PlaceholderText);
        return {};
    case Qt::ToolTipRole:
        if (hiddenInWorkbook(*g, row)) return tr("This row is hidden in the workbook");
        return {};
    default: return {};
    }
}

Qt::ItemFlags RawGridModel::flags(const QModelIndex &index) const {
    const auto *g = grid();
    if (!index.isValid() || index.model() != this || g == nullptr) return Qt::NoItemFlags;
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= rows_ || row >= g->rowCount()) return Qt::NoItemFlags;
    if (index.column() == markerColumn) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Past the end of a short row there is no cell: nothing to select or navigate to.
    if (static_cast<std::size_t>(index.column() - 1) >= g->row(row).size()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void RawGridModel::emitRowChanged(std::size_t row) {
    if (row >= rows_) return;
    emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1),
                     {Qt::DecorationRole, Qt::BackgroundRole, Qt::AccessibleDescriptionRole});
}

void RawGridModel::flowChanged(const flow::FieldSet &changed) {
    if (suspended_) return;
    if (changed.has(flow::FlowField::sheetGrids) || changed.has(flow::FlowField::selectedSheetIndex)) {
        beginResetModel();
        readGrid();
        endResetModel();
        return;
    }
    // A profile saying the file has no header row changes which row is marked.
    if (changed.has(flow::FlowField::headerRowIndex) || changed.has(flow::FlowField::selectedProfile)) {
        const std::size_t previous = headerRow_;
        headerRow_ = shownHeaderRow();
        emitRowChanged(previous);
        if (headerRow_ != previous) emitRowChanged(headerRow_);
    }
}

// The reset is finished at once on both sides rather than held open across the other thread's
// work: a view painting in between would otherwise ask a model whose row count it does not know.
void RawGridModel::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    if (suspended) emit suspensionChanged(true);
    beginResetModel();
    suspended_ = suspended;
    readGrid();
    endResetModel();
    if (!suspended) emit suspensionChanged(false);
}

} // namespace tv::ui
