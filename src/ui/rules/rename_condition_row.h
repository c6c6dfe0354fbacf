// One condition of a rename rule in the rename rules sheet: the column it looks at, its operator,
// its value (or the two bounds of a range) and the button that removes it. The row only shows the
// condition and says what the user did; the sheet writes the change.
#pragma once

// The uuid and profile types come through rename_rule.h: moc fails to parse this header when
// base/uuid.h is its first include.
#include "mapping/rename_rule.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tv::ui {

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

} // namespace tv::ui
