// The editor of the rule selected in the rename rules sheet: its name, its conditions (a
// RenameConditionRow each, with the button that adds one), what it does with the rows it matches
// (renames them, or leaves them out of the export), the payee and memo templates it sets and a
// hint on writing them. It scrolls below its minimum height and asks for the whole height of
// its content, so that the sheet gives it what it needs before the preview takes the rest.
//
// It shows a rule and keeps what is being typed into it; every other change goes out as a signal,
// and the sheet writes it into the working copy.
#pragma once

// The uuid and profile types come through rename_rule.h: moc fails to parse this header when
// base/uuid.h is its first include.
#include "mapping/rename_rule.h"

#include <QScrollArea>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tv::ui {

class RenameConditionRow;

class RenameRuleEditor : public QScrollArea {
    Q_OBJECT

public:
    explicit RenameRuleEditor(QWidget *parent);

    // Shows the rule against this header row. Fields the user is typing in keep their text while
    // the rule stays the same; another rule starts with nothing typed.
    void showRule(const mapping::RenameRule &rule, import::RowView headerRow);
    // Shows no rule: its condition rows go.
    void clear();

    // The rule whose fields are shown, and so whose typed texts are pending.
    const std::optional<base::Uuid> &ruleID() const { return ruleID_; }
    bool hasTypedTexts() const;
    // The rule as shown, with the texts typed so far.
    void overlayTypedTexts(mapping::RenameRule &rule) const;
    void clearTyping();

    void applyColours();

    QLineEdit *nameField() const { return name_; }
    const std::vector<RenameConditionRow *> &conditionRows() const { return conditionRows_; }
    QPushButton *addConditionButton() const { return addCondition_; }
    // "Rename" and "Leave out of the export": one of them is checked.
    QRadioButton *renameChoice() const { return rename_; }
    QRadioButton *leaveOutChoice() const { return leaveOut_; }
    QLineEdit *payeeField() const { return payee_; }
    QLineEdit *memoField() const { return memo_; }

    // QScrollArea keeps the first size hint of its content for good.
    QSize sizeHint() const override;

signals:
    void textTyped();
    void textFinished();
    void addConditionClicked();
    void conditionColumnChosen(const base::Uuid &conditionID, int index);
    void conditionOperatorChosen(const base::Uuid &conditionID, mapping::RenameOperator op);
    void conditionRemoveClicked(const base::Uuid &conditionID);
    // The user chose to rename the matching rows (false) or to leave them out (true).
    void skipChosen(bool skip);

private:
    RenameConditionRow *makeConditionRow(const base::Uuid &conditionID);

    std::optional<base::Uuid> ruleID_;
    QLineEdit *name_ = nullptr;
    QLabel *conditionsLabel_ = nullptr;
    QVBoxLayout *conditionLayout_ = nullptr;
    std::vector<RenameConditionRow *> conditionRows_;
    QPushButton *addCondition_ = nullptr;
    QLabel *kindLabel_ = nullptr;
    QRadioButton *rename_ = nullptr;
    QRadioButton *leaveOut_ = nullptr;
    QLabel *setLabel_ = nullptr;
    QWidget *setBox_ = nullptr;
    QLineEdit *payee_ = nullptr;
    QLineEdit *memo_ = nullptr;
    QLabel *hint_ = nullptr;
};

} // namespace tv::ui
