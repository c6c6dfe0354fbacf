// The mapped rows as the export will see them: an Exclude switch, date, payee, memo, amount and
// the row's status. Every value is read from the flow when the view asks (statuses by row id from
// the flow's kept table), so the model holds no rows of its own. Toggling a switch does not touch
// the flow: it comes out as exclusionToggled, and the flow's notice comes back through
// flowChanged.
#pragma once

#include "flow/conversion_flow.h"

#include <QAbstractTableModel>
#include <QFont>

#include <cstddef>

namespace tv::ui {

class MappedPreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { excludeColumn, dateColumn, payeeColumn, memoColumn, amountColumn, statusColumn, columnTotal };

    explicit MappedPreviewModel(const flow::ConversionFlowViewModel &flow, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the Exclude check state is accepted, and only passed on as exclusionToggled.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    const flow::ConversionFlowViewModel &flow() const { return flow_; }
    bool isSuspended() const { return suspended_; }

    // What the flow reported as changed: new rows reset the model; one row's switch redraws that
    // row's Exclude and Status cells; a new exclusion set redraws those two columns.
    void flowChanged(const flow::FieldSet &changed);
    // While another thread changes the flow the model shows no rows and reads nothing.
    void setSuspended(bool suspended);

signals:
    // The user turned a row's switch (position in the flow's mapped rows) on or off.
    void exclusionToggled(std::size_t row, bool excluded);
    // The counts of the summary line may have changed.
    void summaryChanged();

private:
    const mapping::MappedRow *rowAt(const QModelIndex &index) const;
    QVariant foreground(const mapping::MappedRow &row, int column) const;
    // A row left out by a rule has no transaction: its Payee cell shows the cells of the file's row.
    QString sourceRowText(const mapping::MappedRow &row) const;
    // The Status cell's hover help for a row exported before: to which file, and what the switch does.
    QString exportedBeforeTip(std::size_t position) const;

    const flow::ConversionFlowViewModel &flow_;
    bool suspended_ = false;
    std::size_t rows_ = 0;
    QFont amountFont_;
};

} // namespace tv::ui
