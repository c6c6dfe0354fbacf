// What the export will contain: a one-line summary of the counts above a table of the mapped rows,
// each with an Exclude switch and its status. Holds nothing of its own: the table reads the flow
// through its model, and the summary is read again whenever the model says the counts may have
// changed.
#pragma once

#include "flow/conversion_flow.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QTableView;

namespace tv::ui {

class MappedPreviewModel;

class MappedPreviewView : public QWidget {
    Q_OBJECT

public:
    explicit MappedPreviewView(const flow::ConversionFlowViewModel &flow, QWidget *parent = nullptr);

    // The model the window's bridge tells of flow changes; its exclusionToggled is the view's output.
    MappedPreviewModel *model() const { return model_; }
    QTableView *table() const { return table_; }
    QLabel *summaryLabel() const { return summary_; }
    // Under the summary, in orange: the flow's hints (patterns that took too long on some cells,
    // dates written both ways). Hidden when there are none.
    QLabel *hintLabel() const { return hintLabel_; }

    // Reads the counts again: text and colour of the summary line, and the pattern hint. Nothing
    // while the model is suspended (the flow is being changed elsewhere).
    void refreshSummary();
    // Lines shown after the flow's hints (the window's: a proposal's unsure choices).
    std::function<QStringList()> moreHints;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyRowHeight();

    MappedPreviewModel *model_;
    QLabel *summary_;
    QLabel *hintLabel_;
    QTableView *table_;
};

} // namespace tv::ui
