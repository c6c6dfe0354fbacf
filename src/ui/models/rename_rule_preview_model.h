// The rename rules sheet's preview of one rule, as a table: which data rows the rule matches and
// what it would set.
#pragma once

// The uuid and profile types come through rename_rule.h: moc fails to parse this header when
// base/uuid.h is its first include.
#include "mapping/rename_rule.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <optional>
#include <string>
#include <vector>

namespace tv::ui {

// The preview rows of one rule: a mark, the cells of the rule's condition columns, and the payee
// and memo the rule would set (for a rule that leaves rows out, that they are left out). Keeps, per non-blank data row, only what it shows: a million-row
// file would otherwise be copied whole on every edit.
class RenameRulePreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Row {
        std::size_t id = 0; // index among the data rows
        bool matches = false;
        bool leftOut = false; // matched by a rule that leaves the row out of the export
        std::vector<std::string> conditionCells; // one per condition column
        std::optional<std::string> payee;
        std::optional<std::string> memo;
    };

    explicit RenameRulePreviewModel(QObject *parent = nullptr);

    // Works the preview out afresh from the rows of `source` (the grid they belong to); does
    // nothing when nothing it depends on changed since the last time (a rule's name, for one, does
    // not count). True when the rows were worked out again.
    bool show(const mapping::RenameRule &rule, import::RowView headerRow, import::RowRange dataRows,
              const mapping::FieldTransforms &transforms, const void *source,
              const mapping::AmountFormat &format = {});
    void clear();

    // The distinct non-negative condition columns of a rule, in order of first appearance.
    static std::vector<int> conditionColumns(const mapping::RenameRule &rule);

    std::size_t matchCount() const { return matchCount_; }
    std::size_t totalCount() const { return rows_.size(); }
    const std::vector<Row> &rows() const { return rows_; }
    const std::vector<int> &columns() const { return columns_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setColours(const QColor &primary, const QColor &secondary, const QColor &green);
    void setHeaderFont(const QFont &font);

private:
    struct Inputs {
        mapping::RenameRule rule; // name left empty
        std::vector<std::string> header;
        const void *grid = nullptr;
        std::size_t first = 0;
        std::size_t count = 0;
        mapping::FieldTransforms transforms;
        mapping::AmountFormat format;
        friend bool operator==(const Inputs &, const Inputs &) = default;
    };

    std::optional<Inputs> inputs_;
    std::vector<std::string> headerTitles_;
    std::vector<int> columns_;
    std::vector<Row> rows_;
    std::size_t matchCount_ = 0;
    QColor primary_, secondary_, green_;
    QFont headerFont_;
};

} // namespace tv::ui
