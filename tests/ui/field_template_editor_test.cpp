// The template editor popup driven as a user drives it, over a real bridge and flow with a small
// file open: what it shows, where a chosen column name goes, the rules of each column, and how
// its edits reach the working copy and the preview.
#include "scripted_dialogs.h"

#include "flow/flow_test_support.h"

#include "mapping/mapping_profile.h"
#include "ui/look/app_colours.h"
#include "ui/mapping/field_template_editor_view.h"
#include "ui/bridge/flow_bridge.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using mapping::ColumnTransformRule;
using mapping::MappingProfile;
using mapping::QFXField;
using Box = FieldTemplateEditorView::InsertTarget::Box;

// Column 3 is named with spaces around it, column 4 repeats column 1's name and column 5 is
// blank.
const char *const kStatement = "Date,Description,Amount, Ref ,Description,  \n"
                               "01/05/2024,POS   COFFEE SHOP,-4.50,A1,x,\n"
                               "01/06/2024,PAYROLL ACME,1250.00,B2,y,\n";

using Folder = flow::test::TempFolder;

// Polls until the condition holds, or gives up after the time limit and returns false. qWait runs
// the event loop between checks, without which timers and signals from another thread would not
// arrive. The condition is tested before the clock, so one that already holds returns at once.
bool waitUntil(const std::function<bool()> &done, int milliseconds = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QTest::qWait(10);
    }
    return true;
}

// Replaces the box's text the way a user does: select everything, type over it.
void typeOver(QLineEdit *edit, const QString &text) {
    // Leaves the helper before a null box is used, for instance when the rule asked for has no
    // row.
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // Typing an empty text sends no keys and would leave the old text selected but in place, so it
    // has to be deleted with a key.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// A real bridge and flow on temporary folders, with a plain window and a button for the popup to
// hang from. Tests change the profile through workingProfile(), act on the popup from open(), and
// read the result from the flow with storedTemplate() and storedRules(), so what is shown and what
// is stored are checked apart.
class FieldTemplateEditorTest : public ::testing::Test {
protected:
    // The members, the bridge among them, are already built when this body runs. The statement is
    // a temporary stream, closed at the end of its line, so the file is complete when the bridge
    // opens it.
    FieldTemplateEditorTest() {
        std::ofstream(work.path() / "statement.csv", std::ios::binary) << kStatement;
        auto *layout = new QVBoxLayout(&window);
        anchor = new QPushButton(QStringLiteral("Advanced"), &window);
        layout->addWidget(anchor);
        window.resize(500, 300);
        window.show();
        bridge.openFile(work.path() / "statement.csv");
    }

    // The popup was given the bridge and must be gone before the bridge is destroyed. Closing only
    // schedules its deletion, so the event is delivered here, while all the members still exist.
    // The QPointer is null when a test has already closed the popup.
    ~FieldTemplateEditorTest() override {
        if (editor) editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const flow::ConversionFlowViewModel &flow() const { return bridge.flow(); }

    // An unsaved working copy: date, payee from Description, amount.
    MappingProfile workingProfile(std::function<void(MappingProfile &)> change = {}) {
        MappingProfile p = MappingProfile::blank();
        p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
        // Runs after the default mappings are set, so a case can replace them as well as add to
        // them.
        if (change) change(p);
        bridge.setSelectedProfile(p);
        return p;
    }

    // The popup deletes itself once closed, so nothing here deletes it. The QPointer then turns
    // null, which is how tests see that it has gone; a reference returned earlier must not be used
    // after that.
    FieldTemplateEditorView &open(QFXField field = QFXField::payee) {
        editor = new FieldTemplateEditorView(bridge, field, anchor);
        editor->popUp();
        return *editor;
    }

    // Tells three states apart: no profile selected, no template stored for the field, and a
    // stored template, which may be the empty string. The two placeholders are plain marker texts
    // used for comparison.
    std::string storedTemplate(QFXField field = QFXField::payee) const {
        const auto &p = flow().selectedProfile();
        if (!p) return "<no profile>";
        const auto found = p->fieldTemplates.find(field);
        return found == p->fieldTemplates.end() ? "<none>" : found->second;
    }

    // Looks only at the payee's rules. Nothing is returned when none were ever stored for the
    // column, while an empty list means that its last rule was removed; the tests rely on the
    // difference.
    std::optional<std::vector<ColumnTransformRule>> storedRules(int column) const {
        const auto &p = flow().selectedProfile();
        if (!p) return std::nullopt;
        const auto forField = p->columnTransforms.find(QFXField::payee);
        if (forField == p->columnTransforms.end()) return std::nullopt;
        const auto forColumn = forField->second.find(column);
        if (forColumn == forField->second.end()) return std::nullopt;
        return forColumn->second;
    }

    // Titles in menu order with repeats kept, so a column name used twice shows up twice.
    static QStringList menuTitles(const FieldTemplateEditorView &view) {
        QStringList titles;
        for (QAction *action : view.insertColumnMenu()->actions()) titles << action->text();
        return titles;
    }

    // Triggers the action without opening the menu, so no popup loop runs. The first match wins:
    // "Description" is column 1 and not column 4.
    static void choose(FieldTemplateEditorView &view, const QString &name) {
        for (QAction *action : view.insertColumnMenu()->actions()) {
            if (action->text() == name) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << name.toStdString();
    }

    // A row that could not be mapped has no transaction, and gives a marker text instead of a
    // payee.
    std::string payeeOfRow(std::size_t row) const {
        const auto *transaction = flow().mappedRows().at(row).transaction();
        return transaction != nullptr ? std::string(transaction->payee.view()) : "<error>";
    }

    Folder support;
    Folder work;
    ScriptedDialogs dialogs;
    QWidget window;
    QPushButton *anchor = nullptr;
    // Built from the support folder, the dialogs and the window, so it is declared after them and
    // destroyed before them.
    FlowBridge bridge{support.path(), dialogs, nullptr, &window};
    QPointer<FieldTemplateEditorView> editor;
};

TEST_F(FieldTemplateEditorTest, PopsUpUnderItsButtonWithTitleMenuAndTooltip) {
    workingProfile();
    FieldTemplateEditorView &view = open();
    EXPECT_TRUE(view.isVisible());
    // The mask keeps only the window type and drops the hint bits that share the same flags value.
    EXPECT_EQ(view.windowFlags() & Qt::WindowType_Mask, Qt::Popup);
    // The offscreen platform gives every window a frame of a couple of pixels.
    EXPECT_LE((view.pos() - anchor->mapToGlobal(QPoint(0, anchor->height()))).manhattanLength(), 4);
    EXPECT_EQ(view.width(), FieldTemplateEditorView::kWidth);
    EXPECT_EQ(view.titleLabel()->text(), "Payee (NAME) template");
    EXPECT_EQ(view.templateEdit()->placeholderText(), "Template");
    EXPECT_GE(view.templateEdit()->width(), 320);
    EXPECT_EQ(view.insertColumnButton()->text(), QStringLiteral("Insert column\u2026"));
    EXPECT_EQ(view.insertColumnButton()->toolTip(),
              "Inserts the column name into the text box you last clicked: {Name} in the template, plain name in "
              "a rule");
    EXPECT_LT(view.insertColumnButton()->width(), view.templateEdit()->width()) << "sized to its title";
    // Trimmed, the blank header left out, the repeated name listed twice.
    EXPECT_EQ(menuTitles(view), (QStringList{"Date", "Description", "Amount", "Ref", "Description"}));
    EXPECT_EQ(view.doneButton()->text(), "Done");
}

TEST_F(FieldTemplateEditorTest, ShowsTheStoredTemplateOrStartsFromTheMappedColumn) {
    struct Case {
        const char *name;
        // No function at all means that no profile is selected, while a function that does nothing
        // means the default working copy.
        std::optional<std::function<void(MappingProfile &)>> profile; // nothing: no profile selected
        QFXField field;
        QString shown;
    };
    // In the third case column 5 is mapped to the memo first but its header is blank, so the start
    // text comes from column 3, trimmed to "Ref". A stored empty template is shown as empty and is
    // not replaced by the mapped column.
    const Case cases[] = {
        {"no profile", std::nullopt, QFXField::payee, ""},
        {"mapped column, nothing stored", [](MappingProfile &) {}, QFXField::payee, "{Description}"},
        {"a mapped column with a blank header is passed over",
         [](MappingProfile &p) { p.columnMappings = {{5, QFXField::memo}, {3, QFXField::memo}}; }, QFXField::memo,
         "{Ref}"},
        {"nothing mapped", [](MappingProfile &) {}, QFXField::memo, ""},
        {"stored empty template", [](MappingProfile &p) { p.fieldTemplates[QFXField::payee] = ""; },
         QFXField::payee, ""},
        {"stored template", [](MappingProfile &p) { p.fieldTemplates[QFXField::payee] = "x {Ref}"; },
         QFXField::payee, "x {Ref}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.profile)
            workingProfile(*c.profile);
        else
            bridge.setSelectedProfile(std::nullopt);
        // Taken before the popup opens, so a template stored merely by showing its start text
        // would be noticed.
        const std::optional<MappingProfile> before = flow().selectedProfile();
        FieldTemplateEditorView &view = open(c.field);
        EXPECT_EQ(view.templateEdit()->text(), c.shown);
        view.close();
        // Closing only schedules the deletion, and it must have happened before the pointer is
        // checked and the next case opens its own popup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull()) << "the popup goes when closed";
        EXPECT_EQ(flow().selectedProfile(), before) << "looking stores nothing";
    }
}

// Follows one target through the popup: the template by default, then a pattern, a replacement,
// the template again, and last a rule that is removed while it is the target.
TEST_F(FieldTemplateEditorTest, ChosenColumnGoesIntoTheBoxFocusedLast) {
    workingProfile();
    FieldTemplateEditorView &view = open();
    // Nothing clicked yet: the template, in braces, at the end whatever the cursor says.
    view.templateEdit()->setCursorPosition(0);
    // The template shows its start text, which is not stored yet. The choice is added to it, so
    // both parts are stored together.
    choose(view, "Amount");
    EXPECT_EQ(view.templateEdit()->text(), "{Description}{Amount}");
    EXPECT_EQ(storedTemplate(), "{Description}{Amount}") << "a choice is stored at once";

    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    ASSERT_NE(view.patternEdit(1, 0), nullptr);
    // A default target stands for the template, so adding a rule has not moved it.
    EXPECT_EQ(view.lastTarget(), FieldTemplateEditorView::InsertTarget{}) << "buttons are not boxes";

    QTest::mouseClick(view.patternEdit(1, 0), Qt::LeftButton);
    // Focus leaving the box for the menu's button keeps it the box the name goes into.
    view.insertColumnButton()->setFocus();
    choose(view, "Ref");
    EXPECT_EQ(view.patternEdit(1, 0)->text(), "Ref");
    // In a rule the name goes in plain, without the braces used in the template.
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"Ref", ""}}));
    EXPECT_TRUE(view.patternEdit(1, 0)->hasFocus()) << "back in the box for more typing";

    QTest::mouseClick(view.replacementEdit(1, 0), Qt::LeftButton);
    choose(view, "Date");
    // The second choice follows the first and does not replace it, which gives "DateDate".
    choose(view, "Date");
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"Ref", "DateDate"}}));

    QTest::mouseClick(view.templateEdit(), Qt::LeftButton);
    choose(view, "Ref");
    EXPECT_EQ(storedTemplate(), "{Description}{Amount}{Ref}");
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"Ref", "DateDate"}}));

    // The rule the box belonged to is gone: nothing happens.
    QTest::mouseClick(view.patternEdit(1, 0), Qt::LeftButton);
    QTest::mouseClick(view.removeButton(1, 0), Qt::LeftButton);
    // The list is empty but still stored, and the target now names a rule that no longer exists.
    ASSERT_EQ(storedRules(1), std::vector<ColumnTransformRule>{});
    const MappingProfile before = *flow().selectedProfile();
    choose(view, "Amount");
    EXPECT_EQ(*flow().selectedProfile(), before);
}

// The rule sections are built from the text in the box as it is typed, not from the stored
// template. Names are matched without regard to case or to spaces around them.
TEST_F(FieldTemplateEditorTest, SectionsFollowTheTemplateAsTyped) {
    workingProfile();
    FieldTemplateEditorView &view = open();
    // Nothing is stored yet, so this section comes from the start text "{Description}".
    ASSERT_EQ(view.ruleColumns(), std::vector<int>{1});
    EXPECT_EQ(view.sectionHeading(1)->text(), "Rules for \"Description\"");
    struct Case {
        QString typed;
        std::vector<int> columns;
    };
    // The second case traced: "{ REF }" finds column 3, "{-description-}" in its braces finds
    // column 1, and "{Ref}" is column 3 again and adds nothing, so the result is 3, 1.
    const Case cases[] = {
        {"{Description} {ref}", {1, 3}},
        {"{ REF }-{description}-{Ref}", {3, 1}}, // first use decides the order; a column once
        {"{DESCRIPTION}", {1}},                  // the first of two equal names
        {"{Nope} and {} and { }", {}}, // an empty placeholder is not the blank column
        {"{Date", {}}, // still open: no placeholder yet
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeOver(view.templateEdit(), c.typed);
        EXPECT_EQ(view.ruleColumns(), c.columns) << "at once, before the text is stored";
        // Goes over all six columns of the statement, so a section left over from the case before
        // is caught as well as a missing one.
        for (int column = 0; column < 6; ++column) {
            const bool shown = std::find(c.columns.begin(), c.columns.end(), column) != c.columns.end();
            EXPECT_EQ(view.sectionHeading(column) != nullptr, shown) << "column " << column;
        }
    }
    typeOver(view.templateEdit(), "{ Ref }");
    // The heading shows the trimmed header name, not the placeholder with its inner spaces.
    EXPECT_EQ(view.sectionHeading(3)->text(), "Rules for \"Ref\"");
}

// Rules are kept per column and addressed by position. Adding and removing them also stores texts
// typed before the click, and a section that goes away leaves its stored rules alone.
TEST_F(FieldTemplateEditorTest, AddAndRemoveRulesPerColumn) {
    workingProfile();
    FieldTemplateEditorView &view = open();
    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    // A new rule is stored at once, even with both texts empty.
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"", ""}}));
    EXPECT_EQ(storedTemplate(), "<none>") << "adding rules stores no template by itself";
    EXPECT_EQ(view.patternEdit(1, 0)->placeholderText(), "Pattern");
    EXPECT_EQ(view.replacementEdit(1, 0)->placeholderText(), "Replacement");
    // Tab goes in reading order, although the row was made after the Done button.
    QTest::mouseClick(view.patternEdit(1, 0), Qt::LeftButton);
    for (QWidget *expected : std::initializer_list<QWidget *>{view.replacementEdit(1, 0), view.removeButton(1, 0),
                                                              view.addRuleButton(1), view.doneButton()}) {
        // The key goes to whatever has the focus now, so each step starts where the one before
        // ended, and one wrong stop is reported at its place in the order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }

    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    // Neither text is stored yet when the remove button is clicked. Rule 0 is then an empty
    // pattern with the replacement "first" and rule 1 is "second"; dropping position 0 leaves only
    // "second", which moves up to index 0.
    QTest::keyClicks(view.patternEdit(1, 1), "second");
    QTest::keyClicks(view.replacementEdit(1, 0), "first");
    // Removing stores the typed texts first, then drops the rule by position.
    QTest::mouseClick(view.removeButton(1, 0), Qt::LeftButton);
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"second", ""}}));
    EXPECT_EQ(view.patternEdit(1, 0)->text(), "second");
    EXPECT_EQ(view.patternEdit(1, 1), nullptr);

    // A column the template stops using loses its section, not its rules.
    typeOver(view.templateEdit(), "{Ref}");
    QTest::mouseClick(view.addRuleButton(3), Qt::LeftButton);
    EXPECT_EQ(view.sectionHeading(1), nullptr);
    // The template now names only Ref, yet column 1 still has its rule in the profile.
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"second", ""}}));
    EXPECT_EQ(storedRules(3), (std::vector<ColumnTransformRule>{{"", ""}}));
    typeOver(view.templateEdit(), "{Ref}{Description}");
    EXPECT_EQ(view.patternEdit(1, 0)->text(), "second") << "back with the section";

    // The last rule removed leaves an empty list stored under the column.
    QTest::mouseClick(view.removeButton(1, 0), Qt::LeftButton);
    // An empty list, not a missing entry: storedRules would return nothing at all if the column
    // had been dropped.
    EXPECT_EQ(storedRules(1), std::vector<ColumnTransformRule>{});
    EXPECT_EQ(view.sectionHeading(1)->text(), "Rules for \"Description\"");
    EXPECT_EQ(view.patternEdit(1, 0), nullptr);
}

// The colour is checked twice for each pattern, once from the typing alone and once after the edit
// is stored.
TEST_F(FieldTemplateEditorTest, PatternsThatDoNotCompileAreRed) {
    workingProfile();
    FieldTemplateEditorView &view = open();
    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    // Kept for the whole test, which holds only while storing an edit reuses the row's widgets;
    // the loop asserts that.
    QLineEdit *pattern = view.patternEdit(1, 0);
    // The template box stands in for the ordinary text colour, since it is not marked by a bad
    // pattern.
    const QColor normal = view.templateEdit()->palette().color(QPalette::Text);
    const QColor red = appRed(view.palette());
    // Were the two colours equal, the comparisons below could not tell a marked box from a plain
    // one.
    ASSERT_NE(normal, red);
    struct Case {
        QString pattern;
        bool red;
    };
    // "(" and "[a-" are left open, and "a{2,1}" has a minimum above its maximum. An empty pattern
    // counts as good, and so does one with a lookbehind.
    const Case cases[] = {{"(", true}, {"", false}, {"^POS\\s+", false}, {"[a-", true}, {"a{2,1}", true},
                          {"(?<=x)y", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        typeOver(pattern, c.pattern);
        EXPECT_EQ(pattern->palette().color(QPalette::Text), c.red ? red : normal) << "while typing";
        view.applyPendingEdits();
        ASSERT_EQ(view.patternEdit(1, 0), pattern);
        EXPECT_EQ(pattern->palette().color(QPalette::Text), c.red ? red : normal) << "once stored";
    }
    EXPECT_EQ(view.replacementEdit(1, 0)->palette().color(QPalette::Text), normal);
}

// Follows edits from the boxes through the working copy to the mapped rows. applyPendingEdits
// stores what was typed without waiting for the pause.
TEST_F(FieldTemplateEditorTest, EditsReachThePreviewThroughTheStoredTemplate) {
    workingProfile();
    FieldTemplateEditorView &view = open();
    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    // Goes into the second rule; the first stays empty here and is given a bad pattern further on.
    typeOver(view.patternEdit(1, 1), "^POS\\s+");
    view.applyPendingEdits();
    EXPECT_EQ(payeeOfRow(0), "POS   COFFEE SHOP") << "rules work only through a stored template";

    typeOver(view.templateEdit(), "{Description} {Ref}");
    view.applyPendingEdits();
    // Row 0 traced: the rule cuts "POS" and the three spaces after it from "POS   COFFEE SHOP",
    // leaving "COFFEE SHOP", and the template adds a space and the Ref value "A1".
    EXPECT_EQ(payeeOfRow(0), "COFFEE SHOP A1");

    // A bad pattern is red and skipped; the next rule still applies.
    typeOver(view.patternEdit(1, 0), "(");
    view.applyPendingEdits();
    EXPECT_TRUE(view.patternEdit(1, 0)->property("patternInvalid").toBool());
    EXPECT_EQ(payeeOfRow(0), "COFFEE SHOP A1");

    // A template naming no column makes every row an error.
    typeOver(view.templateEdit(), "{Description} {Nope}");
    view.applyPendingEdits();
    // Without this, an empty list would let the loop below pass with nothing checked.
    ASSERT_EQ(flow().mappedRows().size(), 2u);
    for (const auto &row : flow().mappedRows()) {
        ASSERT_NE(row.error(), nullptr);
        EXPECT_EQ(row.error()->message, "Template for Payee (NAME) references unknown column 'Nope'");
    }
}

// The popup can be used before a profile exists. The first stored edit makes one, and the edits
// after it must go into that same profile.
TEST_F(FieldTemplateEditorTest, WithoutAProfileTheFirstEditCreatesAnUnsavedOne) {
    ASSERT_FALSE(flow().selectedProfile().has_value());
    FieldTemplateEditorView &view = open();
    typeOver(view.templateEdit(), "{Date}");
    // Return stores the text at once, so the profile can be checked without waiting.
    QTest::keyClick(view.templateEdit(), Qt::Key_Return);
    ASSERT_TRUE(flow().selectedProfile().has_value());
    const MappingProfile created = *flow().selectedProfile();
    // The profile exists only as a working copy: it has no name and is not in the list of saved
    // profiles.
    EXPECT_EQ(created.name, "");
    EXPECT_TRUE(flow().profiles().empty()) << "not saved";
    EXPECT_EQ(created.fieldTemplates, (std::map<QFXField, std::string>{{QFXField::payee, "{Date}"}}));

    QTest::mouseClick(view.addRuleButton(0), Qt::LeftButton);
    // The same id shows that the second edit did not make another profile.
    EXPECT_EQ(flow().selectedProfile()->id, created.id) << "later edits keep the profile";
    EXPECT_EQ(storedTemplate(), "{Date}");
}

// Counts the bridge's change signals to show how many times the edits are stored. Typing starts a
// pause, Return stores at once, and text equal to what is stored causes no signal.
TEST_F(FieldTemplateEditorTest, KeystrokesAreStoredTogetherAfterAPause) {
    workingProfile();
    FieldTemplateEditorView &view = open();
    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    // Created after the rule was added, so that the signal from the click is not counted.
    QSignalSpy changes(&bridge, &FlowBridge::changed);

    QTest::keyClicks(view.templateEdit(), " {Ref}");
    QTest::keyClicks(view.patternEdit(1, 0), "POS");
    EXPECT_EQ(changes.count(), 0) << "no remap per key";
    EXPECT_EQ(storedTemplate(), "<none>");
    EXPECT_EQ(view.ruleColumns(), (std::vector<int>{1, 3})) << "the sections do not wait";

    ASSERT_TRUE(waitUntil([&] { return changes.count() > 0; }));
    // Waits on after the first signal, so that a second one for the other box would have time to
    // arrive and be counted.
    QTest::qWait(300);
    EXPECT_EQ(changes.count(), 1) << "one remap for all of it";
    EXPECT_EQ(storedTemplate(), "{Description} {Ref}");
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"POS", ""}}));

    // Leaving the box (or Return) does not wait.
    QTest::keyClicks(view.templateEdit(), "!");
    QTest::keyClick(view.templateEdit(), Qt::Key_Return);
    // The second signal comes straight from Return, and the wait below shows that no leftover
    // pause adds a third.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(storedTemplate(), "{Description} {Ref}!");
    QTest::qWait(300);
    EXPECT_EQ(changes.count(), 2);

    // Typed and typed back before the pause: nothing to remap.
    QTest::keyClick(view.templateEdit(), Qt::Key_Backspace);
    QTest::keyClicks(view.templateEdit(), "!");
    QTest::qWait(300);
    // The box is back to "{Description} {Ref}!", which equals the stored template.
    EXPECT_EQ(changes.count(), 2);
}

// A large file remaps on another thread while the popup is open (a window of its own): what
// reaches it meanwhile must neither read the flow nor be lost.
TEST_F(FieldTemplateEditorTest, EditsMadeWhileALargeFileRemapsAreKept) {
    {
        // The inner block closes the stream, so the whole file is written before the bridge opens
        // it.
        std::ofstream out(work.path() / "large.csv", std::ios::binary);
        out << "Date,Description,Amount,Ref\n";
        // Enough rows above the threshold for the bridge to remap on another thread. Row i has the
        // payee text "POS SHOP i" and the reference "Ri", so each row can be told apart
        // afterwards.
        for (std::size_t i = 0; i < FlowBridge::backgroundRowThreshold + 500; ++i)
            out << "01/05/2024,POS SHOP " << i << ",-4.50,R" << i << "\n";
    }
    bridge.openFile(work.path() / "large.csv");
    workingProfile();
    FieldTemplateEditorView &view = open();
    QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
    ASSERT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"", ""}}));

    int remapsStarted = 0;
    // Acts only on the first start of a remap; later ones are counted but make no further edits,
    // or each edit would set off the next. Signals for the end of a remap return before the
    // counter is touched.
    QObject::connect(&bridge, &FlowBridge::suspended, &view, [&](bool suspended) {
        if (!suspended || remapsStarted++ > 0) return;
        // Put off to the event loop, so the edits arrive while the remap is running and not from
        // inside the signal that announces it.
        QTimer::singleShot(0, &view, [&] {
            EXPECT_TRUE(bridge.isBusy());
            // Three kinds of edit during one remap: text in a rule, a click that adds a rule, and
            // text in the template. Each must be stored once the bridge is free again.
            QTest::keyClicks(view.patternEdit(1, 0), "^POS ");
            QTest::mouseClick(view.addRuleButton(1), Qt::LeftButton);
            QTest::keyClicks(view.templateEdit(), "!");
        });
    });
    QTest::keyClicks(view.templateEdit(), " {Ref}");
    view.applyPendingEdits();
    ASSERT_GE(remapsStarted, 1) << "the remap ran on another thread";
    // isBusy is asked first, so the short-circuit keeps the flow from being read while the other
    // thread works on it. The longer limit leaves room for remapping the large file more than
    // once.
    ASSERT_TRUE(waitUntil([&] { return !bridge.isBusy() && storedTemplate() == "{Description} {Ref}!"; }, 20000))
        << storedTemplate();
    ASSERT_TRUE(waitUntil([&] { return !bridge.isBusy() && storedRules(1)->size() == 2; }, 20000));
    EXPECT_EQ(storedRules(1), (std::vector<ColumnTransformRule>{{"^POS ", ""}, {"", ""}}));
    EXPECT_EQ(view.templateEdit()->text(), "{Description} {Ref}!");
    EXPECT_EQ(view.patternEdit(1, 0)->text(), "^POS ");
    // Row 7 traced: "POS SHOP 7" loses "POS " by the rule and becomes "SHOP 7", then the template
    // adds " R7" and "!". The wait is needed because the stored template can be ahead of the
    // mapped rows.
    ASSERT_TRUE(waitUntil([&] { return !bridge.isBusy() && payeeOfRow(7) == "SHOP 7 R7!"; }, 20000));
}

// Closing must store typed text even though the pause after the last key has not passed, whichever
// way the popup is closed.
TEST_F(FieldTemplateEditorTest, DoneAndAnyOtherCloseKeepWhatWasTyped) {
    for (bool done : {true, false}) {
        SCOPED_TRACE(done ? "Done" : "closed");
        // Starts each round from a fresh working copy, so the "+" stored in the first round does
        // not show up in the second.
        workingProfile();
        FieldTemplateEditorView &view = open();
        QSignalSpy doneSignals(&view, &FieldTemplateEditorView::done);
        QTest::keyClicks(view.templateEdit(), "+");
        if (done)
            QTest::mouseClick(view.doneButton(), Qt::LeftButton);
        else
            QTest::keyClick(&view, Qt::Key_Escape);
        // Only the button sends done; Escape closes the popup without it.
        EXPECT_EQ(doneSignals.count(), done ? 1 : 0);
        // The popup can still be asked here because its deletion waits for the event delivered
        // below.
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(storedTemplate(), "{Description}+");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());
    }
}

} // namespace
} // namespace tv::ui::testing
