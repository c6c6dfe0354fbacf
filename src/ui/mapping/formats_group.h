// The Formats group of the column mapping pane: whether the profile's files have a header row,
// how they write their dates (automatic, an order, or an ICU pattern with the locale of its month
// names), the text encoding of CSV files, how they write their amounts (decimal mark, negative forms, currency signs, sign flip, the words
// of a debit/credit column and what its empty cell means), and, when some amounts could not be read, the format that reads more
// of them with a button that takes it. Every change goes through the pane's edit of the working
// copy.
#pragma once

#include "mapping/amount_format.h"
#include "mapping/amount_options.h"
#include "mapping/mapping_profile.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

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
    // One checkbox per on-or-off amount option, in the options table's order.
    QCheckBox *flagBox(bool mapping::AmountFormat::*member) const;
    QCheckBox *parenthesesBox() const { return flagBox(&mapping::AmountFormat::negativeParentheses); }
    QCheckBox *trailingMinusBox() const { return flagBox(&mapping::AmountFormat::negativeTrailingMinus); }
    QCheckBox *debitCreditMarksBox() const { return flagBox(&mapping::AmountFormat::debitCreditMarks); }
    QCheckBox *currencySignsBox() const { return flagBox(&mapping::AmountFormat::currencySigns); }
    QCheckBox *flipSignBox() const { return flagBox(&mapping::AmountFormat::flipSign); }
    QCheckBox *noHeaderRowBox() const { return noHeaderRow_; }
    // Automatic, day first, month first, year first, Pattern (which shows the pattern and locale fields).
    QComboBox *dateFormatPicker() const { return dateFormat_; }
    QLineEdit *datePatternField() const { return datePattern_; }
    QLineEdit *dateLocaleField() const { return dateLocale_; }
    // Under the date row, in red: why the pattern typed was refused (it names no day); the
    // profile keeps its pattern meanwhile.
    QLabel *datePatternProblemLabel() const { return datePatternProblem_; }
    // Shown while the preview says that every date reads both ways and was read month first.
    QPushButton *dayFirstButton() const { return dayFirst_; }
    // Editable: "Automatic", a listed encoding or any name typed.
    QComboBox *encodingPicker() const { return encoding_; }
    QWidget *indicatorWordsRow() const { return wordsRow_; }
    QLineEdit *wordsField(std::vector<std::string> mapping::AmountFormat::*member) const;
    QLineEdit *debitWordsField() const { return wordsField(&mapping::AmountFormat::debitWords); }
    QLineEdit *creditWordsField() const { return wordsField(&mapping::AmountFormat::creditWords); }
    // Beside the words: an empty indicator cell is an error row, a debit or a credit (in the
    // order of mapping::allEmptyIndicators).
    QComboBox *emptyIndicatorPicker() const { return emptyIndicator_; }
    static QString emptyIndicatorText(mapping::EmptyIndicator meaning);
    QLabel *suggestionLabel() const { return suggestion_; }
    QPushButton *useSuggestionButton() const { return useSuggestion_; }

private:
    void change(const std::function<void(mapping::AmountFormat &)> &apply);
    void addDateAndEncodingRows(QVBoxLayout *stack);
    void showDatePattern(bool shown);
    void takeDatePattern();
    void showDatePatternProblem(const QString &problem);
    QLabel *rowLabel(const QString &text, QWidget *row);

    FlowBridge &bridge_;
    Edit edit_;
    QComboBox *decimalMark_ = nullptr;
    std::array<QCheckBox *, mapping::amountFlagOptions.size()> flagBoxes_{}; // as the table orders them
    QCheckBox *noHeaderRow_ = nullptr;
    QComboBox *dateFormat_ = nullptr;
    QLineEdit *datePattern_ = nullptr;
    QLineEdit *dateLocale_ = nullptr;
    std::optional<base::Uuid> patternChosen_; // "Pattern" picked for this profile, nothing typed yet
    QLabel *datePatternProblem_ = nullptr;
    // The profile whose field shows a refused pattern: the text stays for the user to mend.
    std::optional<base::Uuid> patternRefusedFor_;
    QPushButton *dayFirst_ = nullptr;
    QComboBox *encoding_ = nullptr;
    std::vector<QLabel *> rowLabels_;
    QWidget *wordsRow_ = nullptr;
    std::array<QLineEdit *, mapping::amountWordsOptions.size()> wordsFields_{}; // as the table orders them
    QComboBox *emptyIndicator_ = nullptr;
    QWidget *suggestionRow_ = nullptr;
    QLabel *suggestion_ = nullptr;
    QPushButton *useSuggestion_ = nullptr;
    std::optional<mapping::AmountFormat> suggested_;
};

} // namespace tv::ui
