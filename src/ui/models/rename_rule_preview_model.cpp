/*
 * Shows how one rename rule would act on a set of data rows, as a table with a mark, the condition
 * cells, the payee and the memo. show() compares what it is given with the inputs kept from its
 * last run, and only when they differ evaluates the rule and refills the columns, titles and rows
 * inside one model reset. data() and headerData() then read just those stored results and never
 * run the rule. clear() drops the kept inputs as well, so the next show() works everything out
 * again.
 */
#include "ui/models/rename_rule_preview_model.h"

#include "base/text.h"
#include "ui/support/qt_text.h"

#include <algorithm>
#include <utility>

namespace tv::ui {

namespace {

using mapping::RenameCondition;
using mapping::RenameRule;

// Returns a string of its own, so a title kept in the model does not depend on the header row it
// came from.
std::string trimmed(std::string_view text) { return std::string(base::trim(text)); }

// Cells may hold line breaks; every cell of the preview is one line.
QString oneLine(std::string_view text) {
    QString line = toQString(text);
    // The pair goes first so that it becomes one space; the loop alone would turn "a\r\nb" into
    // "a", two spaces, "b".
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}

} // namespace

RenameRulePreviewModel::RenameRulePreviewModel(QObject *parent) : QAbstractTableModel(parent) {}

// Conditions on columns 3, 1, 3 and -1 give {3, 1}. The negative index has to go, since show()
// casts each column to std::size_t.
std::vector<int> RenameRulePreviewModel::conditionColumns(const RenameRule &rule) {
    std::vector<int> columns;
    for (const RenameCondition &condition : rule.conditions) {
        if (condition.columnIndex < 0) continue;
        if (std::find(columns.begin(), columns.end(), condition.columnIndex) == columns.end())
            columns.push_back(condition.columnIndex);
    }
    return columns;
}

bool RenameRulePreviewModel::show(const RenameRule &rule, import::RowView headerRow, import::RowRange dataRows,
                                  const mapping::FieldTransforms &transforms, const void *source,
                                  const mapping::AmountFormat &format) {
    // The rows are compared by source pointer, first index and count, not by their contents: a
    // call that repeats these and the other inputs keeps the earlier result.
    Inputs inputs{rule, headerRow.toStrings(), source, dataRows.firstRowIndex(), dataRows.size(), transforms, format};
    inputs.rule.name.clear();
    if (inputs_ && *inputs_ == inputs) return false;

    beginResetModel();
    columns_ = conditionColumns(rule);
    headerTitles_.clear();
    for (const int column : columns_) {
        // A column past the end of the header gets a number counted from one: index 4 in a header
        // of three cells becomes "Column 5". The sum is done in 64 bits so the largest int does
        // not overflow.
        headerTitles_.push_back(static_cast<std::size_t>(column) < headerRow.size()
                                    ? trimmed(headerRow[std::size_t(column)])
                                    : toStdString(tr("Column %1").arg(qint64(column) + 1)));
    }
    rows_.clear();
    matchCount_ = 0;
    // The same evaluation as mapping::previewRows, keeping only the cells shown.
    mapping::PreparedRenameRules prepared({rule}, headerRow, transforms, format);
    for (std::size_t i = 0; i < dataRows.size(); ++i) {
        const import::RowView row = dataRows[i];
        if (mapping::rowIsBlank(row)) continue;
        Row shown;
        // Taken before blank rows are dropped, so it can differ from the position in rows_: if
        // data row 1 is blank, data row 2 sits at position 1 with id 2.
        shown.id = i;
        auto result = prepared.firstMatch(row);
        shown.matches = result.has_value();
        if (result) {
            ++matchCount_;
            shown.leftOut = result->skip;
            shown.payee = std::move(result->payee);
            shown.memo = std::move(result->memo);
        }
        // One cell is stored per entry of columns_, in the same order, also when the row is too
        // short to have it. data() relies on this when it indexes by column - 1.
        shown.conditionCells.reserve(columns_.size());
        for (const int column : columns_) shown.conditionCells.emplace_back(row.cellOrEmpty(std::size_t(column)));
        rows_.push_back(std::move(shown));
    }
    inputs_ = std::move(inputs);
    endResetModel();
    return true;
}

void RenameRulePreviewModel::clear() {
    // With nothing shown and no inputs kept there is nothing to reset, so views get no signal.
    if (!inputs_ && rows_.empty()) return;
    beginResetModel();
    inputs_.reset();
    columns_.clear();
    headerTitles_.clear();
    rows_.clear();
    matchCount_ = 0;
    endResetModel();
}

int RenameRulePreviewModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RenameRulePreviewModel::columnCount(const QModelIndex &parent) const {
    // The mark, the condition columns, payee and memo.
    return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + 3;
}

QVariant RenameRulePreviewModel::data(const QModelIndex &index, int role) const {
    // Refuses indexes of another model, outside the table or with a parent, which keeps the
    // unchecked lookups below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row &row = rows_[std::size_t(index.row())];
    const int column = index.column();
    // With two condition columns the mark is column 0, the conditions are 1 and 2, the payee is 3
    // and the memo 4.
    const int payeeColumn = static_cast<int>(columns_.size()) + 1;
    // The order of the tests matters: past the condition cells, a row without a match stays empty,
    // and a left out row has its note under Payee only. An absent value means the rule does not
    // set that field and reads "(unchanged)", while a value set to empty text gives an empty cell.
    const auto text = [&]() -> QString {
        if (column == 0) return row.matches ? QStringLiteral("\u2713") : QStringLiteral("\u2717");
        if (column < payeeColumn) return oneLine(row.conditionCells[std::size_t(column - 1)]);
        if (!row.matches) return {};
        if (row.leftOut) return column == payeeColumn ? tr("Left out of the export") : QString();
        const std::optional<std::string> &value = column == payeeColumn ? row.payee : row.memo;
        return value ? oneLine(*value) : tr("(unchanged)");
    };
    switch (role) {
    case Qt::DisplayRole: return text();
    case Qt::ToolTipRole:
        return column == 0 ? QVariant() : QVariant(text());
    // The mark is only a symbol, so assistive tools get it in words.
    case Qt::AccessibleTextRole:
        if (column == 0) return row.matches ? tr("Matches") : tr("Does not match");
        return text();
    case Qt::ForegroundRole:
        if (column == 0) return row.matches ? green_ : secondary_;
        // Comes before the general case because a left out row is also a match: its condition
        // cells keep the primary colour and only payee and memo are dimmed.
        if (row.leftOut && column >= payeeColumn) return secondary_;
        return row.matches ? primary_ : secondary_;
    case Qt::FontRole:
        if (row.leftOut && column == payeeColumn) {
            // Only the style is set: the view's own font gives the rest.
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::TextAlignmentRole: return int(Qt::AlignLeading | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant RenameRulePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const int payeeColumn = static_cast<int>(columns_.size()) + 1;
    switch (role) {
    case Qt::DisplayRole:
        if (section == 0) return QString();
        if (section < payeeColumn) return oneLine(headerTitles_[std::size_t(section - 1)]);
        return section == payeeColumn ? tr("Payee") : tr("Memo");
    case Qt::FontRole: return headerFont_;
    case Qt::TextAlignmentRole: return int(Qt::AlignLeading | Qt::AlignVCenter);
    default: return {};
    }
}

void RenameRulePreviewModel::setColours(const QColor &primary, const QColor &secondary, const QColor &green) {
    primary_ = primary;
    secondary_ = secondary;
    green_ = green;
    // Without rows the last index would be row -1, so no change is announced.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void RenameRulePreviewModel::setHeaderFont(const QFont &font) {
    headerFont_ = font;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace tv::ui
