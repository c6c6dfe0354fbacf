// The opened sheet exactly as read, in a bordered scrolling grid without headings, where the user
// marks the header row: every row starts with a round marker, filled with a check mark on the
// header row, whose row is tinted. A click on a marker (or Space on it) asks for that row.
#pragma once

#include "flow/conversion_flow.h"

#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

class QTableView;

namespace tv::ui {

class RawGridModel;

class RawGridView : public QWidget {
    Q_OBJECT

public:
    // Space inside each row (every side) and between two rows' tints.
    static constexpr int rowMargin = 4;
    static constexpr int rowGap = 2;

    explicit RawGridView(const flow::ConversionFlowViewModel &flow, QWidget *parent = nullptr);

    // The model the window's bridge tells of flow changes; its headerRowChosen is the view's output.
    RawGridModel *model() const { return model_; }
    QTableView *table() const { return table_; }
    // The height that shows every row without scrolling: the rows, the border and, when the
    // columns are wider than the view, the horizontal scroll bar.
    int rowsHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseRow(int row);
    void applyRowHeight();
    // Columns as wide as their widest cell, measured once per grid: on a large grid from its first
    // rows and the header row only, never while painting. A very wide grid has its first columns
    // measured; the others keep a default width until they are scrolled into view.
    void measureColumns();
    void widenForRows(int first, int last);
    // Measures the columns from `first` to `last` not measured yet, within a cell budget.
    void measureColumnRange(int first, int last);
    void measureShownColumns();
    void applyWidths(int first, int last);
    void gridReset();
    void holdPlace(bool suspended);

    RawGridModel *model_;
    QTableView *table_;
    std::vector<int> widths_; // per view column, without the row margins; -1 not measured yet
    int defaultWidth_ = 0;    // of a column not measured yet, with the row margins
    // Where the user was when the model was suspended: a header row chosen far down a large
    // sheet is worked out on another thread, and the grid should not jump back to its top.
    struct Place {
        int horizontal = 0;
        int vertical = 0;
        int currentRow = -1;
        int currentColumn = -1;
    };
    std::optional<Place> heldPlace_;
};

} // namespace tv::ui
