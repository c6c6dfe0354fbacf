// Edit > Undo and Redo of the working profile, driven through the real window: the steps the
// screens' edits leave, typing merged into one step, and the unsaved-changes rule following the
// stack.
#include "scripted_dialogs.h"
#include "user_actions.h"

#include "flow/flow_test_support.h"

#include "app/app_shell.h"
#include "app/updater.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/bridge/profile_undo.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/support/typing_pause.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;
using Folder = flow::test::TempFolder;

// One header line and two rows, with the columns in the order the saved profile maps them: date,
// payee, amount.
const char *const kFile = "Date,Description,Amount\n"
                          "01/05/2024,COFFEE SHOP,-4.50\n"
                          "01/06/2024,PAYROLL ACME,1250.00\n";

using NoUpdates = app::NoUpdater;

// Each test edits a stored profile through a real window. The fixture keeps saved and other as
// they went to disk, so comparing working() with saved tells whether anything of an edit is left.
class ProfileUndoTest : public ::testing::Test {
protected:
    // The order matters: the profiles are on disk before the shell is built on the same folder,
    // the file is open before the profile is chosen, and the mapping tab is requested before any
    // test calls pane(), which dereferences mappingView() unchecked.
    void SetUp() override {
        flow::test::writeFile(work.path() / "file.csv", kFile);
        saved = MappingProfile::blank();
        saved.name = "Everyday Checking";
        saved.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
        saved.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "USD"};
        // The copy shares the mapping and the account settings, so it needs an id of its own to be
        // selectable apart from saved.
        other = saved;
        other.id = base::Uuid::random();
        other.name = "Savings";
        ASSERT_TRUE(store::ProfileStore(support.path()).save({saved, other}).has_value());
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Taken before the move below hands the dialogs to the shell; the pointer owns nothing and
        // must not be used after shell.reset().
        dialogs = scripted.get();
        shell = std::make_unique<app::AppShell>(support.path(), std::move(scripted), std::make_unique<NoUpdates>());
        window = shell->newWindow();
        window->show();
        content().openFile(work.path() / "file.csv");
        ASSERT_TRUE(content().bridge().selectProfile(saved.id));
        // The later comparisons with saved rest on this: the profile has to come back from disk
        // equal in every field.
        ASSERT_EQ(content().flow().selectedProfile(), saved);
        content().requestTab(ContentView::DetailTab::mapping);
    }

    // Drops the edits a test left before closing each window, so that no close meets unsaved
    // changes.
    void TearDown() override {
        for (MainWindow *w : shell->windows()) {
            w->content().bridge().discardProfileChanges();
            w->close();
        }
        // deleteLater needs an event loop, and none runs here. Sending the deferred deletes by
        // hand lets closed windows go before the shell does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
    }

    ContentView &content() const { return window->content(); }
    ColumnMappingView &pane() const { return *content().mappingView(); }
    // Handed out const: the tests read its count and clean state, and move it through the menu
    // actions as a user would.
    const QUndoStack &stack() const { return content().bridge().profileUndo().stack(); }
    QAction *undoAction() const { return window->findChild<QAction *>(QStringLiteral("undoAction")); }
    QAction *redoAction() const { return window->findChild<QAction *>(QStringLiteral("redoAction")); }
    bool unsaved() const { return content().flow().hasUnsavedProfileChanges(); }
    // Dereferences the optional, so a profile must be selected. The test that undoes to no profile
    // asks selectedProfile() itself.
    const MappingProfile &working() const { return *content().flow().selectedProfile(); }

    // Keys typed with the typing pause after each, so that each keystroke is an edit of its own.
    static void typeSlowly(QLineEdit *field, const QString &text) {
        field->setFocus();
        for (const QChar c : text) {
            // toLatin1() gives 0 for a character outside Latin-1, so the text has to stay within
            // it.
            QTest::keyClick(field, c.toLatin1());
            // qWait() keeps the event loop running, so the pause can end and the text reach the
            // profile. The extra 60 ms keeps the next key from arriving just before that.
            QTest::qWait(int(TypingPause::interval.count()) + 60);
        }
    }

    Folder support;
    Folder work;
    // Declared after the folders and so destroyed before them, even if TearDown did not reset it.
    std::unique_ptr<app::AppShell> shell;
    ScriptedDialogs *dialogs = nullptr;
    MainWindow *window = nullptr;
    MappingProfile saved;
    MappingProfile other;
};

// Makes two edits with different pickers, takes them back one by one and redoes both, checking the
// flow, the widgets and the stack along the way.
TEST_F(ProfileUndoTest, UndoingEveryEdit_LeavesNoUnsavedChanges_RedoBringsThemBack) {
    ASSERT_NE(nullptr, undoAction());
    EXPECT_EQ(undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
    // Redo can have several shortcuts, so the list is searched instead of comparing the first one.
    EXPECT_TRUE(redoAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_FALSE(undoAction()->isEnabled());

    choose(pane().fieldPicker(1), "Memo (MEMO)");
    choose(pane().accountTypePicker(), "SAVINGS");
    ASSERT_TRUE(unsaved());
    EXPECT_EQ(2, stack().count()) << "a picker's choice is a step of its own";
    // The action names the step it would undo next: the account type came last, and after one undo
    // the field choice is next.
    EXPECT_EQ("Undo Account Settings", undoAction()->text().toStdString());

    undoAction()->trigger();
    EXPECT_EQ(mapping::AccountType::checking, working().accountSettings.accountType);
    EXPECT_EQ("CHECKING", pane().accountTypePicker()->currentText().toStdString()) << "the pane shows the undone value";
    EXPECT_TRUE(unsaved());
    EXPECT_EQ("Undo Field Choice", undoAction()->text().toStdString());
    undoAction()->trigger();
    EXPECT_EQ(working(), saved);
    EXPECT_FALSE(unsaved()) << "undoing every edit leaves no unsaved changes";
    // Nothing was saved, so the clean position is still index 0, and two undos take the index from
    // 2 to 0.
    EXPECT_TRUE(stack().isClean());
    EXPECT_FALSE(undoAction()->isEnabled());

    // Undone steps stay above the index until a new edit is pushed, so two redos bring back the
    // memo column and then SAVINGS.
    redoAction()->trigger();
    redoAction()->trigger();
    EXPECT_EQ(QFXField::memo, working().columnMappings.at(1));
    EXPECT_EQ(mapping::AccountType::savings, working().accountSettings.accountType);
    EXPECT_TRUE(unsaved());
    EXPECT_FALSE(stack().isClean());
}

// The save moves the clean position from 0 to 1. Undo then goes to 0, which differs from the disk,
// and redo returns to 1, which matches it.
TEST_F(ProfileUndoTest, SaveMarksTheCleanState_UndoingPastItIsAnUnsavedChange) {
    choose(pane().accountTypePicker(), "SAVINGS");
    click(pane().saveButton());
    ASSERT_EQ("Update profile", pane().saveButton()->text().toStdString());
    EXPECT_FALSE(unsaved());
    EXPECT_TRUE(stack().isClean());
    EXPECT_EQ(1, stack().count()) << "updating the profile keeps its steps";

    undoAction()->trigger();
    EXPECT_EQ(mapping::AccountType::checking, working().accountSettings.accountType);
    EXPECT_TRUE(unsaved()) << "the saved copy now holds SAVINGS";
    EXPECT_FALSE(stack().isClean());
    redoAction()->trigger();
    EXPECT_FALSE(unsaved());
    EXPECT_TRUE(stack().isClean());
}

// The expected steps are "999", the account type and "1". The picker's step lies between the two
// runs of typing, so the "1" cannot merge into the first.
TEST_F(ProfileUndoTest, Typing_IsOneStep_AndAnotherEditEndsIt) {
    QLineEdit *bank = pane().bankIDField();
    typeSlowly(bank, "999");
    ASSERT_EQ("121000248999", working().accountSettings.bankID);
    EXPECT_EQ(1, stack().count()) << "three pauses in typing, one step";

    choose(pane().accountTypePicker(), "SAVINGS");
    typeSlowly(bank, "1");
    EXPECT_EQ(3, stack().count()) << "typing after another edit is a new step";

    // Takes back the "1" alone: the field returns to where the first run ended, not to the stored
    // 121000248.
    undoAction()->trigger();
    EXPECT_EQ("121000248999", working().accountSettings.bankID);
    EXPECT_EQ("121000248999", bank->text().toStdString());
    // The first of these undoes the account type, the second all of "999" at once.
    undoAction()->trigger();
    undoAction()->trigger();
    EXPECT_EQ("121000248", working().accountSettings.bankID);
    EXPECT_EQ("121000248", bank->text().toStdString());
    EXPECT_FALSE(unsaved());
}

// "USD" becomes "USDX" and then "USD" again. Both edits merge into one step, and once its result
// equals its start the step leaves the stack, so Undo offers nothing that has no effect.
TEST_F(ProfileUndoTest, TypingBackWhatWasThere_LeavesNoStep) {
    QLineEdit *currency = pane().currencyField();
    typeSlowly(currency, "X");
    ASSERT_EQ(1, stack().count());
    currency->setFocus();
    QTest::keyClick(currency, Qt::Key_Backspace);
    // Backspace does not go through typeSlowly(), so the same pause is waited out here.
    QTest::qWait(int(TypingPause::interval.count()) + 60);
    EXPECT_EQ("USD", working().accountSettings.currency);
    EXPECT_EQ(0, stack().count()) << "the merged step changed nothing";
    EXPECT_FALSE(unsaved());
}

TEST_F(ProfileUndoTest, TypingAfterALongPause_IsANewStep) {
    ProfileUndo &undo = content().bridge().profileUndo();
    auto at = ProfileUndo::Clock::now();
    // Captured by reference, so adding to at below moves the clock that the undo reads, with no
    // need to wait out mergeWindow. The real waits in typeSlowly() do not move it.
    undo.now = [&at] { return at; };
    typeSlowly(pane().accountIDField(), "1");
    at += ProfileUndo::mergeWindow + std::chrono::seconds(1);
    typeSlowly(pane().accountIDField(), "2");
    EXPECT_EQ(2, stack().count());
}

// The "77" has not reached the profile when Undo is triggered. It must still count as the newest
// step: one undo clears it from the field and leaves SAVINGS, the second undoes SAVINGS.
TEST_F(ProfileUndoTest, TextStillWaitingForThePause_IsUndoneWithTheRest) {
    choose(pane().accountTypePicker(), "SAVINGS");
    QLineEdit *account = pane().accountIDField();
    account->setFocus();
    QTest::keyClicks(account, "77"); // no pause: still in the field only
    undoAction()->trigger();
    EXPECT_EQ(saved.accountSettings.accountID, working().accountSettings.accountID);
    EXPECT_EQ(saved.accountSettings.accountID, account->text().toStdString());
    EXPECT_EQ(mapping::AccountType::savings, working().accountSettings.accountType) << "the step before stays";
    undoAction()->trigger();
    EXPECT_FALSE(unsaved());
}

// Both ways empty the stack but treat the edits differently: a switch of profile discards them
// after asking, an open keeps them.
TEST_F(ProfileUndoTest, AnotherProfileOrAnotherFile_StartsAnEmptyStack) {
    choose(pane().accountTypePicker(), "SAVINGS");
    ASSERT_EQ(1, stack().count());
    // The answer is scripted first because the question comes up during selectProfile().
    dialogs->expectDiscardChanges(true);
    ASSERT_TRUE(content().bridge().selectProfile(other.id));
    EXPECT_EQ(0, stack().count());
    EXPECT_FALSE(undoAction()->isEnabled());

    // other was copied from saved with a checking account, so this choice is a real change and
    // makes a step.
    choose(pane().accountTypePicker(), "SAVINGS");
    ASSERT_EQ(1, stack().count());
    content().openFile(work.path() / "file.csv");
    EXPECT_EQ(0, stack().count()) << "opening a file";
    EXPECT_TRUE(unsaved()) << "the edits themselves stay, as an open leaves them";
    // A cleared QUndoStack counts as clean by default. Here the profile still differs from its
    // saved copy, so the empty stack must say otherwise.
    EXPECT_FALSE(stack().isClean());
}

TEST_F(ProfileUndoTest, FirstEditWithoutAProfile_IsUndoneToNoProfile) {
    // Nothing is edited yet, so the switch needs no scripted answer.
    ASSERT_TRUE(content().bridge().selectProfile(std::nullopt));
    choose(pane().fieldPicker(0), "Date (DTPOSTED)");
    ASSERT_TRUE(content().flow().selectedProfile().has_value());
    EXPECT_EQ(1, stack().count()) << "the new profile's id is no switch of profile";
    // The first choice created the profile, so the state before that step is no profile at all,
    // not a blank one.
    undoAction()->trigger();
    EXPECT_FALSE(content().flow().selectedProfile().has_value());
    EXPECT_FALSE(unsaved());
}

TEST_F(ProfileUndoTest, UndoneRenameRules_OfASavedProfile_AreStoredAgain) {
    MappingProfile withRule = working();
    mapping::RenameRule rule;
    rule.id = base::Uuid::random();
    rule.name = "Coffee";
    rule.payeeTemplate = "Coffee";
    withRule.renameRules = {rule};
    // As the rules sheet does: the working copy takes them, the saved copy too.
    ASSERT_TRUE(content().bridge().editRenameRules(withRule.renameRules));
    ASSERT_FALSE(unsaved());
    EXPECT_EQ("Undo Rename Rules", undoAction()->text().toStdString());

    undoAction()->trigger();
    EXPECT_TRUE(working().renameRules.empty());
    EXPECT_FALSE(unsaved()) << "rename rules of a saved profile are kept at once, undone too";
    // Read from disk by a store of its own, so the check does not rest on what the flow holds in
    // memory.
    const auto stored = store::ProfileStore(support.path()).load();
    ASSERT_EQ(2u, stored.size());
    // saved was stored first, so front() is the profile whose rule was undone.
    EXPECT_TRUE(stored.front().renameRules.empty());
}

} // namespace
} // namespace tv::ui::testing
