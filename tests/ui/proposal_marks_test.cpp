// A first open without a profile, in the window: "New mapping" filled in with the proposed mapping,
// every proposed field marked with its reason, the unsure ones in orange and named under the
// preview, a take-back button, and a profile the user chose left alone.
#include "scripted_dialogs.h"
#include "user_actions.h"

#include "flow/flow_test_support.h"

#include "app/app_shell.h"
#include "app/updater.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/convert/preview_hints.h"
#include "ui/look/app_colours.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/mapping/formats_group.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/mapping/proposal_marks.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;

// Every choice settled by the file: a day above 12, decimal points, a balance that adds up.
const char *const kSure = "Date,Description,Amount,Balance\n"
                          "01/15/2024,COFFEE SHOP,-4.50,995.50\n"
                          "01/16/2024,PAYROLL ACME,\"1,250.00\",2245.50\n"
                          "01/17/2024,GROCER,-82.10,2163.40\n";
// Dates that read both ways and no currency named: two unsure choices.
const char *const kUnsure = "Datum;Omschrijving;Bedrag\n"
                            "01-02-2024;Koffie;-4,50\n"
                            "03-04-2024;Salaris;1250,00\n"
                            "05-06-2024;Winkel;-82,10\n";

// Passes the label's length along with its data, so no terminating null is needed. The tests pick
// entries by this text and so follow a label that changes.
QString labelOf(QFXField field) { return QString::fromUtf8(mapping::label(field).data(), int(mapping::label(field).size())); }

// Both overrides are empty, so a shell built with it starts no update check.
class NoUpdates : public app::Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override {}
};

// The window is not built in SetUp but on the first call of window(), so a test can put profiles
// into the store folder beforehand.
class ProposalMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        flow::test::writeFile(work.path() / "sure.csv", kSure);
        flow::test::writeFile(work.path() / "unsure.csv", kUnsure);
    }

    // Builds the shell and its window once; later calls return the same content. Whatever the
    // shell is to find in the support folder has to be written before the first call.
    ContentView &window() {
        if (!shell) {
            auto scripted = std::make_unique<ScriptedDialogs>();
            // Taken before the move below; the shell receives the dialogs and this pointer owns
            // nothing.
            dialogs = scripted.get();
            shell = std::make_unique<app::AppShell>(support.path(), std::move(scripted), std::make_unique<NoUpdates>());
            // Replaced by an empty call so that the shell cannot end the test program through it.
            shell->endApplication = [] {};
            MainWindow *made = shell->newWindow();
            made->show();
            content = &made->content();
        }
        return *content;
    }

    // Brings the mapping tab forward and lets waiting events run, so that marks and visibility are
    // up to date when read. Each call switches the tab again.
    ColumnMappingView &pane() {
        ContentView &c = window();
        c.requestTab(ContentView::DetailTab::mapping);
        QCoreApplication::processEvents();
        return *c.mappingView();
    }

    // Dereferences the optional, so a profile or a proposal must be in use.
    const MappingProfile &working() { return *window().flow().selectedProfile(); }

    flow::test::TempFolder support;
    flow::test::TempFolder work;
    // Declared after the folders and so destroyed before them.
    std::unique_ptr<app::AppShell> shell;
    ScriptedDialogs *dialogs = nullptr;
    ContentView *content = nullptr;
};

TEST_F(ProposalMarksTest, FirstOpenWithoutProfile_StartsNewMappingWithTheProposal) {
    ContentView &c = window();
    c.openFile(work.path() / "sure.csv");
    ASSERT_TRUE(c.flow().selectedProfile());
    const MappingProfile &p = working();
    // Compared as a whole map, so a missing column fails as much as a wrong or an extra one.
    const std::map<int, QFXField> expected{
        {0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}, {3, QFXField::balance}};
    EXPECT_EQ(p.columnMappings, expected);
    // The file settles this: in 01/15/2024 the 15 cannot be a month.
    EXPECT_EQ(p.dateFormat.order, mapping::DateOrder::monthFirst);
    // The proposal is a working copy without a name, and the next check shows that no profile was
    // stored for it.
    EXPECT_TRUE(p.name.empty());
    EXPECT_TRUE(c.flow().profiles().empty()); // nothing saved
    EXPECT_EQ(c.convertPicker()->comboBox()->currentText(), QStringLiteral("New mapping"));
    // Three data rows; the header row is not counted. Export is possible at this point without
    // saving a profile.
    EXPECT_EQ(c.flow().rowSummary().included, 3u);
    EXPECT_TRUE(c.exportButton()->isEnabled());
    EXPECT_TRUE(c.proposalNoticeLabel()->isVisible());
}

// Checks the marks of six fields against a table and then ends two of them, once by a different
// value and once by picking the same value.
TEST_F(ProposalMarksTest, ProposedFields_AreMarkedWithTheirReasonUntilChanged) {
    window().openFile(work.path() / "sure.csv");
    ColumnMappingView &view = pane();
    FormatsGroup *formats = view.formatsGroup();
    EXPECT_TRUE(view.proposalBar()->isVisible());

    // reason is a part of the expected tooltip, not the whole text.
    struct Case {
        const char *name;
        QWidget *field;
        const char *reason;
    };
    const Case cases[] = {
        {"date column", view.fieldPicker(0), "3 of 3 cells of \u201CDate\u201D read as dates."},
        {"balance column", view.fieldPicker(3), "The differences of \u201CBalance\u201D equal the amounts"},
        {"decimal mark", formats->decimalMarkPicker(), "amounts end in a point"},
        {"date order", formats->dateFormatPicker(), "read only month first"},
        {"header row", formats->noHeaderRowBox(), "Row 1 names the columns"},
        {"sign", formats->flipSignBox(), "The balance moves with the amounts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null field ends the test here, before the checks below dereference it.
        ASSERT_NE(nullptr, c.field);
        EXPECT_TRUE(isMarkedProposed(c.field));
        EXPECT_FALSE(isMarkedUnsure(c.field));
        // The colon right after "file" tells a sure reason from an unsure one, which starts with
        // "Proposed from the file, unsure: ".
        EXPECT_TRUE(c.field->toolTip().startsWith(QStringLiteral("Proposed from the file: ")));
        EXPECT_TRUE(c.field->toolTip().contains(QString::fromUtf8(c.reason))) << c.field->toolTip().toStdString();
        EXPECT_TRUE(c.field->styleSheet().contains(c.field->palette().color(QPalette::Highlight).name()));
    }
    // The field's own help stays, after the reason.
    EXPECT_TRUE(formats->decimalMarkPicker()->toolTip().endsWith(
        QStringLiteral("How the amounts write their decimals and thousands")));
    // Not proposed: the encoding is left automatic, the currency as it was.
    EXPECT_FALSE(isMarkedProposed(formats->encodingPicker()));

    // A change ends the mark of that field only, and it does not come back with the old value.
    choose(view.fieldPicker(3), QStringLiteral("Ignore"));
    EXPECT_FALSE(isMarkedProposed(view.fieldPicker(3)));
    EXPECT_TRUE(view.fieldPicker(3)->styleSheet().isEmpty());
    // A column's picker has no help text of its own, so nothing is left once the reason goes. The
    // decimal mark's tooltip would keep its help.
    EXPECT_TRUE(view.fieldPicker(3)->toolTip().isEmpty());
    EXPECT_TRUE(isMarkedProposed(view.fieldPicker(0)));
    choose(view.fieldPicker(3), labelOf(QFXField::balance));
    EXPECT_FALSE(isMarkedProposed(view.fieldPicker(3)));
    // Picking the proposed value again accepts it.
    choose(view.fieldPicker(0), labelOf(QFXField::date));
    // The value did not change here, so the mark has to follow the act of picking and not a
    // difference in the profile.
    EXPECT_FALSE(isMarkedProposed(view.fieldPicker(0)));
    EXPECT_EQ(working().columnMappings.at(0), QFXField::date);
}

// Follows two unsure choices through the field's colour, its tooltip, the bar's count and the
// preview's hints, and settles them one after the other.
TEST_F(ProposalMarksTest, UnsureChoices_AreOrangeAndNamedInTheHints) {
    window().openFile(work.path() / "unsure.csv");
    ColumnMappingView &view = pane();
    QComboBox *dates = view.formatsGroup()->dateFormatPicker();
    // Settled by amounts such as -4,50, so the decimal mark is proposed without being unsure.
    EXPECT_EQ(working().amountFormat.decimalMark, mapping::DecimalMark::comma);
    // Both leading numbers are 12 or less in each row (01-02, 03-04, 05-06), so the file fits day
    // first and month first alike. Day first is proposed, but marked unsure.
    EXPECT_EQ(working().dateFormat.order, mapping::DateOrder::dayFirst);
    EXPECT_FALSE(isMarkedUnsure(view.formatsGroup()->decimalMarkPicker()));
    EXPECT_TRUE(isMarkedUnsure(dates));
    EXPECT_TRUE(dates->styleSheet().contains(appOrange(dates->palette()).name()));
    EXPECT_TRUE(dates->toolTip().startsWith(QStringLiteral("Proposed from the file, unsure: None of the 3 dates")));
    EXPECT_TRUE(isMarkedUnsure(view.currencyField()));
    EXPECT_FALSE(isMarkedUnsure(view.fieldPicker(0)));
    EXPECT_TRUE(isMarkedProposed(view.fieldPicker(0)));
    // The two are the date order and the currency; the date column itself is a sure choice.
    EXPECT_TRUE(view.proposalBar()->textLabel()->text().contains(QStringLiteral("2 choices marked in orange")));

    PreviewHintsView *hintsView = window().previewView()->hintsView();
    // Reads the hints anew at each call, so the same check works after every change.
    const auto hintText = [hintsView] { return hintsView->texts().join(QLatin1Char('\n')); };
    EXPECT_TRUE(hintsView->isVisible());
    EXPECT_TRUE(hintText().contains(QStringLiteral("Unsure date format: None of the 3 dates")));
    EXPECT_TRUE(hintText().contains(QStringLiteral("Unsure account currency: ")));

    // The user settles the dates (the same order, picked): that hint goes, the currency's stays.
    choose(dates, QStringLiteral("Day first: 25/03/2021"));
    EXPECT_FALSE(isMarkedProposed(dates));
    EXPECT_FALSE(hintText().contains(QStringLiteral("Unsure date format")));
    EXPECT_TRUE(hintText().contains(QStringLiteral("Unsure account currency: ")));
    // The count follows the marks, and the wording changes to the singular.
    EXPECT_TRUE(view.proposalBar()->textLabel()->text().contains(QStringLiteral("1 choice marked in orange")));
    typeInto(view.currencyField(), QStringLiteral("EUR"));
    EXPECT_FALSE(isMarkedProposed(view.currencyField()));
    // With the currency typed in as well, no unsure hint of either kind may remain.
    EXPECT_FALSE(hintText().contains(QStringLiteral("Unsure")));
}

// A column is changed by hand first, so taking the proposal back has to drop that edit too and end
// with no profile.
TEST_F(ProposalMarksTest, UndoProposal_TakesTheWholeProposalBack) {
    window().openFile(work.path() / "sure.csv");
    ColumnMappingView &view = pane();
    choose(view.fieldPicker(1), labelOf(QFXField::memo));
    click(view.proposalBar()->undoButton());
    EXPECT_FALSE(window().flow().selectedProfile());
    EXPECT_FALSE(window().bridge().proposalInUse());
    EXPECT_FALSE(view.proposalBar()->isVisible());
    EXPECT_FALSE(isMarkedProposed(view.fieldPicker(0)));
    // Without a profile the picker shows the column as ignored, and no row is mapped any more.
    EXPECT_EQ(view.fieldPicker(0)->currentText(), labelOf(QFXField::ignore));
    EXPECT_TRUE(window().flow().mappedRows().empty());
    // isHidden() tells that the label itself was hidden. isVisible() would also be false for a
    // label whose parent is not shown.
    EXPECT_TRUE(window().proposalNoticeLabel()->isHidden());
}

TEST_F(ProposalMarksTest, SavedProfileChosen_IsNotOverridden) {
    MappingProfile giro = MappingProfile::blank();
    giro.name = "Giro";
    // Differs on purpose from what this file would propose: column 1 is memo instead of payee and
    // column 3 is unmapped. Any proposed value that slipped in would break the comparison with
    // giro.
    giro.columnMappings = {{0, QFXField::date}, {1, QFXField::memo}, {2, QFXField::amount}};
    // Stored before the first call of window(), so that the new shell can find it.
    ASSERT_TRUE(store::ProfileStore(support.path()).save({giro}).has_value());
    ContentView &c = window();
    ASSERT_TRUE(c.bridge().selectProfile(giro.id));
    c.openFile(work.path() / "sure.csv");
    EXPECT_EQ(working(), giro);
    EXPECT_FALSE(c.bridge().proposalInUse());
    EXPECT_FALSE(pane().proposalBar()->isVisible());
    EXPECT_FALSE(isMarkedProposed(c.mappingView()->fieldPicker(0)));
}

// Opens files one after another: an untouched proposal gives way to the next file's, while one
// edit is enough to keep the whole mapping.
TEST_F(ProposalMarksTest, NextFile_ReplacesAnUntouchedProposalAndKeepsAnEditedOne) {
    ContentView &c = window();
    c.openFile(work.path() / "unsure.csv");
    // Untouched: no question before the open, and the next file gets its own proposal.
    c.openFile(work.path() / "sure.csv");
    // Four columns belong to sure.csv; the proposal for unsure.csv could have had three at most.
    EXPECT_EQ(working().columnMappings.size(), 4u);
    ASSERT_TRUE(c.bridge().proposalInUse());

    choose(pane().fieldPicker(1), labelOf(QFXField::memo));
    c.openFile(work.path() / "unsure.csv");
    EXPECT_EQ(working().columnMappings.at(1), QFXField::memo);
    // unsure.csv has no column 3, so this entry can only come from the mapping that was kept.
    EXPECT_EQ(working().columnMappings.at(3), QFXField::balance);
    // The marks were the last file's reasons: they are gone, the edits stay.
    EXPECT_FALSE(c.bridge().proposalInUse());
    EXPECT_FALSE(isMarkedProposed(c.mappingView()->fieldPicker(0)));
}

TEST_F(ProposalMarksTest, SavingTheProposal_EndsTheMarksAndKeepsItsHeaderRow) {
    // A title line and a blank line stand before the header, which puts it at index 2 counted from
    // 0, the blank line included.
    flow::test::writeFile(work.path() / "titled.csv", std::string("Account 1234 statement\n\n") + kSure);
    ContentView &c = window();
    c.openFile(work.path() / "titled.csv");
    ASSERT_EQ(c.flow().headerRowIndex(), 2u);
    ColumnMappingView &view = pane();
    typeInto(view.profileNameField(), QStringLiteral("Everyday"));
    click(view.saveButton());
    ASSERT_EQ(c.flow().profiles().size(), 1u);
    // The working copy and the stored profile have to share one id, because the header row below
    // is looked up by it.
    EXPECT_EQ(working().id, c.flow().profiles().front().id);
    EXPECT_FALSE(c.bridge().proposalInUse());
    EXPECT_FALSE(view.proposalBar()->isVisible());
    EXPECT_FALSE(isMarkedProposed(view.fieldPicker(0)));
    // The detected header row is kept in the app state under the profile's id.
    EXPECT_EQ(c.flow().appState().headerRowOverrides.at(working().id.toString()), 2);
}

} // namespace
} // namespace tv::ui::testing
