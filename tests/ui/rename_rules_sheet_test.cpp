// The rename rules sheet driven as a user drives it: a real bridge over a temporary support
// folder and a small export, the sheet's own buttons, pickers and fields.
#include "scripted_dialogs.h"

#include "flow/flow_test_support.h"

#include "mapping/rename_rule.h"
#include "store/profile_store.h"
#include "ui/look/app_colours.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/rules/rename_rules_sheet.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::RenameCondition;
using mapping::RenameOperator;
using mapping::RenameRule;

using Folder = flow::test::TempFolder;

// Four data rows and one blank row (data row 2), which the preview leaves out.
const char *const kExport = "Date,Description,Amount\n"
                            "01/05/2024,COFFEE SHOP,-4.50\n"
                            "01/06/2024,PAYROLL ACME,\"1,250.00\"\n"
                            ",,\n"
                            "01/07/2024,Coffee Bar,-3.00\n"
                            "01/08/2024,GROCER,-82.10\n";

// The tests compare this text word for word. It is expected when a rule that renames has both
// templates empty, and expected to be absent once a template has text or the rule skips its rows.
const QString kNeither = QStringLiteral(
    "This rule sets neither Payee nor Memo, so it changes nothing but still stops later rules from running.");

// Fills the members by position, so the argument order must follow the order of RenameCondition's
// fields. The upper bound defaults to empty because it matters just to amountBetween, the one
// operator with two amounts.
RenameCondition condition(int column, std::string header, RenameOperator op, std::string value,
                          std::string upper = {}) {
    return {base::Uuid::random(), column, std::move(header), op, std::move(value), std::move(upper)};
}

// The skip flag is not among the arguments, so the rule keeps the default for it and starts as a
// renaming rule. An empty payee or memo template means the rule leaves that field as it is.
RenameRule rule(std::string name, std::vector<RenameCondition> conditions, std::string payee = {},
                std::string memo = {}) {
    // The random id sets this rule apart from one with the same texts. The sheet's selection is
    // held as an id, so tests can reorder rules and still follow one of them.
    return {base::Uuid::random(), std::move(name), std::move(conditions), std::move(payee), std::move(memo)};
}

// Against kExport this matches data rows 0 (COFFEE SHOP) and 3 (Coffee Bar), because contains
// ignores case. That is where the "2 of 4" counts in the tests come from. It sets Payee and leaves
// Memo unchanged.
RenameRule coffeeRule(std::string name = "Coffee") {
    return rule(std::move(name), {condition(1, "Description", RenameOperator::contains, "coffee")}, "Coffee");
}

// Builds on MappingProfile::blank(). The unsaved-profile test relies on two calls giving profiles
// with different ids, since open() tells a stored profile from an unsaved one by id alone.
MappingProfile profileWith(std::vector<RenameRule> rules) {
    MappingProfile profile = MappingProfile::blank();
    profile.name = "Everyday Checking";
    // The indexes follow the column order of kExport: date, description, amount. The tests that
    // look at mapped rows need all three in place to get transactions.
    profile.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::payee}, {2, mapping::QFXField::amount}};
    profile.renameRules = std::move(rules);
    return profile;
}

// A user's choice in a picker: the item becomes current and the picker reports it as chosen.
void choose(QComboBox *picker, int item) {
    // Setting the index from code does not make QComboBox emit activated(), which Qt keeps for
    // choices made by the user. The signal is therefore emitted by hand on the next line, after
    // the index has changed, so that a slot reading the picker sees the new item.
    picker->setCurrentIndex(item);
    emit picker->activated(item);
}

QStringList itemTexts(const QComboBox *picker) {
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i) texts << picker->itemText(i);
    return texts;
}

QStringList listTexts(const QListWidget *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// Complaints of QAbstractItemModelTester (logged as warnings) fail the test.
class ModelChecker {
public:
    // The handler goes in before the tester is made, because QAbstractItemModelTester already
    // checks the model in its constructor. The list is static and outlives each checker, so it is
    // emptied first to drop messages from an earlier one.
    explicit ModelChecker(QAbstractItemModel *model) {
        complaints().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            // Keeps every message above debug and info, whoever logged it, so an unrelated Qt
            // warning during the checker's life fails the test too. The messages are not passed on
            // to the previous handler; they appear in the failure text instead.
            if (type != QtDebugMsg && type != QtInfoMsg) complaints() << message;
        });
        tester_ = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester goes first, while the handler can still catch what it logs. Then the previous
    // handler is put back, and the collected messages are checked last.
    ~ModelChecker() {
        tester_.reset();
        qInstallMessageHandler(previous_);
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(QLatin1Char('\n')).toStdString();
    }

private:
    // A message handler is a plain function pointer, so the lambda above cannot capture the
    // checker. A function-local static gives both of them the same list, which also means two
    // checkers must not be alive at once.
    static QStringList &complaints() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

// A test calls open() or openSaved(), then showSheet(), and then works the sheet's widgets.
// Results are read in two places: rules() gives the working copy held by the bridge, and
// storedRules() gives what has reached the disk.
class RenameRulesSheetTest : public ::testing::Test {
protected:
    // Opens the export (or nothing) with these profiles stored; `working` becomes the profile in
    // use: one of the stored ones by id, or an unsaved one.
    void open(const std::optional<std::string> &csv, const std::vector<MappingProfile> &stored,
              const std::optional<MappingProfile> &working) {
        // The profiles are saved before the bridge is made, so that selectProfile() below can find
        // them by id. A failed ASSERT in this helper leaves the helper, not the calling test.
        if (!stored.empty()) {
            ASSERT_TRUE(store::ProfileStore(support.path()).save(stored).has_value());
        }
        bridge = std::make_unique<FlowBridge>(support.path(), dialogs, nullptr, &window);
        if (csv) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the bridge opens it. Binary mode keeps the line ends exactly as
            // the test wrote them.
            std::ofstream(work.path() / "export.csv", std::ios::binary) << *csv;
            bridge->openFile(work.path() / "export.csv");
            ASSERT_FALSE(bridge->flow().errorMessage().has_value());
        }
        // Without a working profile the bridge is left with none selected, and the header row is
        // not set here either.
        if (!working) return;
        // Compared by id, not by content, so a working profile that carries a stored id is
        // selected from the store as it was saved. A test that wants unsaved edits on top must set
        // them afterwards.
        const bool isStored = std::any_of(stored.begin(), stored.end(), [&](const auto &p) { return p.id == working->id; });
        if (isStored) {
            ASSERT_TRUE(bridge->selectProfile(working->id));
        } else {
            bridge->setSelectedProfile(*working);
        }
        if (csv) bridge->setHeaderRowIndex(0);
    }

    // The same profile is both stored and in use, so edits in the sheet are expected to reach the
    // disk as well as the working copy.
    void openSaved(std::vector<RenameRule> rules) {
        const MappingProfile profile = profileWith(std::move(rules));
        open(kExport, {profile}, profile);
    }

    // The sheet must be shown, because isVisible() is false for all its child widgets until then.
    // The new sheet is built before the assignment destroys the old one, so a test that replaces
    // the bridge resets the sheet itself beforehand.
    RenameRulesSheet &showSheet() {
        sheet = std::make_unique<RenameRulesSheet>(*bridge, &window);
        sheet->show();
        return *sheet;
    }

    // Returns a copy, so a list fetched before an edit still holds the old state. With no profile
    // selected the result is an empty list, the same as for a profile without rules.
    std::vector<RenameRule> rules() const {
        const auto &selected = bridge->flow().selectedProfile();
        return selected ? selected->renameRules : std::vector<RenameRule>{};
    }

    // Loads through a store of its own instead of asking the bridge, so the answer is what is
    // really on disk. It is also empty when the selected profile was never stored, so tests of
    // unsaved profiles look at the loaded list directly.
    std::vector<RenameRule> storedRules() const {
        const auto profiles = store::ProfileStore(support.path()).load();
        const auto &selected = bridge->flow().selectedProfile();
        for (const MappingProfile &p : profiles) {
            if (selected && p.id == selected->id) return p.renameRules;
        }
        return {};
    }

    // Tells three states apart: no selection gives nullopt, a selected id that matches a rule
    // gives its name, and a selected id without a rule gives the marker text. Tests that compare
    // names give their rules different ones.
    std::optional<std::string> selectedName() const {
        const auto id = sheet->selectedRuleID();
        if (!id) return std::nullopt;
        for (const RenameRule &r : rules()) {
            if (r.id == *id) return r.name;
        }
        return "(not in the list)";
    }

    // EXPECT is used because gtest's fatal assertions need a function that returns void. The
    // reference is good for as long as the sheet keeps that row widget.
    RenameConditionRow &conditionRow(std::size_t i) const {
        EXPECT_LT(i, sheet->conditionRows().size());
        return *sheet->conditionRows().at(i);
    }

    // The row is a position in the preview, not a data row number. The blank data row is left out,
    // so preview row 2 shows data row 3.
    QString previewText(int row, int column) const {
        return sheet->previewModel()->index(row, column).data().toString();
    }

    // Members are destroyed in reverse order, and that order matters. The sheet goes before the
    // bridge it refers to and before its parent window, so the window never deletes a child that
    // the unique_ptr owns. The folders go last, after everything that uses their files.
    Folder support;
    Folder work;
    ScriptedDialogs dialogs;
    QWidget window;
    std::unique_ptr<FlowBridge> bridge;
    std::unique_ptr<RenameRulesSheet> sheet;
};

TEST_F(RenameRulesSheetTest, ProfileWithoutRules_InvitesToAddOneAndOffersOnlyPlus) {
    openSaved({});
    RenameRulesSheet &s = showSheet();
    EXPECT_GE(s.minimumWidth(), 860);
    EXPECT_GE(s.minimumHeight(), 620);
    EXPECT_EQ(s.windowModality(), Qt::WindowModal);

    // This text is for an empty rule list. When rules exist but none is selected, the same label
    // asks the user to select one.
    EXPECT_EQ(s.noRuleText()->text(), "No rules yet. Click + to add one.");
    EXPECT_TRUE(s.noRuleText()->isVisible());
    EXPECT_FALSE(s.issuesView()->isVisible());
    EXPECT_FALSE(s.previewArea()->isVisible());
    EXPECT_TRUE(s.doneButton()->isDefault());

    struct Button {
        QToolButton *button;
        const char *toolTip;
        bool enabled;
    };
    for (const Button &b : {Button{s.addRuleButton(), "Add a rule", true},
                            Button{s.deleteRuleButton(), "Delete the selected rule", false},
                            Button{s.moveUpButton(), "Move up (runs earlier)", false},
                            Button{s.moveDownButton(), "Move down (runs later)", false}}) {
        SCOPED_TRACE(b.toolTip);
        EXPECT_EQ(b.button->toolTip(), b.toolTip);
        EXPECT_EQ(b.button->isEnabled(), b.enabled);
    }
}

TEST_F(RenameRulesSheetTest, Plus_AddsANewRuleSelectedWithOneContainsConditionAndItsIssuesInRed) {
    openSaved({});
    RenameRulesSheet &s = showSheet();
    QTest::mouseClick(s.addRuleButton(), Qt::LeftButton);

    ASSERT_EQ(rules().size(), 1u);
    // The rule is copied here, and its id is later compared with the sheet's selection.
    const RenameRule added = rules()[0];
    EXPECT_EQ(added.name, "New rule");
    ASSERT_EQ(added.conditions.size(), 1u);
    EXPECT_EQ(added.conditions[0].columnIndex, 0);
    EXPECT_EQ(added.conditions[0].headerName, "Date");
    EXPECT_EQ(added.conditions[0].op, RenameOperator::contains);
    EXPECT_TRUE(added.payeeTemplate.empty() && added.memoTemplate.empty());

    EXPECT_EQ(s.selectedRuleID(), added.id);
    EXPECT_EQ(listTexts(s.ruleList()), QStringList{"1. New rule"});
    EXPECT_EQ(s.ruleList()->currentRow(), 0);
    EXPECT_TRUE(s.editor()->isVisible());
    EXPECT_EQ(s.nameField()->text(), "New rule");
    EXPECT_EQ(s.conditionRows().size(), 1u);

    // A new rule starts with an empty value and no templates, so it draws one message for the
    // condition and one for the rule as a whole, in that order.
    EXPECT_EQ(s.issueTexts(), (QStringList{"Condition 1: value is empty.", kNeither}));
    EXPECT_TRUE(s.issuesView()->isVisible());
    for (const QLabel *line : s.issuesView()->findChildren<QLabel *>()) {
        EXPECT_EQ(line->palette().color(QPalette::WindowText), appRed(s.palette())) << line->text().toStdString();
    }
    EXPECT_TRUE(s.previewArea()->isVisible());
    // An empty value matches no row, although every text contains the empty string. The total is 4
    // because the blank row of the export is not counted.
    EXPECT_EQ(s.previewSummary()->text(), "Preview: 0 of 4 rows match this rule");
}

TEST_F(RenameRulesSheetTest, NewCondition_TakesTheFirstNonBlankHeaderColumn) {
    struct Case {
        const char *name;
        std::optional<std::string> csv;
        int column;
        std::string headerName;
        QStringList options;
    };
    // Headers are trimmed before use. In the second case " \t" counts as blank, so the new
    // condition takes column 1 and the name "Description" without its spaces. With no usable
    // header it falls back to column 0 and an empty name, which the picker shows counted from one
    // as "Column 1 (missing)".
    const Case cases[] = {
        {"first column named", std::string("Date,Description\n1,a\n"), 0, "Date", {"Date", "Description"}},
        {"blank first header", std::string(" \t,\" Description \",Amount\n1,a,2\n"), 1, "Description",
         {"Description", "Amount"}},
        {"all headers blank", std::string(" , \n1,a\n"), 0, "", {"Column 1 (missing)"}},
        {"no file open", std::nullopt, 0, "", {"Column 1 (missing)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sheet holds a reference to the bridge, so it has to go first. The same order is kept
        // wherever a loop starts a new case.
        sheet.reset();
        bridge.reset();
        // Each case gets an empty support folder, so nothing stored by an earlier case is loaded.
        // The folder ends with the loop body, which is why the sheet and the bridge are reset at
        // the bottom of the loop while it still exists.
        Folder fresh;
        const MappingProfile profile = profileWith({});
        if (c.csv) std::ofstream(work.path() / "export.csv", std::ios::binary | std::ios::trunc) << *c.csv;
        bridge = std::make_unique<FlowBridge>(fresh.path(), dialogs, nullptr, &window);
        if (c.csv) {
            bridge->openFile(work.path() / "export.csv");
            bridge->setHeaderRowIndex(0);
        }
        bridge->setSelectedProfile(profile);
        RenameRulesSheet &s = showSheet();

        QTest::mouseClick(s.addRuleButton(), Qt::LeftButton);
        ASSERT_EQ(rules().size(), 1u);
        EXPECT_EQ(rules()[0].conditions[0].columnIndex, c.column);
        EXPECT_EQ(rules()[0].conditions[0].headerName, c.headerName);
        EXPECT_EQ(itemTexts(conditionRow(0).columnPicker()), c.options);
        // The picker's position is not the column index. With a blank first header, item 0 stands
        // for column 1, because blank headers are not offered.
        EXPECT_EQ(conditionRow(0).columnPicker()->currentIndex(), 0);

        // "Add Condition" makes the same kind of condition, with an id of its own.
        QTest::mouseClick(s.addConditionButton(), Qt::LeftButton);
        ASSERT_EQ(rules()[0].conditions.size(), 2u);
        EXPECT_EQ(rules()[0].conditions[1].columnIndex, c.column);
        EXPECT_NE(rules()[0].conditions[1].id, rules()[0].conditions[0].id);
        sheet.reset();
        bridge.reset();
    }
}

TEST_F(RenameRulesSheetTest, Minus_RemovesTheSelectedRuleAndSelectsTheOneNowInItsPlace) {
    struct Case {
        int count;
        int selected;
        std::vector<std::string> left;
        std::optional<std::string> selectedAfter;
    };
    // The selection keeps its position unless that position is gone. Deleting index 2 of A, B, C
    // leaves two rules, so it falls back to index 1, B. Deleting index 0 leaves it at 0, which is
    // now B.
    const Case cases[] = {
        {3, 2, {"A", "B"}, "B"},      // the last one: the new last
        {3, 0, {"B", "C"}, "B"},      // the first one: the next moves up into its place
        {3, 1, {"A", "C"}, "C"},      // one in the middle
        {1, 0, {}, std::nullopt},     // the only one: nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " rules, deleting #" << c.selected + 1);
        sheet.reset();
        std::vector<RenameRule> list;
        for (int i = 0; i < c.count; ++i) list.push_back(coffeeRule(std::string(1, char('A' + i))));
        bridge.reset();
        Folder fresh;
        bridge = std::make_unique<FlowBridge>(fresh.path(), dialogs, nullptr, &window);
        // No file is opened and the profile is not stored, so this also shows that rules can be
        // deleted without an export at hand.
        bridge->setSelectedProfile(profileWith(list));
        RenameRulesSheet &s = showSheet();

        s.ruleList()->setCurrentRow(c.selected);
        // Stops the test if the row change did not reach the sheet's selection, since the deletion
        // would then act on another rule.
        ASSERT_EQ(selectedName(), list[std::size_t(c.selected)].name);
        QTest::mouseClick(s.deleteRuleButton(), Qt::LeftButton);

        std::vector<std::string> names;
        for (const RenameRule &r : rules()) names.push_back(r.name);
        EXPECT_EQ(names, c.left);
        EXPECT_EQ(selectedName(), c.selectedAfter);
        // With the last rule gone the sheet returns to its empty state: the prompt to add a rule,
        // no deleting and no preview.
        if (!c.selectedAfter) {
            EXPECT_EQ(s.noRuleText()->text(), "No rules yet. Click + to add one.");
            EXPECT_FALSE(s.deleteRuleButton()->isEnabled());
            EXPECT_FALSE(s.previewArea()->isVisible());
        }
        sheet.reset();
        bridge.reset();
    }
}

TEST_F(RenameRulesSheetTest, MoveButtons_AreEnabledOnlyWhereTheRuleCanMove) {
    struct Case {
        int count;
        int selected;
        bool up, down;
    };
    // Up needs a rule above, so the index must be over 0. Down needs one below, so the index must
    // be under count - 1. With three rules the middle one has both, and a single rule has neither.
    const Case cases[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " rules, #" << c.selected + 1 << " selected");
        sheet.reset();
        std::vector<RenameRule> list;
        for (int i = 0; i < c.count; ++i) list.push_back(coffeeRule(std::string(1, char('A' + i))));
        bridge.reset();
        Folder fresh;
        bridge = std::make_unique<FlowBridge>(fresh.path(), dialogs, nullptr, &window);
        bridge->setSelectedProfile(profileWith(list));
        RenameRulesSheet &s = showSheet();
        s.ruleList()->setCurrentRow(c.selected);
        EXPECT_TRUE(s.deleteRuleButton()->isEnabled());
        EXPECT_EQ(s.moveUpButton()->isEnabled(), c.up);
        EXPECT_EQ(s.moveDownButton()->isEnabled(), c.down);
        sheet.reset();
        bridge.reset();
    }
}

TEST_F(RenameRulesSheetTest, MoveButtons_SwapWithTheNeighbourAndKeepTheSelectionOnTheMovedRule) {
    // The empty name is listed as "Untitled rule". That is just how the list shows it, as the
    // rule's own name stays empty.
    openSaved({coffeeRule("First"), coffeeRule("Groceries"), coffeeRule("")});
    RenameRulesSheet &s = showSheet();
    EXPECT_EQ(selectedName(), "First") << "showing the sheet selects the first rule";
    EXPECT_EQ(listTexts(s.ruleList()), (QStringList{"1. First", "2. Groceries", "3. Untitled rule"}));

    // The number in the list is the position, so it changes with the move while the name travels
    // with the rule. The selection goes along by id, from row 0 to row 1.
    QTest::mouseClick(s.moveDownButton(), Qt::LeftButton);
    EXPECT_EQ(listTexts(s.ruleList()), (QStringList{"1. Groceries", "2. First", "3. Untitled rule"}));
    EXPECT_EQ(selectedName(), "First");
    EXPECT_EQ(s.ruleList()->currentRow(), 1);

    QTest::mouseClick(s.moveDownButton(), Qt::LeftButton);
    EXPECT_EQ(listTexts(s.ruleList()), (QStringList{"1. Groceries", "2. Untitled rule", "3. First"}));
    EXPECT_FALSE(s.moveDownButton()->isEnabled());

    // Two moves up undo the two moves down, which works without reselecting because the moved rule
    // stays selected.
    QTest::mouseClick(s.moveUpButton(), Qt::LeftButton);
    QTest::mouseClick(s.moveUpButton(), Qt::LeftButton);
    EXPECT_EQ(listTexts(s.ruleList()), (QStringList{"1. First", "2. Groceries", "3. Untitled rule"}));
    EXPECT_EQ(selectedName(), "First");
    EXPECT_FALSE(s.moveUpButton()->isEnabled());
    EXPECT_EQ(storedRules(), rules()) << "a saved profile's order is stored at once";
}

TEST_F(RenameRulesSheetTest, ClickingARow_EditsThatRule_AndALostSelectionShowsThePrompt) {
    openSaved({coffeeRule("First"), coffeeRule("Second")});
    RenameRulesSheet &s = showSheet();
    QListWidget *list = s.ruleList();
    // The click goes to the viewport, since that is the widget that receives an item view's mouse
    // events and visualItemRect() is given in its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(selectedName(), "Second");
    EXPECT_EQ(s.nameField()->text(), "Second");

    // The rules replaced from elsewhere: no rule has the selected id any more.
    bridge->setSelectedProfile(profileWith({coffeeRule("Other")}));
    // The list does hold a rule now, but not the one with the selected id. The sheet does not pick
    // another by itself; it asks the user to choose, and turns off what needs a selection.
    EXPECT_EQ(s.noRuleText()->text(), "Select a rule to edit it.");
    EXPECT_EQ(s.editorStack()->currentWidget(), s.noRuleText());
    EXPECT_FALSE(s.deleteRuleButton()->isEnabled());
    EXPECT_FALSE(s.previewArea()->isVisible());
}

TEST_F(RenameRulesSheetTest, OperatorPicker_ShowsTheValueFieldsOfEachOperator) {
    struct Case {
        RenameOperator op;
        const char *text;
        const char *placeholder;
        bool range;
    };
    // The order here is the order of the picker's items, which is checked below. The loop then
    // uses a case's index as the item to choose.
    const Case cases[] = {
        {RenameOperator::contains, "contains", "Value", false},
        {RenameOperator::startsWith, "starts with", "Value", false},
        {RenameOperator::equals, "equals", "Value", false},
        {RenameOperator::regex, "matches regex", "Value", false},
        {RenameOperator::amountEquals, "amount equals", "Amount", false},
        {RenameOperator::amountBetween, "amount between", "From", true},
        {RenameOperator::isEmpty, "is empty", "Value", false}, // no value to type
    };
    openSaved({coffeeRule()});
    showSheet();
    RenameConditionRow &row = conditionRow(0);
    EXPECT_EQ(row.columnPicker()->width(), 170);
    EXPECT_EQ(row.operatorPicker()->width(), 150);
    QStringList texts;
    for (const Case &c : cases) texts << c.text;
    EXPECT_EQ(itemTexts(row.operatorPicker()), texts);

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.text);
        // One row goes through all operators in turn, so each step also checks that the fields of
        // the operator before it were put back.
        choose(row.operatorPicker(), i);
        EXPECT_EQ(rules()[0].conditions[0].op, c.op);
        // The reference taken before the loop would dangle if the sheet rebuilt the row after an
        // edit. This has to hold before the row is used again, so it is an ASSERT.
        ASSERT_EQ(&conditionRow(0), &row) << "the row stays while its condition changes";
        EXPECT_EQ(row.valueField()->placeholderText(), c.placeholder);
        EXPECT_EQ(row.andLabel()->isVisible(), c.range);
        EXPECT_EQ(row.upperField()->isVisible(), c.range);
        EXPECT_EQ(row.valueField()->isVisible(), c.op != RenameOperator::isEmpty);
        if (c.op == RenameOperator::isEmpty) {
            // nothing to lay out
        } else if (c.range) {
            EXPECT_EQ(row.andLabel()->text(), "and");
            EXPECT_EQ(row.upperField()->placeholderText(), "To");
            EXPECT_EQ(row.valueField()->width(), 90);
            EXPECT_EQ(row.upperField()->width(), 90);
        } else {
            // A single value field takes the free width, at least 160, while the two fields of a
            // range are fixed at 90 each.
            EXPECT_GE(row.valueField()->width(), 160);
        }
        // This holds for the hidden field of "is empty" as well, so the user finds the old value
        // again after trying other operators.
        EXPECT_EQ(row.valueField()->text(), "coffee") << "switching operators keeps the value";
    }
}

TEST_F(RenameRulesSheetTest, SwitchingAwayFromARange_KeepsTheUpperAmountForLater) {
    openSaved({rule("Rent", {condition(2, "Amount", RenameOperator::amountBetween, "-1000", "-500")}, "Landlord")});
    RenameRulesSheet &s = showSheet();
    RenameConditionRow &row = conditionRow(0);
    EXPECT_EQ(row.valueField()->text(), "-1000");
    EXPECT_EQ(row.upperField()->text(), "-500");

    // Item 0 is "contains" and item 5 below is "amount between", as listed in the operator picker
    // test.
    choose(row.operatorPicker(), 0);
    EXPECT_EQ(rules()[0].conditions[0].op, RenameOperator::contains);
    // The upper amount stays in the rule itself, not just in the hidden field, so it would also
    // survive saving the profile.
    EXPECT_EQ(rules()[0].conditions[0].upperValue, "-500");
    EXPECT_FALSE(row.upperField()->isVisible());

    choose(row.operatorPicker(), 5);
    EXPECT_TRUE(row.upperField()->isVisible());
    EXPECT_EQ(row.upperField()->text(), "-500");
    EXPECT_TRUE(s.issueTexts().isEmpty());
}

TEST_F(RenameRulesSheetTest, ColumnNotInTheFile_StaysOnOfferUnderItsSavedNameUntilAnotherIsChosen) {
    struct Case {
        std::string headerName;
        QString option;
    };
    // Columns are counted from 0 in the rule and from 1 on screen, so index 7 is shown as column
    // 8. A saved header that is just spaces gives no name, and the option then shows the number
    // alone.
    for (const Case &c : {Case{"Reference", "Reference (column 8, missing)"}, Case{"  ", "Column 8 (missing)"}}) {
        SCOPED_TRACE(c.option.toStdString());
        sheet.reset();
        bridge.reset();
        Folder fresh;
        std::ofstream(work.path() / "export.csv", std::ios::binary | std::ios::trunc) << kExport;
        bridge = std::make_unique<FlowBridge>(fresh.path(), dialogs, nullptr, &window);
        bridge->openFile(work.path() / "export.csv");
        bridge->setSelectedProfile(profileWith({rule("Ref", {condition(7, c.headerName, RenameOperator::equals, "X")}, "P")}));
        bridge->setHeaderRowIndex(0);
        RenameRulesSheet &s = showSheet();

        QComboBox *picker = conditionRow(0).columnPicker();
        EXPECT_EQ(itemTexts(picker), (QStringList{"Date", "Description", "Amount", c.option}));
        // The missing column is added after the three columns of the file, so it is item 3 and
        // stays selected. Opening the sheet does not move the condition to another column.
        EXPECT_EQ(picker->currentIndex(), 3);
        EXPECT_EQ(s.issueTexts(), QStringList{"Condition 1: column 8 is not in this file."});

        // Choosing a real column takes over both its index and its header name from the file. The
        // extra option then goes, because nothing refers to the missing column any more.
        choose(picker, 1);
        EXPECT_EQ(rules()[0].conditions[0].columnIndex, 1);
        EXPECT_EQ(rules()[0].conditions[0].headerName, "Description");
        EXPECT_EQ(itemTexts(picker), (QStringList{"Date", "Description", "Amount"}));
        EXPECT_EQ(picker->currentIndex(), 1);
        EXPECT_TRUE(s.issueTexts().isEmpty());
        sheet.reset();
        bridge.reset();
    }
}

TEST_F(RenameRulesSheetTest, RemoveConditionButton_NeedsASecondCondition) {
    openSaved({rule("Two", {condition(1, "Description", RenameOperator::contains, "coffee"),
                            condition(2, "Amount", RenameOperator::amountEquals, "-4.50")},
                    "Coffee")});
    RenameRulesSheet &s = showSheet();
    ASSERT_EQ(s.conditionRows().size(), 2u);
    for (const RenameConditionRow *row : s.conditionRows()) {
        EXPECT_TRUE(row->removeButton()->isEnabled());
        EXPECT_EQ(row->removeButton()->toolTip(), "Remove this condition");
    }
    // The pointer is taken before the click so that the row left over can be compared with it. The
    // removed row is not used again.
    RenameConditionRow *second = s.conditionRows()[1];
    QTest::mouseClick(s.conditionRows()[0]->removeButton(), Qt::LeftButton);

    ASSERT_EQ(rules()[0].conditions.size(), 1u);
    // The value shows which condition is left: -4.50 belonged to the second one, so the first was
    // removed.
    EXPECT_EQ(rules()[0].conditions[0].value, "-4.50");
    ASSERT_EQ(s.conditionRows().size(), 1u);
    EXPECT_EQ(s.conditionRows()[0], second) << "the other condition's row is kept";
    EXPECT_FALSE(second->removeButton()->isEnabled());
    EXPECT_EQ(second->removeButton()->toolTip(), "A rule needs at least one condition");
}

TEST_F(RenameRulesSheetTest, Issues_ListConditionThenTemplateMessagesInOrder) {
    // Almost every part is wrong on purpose: the saved header differs from the file's, "(" is an
    // unclosed group, "ten" is not a number, the upper amount is missing, and neither template is
    // valid. Condition 1 alone gives two messages, first the column and then the value.
    RenameRule bad = rule("Bad",
                          {condition(1, "Details", RenameOperator::regex, "("),
                           condition(2, "Amount", RenameOperator::amountBetween, "ten", "")},
                          "{Nope}", "{}");
    openSaved({bad});
    RenameRulesSheet &s = showSheet();
    QStringList expected = RenameRulesSheet::issuesOf(bad, bridge->flow().headerRow());
    EXPECT_EQ(s.issueTexts(), expected);
    // Four messages come from the conditions and at least one from each template. This is fatal
    // because the lines below index into the list.
    ASSERT_GE(expected.size(), 6);
    EXPECT_EQ(expected[0], "Condition 1: column 2 is 'Description' here, not 'Details'.");
    EXPECT_EQ(expected[1], "Condition 1: invalid regular expression.");
    EXPECT_EQ(expected[2], "Condition 2: amount is missing or not a number.");
    EXPECT_EQ(expected[3], "Condition 2: upper amount is missing or not a number.");
    EXPECT_TRUE(expected[4].endsWith('.')) << "template messages end with a full stop";
    // The templates are faulty but not empty, so the rule does not count as one that sets nothing.
    EXPECT_FALSE(expected.contains(kNeither));
}

TEST_F(RenameRulesSheetTest, Preview_MarksMatchingRowsAndShowsWhatTheRuleSets) {
    openSaved({coffeeRule()});
    RenameRulesSheet &s = showSheet();
    // It lives until the end of the test, so the later edits are checked as well, including the
    // one that adds a column. As a local it is destroyed before the fixture's sheet and its model.
    ModelChecker checker(s.previewModel());
    RenameRulePreviewModel &model = *s.previewModel();

    EXPECT_EQ(s.previewSummary()->text(), "Preview: 2 of 4 rows match this rule");
    // The four columns are the mark, one column for the condition's header, Payee and Memo.
    ASSERT_EQ(model.columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c) headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"", "Description", "Payee", "Memo"}));
    EXPECT_TRUE(model.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

    struct Row {
        std::size_t id;
        QString mark, description, payee, memo;
    };
    // The ids are data row numbers and skip 2, the blank row. A matching row shows "(unchanged)"
    // for Memo because the rule has no memo template, while rows without a match show nothing in
    // either column.
    const Row expected[] = {
        {0, QStringLiteral("\u2713"), "COFFEE SHOP", "Coffee", "(unchanged)"},
        {1, QStringLiteral("\u2717"), "PAYROLL ACME", "", ""},
        {3, QStringLiteral("\u2713"), "Coffee Bar", "Coffee", "(unchanged)"}, // data row 2 is blank
        {4, QStringLiteral("\u2717"), "GROCER", "", ""},
    };
    ASSERT_EQ(model.rowCount(), 4);
    const QColor green = appGreen(s.palette());
    const QColor dimmed = secondaryText(s.palette());
    for (int r = 0; r < 4; ++r) {
        const Row &e = expected[r];
        SCOPED_TRACE(e.description.toStdString());
        EXPECT_EQ(model.rows()[std::size_t(r)].id, e.id);
        EXPECT_EQ(previewText(r, 0), e.mark);
        EXPECT_EQ(previewText(r, 1), e.description);
        EXPECT_EQ(previewText(r, 2), e.payee);
        EXPECT_EQ(previewText(r, 3), e.memo);
        const bool matches = e.mark == QStringLiteral("\u2713");
        EXPECT_EQ(model.index(r, 0).data(Qt::ForegroundRole).value<QColor>(), matches ? green : dimmed);
        EXPECT_EQ(model.index(r, 1).data(Qt::ForegroundRole).value<QColor>(),
                  matches ? s.palette().color(QPalette::Text) : dimmed);
    }

    // The same rows the rule engine's own preview gives.
    const auto engine = mapping::previewRows(rules()[0], bridge->flow().headerRow(), bridge->flow().dataRows(), {});
    // Fatal, because the loop below reads both lists with one index.
    ASSERT_EQ(engine.size(), model.rows().size());
    for (std::size_t i = 0; i < engine.size(); ++i) {
        EXPECT_EQ(engine[i].id, model.rows()[i].id);
        EXPECT_EQ(engine[i].matches, model.rows()[i].matches);
        EXPECT_EQ(engine[i].payee, model.rows()[i].payee);
        EXPECT_EQ(engine[i].memo, model.rows()[i].memo);
    }

    // Every edit shows at once: a second condition on the same column is shown once.
    QTest::mouseClick(s.addConditionButton(), Qt::LeftButton);
    choose(conditionRow(1).columnPicker(), 1);
    EXPECT_EQ(model.columnCount(), 4);
    // A row has to meet all conditions. The new one has an empty value and matches nothing, so the
    // count drops from 2 to 0 even though the first condition still matches.
    EXPECT_EQ(s.previewSummary()->text(), "Preview: 0 of 4 rows match this rule") << "its value is empty";
    RenameConditionRow &second = conditionRow(1);
    QTest::keyClicks(second.valueField(), "bar");
    // keyClicks() does not leave the field, so the signal is emitted by hand to have the text
    // written at once. Of the two coffee rows, Coffee Bar alone also contains "bar", which gives 1
    // of 4.
    second.valueField()->editingFinished();
    EXPECT_EQ(s.previewSummary()->text(), "Preview: 1 of 4 rows match this rule");
    // Condition columns stand between the mark and Payee, so Amount appears at index 2 and Payee
    // moves to 3.
    choose(conditionRow(1).columnPicker(), 2);
    EXPECT_EQ(model.columnCount(), 5) << "a condition on another column adds it";
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Amount");
}

TEST_F(RenameRulesSheetTest, Preview_RuleSettingNothing_ShowsUnchangedInBothColumns) {
    openSaved({rule("Keep", {condition(1, "Description", RenameOperator::startsWith, "payroll")})});
    RenameRulesSheet &s = showSheet();
    EXPECT_EQ(s.previewSummary()->text(), "Preview: 1 of 4 rows match this rule");
    // Preview row 1 is PAYROLL ACME. It matches "payroll" without regard to case, and shows
    // "(unchanged)" because a match that sets nothing must still look different from a row that
    // did not match.
    EXPECT_EQ(previewText(1, 0), QStringLiteral("\u2713"));
    EXPECT_EQ(previewText(1, 2), "(unchanged)");
    EXPECT_EQ(previewText(1, 3), "(unchanged)");
    EXPECT_EQ(s.issueTexts(), QStringList{kNeither});
}

// "Leave out of the export" makes the rule skip: its templates are kept but greyed and unused,
// the preview names the matching rows as left out, the neither-Payee-nor-Memo warning goes, and
// the mapped rows are left out; "Rename" brings the templates back.
TEST_F(RenameRulesSheetTest, LeaveOutChoice_SkipsTheMatchingRowsAndSetsTheTemplatesAside) {
    openSaved({coffeeRule()});
    RenameRulesSheet &s = showSheet();
    QRadioButton *rename = s.editor()->renameChoice();
    QRadioButton *leaveOut = s.editor()->leaveOutChoice();
    EXPECT_EQ(rename->text(), "Rename");
    EXPECT_EQ(leaveOut->text(), "Leave out of the export");
    EXPECT_TRUE(rename->isChecked());
    EXPECT_TRUE(s.payeeField()->isEnabled());
    EXPECT_EQ(previewText(0, 2), "Coffee");

    QTest::mouseClick(leaveOut, Qt::LeftButton);
    ASSERT_EQ(rules().size(), 1u);
    EXPECT_TRUE(rules()[0].skip);
    EXPECT_TRUE(storedRules()[0].skip) << "a saved profile's rules are stored at once";
    EXPECT_EQ(rules()[0].payeeTemplate, "Coffee") << "kept for a later Rename";
    EXPECT_TRUE(leaveOut->isChecked());
    EXPECT_FALSE(rename->isChecked());
    EXPECT_FALSE(s.payeeField()->isEnabled());
    EXPECT_FALSE(s.memoField()->isEnabled());

    // The choice affects what happens to the matching rows, not which rows match, so the count is
    // the same as before.
    EXPECT_EQ(s.previewSummary()->text(), "Preview: 2 of 4 rows match this rule");
    EXPECT_EQ(previewText(0, 0), QStringLiteral("\u2713"));
    // The note takes the place of the payee, and the memo cell stays empty. Unmatched rows give no
    // font at all, so the view draws them in its normal one.
    EXPECT_EQ(previewText(0, 2), "Left out of the export");
    EXPECT_EQ(previewText(0, 3), "");
    EXPECT_EQ(previewText(1, 2), "") << "a row the rule does not match";
    EXPECT_TRUE(s.previewModel()->index(0, 2).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(s.previewModel()->index(1, 2).data(Qt::FontRole).isValid());

    // Without templates, the warning about a rule that changes nothing is not for a skip rule.
    EXPECT_EQ(s.issueTexts(), QStringList{});
    // A copy is changed and checked directly, without going through the sheet. It has no payee and
    // no memo template, so without the skip flag it would draw the warning.
    RenameRule bare = rules()[0];
    bare.payeeTemplate.clear();
    EXPECT_EQ(RenameRulesSheet::issuesOf(bare, bridge->flow().headerRow()), QStringList{});

    // A left-out row stays in the list and carries the name of the rule that took it, so the size
    // is still 4. The test reads index 0, COFFEE SHOP, which matches, and index 1, PAYROLL ACME,
    // which does not.
    const auto &rows = bridge->flow().mappedRows();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_NE(nullptr, rows[0].leftOut());
    EXPECT_EQ(rows[0].leftOut()->ruleName, "Coffee");
    EXPECT_EQ(nullptr, rows[1].leftOut());

    QTest::mouseClick(rename, Qt::LeftButton);
    EXPECT_FALSE(rules()[0].skip);
    EXPECT_TRUE(s.payeeField()->isEnabled());
    EXPECT_EQ(previewText(0, 2), "Coffee");
    // The rows are fetched again, because the choice above had them mapped anew. The first one is
    // a transaction once more, with the payee from the template that was kept.
    ASSERT_NE(nullptr, bridge->flow().mappedRows()[0].transaction());
    EXPECT_EQ(bridge->flow().mappedRows()[0].transaction()->payee.view(), "Coffee");
}

TEST_F(RenameRulesSheetTest, Typing_IsWrittenAfterAPauseOrWhenTheFieldIsLeft) {
    openSaved({coffeeRule()});
    RenameRulesSheet &s = showSheet();
    // Counts the bridge's change signals, to show that typing alone does not reach the bridge.
    QSignalSpy changes(bridge.get(), &FlowBridge::changed);

    s.nameField()->setFocus();
    s.nameField()->selectAll();
    QTest::keyClicks(s.nameField(), "Morning coffee");
    // Checked right after the last key, before the sheet's pause has run out.
    EXPECT_EQ(rules()[0].name, "Coffee") << "keystrokes are not written one by one";
    EXPECT_EQ(changes.count(), 0);
    // QTRY_COMPARE runs the event loop while it waits, which lets the delayed write happen. Both
    // sides must have the same type, hence the explicit std::string.
    QTRY_COMPARE(rules()[0].name, std::string("Morning coffee"));
    EXPECT_EQ(listTexts(s.ruleList()), QStringList{"1. Morning coffee"});
    EXPECT_EQ(s.nameField()->text(), "Morning coffee");

    // Leaving the field writes at once.
    s.payeeField()->selectAll();
    QTest::keyClicks(s.payeeField(), "Cafe {Description}");
    s.payeeField()->editingFinished();
    EXPECT_EQ(rules()[0].payeeTemplate, "Cafe {Description}");
    // The placeholder is replaced by the row's own cell in the named column, so data row 0 gives
    // "Cafe COFFEE SHOP".
    EXPECT_EQ(previewText(0, 2).toStdString(), "Cafe COFFEE SHOP");

    // A click elsewhere in the sheet keeps what was typed just before it.
    QTest::keyClicks(s.memoField(), "card");
    // The memo text is still waiting for its pause when the button is clicked. It has to be
    // written before the condition is added, or refreshing the editor from the rule would lose it.
    QTest::mouseClick(s.addConditionButton(), Qt::LeftButton);
    EXPECT_EQ(rules()[0].memoTemplate, "card");
    EXPECT_EQ(rules()[0].conditions.size(), 2u);
    EXPECT_EQ(s.memoField()->text(), "card");

    // So does Done.
    QTest::keyClicks(conditionRow(1).valueField(), "01/05");
    // Closing must write the waiting text first. The value is then checked in the working copy and
    // on disk.
    QTest::mouseClick(s.doneButton(), Qt::LeftButton);
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(rules()[0].conditions[1].value, "01/05");
    EXPECT_EQ(storedRules(), rules());
}

TEST_F(RenameRulesSheetTest, SavedProfile_EveryEditIsStoredAtOnce) {
    const MappingProfile profile = profileWith({coffeeRule()});
    open(kExport, {profile}, profile);
    // Other unsaved edits of the working copy stay unsaved.
    MappingProfile edited = profile;
    // The edited copy keeps the stored profile's id, so it still counts as the saved profile while
    // its account settings differ from those on disk.
    edited.accountSettings.accountID = "999";
    bridge->setSelectedProfile(edited);
    RenameRulesSheet &s = showSheet();

    QTest::mouseClick(s.addRuleButton(), Qt::LeftButton);
    auto stored = store::ProfileStore(support.path()).load();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].renameRules, rules());
    EXPECT_EQ(stored[0].renameRules.size(), 2u);
    // Saving the whole working copy would have put "999" on disk.
    EXPECT_EQ(stored[0].accountSettings.accountID, "") << "only the rules are stored";

    // The new rule is the selected one, so row 0 is its first condition, and item 2 is "equals".
    // The deletion below removes that same rule, which leaves the one the test began with.
    choose(conditionRow(0).operatorPicker(), 2);
    EXPECT_EQ(storedRules(), rules());
    QTest::mouseClick(s.deleteRuleButton(), Qt::LeftButton);
    EXPECT_EQ(storedRules(), rules());
    EXPECT_EQ(storedRules().size(), 1u);
}

TEST_F(RenameRulesSheetTest, UnsavedProfile_EditsStayInTheWorkingCopy) {
    const MappingProfile stored = profileWith({});
    MappingProfile unsaved = profileWith({});
    unsaved.name = "";
    // The stored profile is there to show that edits do not end up in it. The working profile has
    // another id, so open() sets it as an unsaved one.
    open(kExport, {stored}, unsaved);
    RenameRulesSheet &s = showSheet();

    QTest::mouseClick(s.addRuleButton(), Qt::LeftButton);
    // The text cursor is at the end of the field after the name was filled in, so the key is added
    // to "New rule".
    QTest::keyClicks(s.nameField(), "!");
    s.nameField()->editingFinished();
    ASSERT_EQ(rules().size(), 1u);
    EXPECT_EQ(rules()[0].name, "New rule!");
    const auto onDisk = store::ProfileStore(support.path()).load();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].id, stored.id);
    EXPECT_TRUE(onDisk[0].renameRules.empty());
    // The unsaved profile does not appear in the bridge's list either, which still equals what is
    // on disk.
    EXPECT_EQ(bridge->flow().profiles(), onDisk);
}

TEST_F(RenameRulesSheetTest, NoProfileInUse_FirstRuleStartsAnUnsavedProfile) {
    open(kExport, {}, std::nullopt);
    ASSERT_FALSE(bridge->flow().selectedProfile().has_value());
    RenameRulesSheet &s = showSheet();
    // Having no profile looks the same in the sheet as having a profile without rules.
    EXPECT_EQ(s.noRuleText()->text(), "No rules yet. Click + to add one.");

    QTest::mouseClick(s.addRuleButton(), Qt::LeftButton);
    ASSERT_TRUE(bridge->flow().selectedProfile().has_value());
    EXPECT_EQ(bridge->flow().selectedProfile()->name, "");
    EXPECT_EQ(rules().size(), 1u);
    // Copied before the second click, so that it can show whether the next edit started yet
    // another profile.
    const base::Uuid id = bridge->flow().selectedProfile()->id;
    QTest::mouseClick(s.addRuleButton(), Qt::LeftButton);
    EXPECT_EQ(bridge->flow().selectedProfile()->id, id) << "later edits keep the new profile";
    EXPECT_EQ(rules().size(), 2u);
    // The new profile has no name and was never saved, so the store stays empty after both edits.
    EXPECT_TRUE(store::ProfileStore(support.path()).load().empty());
}

TEST_F(RenameRulesSheetTest, LargeFile_EditsRemapOffTheGuiThreadAndThePreviewFollows) {
    // Above the bridge's threshold every write remaps on another thread while the sheet waits.
    std::string csv = "Date,Description,Amount\n";
    // A few rows over the threshold are enough, and using the constant keeps the test on the
    // background path if its value changes.
    const std::size_t rows = FlowBridge::backgroundRowThreshold + 10;
    for (std::size_t i = 0; i < rows; ++i) csv += "01/05/2024,SHOP " + std::to_string(i % 10) + ",-4.50\n";
    const MappingProfile profile = profileWith({});
    open(csv, {profile}, profile);
    RenameRulesSheet &s = showSheet();
    // The bridge emits this signal on the background path, so a count above zero shows that the
    // large file took it.
    QSignalSpy suspensions(bridge.get(), &FlowBridge::suspended);

    QTest::mouseClick(s.addRuleButton(), Qt::LeftButton);
    choose(conditionRow(0).columnPicker(), 1);
    QTest::keyClicks(conditionRow(0).valueField(), "shop 3");
    conditionRow(0).valueField()->editingFinished();
    EXPECT_GT(suspensions.count(), 0) << "the writes went through the background path";
    EXPECT_EQ(rules()[0].conditions[0].value, "shop 3");
    // Shops are numbered 0 to 9 in turn, so "shop 3" matches each row i with i % 10 == 3. Adding 6
    // before dividing by 10 counts them: 13 rows give 19 / 10 = 1 (row 3), and 14 rows give 20 /
    // 10 = 2 (rows 3 and 13).
    EXPECT_EQ(s.previewSummary()->text(),
              QStringLiteral("Preview: %1 of %2 rows match this rule").arg((rows + 6) / 10).arg(rows));
    EXPECT_EQ(storedRules(), rules());
}

} // namespace
} // namespace tv::ui::testing
