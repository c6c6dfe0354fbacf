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
#include "ui/models/rename_rule_preview_model.h"
#include "ui/rules/rename_condition_row.h"
#include "ui/rules/rename_rule_editor.h"
#include "ui/support/typing_pause.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tv::ui {

class FlowBridge;

class RenameRulesSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumHeight = 620;
    static constexpr int kListColumnWidth = 200;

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
    RenameRuleEditor *editor() const { return editor_; }
    QLineEdit *nameField() const { return editor_->nameField(); }
    const std::vector<RenameConditionRow *> &conditionRows() const { return editor_->conditionRows(); }
    QPushButton *addConditionButton() const { return editor_->addConditionButton(); }
    QLineEdit *payeeField() const { return editor_->payeeField(); }
    QLineEdit *memoField() const { return editor_->memoField(); }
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
    TypingPause typingPause_{this, [this] { applyTypedTexts(); }};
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
    RenameRuleEditor *editor_ = nullptr;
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
