// The export history in the window, driven as a user drives it on a temporary data folder: an
// export is recorded, the same file opened again shows its rows exported before (status, colour,
// switch, summary) and offers no empty export, the Exclude switch includes a row again with its
// first FITID, the confirmation counts the rows left out, and "Update profile" says how many rows
// exported before an edit gives other FITIDs.
#include "scripted_dialogs.h"
#include "user_actions.h"

#include "flow/flow_test_support.h"

#include "app/app_shell.h"
#include "app/updater.h"
#include "store/export_history.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/look/app_colours.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/models/mapped_preview_model.h"
#include "ui/support/app_commands.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;
using Status = mapping::RowDiagnostics::RowStatus;
using flow::test::readFile;
using flow::test::writeFile;

// Column order matters here: the fixture's profile maps columns 0, 1 and 2 of this header by
// position to date, payee and amount.
constexpr const char *kHeader = "Date,Description,Amount\n";
// The three payees differ because fitidsByName keys a written file by NAME; two rows with the same
// payee would collapse into one entry there.
const std::string kJanuary = "01/05/2024,Coffee,-4.50\n01/06/2024,Payroll,1250.00\n01/09/2024,Books,-12.00\n";
// Books again (a late download overlapping January), and two new rows.
const std::string kFebruary = "01/09/2024,Books,-12.00\n02/02/2024,Rent,-900.00\n02/03/2024,Gym,-30.00\n";

// AppShell takes an updater, and this one does nothing, so no update check runs while a test
// drives the window.
class NoUpdates : public app::Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override {}
};

// Each test gets its own data folder with one saved profile and a work folder with two overlapping
// statements. The shell is built on the first call of open() and kept for later ones, so a second
// open() shows what an earlier export left in the history. The static helpers read the preview
// through the table's own model, as the user sees it.
class ExportHistoryWindowTest : public ::testing::Test {
protected:
    // Everything is on disk before a shell exists: open() selects the profile by its id and
    // expects to find it in the store. A fatal failure here skips the test body, but TearDown
    // still runs.
    void SetUp() override {
        profile = MappingProfile::blank();
        profile.name = "Checking";
        // Zero-based columns of kHeader: 0 is Date, 1 is Description, 2 is Amount.
        profile.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
        profile.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "USD"};
        ASSERT_TRUE(store::ProfileStore(support.path()).save({profile}).has_value());
        writeFile(work.path() / "jan.csv", kHeader + kJanuary);
        writeFile(work.path() / "feb.csv", kHeader + kFebruary);
    }

    // Unsaved profile edits are dropped before closing, so a test may end with an edited working
    // copy. No event loop runs at this point, so deletions put off until later have to be
    // delivered by hand, and that happens before the shell goes. After the reset, `dialogs` points
    // at nothing usable.
    void TearDown() override {
        // There is no shell when SetUp failed or the test did not reach open().
        if (!shell) return;
        for (MainWindow *window : shell->windows()) {
            window->content().bridge().discardProfileChanges();
            window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
    }

    // Opens a file in the one window, building the shell and window on the first call. Later calls
    // return the same ContentView, which is why the tests go on using the reference from their
    // first call. The profile is selected again after each file is opened. The check is an EXPECT
    // because gtest's ASSERT macros need a function that returns void.
    ContentView &open(const fs::path &file) {
        if (!shell) {
            auto scripted = std::make_unique<ScriptedDialogs>();
            // The raw pointer has to be taken before the move; afterwards `scripted` is empty and
            // the shell owns the object.
            dialogs = scripted.get();
            shell = std::make_unique<app::AppShell>(support.path(), std::move(scripted), std::make_unique<NoUpdates>());
            window = shell->newWindow();
            window->show();
        }
        ContentView &content = window->content();
        content.openFile(file);
        EXPECT_TRUE(content.bridge().selectProfile(profile.id));
        return content;
    }

    // Export through the button, the confirmation accepted as it is, to `out`.
    void exportTo(ContentView &content, const fs::path &out) {
        // The hook takes the place of running the sheet, so no modal loop blocks the test. It
        // stays set after this helper returns, and a test that needs another answer must replace
        // it.
        content.runSheet = [](QWidget &) { return static_cast<int>(QDialog::Accepted); };
        // The suggested name is worked out from the opened file, so a wrong suggestion shows up
        // here too: for jan.csv it is jan.qfx. The answer given is `out`, which may differ from
        // the suggestion.
        dialogs->expectExportDestination(flow::defaultExportFileName(content.flow().sourceURL()), flow::ExportDestination{out, false});
        ASSERT_TRUE(content.exportButton()->isEnabled());
        QTest::mouseClick(content.exportButton(), Qt::LeftButton);
        // The file is looked for straight after the click, with no waiting, so the export must be
        // finished when the click returns. When it is not there, the flow's own error text goes
        // into the failure message.
        ASSERT_TRUE(fs::exists(out)) << content.flow().errorMessage().value_or("");
    }

    static QAbstractItemModel &preview(ContentView &content) { return *content.previewView()->table()->model(); }
    static QVariant cell(ContentView &content, int row, int column, int role = Qt::DisplayRole) {
        return preview(content).index(row, column).data(role);
    }
    static QString summary(ContentView &content) { return content.previewView()->summaryLabel()->text(); }
    // Clicks the middle of the cell in the Exclude column. visualRect gives viewport coordinates,
    // so the click goes to the viewport and not to the table itself. The row has to be laid out
    // and in view, which holds for the three-row files used here.
    static void clickExclude(ContentView &content, int row) {
        QTableView *table = content.previewView()->table();
        const QRect box = table->visualRect(table->model()->index(row, MappedPreviewModel::excludeColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    }

    // "5 Jan 2027 (jan.qfx)" as the flow writes the export's day in this locale.
    static QString exportedOn(ContentView &content, int row, const char *file) {
        // The same index serves for the flow's mapped rows and for the preview's rows. The status
        // is looked up by the row's id, and the result is empty when the row has no status or is
        // not exported before. Taking the day from the flow keeps the expected text independent of
        // the date the test runs on.
        const auto &rows = content.flow().mappedRows();
        const Status *status = content.flow().rowStatuses().find(rows[std::size_t(row)].id);
        if (status == nullptr || !std::holds_alternative<Status::ExportedBefore>(status->disposition)) return {};
        return QString::fromStdString(std::get<Status::ExportedBefore>(status->disposition).exportedOnText) + " (" +
               file + ")";
    }

    // The FITIDs of a written file by NAME.
    static std::map<std::string, std::string> fitidsByName(const fs::path &qfx) {
        const std::string text = readFile(qfx);
        std::map<std::string, std::string> out;
        // Matches only a FITID line followed directly by its NAME line. The text "<FITID>abc", a
        // line break and "<NAME>Books" gives out["Books"] = "abc". The iterators point into `text`
        // and `transaction`, so both must outlive the loop.
        const std::regex transaction("<FITID>([^\n]+)\n<NAME>([^\n]*)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), transaction); it != std::sregex_iterator(); ++it)
            out[(*it)[2]] = (*it)[1];
        return out;
    }

    // The confirmation's value beside a label ("Exported before"); empty when it has no such row.
    static QString confirmationValue(QWidget &sheet, const QString &label) {
        // A value label is found as the buddy of its caption, so the lookup does not depend on the
        // sheet's layout. A row that is there with an empty value gives the same result as a
        // missing row.
        for (QLabel *text : sheet.findChildren<QLabel *>())
            if (text->text() == label && text->buddy() != nullptr)
                if (auto *value = qobject_cast<QLabel *>(text->buddy())) return value->text();
        return {};
    }

    // The folders are declared before the shell, so they are destroyed after it and the paths stay
    // valid for as long as the shell lives.
    flow::test::TempFolder support;
    flow::test::TempFolder work;
    MappingProfile profile;
    std::unique_ptr<app::AppShell> shell;
    MainWindow *window = nullptr;
    // Owned by the shell; set in open() and valid until the shell is reset.
    ScriptedDialogs *dialogs = nullptr;
};

// Exports January, opens it again and then answers the question about exporting again both ways:
// first going back, then going on.
TEST_F(ExportHistoryWindowTest, SameFileAgain_ShownExportedBeforeAndNoEmptyExportOffered) {
    ContentView &content = open(work.path() / "jan.csv");
    EXPECT_EQ(summary(content), QStringLiteral("3 rows \u00B7 3 will be exported"));
    const fs::path first = work.path() / "jan.qfx";
    exportTo(content, first);
    EXPECT_TRUE(fs::exists(support.path() / store::ExportHistory::fileName)) << "recorded beside the profiles";
    // At once, without opening the file again: what was written is exported before.
    EXPECT_EQ(cell(content, 0, MappedPreviewModel::excludeColumn, Qt::CheckStateRole).toInt(), Qt::Checked);

    // The returned reference is ignored because `content` already refers to this same window.
    open(work.path() / "jan.csv");
    ASSERT_EQ(preview(content).rowCount(), 3);
    const QString on = exportedOn(content, 0, "jan.qfx");
    // An empty text would mean that the flow does not see row 0 as exported before, and the
    // comparisons below would then say little.
    ASSERT_FALSE(on.isEmpty());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(content, row, MappedPreviewModel::statusColumn).toString(), "Exported on " + on);
        EXPECT_EQ(cell(content, row, MappedPreviewModel::statusColumn, Qt::ForegroundRole).value<QColor>(),
                  appBlue(QGuiApplication::palette()));
        EXPECT_EQ(cell(content, row, MappedPreviewModel::excludeColumn, Qt::CheckStateRole).toInt(), Qt::Checked)
            << "left out, so the switch is on";
        // The status names only the file; the tooltip carries its full path.
        EXPECT_TRUE(cell(content, row, MappedPreviewModel::statusColumn, Qt::ToolTipRole)
                        .toString()
                        .contains(QString::fromStdString(first.string())));
    }
    EXPECT_EQ(summary(content), QStringLiteral("3 rows \u00B7 0 will be exported \u00B7 3 exported before"));
    QLabel *notice = content.previewView()->exportedBeforeNotice();
    // isHidden asks whether the label itself was hidden, so the answer does not depend on whether
    // its parents are on screen.
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().startsWith("Every row of this file was exported before"));

    // The button says why instead of offering an empty export; going back writes nothing.
    ASSERT_TRUE(content.exportButton()->isEnabled());
    EXPECT_EQ(content.exportButton()->toolTip(), "Every row of this file was exported before");
    bool sheetShown = false;
    // Replaces the accepting hook left behind by exportTo, and records whether the confirmation
    // was reached at all.
    content.runSheet = [&](QWidget &) {
        sheetShown = true;
        return static_cast<int>(QDialog::Rejected);
    };
    // The last argument is the scripted answer: false goes back, so the confirmation must not open
    // and the summary must stay as it was.
    dialogs->expectExportAgain(3, on, false);
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    EXPECT_FALSE(sheetShown);
    EXPECT_EQ(summary(content), QStringLiteral("3 rows \u00B7 0 will be exported \u00B7 3 exported before"));

    // Exporting them again: every row included, written with its first FITID.
    const fs::path again = work.path() / "again.qfx";
    // With true the click runs through three steps in turn: this question, the confirmation sheet,
    // then the choice of destination. All three are set up before the click because they run
    // inside it.
    dialogs->expectExportAgain(3, on, true);
    content.runSheet = [&](QWidget &sheet) {
        sheetShown = true;
        EXPECT_EQ(confirmationValue(sheet, "Transactions"), "3");
        // With every row included nothing is left out, so the sheet has no such row.
        EXPECT_TRUE(confirmationValue(sheet, "Exported before").isEmpty());
        return static_cast<int>(QDialog::Accepted);
    };
    // The suggestion is still jan.qfx, but the answer is another file, so the first export is kept
    // for the comparison below.
    dialogs->expectExportDestination("jan.qfx", flow::ExportDestination{again, false});
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(sheetShown);
    // Comparing the whole maps checks that the same names are there and that each has its first
    // FITID.
    EXPECT_EQ(fitidsByName(again), fitidsByName(first));
}

// February repeats the Books row from January, so one of its three rows is already in the history.
// The row is first left out and then switched back on, and the final export shows which FITID it
// gets.
TEST_F(ExportHistoryWindowTest, OverlappingFile_ConfirmationCountsTheRowLeftOut_SwitchIncludesItWithItsFirstFitid) {
    ContentView &content = open(work.path() / "jan.csv");
    const fs::path january = work.path() / "jan.qfx";
    exportTo(content, january);

    open(work.path() / "feb.csv");
    // Three rows, less the one Books row exported in January, leaves two to export.
    EXPECT_EQ(summary(content), QStringLiteral("3 rows \u00B7 2 will be exported \u00B7 1 exported before"));
    // The notice is for a file whose rows were all exported before; here two of three are new.
    EXPECT_TRUE(content.previewView()->exportedBeforeNotice()->isHidden());
    EXPECT_EQ(cell(content, 0, MappedPreviewModel::statusColumn).toString(),
              "Exported on " + exportedOn(content, 0, "jan.qfx"));
    EXPECT_EQ(cell(content, 1, MappedPreviewModel::statusColumn).toString(), "Included");

    // The confirmation says how many were left out for this reason.
    struct Case {
        const char *name;
        bool includeAgain;
        const char *transactions;
        // Empty stands for a sheet without that row, since confirmationValue returns an empty text
        // then.
        const char *exportedBefore;
    } cases[] = {{"left out", false, "2", "1 row left out"}, {"included again", true, "3", ""}};
    // The order of the cases matters: both work on the same window, and the second switches row 0
    // on. That state lasts beyond the loop, so the export after it writes three rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.includeAgain) {
            clickExclude(content, 0);
            EXPECT_EQ(cell(content, 0, MappedPreviewModel::excludeColumn, Qt::CheckStateRole).toInt(), Qt::Unchecked);
            EXPECT_EQ(cell(content, 0, MappedPreviewModel::statusColumn).toString(), "Included");
            EXPECT_TRUE(cell(content, 0, MappedPreviewModel::statusColumn, Qt::ToolTipRole)
                            .toString()
                            .contains("exported again with the FITID it was first exported with"));
            EXPECT_EQ(summary(content), QStringLiteral("3 rows \u00B7 3 will be exported"));
            // The row was left out by the history and not by the user, so switching it on must
            // leave the user's own set of exclusions empty.
            EXPECT_TRUE(content.flow().excludedRowIDs().empty()) << "not an exclusion of the user's";
        }
        QString transactions, exportedBefore;
        // Reads both values while the sheet exists and then rejects it, so no file is written and
        // the next case can press the button again.
        content.runSheet = [&](QWidget &sheet) {
            transactions = confirmationValue(sheet, "Transactions");
            exportedBefore = confirmationValue(sheet, "Exported before");
            return static_cast<int>(QDialog::Rejected);
        };
        QTest::mouseClick(content.exportButton(), Qt::LeftButton);
        EXPECT_EQ(transactions, c.transactions);
        EXPECT_EQ(exportedBefore, c.exportedBefore);
    }

    const fs::path february = work.path() / "feb.qfx";
    exportTo(content, february);
    const auto written = fitidsByName(february);
    // Checked before the lookup by name: three entries mean that Books was written beside Rent and
    // Gym.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written.at("Books"), fitidsByName(january).at("Books"));
}

// Saves two edits to a profile whose rows are already in the history. The first is stored without
// a question; the second changes the payee text and has to be confirmed.
TEST_F(ExportHistoryWindowTest, UpdateProfile_ThatGivesRowsExportedBeforeOtherFitids_SaysHowManyFirst) {
    ContentView &content = open(work.path() / "jan.csv");
    exportTo(content, work.path() / "jan.qfx");
    // Opened again so that the three rows are known as exported before when the profile is edited.
    open(work.path() / "jan.csv");
    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::mapping));
    ColumnMappingView &pane = *content.mappingView();
    ASSERT_EQ(pane.saveButton()->text(), "Update profile");

    // A name alone changes no FITID: stored without a question.
    MappingProfile renamed = *content.flow().selectedProfile();
    // The edit made here is to the account ID, and no answer is scripted before the save button is
    // clicked. The rows still count as exported before afterwards, as the summary below shows.
    renamed.accountSettings.accountID = "000123456780";
    content.bridge().setSelectedProfile(renamed);
    click(pane.saveButton());
    EXPECT_FALSE(content.flow().hasUnsavedProfileChanges());

    // Copied again after the save, so this edit starts from the stored account ID and does not
    // bring back the old one.
    MappingProfile edited = *content.flow().selectedProfile();
    // The template puts a fixed word before the column's text, so Coffee becomes "Card Coffee" and
    // all three rows get another payee.
    edited.fieldTemplates[QFXField::payee] = "Card {Description}";
    content.bridge().setSelectedProfile(edited);
    EXPECT_EQ(summary(content), QStringLiteral("3 rows \u00B7 0 will be exported \u00B7 3 exported before"))
        << "still recognised after the template changed";

    // Three rows would get other FITIDs; false is the answer that goes back.
    dialogs->expectUpdateChangingFitids(3, false);
    click(pane.saveButton());
    EXPECT_TRUE(content.flow().hasUnsavedProfileChanges()) << "going back stores nothing";
    // Read from disk through a new store, so this checks what was saved and not the working copy.
    // SetUp saved a single profile, so front() is that one.
    EXPECT_TRUE(store::ProfileStore(support.path()).load().front().fieldTemplates.empty());

    dialogs->expectUpdateChangingFitids(3, true);
    click(pane.saveButton());
    EXPECT_FALSE(content.flow().hasUnsavedProfileChanges());
    EXPECT_EQ(store::ProfileStore(support.path()).load().front().fieldTemplates.at(QFXField::payee),
              "Card {Description}");
}

// Needs no window or fixture: the result depends only on which files are in the folder.
TEST(SupportFolderItems, TheProfilesAndTheHistoryThatExist) {
    flow::test::TempFolder folder;
    EXPECT_TRUE(supportFolderItems(folder.path()).empty());
    // An empty file is enough, so it is the file's existence that counts and not its content.
    writeFile(folder.path() / store::ExportHistory::fileName, "");
    // The name is written out here, which also pins the value of ExportHistory::fileName.
    EXPECT_EQ(supportFolderItems(folder.path()), std::vector<fs::path>{folder.path() / "export_history.sqlite"});
    writeFile(folder.path() / "mapping_profiles.json", "[]");
    // The profiles come first although the history file was made first, so the order is fixed and
    // not that of creation.
    EXPECT_EQ(supportFolderItems(folder.path()),
              (std::vector<fs::path>{folder.path() / "mapping_profiles.json", folder.path() / "export_history.sqlite"}));
}

} // namespace
} // namespace tv::ui::testing
