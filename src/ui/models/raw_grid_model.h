// The opened sheet as read, for the source grid: column 0 holds each row's header marker, the
// columns after it the row's cells. Reads the flow on demand and never writes it: a click on a
// marker comes out as headerRowChosen, which the window forwards to the flow.
#pragma once

#include "flow/conversion_flow.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>

#include <cstddef>

namespace tv::ui {

class RawGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int markerColumn = 0;

    explicit RawGridModel(const flow::ConversionFlowViewModel &flow, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The widest row's cell count, found once per grid.
    std::size_t cellColumnCount() const { return width_; }
    // The header row as last read from the flow (none while suspended or without a grid).
    std::optional<std::size_t> headerRow() const;
    bool isSuspended() const { return suspended_; }
    // The small caption font every cell is shown in.
    const QFont &font() const { return font_; }

    // What the flow reported as changed: a new grid resets the model, a new header row redraws
    // the old and the new header rows.
    void flowChanged(const flow::FieldSet &changed);
    // While another thread changes the flow the model shows no rows and reads nothing.
    void setSuspended(bool suspended);

signals:
    // The user asked for this row to be the header row (also when it already is).
    void headerRowChosen(std::size_t row);
    // Before the reset that empties the model for a suspension, and after the one that ends it:
    // a view keeps its place in the sheet across the two.
    void suspensionChanged(bool suspended);

private:
    const import::SheetGrid *grid() const;
    void readGrid();
    void emitRowChanged(std::size_t row);
    QIcon markerIcon(bool header) const;

    const flow::ConversionFlowViewModel &flow_;
    bool suspended_ = false;
    std::size_t rows_ = 0;
    std::size_t width_ = 0;
    std::size_t headerRow_ = 0;
    std::size_t shownHeaderRow() const;
    QFont font_;
    // The two marker icons, drawn again only when the palette's colour for them changes.
    struct CachedIcon {
        QColor colour;
        QIcon icon;
    };
    mutable CachedIcon headerIcon_;
    mutable CachedIcon otherIcon_;
};

} // namespace tv::ui
