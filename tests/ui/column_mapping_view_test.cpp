// The column mapping pane driven through its widgets over a real flow on a temporary support
// folder: every edit must land in the flow's working copy, and saving, deleting and switching
// profiles must go through the flow's own operations.
#include "scripted_dialogs.h"
#include "user_actions.h"

#include "flow/flow_test_support.h"

#include "mapping/date_pattern.h"
#include "store/profile_store.h"
#include "ui/look/app_colours.h"
#include "ui/mapping/formats_group.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/mapping/qfx_output_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;

using Folder = flow::test::TempFolder;

// Column 3 has a header of spaces only; two Luhn-valid card numbers, one of them twice.
const char *const kStatement = "Date,Description,Amount,   ,Notes,Card\n"
                               "01/05/2024,COFFEE SHOP,-4.50,,morning,4111111111111111\n"
                               "01/06/2024,PAYROLL ACME,1250.00,,,4111111111111111\n"
                               "01/07/2024,GROCER,-82.10,,weekly,5500000000000004\n";

// Both numbers must match the Card column of kStatement: kVisa stands in the first two rows and
// kMastercard in the third. The card number test relies on those counts, two against one, for the
// order in which it expects the buttons.
const QString kVisa = QStringLiteral("4111111111111111");
const QString kMastercard = QStringLiteral("5500000000000004");

// Maps columns 0 to 2 and leaves 4 (Notes) and 5 (Card) unmapped, so a test can choose a field for
// either of those and know that it has made an unsaved change. Mapping them here would break the
// tests that expect "Ignore" there or count column 5 as absent.
MappingProfile profileNamed(const std::string &name) {
    MappingProfile p = MappingProfile::blank();
    p.name = name;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    return p;
}

mapping::Day dayOf(int year, unsigned month, unsigned day) {
    return std::chrono::time_point_cast<mapping::Day::duration>(
        std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)));
}

QString cardButtonTitle(const QString &number) {
    return QStringLiteral("Add card number %1 found in this file").arg(number);
}

QStringList itemTexts(const QComboBox *picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

// The window's locale for one test (the flow takes it when the bridge is made).
struct LocaleForTest {
    explicit LocaleForTest(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleForTest() { QLocale::setDefault(QLocale::system()); }
};

// Keeps the order of the buttons, so comparing the result with an expected list checks the order
// as well as the titles.
QStringList texts(const QList<QPushButton *> &buttons) {
    QStringList out;
    for (const QPushButton *button : buttons) out << button->text();
    return out;
}

// Each test gets two temporary folders: support holds the profile store and work holds the
// statement. The usual order is saveProfiles(), open(), selectProfile(), then edits through the
// pane and checks on flow(). flow(), working(), stored() and selectProfile() go through the
// bridge, so they need open() to have run first.
class ColumnMappingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Binary mode keeps the line ends as written on every platform. The stream is a temporary,
        // so the file is flushed and closed at the end of this statement, before open() reads it.
        std::ofstream(work.path() / "statement.csv", std::ios::binary) << kStatement;
    }

    void TearDown() override {
        // The window owns the pane, and the pane was built on a reference to the bridge, so the
        // window has to go first. Leaving this to the members' own destruction would reverse the
        // order, because bridge is declared after window and would be destroyed before it.
        window.reset();
        bridge.reset();
        // No event loop runs after the test body, so objects waiting on deleteLater are destroyed
        // here instead of lingering into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void saveProfiles(const std::vector<MappingProfile> &profiles) {
        // Writes to the support folder through a store of its own, without the flow. Tests call
        // this before open(), so that the bridge, which is given the same folder, has the profiles
        // to find.
        ASSERT_TRUE(store::ProfileStore(support.path()).save(profiles).has_value());
    }

    // The window's flow with the statement open, and the pane on show.
    ColumnMappingView &open() {
        window = std::make_unique<QWidget>();
        bridge = std::make_unique<FlowBridge>(support.path(), dialogs, nullptr, window.get());
        // The statement is opened before the pane exists, so the pane has to pick up the columns
        // and card numbers from the flow's present state and not from a later change.
        bridge->openFile(work.path() / "statement.csv");
        view = new ColumnMappingView(*bridge, dialogs, window.get());
        // Stands in for showing the message box, which would otherwise wait for a real user. Each
        // question is recorded in asked and takes the first entry of answers. With no entry left
        // the test fails and no button is clicked, which deleteChosen reports as no deletion.
        view->runQuestion = [this](QMessageBox &question) {
            asked << question.text();
            ASSERT_FALSE(answers.empty()) << "unexpected question: " << question.text().toStdString();
            const QString answer = answers.takeFirst();
            for (QAbstractButton *button : question.buttons())
                if (button->text() == answer) button->click();
        };
        window->resize(800, 1000);
        // A child widget counts as visible only when its window is shown, and both click() and the
        // isVisible() checks depend on that.
        window->show();
        return *view;
    }

    const flow::ConversionFlowViewModel &flow() const { return bridge->flow(); }
    // Dereferences the selection without a check, so a profile must be selected. Tests that start
    // without one assert flow().selectedProfile() after the edit that should create it.
    const MappingProfile &working() const { return *flow().selectedProfile(); }
    // Compares names exactly, so "Checking" and "CHECKING" are two different profiles here.
    // Returns null when no name matches. The pointer refers to an element of the flow's list, so
    // look the profile up again after a save or delete.
    const MappingProfile *stored(const std::string &name) const {
        for (const auto &p : flow().profiles())
            if (p.name == name) return &p;
        return nullptr;
    }
    void selectProfile(const std::string &name) {
        const MappingProfile *p = stored(name);
        ASSERT_NE(nullptr, p);
        // Goes to the bridge directly, past the picker in the pane, so the tests using it also
        // check that the pane follows a selection made elsewhere.
        ASSERT_TRUE(bridge->selectProfile(p->id));
    }

    Folder support;
    Folder work;
    ScriptedDialogs dialogs;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<FlowBridge> bridge;
    ColumnMappingView *view = nullptr;
    // Taken from the front, one for each question, so they must be added in the order in which the
    // questions will come.
    QStringList answers; // to the delete question, by button title
    QStringList asked;
};

TEST_F(ColumnMappingViewTest, WithoutProfile_FirstEditMakesANamelessUnsavedProfileThatLaterEditsKeep) {
    ColumnMappingView &pane = open();
    ASSERT_EQ(0u, flow().headerRowIndex());
    ASSERT_FALSE(flow().selectedProfile());
    EXPECT_EQ("New mapping", pane.profilePicker()->comboBox()->currentText());

    // One row per non-blank header; the blank one gets none.
    for (const auto &[column, title] : std::vector<std::pair<int, QString>>{
             {0, "Date"}, {1, "Description"}, {2, "Amount"}, {4, "Notes"}, {5, "Card"}}) {
        ASSERT_NE(nullptr, pane.headerLabel(column)) << column;
        EXPECT_EQ(title, pane.headerLabel(column)->text());
        EXPECT_EQ("Ignore", pane.fieldPicker(column)->currentText());
    }
    EXPECT_EQ(nullptr, pane.fieldPicker(3));
    EXPECT_EQ(10, pane.fieldPicker(0)->count());
    EXPECT_EQ("Date (DTPOSTED)", pane.fieldPicker(0)->itemText(0));
    EXPECT_EQ("Debit (money out)", pane.fieldPicker(0)->itemText(5));
    EXPECT_EQ("Credit (money in)", pane.fieldPicker(0)->itemText(6));
    EXPECT_EQ("Debit/credit indicator", pane.fieldPicker(0)->itemText(7));
    EXPECT_EQ("Balance (LEDGERBAL)", pane.fieldPicker(0)->itemText(8));
    EXPECT_EQ("Ignore", pane.fieldPicker(0)->itemText(9));

    choose(pane.fieldPicker(0), "Date (DTPOSTED)");
    ASSERT_TRUE(flow().selectedProfile());
    const base::Uuid id = working().id;
    EXPECT_EQ("", working().name);
    EXPECT_TRUE(flow().profiles().empty());
    EXPECT_EQ((std::map<int, QFXField>{{0, QFXField::date}}), working().columnMappings);
    EXPECT_EQ(mapping::AccountSettings{}, working().accountSettings);
    EXPECT_EQ("", pane.profileNameField()->text());
    EXPECT_EQ("Save as new profile", pane.saveButton()->text());
    EXPECT_FALSE(pane.saveButton()->isEnabled());
    EXPECT_FALSE(pane.deleteButton()->isEnabled()) << "a profile never saved cannot be deleted";

    // Ignore is stored as an entry of its own.
    choose(pane.fieldPicker(4), "Ignore");
    EXPECT_EQ(id, working().id);
    EXPECT_EQ((std::map<int, QFXField>{{0, QFXField::date}, {4, QFXField::ignore}}), working().columnMappings);

    typeInto(pane.profileNameField(), "Everyday Checking");
    EXPECT_TRUE(pane.saveButton()->isEnabled());
    click(pane.saveButton());
    ASSERT_EQ(1u, flow().profiles().size());
    const MappingProfile &saved = flow().profiles().front();
    EXPECT_EQ("Everyday Checking", saved.name);
    EXPECT_NE(id, saved.id) << "saving under a new name is a copy with an id of its own";
    EXPECT_EQ(saved, working());
    EXPECT_EQ("Update profile", pane.saveButton()->text());
    EXPECT_TRUE(pane.deleteButton()->isEnabled());
    EXPECT_EQ("Everyday Checking", pane.profilePicker()->comboBox()->currentText());
    EXPECT_EQ("Everyday Checking", pane.profileNameField()->text());
}

TEST_F(ColumnMappingViewTest, ChangingAFieldRemapsThePreview) {
    ColumnMappingView &pane = open();
    choose(pane.fieldPicker(0), "Date (DTPOSTED)");
    choose(pane.fieldPicker(2), "Amount (TRNAMT)");
    choose(pane.fieldPicker(1), "Payee (NAME)");
    ASSERT_EQ(3u, flow().mappedRows().size());
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ("COFFEE SHOP", flow().mappedRows()[0].transaction()->payee.view());

    // For a moment columns 1 and 4 are both mapped to the payee. The next choice turns column 1
    // into the memo, so for the first row the payee comes from Notes ("morning") and the memo from
    // Description ("COFFEE SHOP").
    choose(pane.fieldPicker(4), "Payee (NAME)");
    choose(pane.fieldPicker(1), "Memo (MEMO)");
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ("morning", flow().mappedRows()[0].transaction()->payee.view());
    EXPECT_EQ("COFFEE SHOP", flow().mappedRows()[0].transaction()->memo.view());
}

TEST_F(ColumnMappingViewTest, NameFieldDecidesBetweenUpdateAndCopyAndRefusesAnotherProfilesName) {
    saveProfiles({profileNamed("Checking"), profileNamed("Savings")});
    ColumnMappingView &pane = open();
    selectProfile("Checking");
    EXPECT_EQ("Checking", pane.profileNameField()->text());

    struct Case {
        const char *typed;
        const char *title;
        bool enabled;
        const char *clash; // the red message, or nothing
    };
    // The typed name is trimmed before it is compared. The selected profile's own name has to
    // match exactly, so "checking" means a copy, while a clash with another profile ignores case,
    // so "  SAVINGS " clashes with "Savings". The message quotes the trimmed text as typed, not
    // the stored spelling. A blank name disables the button without a message.
    const Case cases[] = {
        {"Checking", "Update profile", true, nullptr},
        {"Checking  ", "Update profile", true, nullptr},
        {"checking", "Save as new profile", true, nullptr},
        {"Brokerage", "Save as new profile", true, nullptr},
        {"Savings", "Save as new profile", false,
         "Another profile is already named \"Savings\". Pick a different name to save a copy."},
        {"  SAVINGS ", "Save as new profile", false,
         "Another profile is already named \"SAVINGS\". Pick a different name to save a copy."},
        {"   ", "Save as new profile", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(pane.profileNameField(), c.typed);
        EXPECT_EQ(c.title, pane.saveButton()->text());
        EXPECT_EQ(c.enabled, pane.saveButton()->isEnabled());
        EXPECT_EQ(c.clash != nullptr, pane.nameClashLabel()->isVisible());
        EXPECT_EQ(c.clash ? c.clash : "", pane.nameClashLabel()->text());
    }

    // A click on the disabled button changes nothing.
    typeInto(pane.profileNameField(), "savings");
    click(pane.saveButton());
    EXPECT_EQ(2u, flow().profiles().size());
}

TEST_F(ColumnMappingViewTest, UpdateKeepsTheIdAndSaveAsNewLeavesTheOriginalAsStored) {
    saveProfiles({profileNamed("Checking")});
    ColumnMappingView &pane = open();
    selectProfile("Checking");
    // A copy and not a reference, since the edits below change the working profile.
    const MappingProfile original = working();

    choose(pane.fieldPicker(4), "Memo (MEMO)");
    EXPECT_TRUE(flow().hasUnsavedProfileChanges());
    // The trailing space is trimmed away, so this is still the profile's own name and the save
    // updates it in place: one profile, the same id, and column 4 now stored as memo.
    typeInto(pane.profileNameField(), "Checking ");
    ASSERT_EQ("Update profile", pane.saveButton()->text());
    click(pane.saveButton());
    ASSERT_EQ(1u, flow().profiles().size());
    EXPECT_EQ(original.id, flow().profiles().front().id);
    EXPECT_EQ(QFXField::memo, flow().profiles().front().columnMappings.at(4));
    EXPECT_FALSE(flow().hasUnsavedProfileChanges());

    // The same name in another case is a copy under a new id.
    choose(pane.fieldPicker(5), "Memo (MEMO)");
    typeInto(pane.profileNameField(), "CHECKING");
    ASSERT_EQ("Save as new profile", pane.saveButton()->text());
    click(pane.saveButton());
    ASSERT_EQ(2u, flow().profiles().size());
    const MappingProfile *copy = stored("CHECKING");
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(original.id, copy->id);
    EXPECT_EQ(QFXField::memo, copy->columnMappings.at(5));
    // Column 4 was stored by the update above and is in both profiles. Column 5 was mapped after
    // that update, so it goes into the copy alone.
    EXPECT_EQ(0u, stored("Checking")->columnMappings.count(5)) << "the original stays as it was stored";
    EXPECT_EQ(copy->id, working().id);
    EXPECT_EQ("CHECKING", pane.profilePicker()->comboBox()->currentText());
}

TEST_F(ColumnMappingViewTest, DeleteAsksWithTheNameAndDeletesOnlyOnDelete) {
    // The quotes inside the name appear in the question as they are, without escaping, which gives
    // the doubled quotes at its end.
    saveProfiles({profileNamed("Joint \"Main\"")});
    ColumnMappingView &pane = open();
    selectProfile("Joint \"Main\"");
    ASSERT_TRUE(pane.deleteButton()->isEnabled());
    EXPECT_EQ(QStringLiteral("Delete Profile\u2026"), pane.deleteButton()->text());

    answers << "Cancel";
    click(pane.deleteButton());
    ASSERT_EQ(1, asked.size());
    EXPECT_EQ("Delete mapping profile \"Joint \"Main\"\"? This cannot be undone.", asked.front());
    EXPECT_EQ(1u, flow().profiles().size());
    // Cancelling must leave the selection alone as well as the stored list.
    EXPECT_TRUE(flow().selectedProfile());

    answers << "Delete";
    click(pane.deleteButton());
    EXPECT_EQ(2, asked.size());
    EXPECT_TRUE(flow().profiles().empty());
    EXPECT_FALSE(flow().selectedProfile());
    EXPECT_EQ("New mapping", pane.profilePicker()->comboBox()->currentText());
    EXPECT_FALSE(pane.deleteButton()->isEnabled());
    EXPECT_EQ("", pane.profileNameField()->text());
}

TEST(DeleteProfileQuestion, OffersDeleteAndCancelWithCancelTheSafeDefault) {
    // The box is built but not run, so its buttons can be examined and clicked without blocking
    // the test.
    std::unique_ptr<QMessageBox> question = makeDeleteProfileQuestion(nullptr, QString());
    EXPECT_EQ("Delete mapping profile \"\"? This cannot be undone.", question->text());
    ASSERT_EQ(2, question->buttons().size());
    QAbstractButton *remove = nullptr;
    QAbstractButton *cancel = nullptr;
    for (QAbstractButton *button : question->buttons())
        (button->text() == "Delete" ? remove : cancel) = button;
    ASSERT_NE(nullptr, remove);
    ASSERT_EQ("Cancel", cancel->text());
    EXPECT_EQ(QMessageBox::DestructiveRole, question->buttonRole(remove));
    EXPECT_EQ(QMessageBox::RejectRole, question->buttonRole(cancel));
    // With Cancel as both default and escape button, neither Return nor Escape pressed by reflex
    // deletes a profile.
    EXPECT_EQ(cancel, question->defaultButton());
    EXPECT_EQ(cancel, question->escapeButton());
    EXPECT_FALSE(deleteChosen(*question)) << "closed without a click";
    cancel->click();
    EXPECT_FALSE(deleteChosen(*question));
    // The answer follows the last button clicked, so this click overrides the Cancel before it.
    remove->click();
    EXPECT_TRUE(deleteChosen(*question));
}

TEST_F(ColumnMappingViewTest, RefusedProfileChoiceSnapsBackToTheProfileInUse) {
    saveProfiles({profileNamed("Checking"), profileNamed("Savings")});
    ColumnMappingView &pane = open();
    selectProfile("Checking");
    choose(pane.fieldPicker(4), "Memo (MEMO)"); // unsaved edits: switching asks first
    QComboBox *picker = pane.profilePicker()->comboBox();
    EXPECT_EQ(QStringList({"New mapping", "Checking", "Savings"}),
              QStringList({picker->itemText(0), picker->itemText(1), picker->itemText(2)}));

    // The scripted answer is to keep the edits. choose() has already moved the picker to "Savings"
    // by the time the flow refuses, so the pane has to set the shown item back itself. Otherwise
    // the picker would name a profile that is not in use.
    dialogs.expectDiscardChanges(false);
    choose(picker, "Savings");
    EXPECT_EQ("Checking", picker->currentText());
    EXPECT_EQ("Checking", working().name);
    EXPECT_EQ(QFXField::memo, working().columnMappings.at(4)) << "the edits are kept";

    dialogs.expectDiscardChanges(true);
    choose(picker, "Savings");
    EXPECT_EQ("Savings", picker->currentText());
    EXPECT_EQ("Savings", working().name);
    EXPECT_EQ("Savings", pane.profileNameField()->text());
    // "Savings" maps columns 0 to 2 only, so the memo choice made for "Checking" must be gone from
    // this row.
    EXPECT_EQ("Ignore", pane.fieldPicker(4)->currentText());

    // "New mapping" stands for no profile at all.
    choose(picker, "New mapping");
    // The switch to "Savings" left no unsaved edits, which is why no further answer is scripted
    // for this choice.
    EXPECT_FALSE(flow().selectedProfile());
    EXPECT_EQ("", pane.profileNameField()->text());
}

TEST_F(ColumnMappingViewTest, NameBeingTypedSurvivesOtherEdits) {
    saveProfiles({profileNamed("Checking")});
    ColumnMappingView &pane = open();
    selectProfile("Checking");
    // The typed name lives in the field alone until it is saved. The two edits below change the
    // working copy, and a pane that refilled the field from it would put "Checking" back over the
    // typing.
    typeInto(pane.profileNameField(), "Checking 2025");
    choose(pane.fieldPicker(4), "Memo (MEMO)");
    choose(pane.accountTypePicker(), "SAVINGS");
    EXPECT_EQ("Checking 2025", pane.profileNameField()->text());
    EXPECT_EQ("Checking", working().name) << "the name is only given when saving";
}

TEST_F(ColumnMappingViewTest, IdentifiersAreAddedTrimmedOnceAndRemovedWithAllCopies) {
    ColumnMappingView &pane = open();
    EXPECT_TRUE(pane.shownIdentifiers().isEmpty());
    EXPECT_FALSE(pane.addIdentifierButton()->isEnabled());

    struct Case {
        QString typed;
        bool canAdd;
    };
    const Case blanks[] = {{"   ", false}, {"\t \t", false}, {" 1 ", true}};
    for (const Case &c : blanks) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(pane.identifierField(), c.typed);
        EXPECT_EQ(c.canAdd, pane.addIdentifierButton()->isEnabled());
    }

    // Two leading spaces and one trailing: stored as "1234"; the first addition makes the profile.
    typeInto(pane.identifierField(), "  1234 ");
    click(pane.addIdentifierButton());
    ASSERT_TRUE(flow().selectedProfile());
    EXPECT_EQ(std::vector<std::string>{"1234"}, working().identifiers);
    EXPECT_EQ("", pane.identifierField()->text());
    EXPECT_FALSE(pane.addIdentifierButton()->isEnabled());
    EXPECT_EQ(QStringList{"1234"}, pane.shownIdentifiers());

    // The same text again only clears the field; Return adds like the button.
    typeInto(pane.identifierField(), "1234");
    QTest::keyClick(pane.identifierField(), Qt::Key_Return);
    EXPECT_EQ(std::vector<std::string>{"1234"}, working().identifiers);
    EXPECT_EQ("", pane.identifierField()->text());
    typeInto(pane.identifierField(), "\tACME Bank\t");
    QTest::keyClick(pane.identifierField(), Qt::Key_Return);
    EXPECT_EQ((std::vector<std::string>{"1234", "ACME Bank"}), working().identifiers);

    // Remove takes every copy of the text.
    MappingProfile copies = working();
    copies.identifiers = {"1234", "ACME Bank", "1234"};
    bridge->setSelectedProfile(copies);
    EXPECT_EQ(QStringList({"1234", "ACME Bank", "1234"}), pane.shownIdentifiers());
    ASSERT_EQ(3, pane.removeIdentifierButtons().size());
    click(pane.removeIdentifierButtons().at(2));
    EXPECT_EQ(std::vector<std::string>{"ACME Bank"}, working().identifiers);
    EXPECT_EQ(QStringList{"ACME Bank"}, pane.shownIdentifiers());
}

TEST_F(ColumnMappingViewTest, CardNumbersInTheFileAreOfferedUntilListed) {
    ColumnMappingView &pane = open();
    // The number found twice comes first.
    EXPECT_EQ(QStringList({cardButtonTitle(kVisa), cardButtonTitle(kMastercard)}), texts(pane.cardNumberButtons()));

    click(pane.cardNumberButtons().at(0));
    ASSERT_TRUE(flow().selectedProfile());
    EXPECT_EQ(std::vector<std::string>{kVisa.toStdString()}, working().identifiers);
    EXPECT_EQ(QStringList{cardButtonTitle(kMastercard)}, texts(pane.cardNumberButtons()));

    // A number typed in by hand is not offered either.
    typeInto(pane.identifierField(), kMastercard);
    click(pane.addIdentifierButton());
    EXPECT_TRUE(pane.cardNumberButtons().isEmpty());

    // Removing it offers it again.
    click(pane.removeIdentifierButtons().at(0));
    EXPECT_EQ(QStringList{cardButtonTitle(kVisa)}, texts(pane.cardNumberButtons()));
}

TEST_F(ColumnMappingViewTest, AdvancedButtonsOpenTheTemplateEditorOfTheirField) {
    ColumnMappingView &pane = open();
    std::vector<std::pair<QFXField, QWidget *>> opened;
    pane.openTemplateEditor = [&](QFXField field, QWidget *anchor) { opened.emplace_back(field, anchor); };

    // No profile: both fields are offered on their own.
    QPushButton *payeeAlone = pane.unmappedFieldButton(QFXField::payee);
    // These two pointers are used to the end of the test, so the pane must hide and show the same
    // buttons and not build new ones after an edit.
    QPushButton *memoAlone = pane.unmappedFieldButton(QFXField::memo);
    EXPECT_EQ(QStringLiteral("Payee (NAME) Advanced\u2026"), payeeAlone->text());
    EXPECT_EQ(QStringLiteral("Memo (MEMO) Advanced\u2026"), memoAlone->text());
    EXPECT_TRUE(payeeAlone->isVisible());
    EXPECT_TRUE(memoAlone->isVisible());

    // Payee from columns 1 and 4: only the first offers the editor, and the memo stays on its own.
    choose(pane.fieldPicker(4), "Payee (NAME)");
    // Column 4 was chosen first, yet column 1 gets the button: the lowest column wins, not the
    // earliest choice.
    choose(pane.fieldPicker(1), "Payee (NAME)");
    // Column 3 is left out because its header is blank and it has no row.
    for (const int column : {0, 1, 2, 4, 5}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(column == 1, pane.advancedButton(column)->isVisible());
    }
    EXPECT_EQ("Advanced", pane.advancedButton(1)->text());
    EXPECT_FALSE(payeeAlone->isVisible());
    EXPECT_TRUE(memoAlone->isVisible());

    // A stored template marks the button.
    MappingProfile withTemplate = working();
    withTemplate.fieldTemplates[QFXField::payee] = "{Description} {Notes}";
    withTemplate.fieldTemplates[QFXField::memo] = "";
    // Set from outside the pane, so the mark on the button shows that the pane reads templates
    // from the working copy.
    bridge->setSelectedProfile(withTemplate);
    EXPECT_EQ(QStringLiteral("Advanced \u25CF"), pane.advancedButton(1)->text());

    choose(pane.fieldPicker(5), "Memo (MEMO)");
    EXPECT_TRUE(pane.advancedButton(5)->isVisible());
    EXPECT_EQ("Advanced", pane.advancedButton(5)->text()) << "an empty template is no template";
    EXPECT_FALSE(memoAlone->isVisible());
    EXPECT_FALSE(memoAlone->parentWidget()->isVisible()) << "the row goes when no field is left";

    click(pane.advancedButton(1));
    click(pane.advancedButton(5));
    // Giving up the memo column brings the memo's own button back, which click() needs because it
    // asserts that its target is visible.
    choose(pane.fieldPicker(5), "Ignore");
    click(memoAlone);
    ASSERT_EQ(3u, opened.size());
    // The casts give both pairs the same type, as opened holds plain QWidget pointers. The anchor
    // must be the very button that was clicked.
    EXPECT_EQ(std::make_pair(QFXField::payee, static_cast<QWidget *>(pane.advancedButton(1))), opened[0]);
    EXPECT_EQ(std::make_pair(QFXField::memo, static_cast<QWidget *>(pane.advancedButton(5))), opened[1]);
    EXPECT_EQ(std::make_pair(QFXField::memo, static_cast<QWidget *>(memoAlone)), opened[2]);
}

TEST_F(ColumnMappingViewTest, RenameRulesButtonCountsTheRulesAndOpensTheSheet) {
    ColumnMappingView &pane = open();
    int sheets = 0;
    pane.openRenameRules = [&] { ++sheets; };
    EXPECT_EQ(QStringLiteral("Rename rules\u2026 (0)"), pane.renameRulesButton()->text());
    EXPECT_EQ("Rename specific transactions, e.g. by merchant and amount", pane.renameRulesButton()->toolTip());

    MappingProfile rules = MappingProfile::blank();
    // Two default-made rules are enough, since the title depends on their number alone.
    rules.renameRules.resize(2);
    bridge->setSelectedProfile(rules);
    EXPECT_EQ(QStringLiteral("Rename rules\u2026 (2)"), pane.renameRulesButton()->text());
    click(pane.renameRulesButton());
    EXPECT_EQ(1, sheets);
}

TEST_F(ColumnMappingViewTest, AccountSettingsStoreExactlyWhatIsTypedOnceTypingPauses) {
    ColumnMappingView &pane = open();
    EXPECT_EQ("USD", pane.currencyField()->text());
    EXPECT_EQ("CHECKING", pane.accountTypePicker()->currentText());
    QStringList types;
    for (int i = 0; i < pane.accountTypePicker()->count(); ++i) types << pane.accountTypePicker()->itemText(i);
    EXPECT_EQ(QStringList({"CHECKING", "SAVINGS", "MONEYMRKT", "CREDITLINE", "CREDITCARD"}), types);

    // Keystrokes wait for the pause: no remap per key.
    typeInto(pane.bankIDField(), "121000248");
    EXPECT_FALSE(flow().selectedProfile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow().selectedProfile().has_value(); }, 5000));
    EXPECT_EQ("121000248", working().accountSettings.bankID);

    // Return stores at once, untrimmed.
    typeInto(pane.currencyField(), " eur ");
    QTest::keyClick(pane.currencyField(), Qt::Key_Return);
    EXPECT_EQ(" eur ", working().accountSettings.currency);

    // Another edit made before the pause takes the typed text along.
    typeInto(pane.accountIDField(), "0042");
    choose(pane.accountTypePicker(), "CREDITLINE");
    EXPECT_EQ("0042", working().accountSettings.accountID);
    EXPECT_EQ(mapping::AccountType::creditLine, working().accountSettings.accountType);
    EXPECT_EQ("0042", pane.accountIDField()->text());

    // The boxes follow the working copy when it changes elsewhere.
    dialogs.expectDiscardChanges(true);
    choose(pane.profilePicker()->comboBox(), "New mapping");
    EXPECT_EQ("", pane.bankIDField()->text());
    EXPECT_EQ("USD", pane.currencyField()->text());
    EXPECT_EQ("CHECKING", pane.accountTypePicker()->currentText());
}

// An account field a QFX file cannot carry as text is told under the fields as it is typed, and
// the message goes once the field is right.
TEST_F(ColumnMappingViewTest, AccountFieldsThatCannotStayTextAreFlaggedAsTyped) {
    ColumnMappingView &pane = open();
    pane.show();
    QLabel *problem = pane.accountProblemLabel();
    EXPECT_FALSE(problem->isVisibleTo(&pane));

    typeInto(pane.accountIDField(), "222</ACCTID><STMTTRN>");
    EXPECT_TRUE(problem->isVisibleTo(&pane));
    EXPECT_EQ(problem->text(), QStringLiteral("The account id (ACCTID) holds \u201C<\u201D, which a QFX file reads "
                                              "as markup (<, > and & are not allowed)."));
    pane.accountIDField()->clear();
    typeInto(pane.accountIDField(), "000123456789");
    EXPECT_FALSE(problem->isVisibleTo(&pane));

    typeInto(pane.bankIDField(), "1234567890");
    QTest::keyClick(pane.bankIDField(), Qt::Key_Return);
    EXPECT_EQ(problem->text(), QStringLiteral("The bank id (BANKID) has 10 characters; a QFX file takes at most 9."));
    EXPECT_TRUE(problem->isVisibleTo(&pane)) << "still told once stored";
}

// A credit card's statement has no bank id: its row goes while the card is chosen, and the id
// typed before stays in the profile for a bank type chosen again.
TEST_F(ColumnMappingViewTest, CreditCard_ShowsOnlyTheFieldsItsStatementUses) {
    ColumnMappingView &pane = open();
    pane.show();
    const auto shown = [&](QWidget *field) { return field->isVisibleTo(&pane); };
    EXPECT_TRUE(shown(pane.bankIDField()));
    typeInto(pane.bankIDField(), "121000248");
    QTest::keyClick(pane.bankIDField(), Qt::Key_Return);

    choose(pane.accountTypePicker(), "CREDITCARD");
    EXPECT_EQ(mapping::AccountType::creditCard, working().accountSettings.accountType);
    EXPECT_FALSE(shown(pane.bankIDField()));
    EXPECT_TRUE(shown(pane.accountIDField()));
    EXPECT_TRUE(shown(pane.accountTypePicker()));
    EXPECT_TRUE(shown(pane.currencyField()));
    EXPECT_EQ("121000248", working().accountSettings.bankID);

    choose(pane.accountTypePicker(), "CHECKING");
    EXPECT_TRUE(shown(pane.bankIDField()));
    EXPECT_EQ("121000248", pane.bankIDField()->text());
}

QStringList items(const QComboBox *picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

// The label a form row gives its field, which names it to screen readers.
const QLabel *buddyOf(const QWidget *field) {
    for (const QLabel *label : field->window()->findChildren<QLabel *>())
        if (label->buddy() == field) return label;
    return nullptr;
}

// The QFX file's text and target program: each choice is an unsaved edit of the working copy with
// a caption saying what it means, and stays with the profile once saved.
TEST_F(ColumnMappingViewTest, QFXFile_PickersChangeTheWorkingCopyAsUnsavedEdits) {
    saveProfiles({profileNamed("Checking")});
    ColumnMappingView &pane = open();
    selectProfile("Checking");
    QFXOutputBox &box = *pane.qfxOutputBox();
    EXPECT_EQ(items(box.textPicker()), QStringList({"Windows-1252", "UTF-8", "Latin letters (Windows-1252)"}));
    EXPECT_EQ(items(box.targetPicker()), QStringList({"Generic", "Quicken", "Microsoft Money",
                                                      "GnuCash / KMyMoney / HomeBank (libofx)"}));
    EXPECT_EQ("Windows-1252", box.textPicker()->currentText());
    EXPECT_EQ("Generic", box.targetPicker()->currentText());
    for (const QWidget *field : std::initializer_list<const QWidget *>{
             box.textPicker(), box.targetPicker(), box.fiOrgField(), box.fiIdField(), box.intuBidField()}) {
        const QLabel *label = buddyOf(field);
        ASSERT_NE(nullptr, label) << field->accessibleName().toStdString();
        EXPECT_EQ(label->text(), field->accessibleName());
    }
    ASSERT_FALSE(flow().hasUnsavedProfileChanges());

    const struct TextCase {
        const char *item;
        mapping::QFXText text;
    } texts[] = {{"UTF-8", mapping::QFXText::utf8},
                 {"Latin letters (Windows-1252)", mapping::QFXText::latin},
                 {"Windows-1252", mapping::QFXText::windows1252}};
    for (const TextCase &c : texts) {
        SCOPED_TRACE(c.item);
        choose(box.textPicker(), c.item);
        EXPECT_EQ(c.text, working().qfxText);
        EXPECT_EQ(QFXOutputBox::caption(c.text), box.textCaption()->text());
        EXPECT_EQ(c.text != mapping::QFXText::windows1252, flow().hasUnsavedProfileChanges());
    }
    const struct TargetCase {
        const char *item;
        mapping::QFXTarget target;
    } targets[] = {{"Quicken", mapping::QFXTarget::quicken},
                   {"Microsoft Money", mapping::QFXTarget::money},
                   {"GnuCash / KMyMoney / HomeBank (libofx)", mapping::QFXTarget::libofx}};
    for (const TargetCase &c : targets) {
        SCOPED_TRACE(c.item);
        choose(box.targetPicker(), c.item);
        EXPECT_EQ(c.target, working().qfxTarget);
        EXPECT_EQ(QFXOutputBox::caption(c.target), box.targetCaption()->text());
        EXPECT_TRUE(flow().hasUnsavedProfileChanges());
    }
    choose(box.textPicker(), "UTF-8");
    EXPECT_EQ(mapping::QFXTarget::libofx, working().qfxTarget) << "one choice leaves the other";

    ASSERT_EQ("Update profile", pane.saveButton()->text());
    click(pane.saveButton());
    EXPECT_FALSE(flow().hasUnsavedProfileChanges());
    EXPECT_EQ(mapping::QFXText::utf8, stored("Checking")->qfxText);
    EXPECT_EQ(mapping::QFXTarget::libofx, stored("Checking")->qfxTarget);

    // Another profile shows its own; coming back shows the saved choice.
    choose(pane.profilePicker()->comboBox(), "New mapping");
    EXPECT_EQ("Windows-1252", box.textPicker()->currentText());
    EXPECT_EQ("Generic", box.targetPicker()->currentText());
    EXPECT_EQ(QFXOutputBox::caption(mapping::QFXText::windows1252), box.textCaption()->text());
    choose(pane.profilePicker()->comboBox(), "Checking");
    EXPECT_EQ("UTF-8", box.textPicker()->currentText());
    EXPECT_EQ("GnuCash / KMyMoney / HomeBank (libofx)", box.targetPicker()->currentText());
}

// The institution in the sign-on: typed as the account texts are, stored exactly once typing
// pauses, taken along by any other edit made before, and refilled from the profile in use.
TEST_F(ColumnMappingViewTest, QFXFile_InstitutionFieldsStoreWhatIsTypedOnceTypingPauses) {
    saveProfiles({profileNamed("Checking")});
    ColumnMappingView &pane = open();
    selectProfile("Checking");
    QFXOutputBox &box = *pane.qfxOutputBox();
    EXPECT_EQ("", box.fiOrgField()->text());
    EXPECT_EQ("3000 when empty", box.intuBidField()->placeholderText());

    typeInto(box.fiOrgField(), "Example Bank & Co");
    EXPECT_EQ("", working().accountSettings.fiOrg) << "no remap per key";
    ASSERT_TRUE(QTest::qWaitFor([&] { return working().accountSettings.fiOrg == "Example Bank & Co"; }, 5000));
    EXPECT_TRUE(flow().hasUnsavedProfileChanges());

    typeInto(box.fiIdField(), " 10898");
    QTest::keyClick(box.fiIdField(), Qt::Key_Return);
    EXPECT_EQ(" 10898", working().accountSettings.fiId) << "stored at once, untrimmed";

    // Another edit before the pause, in the box or in the pane, takes every typed text along.
    typeInto(box.intuBidField(), "10898");
    typeInto(pane.accountIDField(), "0042");
    choose(box.targetPicker(), "Quicken");
    EXPECT_EQ("10898", working().accountSettings.intuBid);
    EXPECT_EQ("0042", working().accountSettings.accountID);
    EXPECT_EQ(mapping::QFXTarget::quicken, working().qfxTarget);
    typeInto(box.fiOrgField(), "Example Bank");
    choose(pane.accountTypePicker(), "SAVINGS");
    EXPECT_EQ("Example Bank", working().accountSettings.fiOrg);
    // The window's flush before leaving the tab.
    typeInto(box.intuBidField(), "02101");
    pane.flushPendingEdits();
    EXPECT_EQ("02101", working().accountSettings.intuBid);

    click(pane.saveButton());
    const mapping::AccountSettings &saved = stored("Checking")->accountSettings;
    EXPECT_EQ("Example Bank", saved.fiOrg);
    EXPECT_EQ(" 10898", saved.fiId);
    EXPECT_EQ("02101", saved.intuBid);

    choose(pane.profilePicker()->comboBox(), "New mapping");
    EXPECT_EQ("", box.fiOrgField()->text());
    EXPECT_EQ("", box.fiIdField()->text());
    EXPECT_EQ("", box.intuBidField()->text());
    choose(pane.profilePicker()->comboBox(), "Checking");
    EXPECT_EQ("Example Bank", box.fiOrgField()->text());
    EXPECT_EQ("02101", box.intuBidField()->text());
}

// The Formats group: a file whose amounts use a decimal comma is refused row by row until the
// suggested format is taken; the options and the indicator words land in the working copy.
TEST_F(ColumnMappingViewTest, FormatsGroup_SuggestsAndStoresHowAmountsAreWritten) {
    std::ofstream(work.path() / "statement.csv", std::ios::binary | std::ios::trunc)
        << "Date,Description,Amount,Kind\n"
           "01/05/2024,COFFEE SHOP,\"4,50\",D\n"
           "01/06/2024,PAYROLL ACME,\"1.250,00\",C\n";
    ColumnMappingView &pane = open();
    FormatsGroup &formats = *pane.formatsGroup();
    EXPECT_FALSE(formats.suggestionLabel()->isVisible());
    choose(pane.fieldPicker(0), "Date (DTPOSTED)");
    choose(pane.fieldPicker(1), "Payee (NAME)");
    choose(pane.fieldPicker(2), "Amount (TRNAMT)");
    ASSERT_NE(nullptr, flow().mappedRows()[0].error());
    EXPECT_EQ("Could not parse amount '4,50'", flow().mappedRows()[0].error()->message);
    EXPECT_TRUE(formats.suggestionLabel()->isVisible());
    EXPECT_EQ("Some amounts could not be read. Suggested for this file: decimal comma.", formats.suggestionLabel()->text());
    EXPECT_FALSE(formats.indicatorWordsRow()->isVisible());

    click(formats.useSuggestionButton());
    EXPECT_EQ(working().amountFormat.decimalMark, mapping::DecimalMark::comma);
    EXPECT_EQ("1.234,56 or 1 234,56", formats.decimalMarkPicker()->currentText());
    EXPECT_FALSE(formats.suggestionLabel()->isVisible());
    ASSERT_NE(nullptr, flow().mappedRows()[1].transaction());
    EXPECT_EQ("1250", flow().mappedRows()[1].transaction()->amount.toPlainString());

    // The indicator column signs the amounts; its words are the group's to edit.
    choose(pane.fieldPicker(3), "Debit/credit indicator");
    EXPECT_TRUE(formats.indicatorWordsRow()->isVisible());
    EXPECT_EQ("D, Debit, DR", formats.debitWordsField()->text());
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ("-4.5", flow().mappedRows()[0].transaction()->amount.toPlainString());
    typeInto(formats.debitWordsField(), " Af ,, D ");
    formats.creditWordsField()->setFocus(); // leaving the field stores the words
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<std::string>{"Af", "D"}), working().amountFormat.debitWords);

    // A file without a header row: the first row becomes a transaction, the columns are numbered.
    ASSERT_EQ(flow().mappedRows().size(), 2u);
    click(formats.noHeaderRowBox());
    EXPECT_TRUE(working().noHeaderRow);
    EXPECT_EQ(flow().mappedRows().size(), 3u);
    EXPECT_EQ("Column 2", pane.headerLabel(1)->text());
    click(formats.noHeaderRowBox());
    EXPECT_EQ(flow().mappedRows().size(), 2u);

    // A check box per option, stored at once.
    click(formats.flipSignBox());
    EXPECT_TRUE(working().amountFormat.flipSign);
    EXPECT_EQ("4.5", flow().mappedRows()[0].transaction()->amount.toPlainString());
    click(formats.parenthesesBox());
    EXPECT_TRUE(working().amountFormat.negativeParentheses);
    choose(formats.decimalMarkPicker(), "1,234.56");
    EXPECT_FALSE(working().amountFormat.decimalMark.has_value());

    // Saved and read back, the options are part of the profile.
    typeInto(pane.profileNameField(), "Girokonto");
    click(pane.saveButton());
    ASSERT_NE(nullptr, stored("Girokonto"));
    EXPECT_EQ(stored("Girokonto")->amountFormat, working().amountFormat);
}

// The Formats group's date and encoding rows: an order, a pattern typed after "Pattern" is picked,
// and an encoding typed or picked that reads the open file again.
TEST_F(ColumnMappingViewTest, FormatsGroup_DatesAndEncoding) {
    std::ofstream(work.path() / "statement.csv", std::ios::binary | std::ios::trunc)
        << "Date,Description,Amount\n"
           "05.03.2021,Caf\xE9 Kl\xE1\x9Aterka,-4.50\n" // Windows-1250: "Café Klášterka"
           "06.03.2021,Mzda,1250.00\n";
    ColumnMappingView &pane = open();
    FormatsGroup &formats = *pane.formatsGroup();
    choose(pane.fieldPicker(0), "Date (DTPOSTED)");
    choose(pane.fieldPicker(1), "Payee (NAME)");
    choose(pane.fieldPicker(2), "Amount (TRNAMT)");
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction()); // dotted dates are read day first
    EXPECT_EQ("Automatic", formats.dateFormatPicker()->currentText());
    EXPECT_FALSE(formats.datePatternField()->isVisible());

    choose(formats.dateFormatPicker(), "Month first: 03/25/2021");
    EXPECT_EQ(working().dateFormat.order, mapping::DateOrder::monthFirst);
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ(dayOf(2021, 5, 3), flow().mappedRows()[0].transaction()->date);

    // "Pattern" shows the fields; nothing changes until a pattern is typed.
    choose(formats.dateFormatPicker(), "Pattern");
    QCoreApplication::processEvents();
    EXPECT_TRUE(formats.datePatternField()->isVisible());
    EXPECT_EQ(working().dateFormat.order, mapping::DateOrder::monthFirst);
    typeInto(formats.datePatternField(), "dd.MM.yyyy");
    formats.dateLocaleField()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(working().dateFormat.pattern, "dd.MM.yyyy");
    EXPECT_FALSE(working().dateFormat.order.has_value());
    EXPECT_EQ("Pattern", formats.dateFormatPicker()->currentText());
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ(dayOf(2021, 3, 5), flow().mappedRows()[0].transaction()->date);
    choose(formats.dateFormatPicker(), "Automatic");
    EXPECT_TRUE(working().dateFormat.isAutomatic());
    EXPECT_FALSE(formats.datePatternField()->isVisible());

    // Read as Windows-1252 first; picked as Windows-1250, the file is read again.
    choose(formats.encodingPicker(), "windows-1250");
    EXPECT_EQ(working().encoding, "windows-1250");
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ("Caf\u00e9 Kl\u00e1\u0161terka", flow().mappedRows()[0].transaction()->payee.view());

    // A name typed that ICU does not know is told in place of the grid; Automatic mends it.
    formats.encodingPicker()->lineEdit()->setFocus();
    formats.encodingPicker()->lineEdit()->selectAll();
    QTest::keyClicks(formats.encodingPicker()->lineEdit(), "no-such-code-page");
    QTest::keyClick(formats.encodingPicker()->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(working().encoding, "no-such-code-page");
    EXPECT_EQ(flow().errorMessage(), "Could not read file: The text encoding the profile names is not known.");
    choose(formats.encodingPicker(), "Automatic");
    EXPECT_EQ(working().encoding, "");
    EXPECT_FALSE(flow().errorMessage());
    EXPECT_EQ(flow().mappedRows().size(), 2u);
}

// "Pattern" picked with nothing typed belongs to the profile it was picked for: another working
// profile shows its own date format.
TEST_F(ColumnMappingViewTest, FormatsGroup_PatternPickedStaysWithItsProfile) {
    ColumnMappingView &pane = open();
    FormatsGroup &formats = *pane.formatsGroup();
    choose(pane.fieldPicker(0), "Date (DTPOSTED)");
    choose(formats.dateFormatPicker(), "Pattern");
    EXPECT_EQ("Pattern", formats.dateFormatPicker()->currentText());
    MappingProfile other = profileNamed("Other");
    other.dateFormat.order = mapping::DateOrder::dayFirst;
    bridge->setSelectedProfile(other);
    QCoreApplication::processEvents();
    EXPECT_EQ("Day first: 25/03/2021", formats.dateFormatPicker()->currentText());
    EXPECT_FALSE(formats.datePatternField()->isVisible());
}

// A card export whose indicator says "CR" for credits and nothing for charges: the picker beside
// the words says what an empty cell means, as an unsaved edit of the profile in use.
TEST_F(ColumnMappingViewTest, FormatsGroup_EmptyIndicatorPickerChangesTheWorkingProfile) {
    std::ofstream(work.path() / "statement.csv", std::ios::binary | std::ios::trunc)
        << "Date,Description,Amount,Sign\n"
           "01/05/2024,COFFEE SHOP,4.50,\n"
           "01/06/2024,REFUND,10.00,CR\n";
    MappingProfile card = profileNamed("Card");
    card.columnMappings[3] = QFXField::debitCreditIndicator;
    saveProfiles({card});
    ColumnMappingView &pane = open();
    selectProfile("Card");
    QCoreApplication::processEvents();
    FormatsGroup &formats = *pane.formatsGroup();
    QComboBox *picker = formats.emptyIndicatorPicker();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(itemTexts(picker), (QStringList{"Error row", "Money out (debit)", "Money in (credit)"}));
    EXPECT_EQ("Error row", picker->currentText());
    const auto *buddy = [&]() -> QLabel * {
        for (QLabel *label : formats.indicatorWordsRow()->findChildren<QLabel *>())
            if (label->buddy() == picker) return label;
        return nullptr;
    }();
    ASSERT_NE(nullptr, buddy);
    EXPECT_EQ("When the indicator is empty", buddy->text());
    ASSERT_NE(nullptr, flow().mappedRows()[0].error());

    choose(picker, "Money out (debit)");
    EXPECT_EQ(working().amountFormat.emptyIndicator, mapping::EmptyIndicator::debit);
    EXPECT_TRUE(flow().hasUnsavedProfileChanges());
    EXPECT_EQ(stored("Card")->amountFormat.emptyIndicator, mapping::EmptyIndicator::error) << "nothing stored";
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ("-4.5", flow().mappedRows()[0].transaction()->amount.toPlainString());
    EXPECT_EQ("10", flow().mappedRows()[1].transaction()->amount.toPlainString());

    choose(picker, "Money in (credit)");
    EXPECT_EQ(working().amountFormat.emptyIndicator, mapping::EmptyIndicator::credit);
    EXPECT_EQ("4.5", flow().mappedRows()[0].transaction()->amount.toPlainString());
    // Another profile shows its own meaning.
    bridge->discardProfileChanges();
    QCoreApplication::processEvents();
    EXPECT_EQ("Error row", picker->currentText());
}

// A pattern that names no day would read every date as the first of its month: it is refused
// where it is typed, in red under the field, and the profile keeps its pattern; the message goes
// once the pattern is mended, which is then taken.
TEST_F(ColumnMappingViewTest, FormatsGroup_DaylessPatternIsRefusedWhereItIsTyped) {
    MappingProfile dotted = profileNamed("Dotted");
    dotted.dateFormat.pattern = "dd.MM.yyyy";
    saveProfiles({dotted});
    ColumnMappingView &pane = open();
    selectProfile("Dotted");
    QCoreApplication::processEvents();
    FormatsGroup &formats = *pane.formatsGroup();
    QLabel *problem = formats.datePatternProblemLabel();
    ASSERT_TRUE(formats.datePatternField()->isVisible());
    EXPECT_FALSE(problem->isVisible());

    for (const char *dayless : {"MMMM yyyy", "HH:mm"}) {
        SCOPED_TRACE(dayless);
        typeInto(formats.datePatternField(), dayless);
        formats.dateLocaleField()->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(working().dateFormat.pattern, "dd.MM.yyyy");
        EXPECT_FALSE(flow().hasUnsavedProfileChanges());
        EXPECT_TRUE(problem->isVisible());
        EXPECT_EQ(problem->text().toStdString(), mapping::datePatternProblem(dayless).value_or("(none)"));
        EXPECT_EQ(problem->palette().color(QPalette::WindowText), appRed(problem->palette()));
        EXPECT_EQ(formats.datePatternField()->text(), dayless) << "kept for the user to mend";
    }

    typeInto(formats.datePatternField(), "d MMMM yyyy");
    EXPECT_FALSE(problem->isVisible()) << "mended while typing";
    formats.dateLocaleField()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(working().dateFormat.pattern, "d MMMM yyyy");
    EXPECT_FALSE(problem->isVisible());
}

// Dates that all read both ways were read month first, which a user writing day first would not
// expect: while the preview says so, one click reads them day first (an unsaved edit).
TEST_F(ColumnMappingViewTest, FormatsGroup_AmbiguousDatesOfferDayFirstWithOneClick) {
    const LocaleForTest french(QLocale(QLocale::French, QLocale::France));
    std::ofstream(work.path() / "statement.csv", std::ios::binary | std::ios::trunc)
        << "Date,Description,Amount\n"
           "02/05/2024,CAFE,-4.50\n"
           "05/05/2024,BOULANGERIE,-3.10\n";
    saveProfiles({profileNamed("Compte")});
    ColumnMappingView &pane = open();
    selectProfile("Compte");
    QCoreApplication::processEvents();
    FormatsGroup &formats = *pane.formatsGroup();
    QPushButton *dayFirst = formats.dayFirstButton();
    EXPECT_EQ("Read dates day first", dayFirst->text());
    EXPECT_TRUE(dayFirst->isVisible());
    ASSERT_NE(nullptr, flow().mappedRows()[0].transaction());
    EXPECT_EQ(dayOf(2024, 2, 5), flow().mappedRows()[0].transaction()->date);

    click(dayFirst);
    EXPECT_EQ(working().dateFormat.order, mapping::DateOrder::dayFirst);
    EXPECT_TRUE(flow().hasUnsavedProfileChanges());
    EXPECT_EQ(dayOf(2024, 5, 2), flow().mappedRows()[0].transaction()->date);
    EXPECT_EQ("Day first: 25/03/2021", formats.dateFormatPicker()->currentText());
    EXPECT_FALSE(dayFirst->isVisible()) << "the order is set: nothing more to offer";

    // Automatic again, the offer comes back, until another reading is being chosen; a file that
    // decides the order has none.
    choose(formats.dateFormatPicker(), "Automatic");
    EXPECT_TRUE(dayFirst->isVisible());
    choose(formats.dateFormatPicker(), "Pattern");
    EXPECT_FALSE(dayFirst->isVisible());
    choose(formats.dateFormatPicker(), "Automatic");
    EXPECT_TRUE(dayFirst->isVisible());
    std::ofstream(work.path() / "decided.csv", std::ios::binary) << "Date,Description,Amount\n"
                                                                    "02/05/2024,CAFE,-4.50\n"
                                                                    "25/05/2024,BOULANGERIE,-3.10\n";
    bridge->openFile(work.path() / "decided.csv");
    QCoreApplication::processEvents();
    EXPECT_FALSE(dayFirst->isVisible());
}

// A wheel turned over a column's picker while scrolling the pane changed the mapping (Posting
// Date became Amount and every row an error). An unfocused picker now hands the wheel to the
// pane, which scrolls; a picker the user has clicked still takes it.
TEST_F(ColumnMappingViewTest, WheelOverAnUnfocusedPicker_ScrollsThePaneAndLeavesTheMapping) {
    ColumnMappingView &pane = open();
    choose(pane.fieldPicker(0), "Date (DTPOSTED)");
    auto *scroll = new QScrollArea(window.get());
    scroll->setWidgetResizable(true);
    scroll->setWidget(&pane);
    scroll->setGeometry(0, 0, 800, 300);
    scroll->show();
    window->resize(800, 300);
    QCoreApplication::processEvents();
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the pane must be taller than its scroll area";

    // Turns the wheel over the middle of `widget` as a mouse does: an event from the window
    // system, which the application hands on to the parents while nobody accepts it.
    const auto wheel = [&](QWidget *widget, int notches) {
        const QPointF at = widget->rect().center();
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(widget, &event); // sendEvent would mark it as the program's own
        QCoreApplication::processEvents();
    };

    FormatsGroup &formats = *pane.formatsGroup();
    choose(pane.fieldPicker(4), "Debit/credit indicator"); // shows the indicator's row
    const struct Case {
        const char *name;
        QComboBox *picker;
    } cases[] = {
        {"column picker", pane.fieldPicker(0)},
        {"another column's picker", pane.fieldPicker(2)},
        {"account type", pane.accountTypePicker()},
        {"decimal mark", formats.decimalMarkPicker()},
        {"date format", formats.dateFormatPicker()},
        {"text encoding", formats.encodingPicker()},
        {"QFX file's text", pane.qfxOutputBox()->textPicker()},
        {"target program", pane.qfxOutputBox()->targetPicker()},
        {"empty indicator", formats.emptyIndicatorPicker()},
        {"mapping profile", pane.profilePicker()->comboBox()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.picker);
        scroll->setFocus();
        scroll->ensureWidgetVisible(c.picker, 0, 100);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.picker->isVisible());
        const MappingProfile before = working();
        const int shown = c.picker->currentIndex();
        const int position = bar->value();
        const int notches = position == bar->maximum() ? 1 : -1; // towards where the pane can go
        wheel(c.picker, notches);
        EXPECT_EQ(c.picker->currentIndex(), shown);
        EXPECT_EQ(working(), before);
        EXPECT_NE(bar->value(), position) << "the pane scrolled";
        EXPECT_FALSE(c.picker->hasFocus()) << "the wheel gives no focus";
    }

    // Clicked first, the picker takes the wheel: the next field, and the pane stays where it is.
    QComboBox *date = pane.fieldPicker(0);
    scroll->ensureWidgetVisible(date, 0, 100);
    QCoreApplication::processEvents();
    date->setFocus(Qt::MouseFocusReason);
    const int position = bar->value();
    wheel(date, -1);
    EXPECT_EQ(date->currentText(), "Amount (TRNAMT)");
    EXPECT_EQ(working().columnMappings.at(0), QFXField::amount);
    EXPECT_EQ(bar->value(), position);
}

} // namespace
} // namespace tv::ui::testing
