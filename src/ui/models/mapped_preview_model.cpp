/*
 * Presents the flow's mapped rows as a flat, read-only table with one checkable column. It copies
 * no rows: it keeps a row count and looks the row up through rowAt for each request, so the count
 * must be changed inside a model reset to stay in step with the view. A click on a checkbox leaves
 * the model as exclusionToggled, and the result comes back through flowChanged, which repaints as
 * little as the change allows. While suspended the model reports no rows and does not read the
 * flow's.
 */
#include "ui/models/mapped_preview_model.h"

#include "base/text.h"
#include "flow/preview_summary.h"
#include "ui/look/app_colours.h"
#include "ui/support/core_texts.h"
#include "ui/support/qt_text.h"

#include <QDate>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <climits>
#include <variant>

namespace tv::ui {

namespace {

using Status = mapping::RowDiagnostics::RowStatus;

// Day numbers count from 1970-01-01, which is Julian day 2440588.
QDate dateOf(mapping::Day day) { return QDate::fromJulianDay(2440588 + qint64(day.time_since_epoch().count())); }

// The user's short date; without a locale of the user's (C, the default when none is set) the
// short form would give a two-digit year beside the grid's four-digit ones, so it is month/day/year
// written out.
QString previewDateText(const QDate &date, const QLocale &locale) {
    if (locale.language() == QLocale::C) return date.toString(QStringLiteral("M/d/yyyy"));
    return locale.toString(date, QLocale::ShortFormat);
}

QString amountText(const base::Decimal &amount) {
    // Writes into a stack buffer first, as views ask for this text at each repaint. A length of 0
    // means nothing usable was written, and the slower string version is taken.
    char buffer[48];
    if (const std::size_t length = amount.tryWritePlain(buffer, sizeof buffer); length > 0)
        return QString::fromLatin1(buffer, qsizetype(length));
    return QString::fromStdString(amount.toPlainString());
}

// Error red; exported before blue (whether or not it repeats an earlier row: it is left out as
// done already); otherwise a duplicate orange; otherwise excluded in the primary and included in the
// secondary colour. Rows left out by a rule are dimmed as well, and set in italics (see
// MappedPreviewModel::data) so that they are not read as included.
QColor statusColour(const Status &status, const QPalette &palette) {
    if (std::holds_alternative<Status::Error>(status.disposition)) return appRed(palette);
    if (std::holds_alternative<Status::LeftOutByRule>(status.disposition)) return secondaryText(palette);
    if (std::holds_alternative<Status::ExportedBefore>(status.disposition)) return appBlue(palette);
    if (status.duplicateOfRow) return appOrange(palette);
    if (std::holds_alternative<Status::ExcludedByUser>(status.disposition)) return palette.color(QPalette::Text);
    return secondaryText(palette);
}

} // namespace

// Empty cells are skipped and line breaks inside a cell become single spaces: " 12 ", "" and
// "Coffee" over "shop" give "12 · Coffee shop". A row index past the sheet's data gives an empty
// text.
QString MappedPreviewModel::sourceRowText(const mapping::MappedRow &row) const {
    // What a user recognises the row by: its cells as the file has them, on one line.
    const import::RowRange rows = flow_.dataRows();
    if (row.sourceRowIndex >= rows.size()) return {};
    QStringList cells;
    for (const std::string_view cell : rows[row.sourceRowIndex]) {
        const std::string_view text = base::trim(cell);
        if (!text.empty()) cells << toQString(text).simplified();
    }
    return cells.join(QStringLiteral(" \u00B7 "));
}

// Empty for a row with no earlier export, which data takes as the sign to fall back to the cell's
// own text. Otherwise the wording depends on whether the row is currently left out.
QString MappedPreviewModel::exportedBeforeTip(std::size_t position) const {
    const auto *earlier = flow_.exportedBefore(position);
    if (earlier == nullptr) return {};
    const QString file = QString::fromStdString(flow_.exportOf(*earlier).exportedTo);
    if (flow_.rowLeftOut(position))
        return tr("Exported before to %1. Turn off Exclude to export it again, with the FITID it was first "
                  "exported with.")
            .arg(file);
    return tr("Exported before to %1; exported again with the FITID it was first exported with.").arg(file);
}

MappedPreviewModel::MappedPreviewModel(const flow::ConversionFlowViewModel &flow, QObject *parent)
    : QAbstractTableModel(parent), flow_(flow) {
    amountFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont base = QGuiApplication::font();
    // A font is sized in points or in pixels, and the unused measure is -1. Whichever the
    // application font uses is copied, so the fixed-width amounts match the size of the other
    // text.
    if (base.pointSizeF() > 0) amountFont_.setPointSizeF(base.pointSizeF());
    else if (base.pixelSize() > 0) amountFont_.setPixelSize(base.pixelSize());
    // Qt counts rows in int, so a longer list is cut at INT_MAX rather than wrapping to a negative
    // count.
    rows_ = std::min<std::size_t>(flow_.mappedRows().size(), INT_MAX);
}

int MappedPreviewModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int MappedPreviewModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columnTotal; }

// The common gate for reading a row; null means "show nothing". Both sizes are tested because the
// flow's list may already be shorter than rows_ before flowChanged has run. The pointer leads into
// the flow's own list, so it must not be kept beyond the current call.
const mapping::MappedRow *MappedPreviewModel::rowAt(const QModelIndex &index) const {
    if (suspended_ || !index.isValid() || index.model() != this) return nullptr;
    const auto &rows = flow_.mappedRows();
    const auto row = static_cast<std::size_t>(index.row());
    return row < rows_ && row < rows.size() ? &rows[row] : nullptr;
}

// An empty result leaves the colour to the view. Being left out by a rule is tested before the
// error colour.
QVariant MappedPreviewModel::foreground(const mapping::MappedRow &row, int column) const {
    const QPalette palette = QGuiApplication::palette();
    const bool error = row.error() != nullptr;
    const bool leftOut = row.leftOut() != nullptr;
    switch (column) {
    case dateColumn:
    case payeeColumn:
        if (leftOut) return secondaryText(palette);
        return error ? QVariant(appRed(palette)) : QVariant();
    case memoColumn: return secondaryText(palette);
    case statusColumn:
        if (const Status *status = flow_.rowStatuses().find(row.id)) return statusColour(*status, palette);
        return {};
    default: return {};
    }
}

QVariant MappedPreviewModel::data(const QModelIndex &index, int role) const {
    const mapping::MappedRow *row = rowAt(index);
    if (row == nullptr) return {};
    const int column = index.column();
    const mapping::Transaction *transaction = row->transaction();

    switch (role) {
    case Qt::ToolTipRole:
        if (column == statusColumn)
            if (QString told = exportedBeforeTip(static_cast<std::size_t>(index.row())); !told.isEmpty())
                return told;
        // Other cells, and status cells without an earlier export, show their full text as the
        // tooltip, which helps where a column is too narrow for it.
        [[fallthrough]];
    case Qt::DisplayRole:
        switch (column) {
        case dateColumn:
            // Without a transaction there is no date to show, so the row's number tells the user
            // where to look in the file.
            if (transaction == nullptr) return tr("Row %1").arg(flow::previewRowNumber(*row));
            return previewDateText(dateOf(transaction->date), QLocale());
        // The widest text goes here: the payee, or why the row failed, or for a row left out by a
        // rule its source cells, so that it can still be recognised.
        case payeeColumn:
            if (transaction != nullptr) return toQString(transaction->payee);
            if (const auto *error = row->error()) return rowErrorText(*error);
            return sourceRowText(*row);
        case memoColumn: return transaction != nullptr ? toQString(transaction->memo) : QString();
        case amountColumn: return transaction != nullptr ? amountText(transaction->amount) : QString();
        case statusColumn:
            if (const auto *leftOut = row->leftOut()) return tr("Left out by rule \u201C%1\u201D").arg(toQString(leftOut->ruleName));
            if (const Status *status = flow_.rowStatuses().find(row->id)) return rowStatusText(*status);
            return QString();
        default: return {};
        }
    case Qt::CheckStateRole:
        if (column != excludeColumn) return {};
        // Rows exported before are left out until the switch includes them again.
        return flow_.rowLeftOut(static_cast<std::size_t>(index.row())) ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        if (column == excludeColumn) return tr("Exclude");
        // Spoken text is the displayed text. The checkbox column displays none, hence its fixed
        // word above.
        return data(index, Qt::DisplayRole);
    case Qt::ForegroundRole: return foreground(*row, column);
    case Qt::FontRole:
        if (column == amountColumn) return amountFont_;
        if (row->leftOut() != nullptr && (column == payeeColumn || column == statusColumn)) {
            // Only the style is set: the view's own font gives the rest.
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column == amountColumn) return int(Qt::AlignTrailing | Qt::AlignVCenter);
        if (column == excludeColumn) return int(Qt::AlignCenter);
        return int(Qt::AlignLeading | Qt::AlignVCenter);
    default: return {};
    }
}

// Alignment follows data, so a heading stands over its values. Vertical headers get nothing from
// this model.
QVariant MappedPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnTotal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case excludeColumn: return tr("Exclude");
        case dateColumn: return tr("Date");
        case payeeColumn: return tr("Payee");
        case memoColumn: return tr("Memo");
        case amountColumn: return tr("Amount");
        case statusColumn: return tr("Status");
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == amountColumn) return int(Qt::AlignTrailing | Qt::AlignVCenter);
        if (section == excludeColumn) return int(Qt::AlignCenter);
        return int(Qt::AlignLeading | Qt::AlignVCenter);
    }
    return {};
}

// Cells are enabled but not selectable. A row that cannot be read, as during suspension, gets no
// flags at all.
Qt::ItemFlags MappedPreviewModel::flags(const QModelIndex &index) const {
    if (rowAt(index) == nullptr) return Qt::NoItemFlags;
    if (index.column() == excludeColumn) return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

// Stores nothing and sends no dataChanged: it passes the wish on. The box is drawn from the flow's
// state in data, so it changes when the flow does, and a listener that does not act leaves it as
// it was.
bool MappedPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::CheckStateRole || index.column() != excludeColumn || rowAt(index) == nullptr) return false;
    const bool excluded = value.toInt() == Qt::Checked;
    emit exclusionToggled(static_cast<std::size_t>(index.row()), excluded);
    return true;
}

void MappedPreviewModel::flowChanged(const flow::FieldSet &changed) {
    // Nothing is lost by ignoring changes here, since setSuspended(false) resets the model and
    // counts the rows again.
    if (suspended_) return;
    using flow::FlowField;
    // The sheet counts as well as the mapped rows, because sourceRowText reads its cells directly.
    if (changed.has(FlowField::mappedRows) || changed.has(FlowField::sheetGrids) ||
        changed.has(FlowField::selectedSheetIndex)) {
        beginResetModel();
        rows_ = std::min<std::size_t>(flow_.mappedRows().size(), INT_MAX);
        endResetModel();
        emit summaryChanged();
        return;
    }
    if (!changed.has(FlowField::excludedRowIDs)) return;
    // A single toggled row repaints two cells. A change without one such row, or with a position
    // beyond rows_, takes the branch that repaints both columns.
    if (const auto only = changed.onlyExclusionRow(); only && *only < rows_) {
        const int row = static_cast<int>(*only);
        emit dataChanged(index(row, excludeColumn), index(row, excludeColumn), {Qt::CheckStateRole});
        // Exclusion also alters the status: its words, its colour and the tooltip on exporting
        // again. The roles listed are the ones to be fetched anew.
        emit dataChanged(index(row, statusColumn), index(row, statusColumn),
                         {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole, Qt::ForegroundRole});
    } else if (rows_ > 0) {
        // With 3 rows the range is 0 to 2. An empty table must not get here, as the last row would
        // be -1.
        const int last = static_cast<int>(rows_) - 1;
        emit dataChanged(index(0, excludeColumn), index(last, excludeColumn), {Qt::CheckStateRole});
        emit dataChanged(index(0, statusColumn), index(last, statusColumn),
                         {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole, Qt::ForegroundRole});
    }
    emit summaryChanged();
}

// The reset is finished at once on both sides rather than held open across the other thread's
// work: a view painting in between would otherwise ask a model whose row count it does not know.
void MappedPreviewModel::setSuspended(bool suspended) {
    // Calling twice with the same value does no second reset, which would cost the view its scroll
    // position and current cell for nothing.
    if (suspended == suspended_) return;
    beginResetModel();
    suspended_ = suspended;
    // Zero rows keep the view from asking, and the flag makes rowAt refuse calls that come anyway.
    // On resuming, the count is taken afresh from the flow.
    rows_ = suspended ? 0 : std::min<std::size_t>(flow_.mappedRows().size(), INT_MAX);
    endResetModel();
    // Sent after the reset has ended, so a listener reading the model sees the new rows.
    // Suspending sends no signal of its own here.
    if (!suspended) emit summaryChanged();
}

} // namespace tv::ui
