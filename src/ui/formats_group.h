// The Formats group of the column mapping pane: whether the profile's files have a header row,
// how they write their amounts (decimal mark, negative forms, currency signs, sign flip, the words
// of a debit/credit column), and, when some amounts could not be read, the format that reads more
// of them with a button that takes it. Every change goes through the pane's edit of the working
// copy.
#pragma once

#include "mapping/amount_format.h"
#include "mapping/mapping_profile.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv::ui {

class FlowBridge;

class FormatsGroup : public QWidget {
    Q_OBJECT

public:
    using Edit = std::function<void(const std::function<void(mapping::MappingProfile &)> &change)>;

    FormatsGroup(FlowBridge &bridge, Edit edit, QWidget *parent = nullptr);

    // Shows the working copy's format (the default without a profile) and the suggestion.
    void refresh();

    // Words typed as "D, Debit, DR": split at commas, trimmed, empty ones dropped.
    static std::vector<std::string> wordsOf(const QString &text);

    // Parts for tests and screenshots. The decimal mark picker lists: the default reading, a point
    // with any grouping, a comma.
    QComboBox *decimalMarkPicker() const { return decimalMark_; }
    QCheckBox *parenthesesBox() const { return parentheses_; }
    QCheckBox *trailingMinusBox() const { return trailingMinus_; }
    QCheckBox *debitCreditMarksBox() const { return marks_; }
    QCheckBox *currencySignsBox() const { return currency_; }
    QCheckBox *flipSignBox() const { return flip_; }
    QCheckBox *noHeaderRowBox() const { return noHeaderRow_; }
    QWidget *indicatorWordsRow() const { return wordsRow_; }
    QLineEdit *debitWordsField() const { return debitWords_; }
    QLineEdit *creditWordsField() const { return creditWords_; }
    QLabel *suggestionLabel() const { return suggestion_; }
    QPushButton *useSuggestionButton() const { return useSuggestion_; }

private:
    void change(const std::function<void(mapping::AmountFormat &)> &apply);

    FlowBridge &bridge_;
    Edit edit_;
    QComboBox *decimalMark_ = nullptr;
    QCheckBox *parentheses_ = nullptr;
    QCheckBox *trailingMinus_ = nullptr;
    QCheckBox *marks_ = nullptr;
    QCheckBox *currency_ = nullptr;
    QCheckBox *flip_ = nullptr;
    QCheckBox *noHeaderRow_ = nullptr;
    QWidget *wordsRow_ = nullptr;
    QLineEdit *debitWords_ = nullptr;
    QLineEdit *creditWords_ = nullptr;
    QWidget *suggestionRow_ = nullptr;
    QLabel *suggestion_ = nullptr;
    QPushButton *useSuggestion_ = nullptr;
    std::optional<mapping::AmountFormat> suggested_;
};

} // namespace tv::ui
