// What the export will contain: a one-line summary of the counts above a table of the mapped rows,
// each with an Exclude switch and its status. Holds nothing of its own: the table reads the flow
// through its model, and the summary is read again whenever the model says the counts may have
// changed.
#pragma once

#include "flow/conversion_flow.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QTableView;

namespace tv::ui {

class MappedPreviewModel;
class PreviewHintsView;

class MappedPreviewView : public QWidget {
    Q_OBJECT

public:
    explicit MappedPreviewView(const flow::ConversionFlowViewModel &flow, QWidget *parent = nullptr);

    // The model the window's bridge tells of flow changes; its exclusionToggled is the view's output.
    MappedPreviewModel *model() const { return model_; }
    QTableView *table() const { return table_; }
    QLabel *summaryLabel() const { return summary_; }
    // Under the summary, shown when every row of the file was exported before.
    QLabel *exportedBeforeNotice() const { return exportedNotice_; }
    // Under the table, in orange: the flow's hints, each with the button of its fix where there is
    // one (see PreviewHintsView). Hidden when there are none.
    PreviewHintsView *hintsView() const { return hints_; }

    // Reads the counts again: text and colour of the summary line, and the hints. Nothing while
    // the model is suspended (the flow is being changed elsewhere).
    void refreshSummary();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyRowHeight();
    void fitColumns();

    MappedPreviewModel *model_;
    QLabel *summary_;
    QLabel *exportedNotice_;
    PreviewHintsView *hints_;
    QTableView *table_;
    std::array<int, 6> minimumWidths_{}; // per column of the model
};

} // namespace tv::ui
