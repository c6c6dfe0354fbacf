// The Mapping pane's account identifiers: texts that appear in this account's files (debit card
// numbers, say), by which a file opened with the wrong profile is noticed. Each listed identifier
// has its "Remove" button, each card number found in the file and not listed yet a button that
// adds it, and a field adds any other text.
//
// Like the pane it keeps no profile of its own: every change goes through the pane's edit of the
// working copy. Its own state is only the text being typed into the field.
#pragma once

// Qt's headers come first here: moc 6.4 fails to parse the standard <concepts> header when the
// project's headers bring it in before any Qt header.
#include <QWidget>

#include "mapping/mapping_profile.h"

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tv::ui {

class FlowBridge;

class AccountIdentifiersBox : public QWidget {
    Q_OBJECT

public:
    using Edit = std::function<void(const std::function<void(mapping::MappingProfile &)> &change)>;

    AccountIdentifiersBox(FlowBridge &bridge, Edit edit, QWidget *parent = nullptr);

    void refresh();
    // The sheet or its header row changed: the card numbers are looked for again when next shown.
    void forgetCardNumbers() { cardNumbersStale_ = true; }
    // An empty field, as the pane starts.
    void resetTypedState();

    // The identifiers as listed, with their "Remove" buttons, and the card number buttons.
    QStringList shownIdentifiers() const;
    QList<QPushButton *> removeIdentifierButtons() const;
    QList<QPushButton *> cardNumberButtons() const;
    QLineEdit *identifierField() const { return identifierField_; }
    QPushButton *addIdentifierButton() const { return addIdentifierButton_; }

private:
    void rebuild(const std::vector<std::string> &identifiers, const std::vector<std::string> &suggestions);
    void addTypedIdentifier();
    // Card numbers in the header row and the rows below it, worked out once per sheet and header.
    const std::vector<std::string> &cardNumbers();

    FlowBridge &bridge_;
    Edit edit_;
    QVBoxLayout *stack_ = nullptr;
    QWidget *listBox_ = nullptr;
    std::vector<std::string> shownIdentifiers_;
    std::vector<std::string> shownSuggestions_;
    bool built_ = false;
    std::vector<std::string> cardNumbers_;
    bool cardNumbersStale_ = true;
    QLineEdit *identifierField_ = nullptr;
    QPushButton *addIdentifierButton_ = nullptr;
};

} // namespace tv::ui
