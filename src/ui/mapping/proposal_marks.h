// The marks of a proposed mapping in the column mapping pane: every field whose value came from
// the proposal has a border (the accent colour, orange when the file could not settle the
// choice) and the proposal's reason first in its tooltip, until the user changes it or picks it
// again; a bar above the pane says what the marks mean and takes the whole proposal back. The
// proposal itself and which of its choices still stand are the bridge's (FlowBridge::proposalInUse).
#pragma once

#include "mapping/proposal.h"
#include "ui/convert/preview_hints.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tv::ui {

class ColumnMappingView;
class FlowBridge;

// The field shows `choice` as proposed; with none, as it was before any mark.
void markProposed(QWidget *field, const mapping::ProposedChoice *choice);
// Whether the field is marked, and whether as unsure.
bool isMarkedProposed(const QWidget *field);
bool isMarkedUnsure(const QWidget *field);

// The unsure choices still standing, one hint each ("proposalUnsure"), for the preview.
std::vector<PreviewHint> unsureProposalHints(const FlowBridge &bridge);

class ProposalBar : public QWidget {
    Q_OBJECT

public:
    // Above `pane`'s fields; marks them whenever the bridge's proposal changes.
    ProposalBar(FlowBridge &bridge, ColumnMappingView &pane);

    // Marks every field of the pane the proposal still stands for, and shows or hides the bar.
    void refresh();

    // What a choice decides, as the hints name it: "header row", "Date (DTPOSTED) column"…
    static QString choiceName(const mapping::ProposedChoice &choice);

    QLabel *textLabel() const { return text_; }
    QPushButton *undoButton() const { return undo_; }

private:
    void mark(QWidget *field, std::optional<std::size_t> choice);

    FlowBridge &bridge_;
    ColumnMappingView &pane_;
    QLabel *text_ = nullptr;
    QPushButton *undo_ = nullptr;
};

} // namespace tv::ui
