// The editor of the working profile's rename rules, shown as a window-modal sheet: the numbered
// rule list with add, delete and reorder buttons, the editor of the selected rule (name,
// conditions, payee and memo templates), the rule's problems and a live preview of which rows it
// matches and what it would set. The mapping pane runs it with exec():
//
//     RenameRulesSheet sheet(bridge, window);
//     sheet.exec();
//
// The sheet keeps no copy of the rules: it reads them from the flow's working copy on every
// change and writes every edit straight back to it; when the profile in use is already saved, the
// rules are stored at once too. Typing in a text field is gathered for a moment (or until the
// field is left) before it is written, because every write remaps the whole file.
//
// Children have object names for tests and callers: "ruleList", "addRule", "deleteRule",
// "moveRuleUp", "moveRuleDown", "noRuleText", "editor", "ruleName", "addCondition", "payeeTemplate",
// "memoTemplate", "issues", "previewSummary", "previewTable", "doneButton"; each condition row is
// a RenameConditionRow.
#pragma once

// The uuid and profile types come through rename_rule.h: moc fails to parse this header when
// base/uuid.h is its first include.
#include "mapping/rename_rule.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tv::ui {

class FlowBridge;

// One condition of the selected rule: column, operator, value (or the two bounds of a range) and
// the button that removes it.
class RenameConditionRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumnPickerWidth = 170;
    static constexpr int kOperatorPickerWidth = 150;
    static constexpr int kBoundFieldWidth = 90;
    static constexpr int kValueFieldMinimumWidth = 160;

    explicit RenameConditionRow(const base::Uuid &conditionID, QWidget *parent = nullptr);

    const base::Uuid &conditionID() const { return conditionID_; }

    // Shows the condition against this header row. Fields the user is typing in keep their text.
    void showCondition(const mapping::RenameCondition &condition, import::RowView headerRow, bool canRemove);
    // The condition as shown, with the texts typed so far.
    void overlayTypedTexts(mapping::RenameCondition &condition) const;
    void clearTyping();

    QComboBox *columnPicker() const { return columnPicker_; }
    QComboBox *operatorPicker() const { return operatorPicker_; }
    QLineEdit *valueField() const { return value_; }
    QLabel *andLabel() const { return and_; }
    QLineEdit *upperField() const { return upper_; }
    QToolButton *removeButton() const { return remove_; }

    // The column options for a condition: the non-blank header columns in order, then the
    // condition's own column when it is not among them; each with its text.
    struct ColumnOption {
        int index = 0;
        QString text;
        friend bool operator==(const ColumnOption &, const ColumnOption &) = default;
    };
    static std::vector<ColumnOption> columnOptions(const mapping::RenameCondition &condition,
                                                   import::RowView headerRow);
    static QString operatorText(mapping::RenameOperator op);

    void refreshIcons();

signals:
    void columnChosen(int index);
    void operatorChosen(mapping::RenameOperator op);
    void textTyped();
    void textFinished();
    void removeClicked();

private:
    void layOutValueFields(mapping::RenameOperator op);

    base::Uuid conditionID_;
    QHBoxLayout *layout_ = nullptr;
    QComboBox *columnPicker_ = nullptr;
    QComboBox *operatorPicker_ = nullptr;
    QLineEdit *value_ = nullptr;
    QLabel *and_ = nullptr;
    QLineEdit *upper_ = nullptr;
    QToolButton *remove_ = nullptr;
    std::vector<ColumnOption> options_;
};

// The preview rows of one rule: a mark, the cells of the rule's condition columns, and the payee
// and memo the rule would set. Keeps, per non-blank data row, only what it shows: a million-row
// file would otherwise be copied whole on every edit.
class RenameRulePreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Row {
        std::size_t id = 0; // index among the data rows
        bool matches = false;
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


class RenameRulesSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumHeight = 620;
    static constexpr int kListColumnWidth = 200;
    // Keystrokes closer together than this make one edit (one remap).
    static constexpr int kTypingPauseMs = 150;

    RenameRulesSheet(FlowBridge &bridge, QWidget *parent);
    ~RenameRulesSheet() override;

    std::optional<base::Uuid> selectedRuleID() const { return selectedRuleID_; }

    // Parts for tests and callers.
    QListWidget *ruleList() const { return ruleList_; }
    QToolButton *addRuleButton() const { return addRule_; }
    QToolButton *deleteRuleButton() const { return deleteRule_; }
    QToolButton *moveUpButton() const { return moveUp_; }
    QToolButton *moveDownButton() const { return moveDown_; }
    QStackedWidget *editorStack() const { return editorStack_; }
    QLabel *noRuleText() const { return noRuleText_; }
    QWidget *editor() const;
    QLineEdit *nameField() const { return name_; }
    const std::vector<RenameConditionRow *> &conditionRows() const { return conditionRows_; }
    QPushButton *addConditionButton() const { return addCondition_; }
    QLineEdit *payeeField() const { return payee_; }
    QLineEdit *memoField() const { return memo_; }
    QWidget *issuesView() const { return issues_; }
    QStringList issueTexts() const;
    QWidget *previewArea() const { return previewArea_; }
    QLabel *previewSummary() const { return previewSummary_; }
    QTableView *previewTable() const { return previewTable_; }
    RenameRulePreviewModel *previewModel() const { return previewModel_; }
    QPushButton *doneButton() const { return done_; }

    // Writes what was typed and not yet written (the pause after typing, or leaving the field, does
    // this by itself).
    void applyTypedTexts();

    // The messages of the issues view for a rule, in order.
    static QStringList issuesOf(const mapping::RenameRule &rule, import::RowView headerRow,
                                const mapping::AmountFormat &format = {});

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

public slots:
    void done(int result) override;

private:
    QWidget *makeListColumn();
    QWidget *makeEditor();
    QWidget *makePreview();

    // The working copy's rules, with the texts typed into the editor and not yet written.
    std::vector<mapping::RenameRule> currentRules() const;
    void writeRules(std::vector<mapping::RenameRule> rules);
    void editSelectedRule(const std::function<void(mapping::RenameRule &)> &change);
    void editCondition(const base::Uuid &conditionID,
                       const std::function<void(mapping::RenameCondition &)> &change);
    bool canEdit() const;
    std::optional<std::size_t> selectedPosition(const std::vector<mapping::RenameRule> &rules) const;

    mapping::RenameRule makeRule() const;
    mapping::RenameCondition makeCondition() const;

    void addRule();
    void deleteRule();
    void moveRule(int step);
    void ruleRowChosen(int row);
    void textTyped();

    void refresh();
    void refreshList(const std::vector<mapping::RenameRule> &rules);
    void refreshEditor(const mapping::RenameRule *rule);
    void refreshIssues(const mapping::RenameRule *rule);
    void refreshPreview(const mapping::RenameRule *rule);
    void applyColours();

    FlowBridge &bridge_;
    std::optional<base::Uuid> selectedRuleID_;
    // The rule whose fields the editor shows (and whose typed texts are pending).
    std::optional<base::Uuid> editorRuleID_;
    QTimer typingPause_;
    bool refreshing_ = false;

    QVBoxLayout *stack_ = nullptr;
    QWidget *topArea_ = nullptr;
    std::array<QFrame *, 2> dividers_{};
    QLabel *title_ = nullptr;
    QLabel *explanation_ = nullptr;
    QHBoxLayout *topRow_ = nullptr;
    QListWidget *ruleList_ = nullptr;
    QToolButton *addRule_ = nullptr;
    QToolButton *deleteRule_ = nullptr;
    QToolButton *moveUp_ = nullptr;
    QToolButton *moveDown_ = nullptr;
    QStackedWidget *editorStack_ = nullptr;
    QLabel *noRuleText_ = nullptr;
    QScrollArea *editorScroll_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLabel *conditionsLabel_ = nullptr;
    QVBoxLayout *conditionLayout_ = nullptr;
    std::vector<RenameConditionRow *> conditionRows_;
    QPushButton *addCondition_ = nullptr;
    QLabel *setLabel_ = nullptr;
    QLineEdit *payee_ = nullptr;
    QLineEdit *memo_ = nullptr;
    QLabel *hint_ = nullptr;
    QWidget *bottom_ = nullptr;
    QWidget *issues_ = nullptr;
    QVBoxLayout *issuesLayout_ = nullptr;
    QWidget *previewArea_ = nullptr;
    QLabel *previewSummary_ = nullptr;
    QTableView *previewTable_ = nullptr;
    RenameRulePreviewModel *previewModel_ = nullptr;
    QPushButton *done_ = nullptr;
};

} // namespace tv::ui
