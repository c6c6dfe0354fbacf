// The Mapping tab's editor of the working profile: which profile is in use, which column feeds
// which field, the account settings written into the QFX header with the file's own settings (its
// text, target program and institution), the account identifiers looked for in opened files, and
// the profile's name with its save button.
//
// The pane keeps no profile of its own. Every edit takes the flow's working copy (a blank profile
// with an empty name when none is selected), changes one thing and hands it back through the
// bridge; the flow remaps at once and the pane refills itself from the bridge's change notice.
// Its own state is only what is being typed: the profile name, the identifier to add, and account
// texts still waiting for a pause in typing (a remap of a large file is slower than keystrokes).
//
// The template editor and the rename rules sheet are opened through two callbacks the window
// sets, so the pane stands on its own in tests.
#pragma once

// Qt's headers come first here: moc 6.4 fails to parse the standard <concepts> header when the
// project's headers bring it in before any Qt header.
#include <QWidget>

#include "mapping/mapping_profile.h"
#include "ui/mapping/account_identifiers_box.h"
#include "ui/support/typing_pause.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace tv::flow {
class ConversionFlowViewModel;
class FieldSet;
} // namespace tv::flow

namespace tv::ui {

class FormatsGroup;
class ProposalBar;
class QFXOutputBox;

class Dialogs;
class FlowBridge;
class MappingProfilePicker;

// The question before a saved profile is deleted, naming it in straight quotation marks, with
// "Delete" (destructive) and "Cancel".
std::unique_ptr<QMessageBox> makeDeleteProfileQuestion(QWidget *parent, const QString &profileName);
// True only when "Delete" was clicked; "Cancel", Escape and closing the box leave it false.
bool deleteChosen(const QMessageBox &question);

class ColumnMappingView : public QWidget {
    Q_OBJECT

public:
    // `dialogs` is the window's question interface; the profile switch asks its question through
    // the bridge, and the delete question is this pane's own (see runQuestion).
    ColumnMappingView(FlowBridge &bridge, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ColumnMappingView() override;

    // Set by the window: open the template editor of `field` under `anchor`, and the rename rules
    // sheet. Unset, the buttons do nothing.
    std::function<void(mapping::QFXField field, QWidget *anchor)> openTemplateEditor;
    std::function<void()> openRenameRules;
    // Runs the delete question; unset, it runs window-modal. Tests answer it here.
    std::function<void(QMessageBox &question)> runQuestion;

    // Hands the account texts still waiting for the typing pause to the working copy now. The
    // window calls it before anything that judges unsaved changes (leaving the tab, closing).
    void flushPendingEdits();

    // Parts for tests and screenshots.
    MappingProfilePicker *profilePicker() const { return picker_; }
    QPushButton *deleteButton() const { return deleteButton_; }
    // The row parts of column `column`; nothing when the column has no row (a blank header).
    QLabel *headerLabel(int column) const;
    QComboBox *fieldPicker(int column) const;
    // Hidden when the column offers no template editor.
    QPushButton *advancedButton(int column) const;
    // The " Advanced…" button of payee or memo; hidden while a column is mapped to the field.
    QPushButton *unmappedFieldButton(mapping::QFXField field) const;
    QPushButton *renameRulesButton() const { return renameRulesButton_; }
    // Its row is hidden for a credit card, whose statement has no bank id.
    QLineEdit *bankIDField() const { return bankID_; }
    QLineEdit *accountIDField() const { return accountID_; }
    QComboBox *accountTypePicker() const { return accountType_; }
    QLineEdit *currencyField() const { return currency_; }
    // What an account field holds that a QFX file cannot carry; hidden while every field is fine.
    QLabel *accountProblemLabel() const { return accountProblem_; }
    // The identifiers as listed, with their "Remove" buttons, and the card number buttons.
    QStringList shownIdentifiers() const { return identifiers_->shownIdentifiers(); }
    QList<QPushButton *> removeIdentifierButtons() const { return identifiers_->removeIdentifierButtons(); }
    QList<QPushButton *> cardNumberButtons() const { return identifiers_->cardNumberButtons(); }
    QLineEdit *identifierField() const { return identifiers_->identifierField(); }
    QPushButton *addIdentifierButton() const { return identifiers_->addIdentifierButton(); }
    QLineEdit *profileNameField() const { return profileName_; }
    QPushButton *saveButton() const { return saveButton_; }
    QLabel *nameClashLabel() const { return nameClash_; }
    FormatsGroup *formatsGroup() const { return formats_; }
    // Shown while the working profile is a proposal: what its marks mean and "Undo Proposal".
    ProposalBar *proposalBar() const { return proposalBar_; }
    // The QFX file's text, target program and institution, under the account settings.
    QFXOutputBox *qfxOutputBox() const { return qfxOutput_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct ColumnRow {
        int column = 0;
        QLabel *header = nullptr;
        QComboBox *picker = nullptr;
        QPushButton *advanced = nullptr;
    };
    enum class AccountText { bankID, accountID, currency };

    const flow::ConversionFlowViewModel &flow() const;
    void flowChanged(const flow::FieldSet &fields);
    void refresh();
    void refreshColumnRows();
    void refreshAdvancedButtons();
    void refreshAccountSettings();
    void refreshSaving();
    void rebuildColumnRows(const std::vector<std::string> &headers);
    // The view state the pane starts with, taken again whenever it is shown.
    void resetTypedState();

    // Rule 1: the working copy (or a blank profile), the pending account texts, then `change`.
    void edit(const std::function<void(mapping::MappingProfile &)> &change);
    void accountTyped(AccountText which);
    void showAccountProblem();
    void applyPendingTexts(mapping::MappingProfile &profile);

    void openEditor(mapping::QFXField field, QWidget *anchor);
    void askToDelete();
    void save();

    // Derived from the typed name and the flow.
    std::string trimmedName() const;
    bool nameClash() const;
    bool nameUnchanged() const;
    bool selectedIsSaved() const;

    FlowBridge &bridge_;
    Dialogs &dialogs_; // asks before an update changes the FITIDs of rows exported before

    QVBoxLayout *stack_ = nullptr;
    MappingProfilePicker *picker_ = nullptr;
    QPushButton *deleteButton_ = nullptr;
    QWidget *columnsBox_ = nullptr;
    std::vector<ColumnRow> columnRows_;
    std::vector<std::string> shownHeaders_;
    bool columnRowsBuilt_ = false;
    QWidget *unmappedRow_ = nullptr;
    QPushButton *unmappedPayee_ = nullptr;
    QPushButton *unmappedMemo_ = nullptr;
    QPushButton *renameRulesButton_ = nullptr;

    QFormLayout *accountForm_ = nullptr;
    QLineEdit *bankID_ = nullptr;
    QLineEdit *accountID_ = nullptr;
    QComboBox *accountType_ = nullptr;
    QLineEdit *currency_ = nullptr;
    QLabel *accountProblem_ = nullptr;
    TypingPause typingPause_{this, [this] { flushPendingEdits(); }};
    std::set<AccountText> pendingTexts_;

    QFXOutputBox *qfxOutput_ = nullptr;
    AccountIdentifiersBox *identifiers_ = nullptr;

    QLineEdit *profileName_ = nullptr;
    FormatsGroup *formats_ = nullptr;
    ProposalBar *proposalBar_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QLabel *nameClash_ = nullptr;
    // The selected profile's id the typed name was last taken from.
    std::optional<std::optional<base::Uuid>> nameTakenFrom_;
};

} // namespace tv::ui
