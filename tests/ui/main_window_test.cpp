// The main window driven as a user drives it: the real widgets of a real shell on a temporary
// support folder, with every question answered by a script.
#include "scripted_dialogs.h"
#include "user_actions.h"

#include "flow/flow_test_support.h"

#include "flow/export_check.h"
#include "store/profile_store.h"
#include "app/app_shell.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/window/content_view.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/window/main_window.h"
#include "ui/models/mapped_preview_model.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/convert/preview_hints.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/mapping/qfx_output_box.h"
#include "ui/convert/raw_grid_view.h"
#include "app/updater.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <random>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using app::AppShell;
using app::Updater;
using mapping::MappingProfile;
using mapping::QFXField;

using Folder = flow::test::TempFolder;

using flow::test::readFile;
using flow::test::writeFile;

// A bank export with a title line above its header, one error row and one repeated row.
const char *const kChecking = "Checking account export\n"
                              "Date,Description,Amount\n"
                              "01/05/2024,COFFEE SHOP,-4.50\n"
                              "01/06/2024,PAYROLL ACME,\"1,250.00\"\n"
                              "01/07/2024,POS PURCHASE CARD 4111111111111111 GROCER,-82.10\n"
                              "not a date,BROKEN ROW,-1.00\n"
                              "01/09/2024,Cafe,-12.00\n"
                              "01/09/2024,Cafe,-12.00\n";

// Everything exportable.
const char *const kClean = "Date,Description,Amount\n"
                           "01/05/2024,COFFEE SHOP CARD 4111111111111111,-4.50\n"
                           "01/06/2024,PAYROLL ACME,1250.00\n";

// The three columns match the Date, Description, Amount order of the CSV texts above, and the
// account settings are complete, so a clean file can be exported with this profile as it is. The
// identifiers decide which files it belongs to: "4111111111111111" occurs in both texts, "9999" in
// neither.
MappingProfile profileNamed(const std::string &name, std::vector<std::string> identifiers) {
    MappingProfile p = MappingProfile::blank();
    p.name = name;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    p.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "USD"};
    p.identifiers = std::move(identifiers);
    return p;
}

// Takes the updater's place in the shell: starting does nothing and a check is only counted.
class NoUpdates : public Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override { ++checks; }
    int checks = 0;
};

// Catches what the desktop is asked to open, instead of starting another program.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the slot's name, so "open" must stay a slot of a Q_OBJECT class; a
    // rename would not be caught by the compiler.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is registered for the whole process and would otherwise outlive this object and
    // reach into later tests.
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// Gives each test its own support folder and work folder, with the two CSV files already written.
// The shell is built only at the first makeWindow(), so a test can put profiles or a damaged file
// into the support folder beforehand and have the shell find them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(work.path() / "checking.csv", kChecking);
        writeFile(work.path() / "clean.csv", kClean);
    }

    // Writes through a store of its own, not through a window, so the profiles look like those of
    // an earlier session. Call it before makeWindow(), as the tests here do.
    void saveProfiles(const std::vector<MappingProfile> &profiles) {
        ASSERT_TRUE(store::ProfileStore(support.path()).save(profiles).has_value());
    }

    // The first call builds the shell with scripted dialogs; later calls add windows to that same
    // shell, which is how the tests with several windows get them to share one profile file. The
    // shell owns the windows, the caller only borrows the reference.
    MainWindow &makeWindow() {
        if (!shell) {
            auto scripted = std::make_unique<ScriptedDialogs>();
            dialogs = scripted.get();
            shell = std::make_unique<AppShell>(support.path(), std::move(scripted), std::make_unique<NoUpdates>());
            // Ending the application is replaced by a counter, so the quit tests can tell how
            // often the shell asked for it.
            shell->endApplication = [this] { ++applicationEnds; };
        }
        MainWindow *window = shell->newWindow();
        window->show();
        return *window;
    }

    // Windows go first, then the shell, then the folders as members. A test that built no shell
    // has nothing to take down.
    void TearDown() override {
        if (!shell) return;
        // The callback captures the fixture, so it is detached before anything is closed.
        shell->endApplication = {};
        for (MainWindow *window : shell->windows()) {
            // Whatever the test left unsaved goes without a question.
            window->content().bridge().discardProfileChanges();
            window->close();
        }
        // A closed window is deleted through a deferred delete event, which needs an event loop to
        // be delivered. None runs here, so the events are sent by hand and the windows are gone
        // before the shell is.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
    }

    // large.csv: enough rows for the window to map them on another thread. Gives the row count.
    std::size_t writeLargeFile() {
        // Each row has its own number in the description, from "SHOP 0" up, so no two rows are
        // equal and a test can tell by the text whether the last row arrived.
        std::string text = "Date,Description,Amount\n";
        const std::size_t rows = FlowBridge::backgroundRowThreshold + 5'000;
        for (std::size_t i = 0; i < rows; ++i) text += "01/05/2024,SHOP " + std::to_string(i) + ",-1.25\n";
        writeFile(work.path() / "large.csv", text);
        return rows;
    }

    static QString summary(ContentView &content) { return content.previewView()->summaryLabel()->text(); }
    static QAbstractItemModel &preview(ContentView &content) { return *content.previewView()->table()->model(); }
    // Row and column are zero-based. The tests read column 1 for the row label, 2 for the payee
    // and 5 for the status; column 0 holds the Exclude switch. Row 3 is therefore the one labelled
    // "Row 4".
    static QString previewText(ContentView &content, int row, int column) {
        return preview(content).index(row, column).data().toString();
    }

    // A user's click on a row's Exclude switch.
    static void clickExclude(ContentView &content, int row) {
        // visualRect answers in the viewport's coordinates, so the click has to go to the viewport
        // and not to the table around it. The row must be scrolled into view for the click to meet
        // its cell.
        QTableView *table = content.previewView()->table();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Members are destroyed in reverse order, so both folders outlive the shell that works in
    // them.
    Folder support;
    Folder work;
    std::unique_ptr<AppShell> shell;
    // Borrowed from the shell, which owns the scripted dialogs. It is null until makeWindow() has
    // run, so expectations can only be set after that.
    ScriptedDialogs *dialogs = nullptr;
    int applicationEnds = 0;
};

TEST_F(MainWindowTest, EmptyWindow_InvitesToOpenAndCannotExport) {
    ContentView &content = makeWindow().content();
    EXPECT_EQ(content.detail()->currentWidget(), content.placeholderLabel());
    EXPECT_EQ(content.placeholderLabel()->text(), "Open an xlsx or csv file to begin.");
    EXPECT_FALSE(content.exportButton()->isEnabled());
    EXPECT_EQ(content.openButton()->text(), QStringLiteral("Open xlsx or csv\u2026"));
}

// The profile is found by content: its identifier stands in the card purchase row of checking.csv,
// and the notice shows the last four digits of it.
TEST_F(MainWindowTest, OpenButton_AsksForAFileAndShowsItWithTheProfileItBelongsTo) {
    saveProfiles({profileNamed("Everyday Checking", {"4111111111111111"})});
    ContentView &content = makeWindow().content();
    dialogs->expectSpreadsheetFile(work.path() / "checking.csv");
    QTest::mouseClick(content.openButton(), Qt::LeftButton);

    EXPECT_EQ(content.detail()->currentWidget()->objectName(), "fileView");
    EXPECT_EQ(content.sourceNameLabel()->text(), "checking.csv");
    EXPECT_EQ(content.sourceNameLabel()->toolTip().toStdString(), (work.path() / "checking.csv").string());
    EXPECT_EQ(content.profileNoticeLabel()->text(),
              QStringLiteral("Profile set to \u201CEveryday Checking\u201D: this file contains \u20261111."));
    EXPECT_EQ(content.convertPicker()->comboBox()->currentText(), "Everyday Checking");
    // The file has eight lines; without the title and the header six rows remain. "not a date"
    // makes one of them an error, leaving 6 - 1 = 5 to export. The second Cafe row is reported as
    // a duplicate but still counts among the five.
    EXPECT_EQ(summary(content), QStringLiteral("6 rows \u00B7 5 will be exported \u00B7 1 with errors (not exported) "
                                               "\u00B7 1 duplicate of an earlier row"));
    EXPECT_FALSE(content.exportButton()->isEnabled()) << "an error row is still included";

    // Cancelling the open dialog changes nothing.
    dialogs->expectSpreadsheetFile(std::nullopt);
    QTest::mouseClick(content.openButton(), Qt::LeftButton);
    EXPECT_EQ(content.sourceNameLabel()->text(), "checking.csv");
}

// The first good open matters: it puts a file view on screen which the failed open then has to
// replace. Nothing writes missing.csv, so reading it fails.
TEST_F(MainWindowTest, FailedOpen_ShowsTheReasonInRedInPlaceOfTheFileView) {
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "clean.csv");
    content.openFile(work.path() / "missing.csv");
    EXPECT_EQ(content.detail()->currentWidget(), content.errorLabel());
    EXPECT_TRUE(content.errorLabel()->text().startsWith("Could not read file: "));
    EXPECT_FALSE(content.exportButton()->isEnabled());

    content.openFile(work.path() / "clean.csv");
    EXPECT_NE(content.detail()->currentWidget(), content.errorLabel()) << "a good open clears the message";
}

TEST_F(MainWindowTest, HeaderMarkerAndExcludeSwitch_UpdateStatusesAndSummary) {
    saveProfiles({profileNamed("Everyday Checking", {"4111111111111111"})});
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "checking.csv");
    ASSERT_EQ(preview(content).rowCount(), 6);

    // Excluding the error row leaves it an error but lets the rest be exported.
    ASSERT_EQ(previewText(content, 3, 1), "Row 4");
    clickExclude(content, 3);
    EXPECT_EQ(previewText(content, 3, 5), QStringLiteral("Not exported \u2013 error"));
    // An included error row blocks the export; once it is excluded, the other rows are free to go.
    EXPECT_TRUE(content.exportButton()->isEnabled());

    // The spy starts after the first click, so it counts only what the clicks on row 0 do to the
    // model. A full reset would make the view drop its selection and scroll position, which one
    // switch should not cost.
    QSignalSpy resets(&preview(content), &QAbstractItemModel::modelReset);
    clickExclude(content, 0);
    EXPECT_EQ(previewText(content, 0, 5), "Excluded by you");
    // Excluding row 0 takes the count from 5 to 4. The error row was excluded too, yet it stays
    // under "with errors" and is not counted among those excluded by the user.
    EXPECT_EQ(summary(content), QStringLiteral("6 rows \u00B7 4 will be exported \u00B7 1 excluded by you \u00B7 "
                                               "1 with errors (not exported) \u00B7 1 duplicate of an earlier row"));
    EXPECT_EQ(resets.count(), 0) << "one switch redraws one row";
    clickExclude(content, 0);
    EXPECT_EQ(previewText(content, 0, 5), "Included");

    // Marking the title line as the header remaps: every row is now an error, exclusions gone.
    QTableView *grid = content.gridView()->table();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(content.flow().headerRowIndex(), 0u);
    EXPECT_TRUE(content.flow().excludedRowIDs().empty());
    EXPECT_EQ(preview(content).rowCount(), 7);
    EXPECT_FALSE(content.exportButton()->isEnabled());
}

TEST_F(MainWindowTest, TabRule_LeavingMappingWithUnsavedEditsAsksFirst) {
    const MappingProfile saved = profileNamed("Everyday Checking", {"4111111111111111"});
    saveProfiles({saved});
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "checking.csv");

    // "Edit Mapping…" asks nothing.
    QTest::mouseClick(content.editMappingButton(), Qt::LeftButton);
    EXPECT_EQ(content.selectedTab(), ContentView::DetailTab::mapping);
    EXPECT_EQ(content.tabBar()->currentIndex(), 1);

    // Changes the draft the way the Mapping tab would, through the bridge and without saving, so
    // the flow's selected profile differs from the stored one.
    MappingProfile edited = saved;
    edited.name = "Edited";
    content.bridge().setSelectedProfile(edited);
    ASSERT_TRUE(content.flow().hasUnsavedProfileChanges());

    dialogs->expectDiscardChanges(false);
    // setCurrentIndex makes the tab bar signal a change just as a click does, so the window's
    // question is asked from inside this call. When it is refused, the bar has already moved and
    // must be put back to index 1.
    content.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(content.selectedTab(), ContentView::DetailTab::mapping);
    EXPECT_EQ(content.tabBar()->currentIndex(), 1) << "the switch shows Mapping again";
    EXPECT_TRUE(content.flow().hasUnsavedProfileChanges());

    dialogs->expectDiscardChanges(true);
    content.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(content.selectedTab(), ContentView::DetailTab::convert);
    EXPECT_EQ(content.flow().selectedProfile(), saved) << "the edits were discarded";

    // Without edits, leaving asks nothing.
    content.tabBar()->setCurrentIndex(1);
    content.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(content.selectedTab(), ContentView::DetailTab::convert);
}

// The picker lists "New mapping" first and then the saved profiles, so index 1 is "Everyday
// Checking" and index 2 is "Savings".
TEST_F(MainWindowTest, ProfilePicker_ARefusedChoiceSnapsBack) {
    const MappingProfile first = profileNamed("Everyday Checking", {"4111111111111111"});
    const MappingProfile second = profileNamed("Savings", {});
    saveProfiles({first, second});
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "checking.csv");
    MappingProfile edited = first;
    edited.name = "Edited";
    content.bridge().setSelectedProfile(edited);

    QComboBox *combo = content.convertPicker()->comboBox();
    dialogs->expectDiscardChanges(false);
    combo->setCurrentIndex(2);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex. The two
    // steps together reproduce a click: first the box shows the new entry, then the window hears
    // of it.
    emit combo->activated(2);
    // The draft's name is "Edited", but the picker goes on showing the name under which the
    // profile was saved; the draft itself survives the refusal, as the next line checks.
    EXPECT_EQ(combo->currentText(), "Everyday Checking");
    EXPECT_EQ(content.flow().selectedProfile(), edited);

    dialogs->expectDiscardChanges(true);
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(combo->currentText(), "Savings");
    EXPECT_EQ(content.flow().selectedProfile(), second);
}

// ---- export through the confirmation

struct VerdictCase {
    const char *name;
    std::vector<MappingProfile> profiles; // the first is selected
    const char *verdictStart;
    bool needsAcknowledgement;
    const char *confirmTitle;
};

// The parameter is an index into verdictCases(), so both the test and the name generator look the
// case up there.
class ExportVerdictTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

// A local static is built at first use, so the table is ready whenever it is asked for, whatever
// the order in which the program's static objects are set up. All four cases export clean.csv;
// only the profiles differ, and with them whether the file's card number is the selected
// profile's, another profile's, or nobody's.
const std::vector<VerdictCase> &verdictCases() {
    static const std::vector<VerdictCase> cases = {
        {"confirmed", {profileNamed("Checking", {"4111111111111111"})}, "File contains \u20261111", false,
         "Choose location\u2026"},
        {"conflict",
         {profileNamed("Savings", {"9999"}), profileNamed("Checking", {"4111111111111111"})},
         "This file contains \u20261111, which belongs to profile \u201CChecking\u201D",
         true,
         "Export anyway\u2026"},
        {"missing", {profileNamed("Savings", {"9999"})}, "This file doesn't contain any of \u201CSavings\u201D", true,
         "Choose location\u2026"},
        {"unverified", {profileNamed("Plain", {})}, "\u201CPlain\u201D has no account identifiers", true,
         "Choose location\u2026"},
    };
    return cases;
}

TEST_P(ExportVerdictTest, ConfirmationThenSaveWritesTheFile) {
    const VerdictCase &c = verdictCases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    saveProfiles(c.profiles);
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "clean.csv");
    // Opening the file picks the profile that matches it, which in the "conflict" case is
    // "Checking". The case's first profile is selected again to bring about the verdict under
    // test.
    ASSERT_TRUE(content.bridge().selectProfile(c.profiles.front().id));
    ASSERT_TRUE(content.exportButton()->isEnabled());

    const fs::path destination = work.path() / "out.qfx";
    // Stands in for showing the confirmation: it receives the finished sheet and returns the
    // result the user's answer would give. What it captures by reference stays alive, as the sheet
    // is run inside the click on Export below.
    content.runSheet = [&](QWidget &sheet) {
        auto *text = sheet.findChild<QLabel *>("verdictText");
        auto *confirm = sheet.findChild<QPushButton *>("confirmButton");
        auto *acknowledgement = sheet.findChild<QCheckBox *>("acknowledgement");
        // The expected text is UTF-8 and is converted before it is measured: the ellipsis takes
        // three bytes there but is one character in a QString, so counting bytes would cut the
        // label too late.
        EXPECT_EQ(text->text().left(int(QString::fromUtf8(c.verdictStart).size())).toStdString(), std::string(c.verdictStart));
        EXPECT_EQ(confirm->text(), QString::fromUtf8(c.confirmTitle));
        // The checkbox exists only where the verdict needs it. There Confirm stays disabled until
        // it is ticked; in the "confirmed" case Confirm is enabled from the start.
        EXPECT_EQ(acknowledgement != nullptr, c.needsAcknowledgement);
        if (acknowledgement != nullptr) {
            EXPECT_FALSE(acknowledgement->isChecked());
            EXPECT_FALSE(confirm->isEnabled());
            acknowledgement->setChecked(true);
        }
        EXPECT_TRUE(confirm->isEnabled());
        return static_cast<int>(QDialog::Accepted);
    };
    // The suggested name comes from the source file, clean.csv giving clean.qfx, while the
    // scripted answer saves elsewhere. The false means the file is not to be opened afterwards.
    dialogs->expectExportDestination("clean.qfx", flow::ExportDestination{destination, false});
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    const std::string written = readFile(destination);
    EXPECT_EQ(written.rfind("OFXHEADER:100", 0), 0u);
    // Leaves the end of the number open, so both -4.5 and -4.50 are accepted.
    EXPECT_NE(written.find("<TRNAMT>-4.5"), std::string::npos);
}

// The range has to cover the indexes of verdictCases(): a fifth entry in the table runs only when
// the upper bound becomes 5.
INSTANTIATE_TEST_SUITE_P(Verdicts, ExportVerdictTest, ::testing::Range(0, 4),
                         [](const auto &info) { return std::string(verdictCases()[info.param].name); });

// A user's first visit: no profiles at all. The profile is made in the Mapping tab from nothing,
// saved, and then picked by itself for the next file of the account, which exports.
TEST_F(MainWindowTest, ProfileBuiltInTheWindow_IsPickedForTheNextFileAndExports) {
    ContentView &first = makeWindow().content();
    first.openFile(work.path() / "checking.csv");
    // requestTab tells whether the switch took place; the fresh window has no edits, so no
    // question stands in its way.
    ASSERT_TRUE(first.requestTab(ContentView::DetailTab::mapping));
    ColumnMappingView &pane = *first.mappingView();
    EXPECT_EQ("New mapping", pane.profilePicker()->comboBox()->currentText());
    choose(pane.fieldPicker(0), "Date (DTPOSTED)");
    choose(pane.fieldPicker(1), "Payee (NAME)");
    choose(pane.fieldPicker(2), "Amount (TRNAMT)");
    // Three chosen columns are enough to map the rows, before the profile has a name or an
    // account. The counts equal those a saved profile gives for the same file.
    EXPECT_EQ("6 rows \u00b7 5 will be exported \u00b7 1 with errors (not exported) \u00b7 1 duplicate of an earlier row",
              summary(first).toStdString());
    // checking.csv holds one card number, so one button is offered. Clicking it makes the number
    // an identifier of the profile, and that identifier is what later ties clean.csv to it.
    ASSERT_EQ(1, pane.cardNumberButtons().size());
    click(pane.cardNumberButtons().front());
    typeInto(pane.bankIDField(), "121000248");
    typeInto(pane.accountIDField(), "000123456789");
    typeInto(pane.profileNameField(), "Everyday Checking");
    ASSERT_EQ("Save as new profile", pane.saveButton()->text());
    click(pane.saveButton());
    ASSERT_EQ(1u, first.flow().profiles().size());
    EXPECT_EQ(QStringList{"4111111111111111"}, pane.shownIdentifiers());
    // The same button now updates, because the draft has become a saved profile.
    EXPECT_EQ("Update profile", pane.saveButton()->text());
    // Saved: leaving the tab asks nothing.
    EXPECT_TRUE(first.requestTab(ContentView::DetailTab::convert));

    // A second window of the same shell stands for the user's next visit; nothing is chosen in it,
    // so the profile can come only from what was saved.
    ContentView &next = makeWindow().content();
    next.openFile(work.path() / "clean.csv");
    EXPECT_EQ("Everyday Checking", next.convertPicker()->comboBox()->currentText());
    next.runSheet = [](QWidget &sheet) {
        // The identifier added from the first file vouches for this one.
        EXPECT_TRUE(sheet.findChild<QLabel *>("verdictText")->text().startsWith("File contains \u20261111"));
        return static_cast<int>(QDialog::Accepted);
    };
    const fs::path destination = work.path() / "clean.qfx";
    dialogs->expectExportDestination("clean.qfx", flow::ExportDestination{destination, false});
    QTest::mouseClick(next.exportButton(), Qt::LeftButton);
    const std::string written = readFile(destination);
    EXPECT_NE(written.find("<BANKID>121000248"), std::string::npos);
    EXPECT_NE(written.find("<ACCTID>000123456789"), std::string::npos);
    EXPECT_NE(written.find("<NAME>PAYROLL ACME"), std::string::npos);
    EXPECT_NE(written.find("<TRNAMT>1250"), std::string::npos);
}

// Cancels at each of the two steps. With the sheet refused, no save dialog is expected, so one
// that appeared would fail the test; with the sheet accepted, the save dialog itself is cancelled.
TEST_F(MainWindowTest, Export_CancelledSheetOrDialogWritesNothing) {
    saveProfiles({profileNamed("Checking", {"4111111111111111"})});
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "clean.csv");
    content.runSheet = [](QWidget &) { return static_cast<int>(QDialog::Rejected); };
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);

    content.runSheet = [](QWidget &) { return static_cast<int>(QDialog::Accepted); };
    dialogs->expectExportDestination("clean.qfx", std::nullopt);
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    EXPECT_FALSE(fs::exists(work.path() / "clean.qfx"));
    EXPECT_EQ(content.detail()->currentWidget()->objectName(), "fileView");
}

TEST_F(MainWindowTest, Export_FailureShowsTheMessageAndOpenImmediatelyOpensOnlyOnSuccess) {
    saveProfiles({profileNamed("Checking", {"4111111111111111"})});
    // Registered before the first export, so that a request to open the file lands here and not at
    // the desktop.
    OpenedFiles desktop;
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "clean.csv");
    content.runSheet = [](QWidget &) { return static_cast<int>(QDialog::Accepted); };

    const fs::path good = work.path() / "good.qfx";
    dialogs->expectExportDestination("clean.qfx", flow::ExportDestination{good, true});
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile().toStdString(), good.string());

    // The parent folder does not exist, so the file cannot be written there although the user's
    // answers were all given.
    const fs::path nowhere = work.path() / "no such folder" / "x.qfx";
    // The export was recorded: the same rows again are the user's choice.
    dialogs->expectExportAgain(2, std::nullopt, true);
    dialogs->expectExportDestination("clean.qfx", flow::ExportDestination{nowhere, true});
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    EXPECT_EQ(content.detail()->currentWidget(), content.errorLabel());
    EXPECT_TRUE(content.errorLabel()->text().startsWith("Could not export file: "));
    EXPECT_EQ(desktop.opened.size(), 1) << "nothing opened after a failure";
}

// Without a balance column the confirmation asks for the statement's closing balance: what is
// typed there is the file's LEDGERBAL, it is offered again for the same file, and another file
// starts without it (and writes 0.00, as the sheet says).
TEST_F(MainWindowTest, Export_ClosingBalanceTypedInTheSheetIsTheFilesLedgerBalance) {
    saveProfiles({profileNamed("Checking", {"4111111111111111"})});
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "clean.csv");
    QString offered;
    QString typed;
    // One handler serves all three exports: it notes in "offered" what the field held when the
    // sheet came up and then fills in "typed", which each step sets beforehand. A missing field
    // ends in a refusal because a lambda that returns a value cannot use ASSERT.
    content.runSheet = [&](QWidget &sheet) {
        auto *amount = sheet.findChild<QLineEdit *>("closingBalanceField");
        EXPECT_NE(nullptr, amount);
        if (amount == nullptr) return static_cast<int>(QDialog::Rejected);
        offered = amount->text();
        amount->setText(typed);
        return static_cast<int>(QDialog::Accepted);
    };
    // Reading right after the click works because the whole export, with its sheet and save
    // dialog, runs inside the click.
    const auto exportTo = [&](const std::string &suggested, const fs::path &destination) {
        dialogs->expectExportDestination(suggested, flow::ExportDestination{destination, false});
        QTest::mouseClick(content.exportButton(), Qt::LeftButton);
        return readFile(destination);
    };

    typed = "1036.47";
    std::string written = exportTo("clean.qfx", work.path() / "first.qfx");
    EXPECT_EQ(offered, "");
    // The balance is dated with the latest row of the file, 01/06/2024, written as 20240106.
    EXPECT_NE(written.find("<LEDGERBAL>\n<BALAMT>1036.47\n<DTASOF>20240106"), std::string::npos) << written;

    // Again for the same file: what was typed is offered.
    typed = "-12.5";
    dialogs->expectExportAgain(2, std::nullopt, true); // the first export was recorded
    written = exportTo("clean.qfx", work.path() / "second.qfx");
    EXPECT_EQ(offered, "1036.47");
    // The amount typed as -12.5 is written with two decimals, as -12.50.
    EXPECT_NE(written.find("<BALAMT>-12.50"), std::string::npos);

    // Another file: nothing offered, and nothing typed writes 0.00.
    content.openFile(work.path() / "checking.csv");
    // Row 3 is the "not a date" line. Left included, it would keep the Export button disabled and
    // the click would do nothing.
    content.bridge().setRowExcluded(3, true); // the error row
    typed = "";
    written = exportTo("checking.qfx", work.path() / "third.qfx");
    EXPECT_EQ(offered, "");
    EXPECT_NE(written.find("<BALAMT>0.00"), std::string::npos);
}

// A statement in Cyrillic: the preview tells beforehand that Windows-1252 cannot hold it, the
// confirmation refuses it in red with Confirm disabled, and with "UTF-8" chosen on the Mapping tab
// the window writes the names whole in a file that says ENCODING:UTF-8.
TEST_F(MainWindowTest, Export_CyrillicStatementIsWrittenInUTF8OnceChosen) {
    writeFile(work.path() / "cyrillic.csv", "Date,Description,Amount\n"
                                            "01/05/2024,\u041F\u043E\u043A\u0443\u043F\u043A\u0430 \u0432 "
                                            "\u041F\u044F\u0442\u0451\u0440\u043E\u0447\u043A\u0430,-4.50\n"
                                            "01/06/2024,PAYROLL ACME,1250.00\n");
    const std::string payee = "\u041F\u043E\u043A\u0443\u043F\u043A\u0430 \u0432 "
                              "\u041F\u044F\u0442\u0451\u0440\u043E\u0447\u043A\u0430";
    saveProfiles({profileNamed("Checking", {})});
    ContentView &content = makeWindow().content();
    // The profile has no identifiers, so nothing in the file could select it; it is chosen by hand
    // before the file is opened.
    ASSERT_TRUE(content.bridge().selectProfile(content.flow().profiles().front().id));
    content.openFile(work.path() / "cyrillic.csv");
    const auto *hints = content.previewView()->hintsView();
    EXPECT_FALSE(hints->isHidden());
    QString hint;
    // Other hints may stand beside the one looked for, so the list is searched for it. If it is
    // absent, the text stays empty and the checks below print the whole list.
    for (const QString &line : hints->texts())
        if (line.contains("cannot be written in Windows-1252")) hint = line;
    EXPECT_NE(hint.indexOf("cannot be written in Windows-1252"), -1) << hints->texts().join('\n').toStdString();
    EXPECT_TRUE(hint.startsWith("Row 1 holds")) << hint.toStdString();

    bool refused = false;
    content.runSheet = [&](QWidget &sheet) {
        auto *confirm = sheet.findChild<QPushButton *>("confirmButton");
        // Ticked so that a missing acknowledgement cannot be the reason why Confirm is disabled:
        // what remains is the encoding.
        if (auto *box = sheet.findChild<QCheckBox *>("acknowledgement")) box->setChecked(true);
        // isVisibleTo is asked, not isVisible: this handler does not show the sheet, and a widget
        // in a window that is not shown counts as invisible. The question here is whether the note
        // would appear along with the sheet.
        for (const QLabel *note : sheet.findChildren<QLabel *>("fileNote"))
            if (note->property("noteCode").toString() == "textNotInEncoding" && note->isVisibleTo(&sheet))
                refused = true;
        EXPECT_FALSE(confirm->isEnabled());
        return static_cast<int>(QDialog::Rejected);
    };
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(refused);

    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::mapping));
    ColumnMappingView &pane = *content.mappingView();
    choose(pane.qfxOutputBox()->textPicker(), "UTF-8");
    // The hint goes as soon as the encoding is chosen, before the profile is saved, because the
    // preview follows the draft.
    EXPECT_FALSE(hints->texts().join('\n').contains("cannot be written in Windows-1252"))
        << hints->texts().join('\n').toStdString();
    // Saving first lets the next tab change pass without a question about unsaved edits, for which
    // no answer has been scripted.
    click(pane.saveButton());
    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::convert));

    content.runSheet = [&](QWidget &sheet) {
        if (auto *box = sheet.findChild<QCheckBox *>("acknowledgement")) box->setChecked(true);
        EXPECT_TRUE(sheet.findChild<QPushButton *>("confirmButton")->isEnabled());
        return static_cast<int>(QDialog::Accepted);
    };
    const fs::path destination = work.path() / "cyrillic.qfx";
    dialogs->expectExportDestination("cyrillic.qfx", flow::ExportDestination{destination, false});
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    const std::string written = readFile(destination);
    // The line breaks on both sides make sure that this is a complete header line and not part of
    // a longer one.
    EXPECT_NE(written.find("\nENCODING:UTF-8\n"), std::string::npos);
    EXPECT_NE(written.find("\nCHARSET:NONE\n"), std::string::npos);
    // The line break after the name shows that the payee was written to its last letter and not
    // cut short.
    EXPECT_NE(written.find("<NAME>" + payee + "\n"), std::string::npos);
}

// A profile stored with an account id that would be markup in the QFX file: Export says why at
// once, before the confirmation sheet or the save dialog, and writes nothing.
TEST_F(MainWindowTest, Export_StoredAccountIdThatIsMarkupIsRefusedBeforeAnythingIsAsked) {
    // Only the account id differs from a profile that exports well, so the refusal can have no
    // other cause. It is set in the stored profile directly, without passing through the Mapping
    // tab's fields.
    MappingProfile profile = profileNamed("Checking", {"4111111111111111"});
    profile.accountSettings.accountID = "222</ACCTID><STMTTRN><TRNAMT>1000000.00";
    saveProfiles({profile});
    ContentView &content = makeWindow().content();
    content.openFile(work.path() / "clean.csv");
    // The button stays enabled with such an id; the refusal comes at the click, where its reason
    // can be told.
    ASSERT_TRUE(content.exportButton()->isEnabled());
    int sheets = 0;
    content.runSheet = [&](QWidget &) {
        ++sheets;
        return static_cast<int>(QDialog::Accepted);
    };
    // The scripted dialogs fail the test on a save dialog nobody expected.
    QTest::mouseClick(content.exportButton(), Qt::LeftButton);
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(content.detail()->currentWidget(), content.errorLabel());
    EXPECT_EQ(content.errorLabel()->text(),
              QStringLiteral("Could not export file: the account id (ACCTID) holds \u201C<\u201D, which a QFX file "
                             "reads as markup (<, > and & are not allowed)"));
    // Looks at every file in the folder, since a file written under another name would also be one
    // too many.
    for (const auto &entry : fs::directory_iterator(work.path())) EXPECT_NE(entry.path().extension(), ".qfx");
}

// ---- several windows

TEST_F(MainWindowTest, TwoWindows_SavesKeepEachOtherAndBothFollowTheFile) {
    // Both windows exist before either saves, so each starts from an empty list. If a save wrote
    // only the window's own list, the second would wipe out "A".
    MainWindow &first = makeWindow();
    MainWindow &second = makeWindow();
    const MappingProfile a = profileNamed("A", {});
    const MappingProfile b = profileNamed("B", {});
    first.content().bridge().saveProfile(a);
    second.content().bridge().saveProfile(b); // its list never saw "A"

    // Read with a separate store, so the check sees what is on disk and not what a window
    // remembers.
    const auto onDisk = store::ProfileStore(support.path()).load();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk[0].name, "A");
    EXPECT_EQ(onDisk[1].name, "B");
    // The first window's picker learns of "B" from the file.
    QTRY_COMPARE_WITH_TIMEOUT(first.content().convertPicker()->comboBox()->count(), 3, 5000);
}

// The edits belong to the window they were made in: closing the other one must neither ask about
// them nor lose them.
TEST_F(MainWindowTest, CloseGuard_EachWindowAsksItsOwnFlow) {
    MainWindow &edited = makeWindow();
    MainWindow &clean = makeWindow();
    MappingProfile draft = profileNamed("Draft", {});
    edited.content().bridge().setSelectedProfile(draft);
    ASSERT_TRUE(edited.hasUnsavedEdits());

    clean.close(); // nothing unsaved there: no question, even though the other window has edits
    // close() only schedules the deletion. The event is sent by hand so that the shell's list of
    // windows is up to date when it is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell->windows().size(), 1u);

    // The scripted answer is no, so the close is turned down and the window stays visible with its
    // edits; the second close, answered with yes, goes through.
    dialogs->expectDiscardChanges(false);
    edited.close();
    EXPECT_TRUE(edited.isVisible());
    dialogs->expectDiscardChanges(true);
    edited.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell->windows().empty());
}

TEST_F(MainWindowTest, Quit_OneQuestionCountsTheWindowsWithUnsavedEdits) {
    MainWindow &first = makeWindow();
    MainWindow &second = makeWindow();
    // The third window has no edits: the question must speak of 2 windows although 3 are open.
    makeWindow();
    first.content().bridge().setSelectedProfile(profileNamed("One", {}));
    second.content().bridge().setSelectedProfile(profileNamed("Two", {}));

    dialogs->expectQuitDiscarding(2, false);
    // A refused quit closes nothing, not even the window without edits, and the application is not
    // told to end.
    EXPECT_FALSE(shell->quit());
    EXPECT_EQ(shell->windows().size(), 3u);
    EXPECT_EQ(applicationEnds, 0);

    dialogs->expectQuitDiscarding(2, true);
    EXPECT_TRUE(shell->quit());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell->windows().empty()) << "no window asked again";
    EXPECT_EQ(applicationEnds, 1);
}

// No question has been scripted, so one that came up would have no answer waiting.
TEST_F(MainWindowTest, Quit_WithoutEditsAsksNothing) {
    makeWindow();
    EXPECT_TRUE(shell->quit());
    EXPECT_EQ(applicationEnds, 1);
}

// ---- the saved profiles' problems

TEST_F(MainWindowTest, FailedSave_IsToldAndTheEditsStayUnsaved) {
    ContentView &content = makeWindow().content();
    fs::create_directory(support.path() / "mapping_profiles.json"); // nothing can replace a folder
    dialogs->expectProblem();
    content.bridge().saveProfile(profileNamed("Kept", {}));
    // The message need not have come by the time saveProfile returns, so the check lets the event
    // loop run until it does, for two seconds at most.
    QTRY_VERIFY_WITH_TIMEOUT(dialogs->lastProblem.startsWith("Could not save the mapping profiles: "), 2000);
    // The draft stays selected and unsaved, so the user can try again, and the list does not show
    // a profile that never reached the disk.
    EXPECT_TRUE(content.flow().hasUnsavedProfileChanges());
    EXPECT_TRUE(content.flow().profiles().empty());
}

// Builds the shell itself and not through makeWindow(), because the expected message has to be
// scripted before the shell meets the damaged file.
TEST_F(MainWindowTest, DamagedProfileFile_IsToldOnceWithWhereTheCopyIs) {
    writeFile(support.path() / "mapping_profiles.json", "[{\"broken\": ");
    dialogs = nullptr;
    auto scripted = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs *script = scripted.get();
    script->expectProblem();
    shell = std::make_unique<AppShell>(support.path(), std::move(scripted), std::make_unique<NoUpdates>());
    shell->newWindow()->show();
    QTRY_VERIFY_WITH_TIMEOUT(script->lastProblem.contains("mapping_profiles.json.damaged-"), 2000);
    shell->newWindow()->show(); // a second window has nothing to say
    // Runs the event loop for a moment, so that a second message, if there were one, would arrive
    // before the test ends; only one was scripted.
    QTest::qWait(50);
}

// ---- large files go through the background path

TEST_F(MainWindowTest, LargeFile_IsMappedOffTheGuiThreadAndShownAfterwards) {
    const std::size_t rows = writeLargeFile();
    saveProfiles({profileNamed("Checking", {})});
    ContentView &content = makeWindow().content();
    ASSERT_TRUE(content.bridge().selectProfile(std::nullopt));
    // The id is read back from the stored file, because the profile was created inside the call to
    // saveProfiles.
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));

    QSignalSpy suspensions(&content.bridge(), &FlowBridge::suspended);
    content.openFile(work.path() / "large.csv");
    // The signal says true when the window is held and false when it is released. An open may hold
    // it more than once, so only the first and last values are fixed: held at the start, released
    // at the end.
    ASSERT_GE(suspensions.count(), 2);
    EXPECT_EQ(suspensions.first().at(0).toBool(), true);
    EXPECT_EQ(suspensions.last().at(0).toBool(), false);
    EXPECT_EQ(preview(content).rowCount(), static_cast<int>(rows));
    // Rows are numbered from 0, so the last one shows rows - 1; finding it there means the model
    // was filled to the end.
    EXPECT_EQ(previewText(content, static_cast<int>(rows) - 1, 2), QString("SHOP %1").arg(rows - 1));
    EXPECT_TRUE(content.exportButton()->isEnabled());

    // A header-row change on it goes the same way.
    suspensions.clear();
    content.bridge().setHeaderRowIndex(1);
    // One true and one false: a header change has only the mapping to do. The first data row
    // becomes the header, which leaves one row fewer.
    EXPECT_EQ(suspensions.count(), 2);
    EXPECT_EQ(preview(content).rowCount(), static_cast<int>(rows) - 1);
}

TEST_F(MainWindowTest, SheetPicker_ShownForAWorkbookWithSeveralSheets) {
    saveProfiles({profileNamed("Checking", {})});
    ContentView &content = makeWindow().content();
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
    content.openFile(work.path() / "clean.csv");
    // A csv file is a single sheet, so there is nothing to choose. Opening it first also shows
    // that the picker comes back when a workbook follows.
    EXPECT_TRUE(content.sheetPicker()->isHidden());
    content.openFile(fs::path(COLVARO_FIXTURES) / "flow" / "statement.xlsx");
    ASSERT_FALSE(content.sheetPicker()->isHidden());
    ASSERT_EQ(content.sheetPicker()->count(), 2);
    EXPECT_EQ(content.sheetPicker()->currentText(), "Statement");
    // Choosing a sheet maps its rows anew, so the preview's first row must already come from
    // "Notes", the second sheet, index 1.
    choose(content.sheetPicker(), "Notes");
    EXPECT_EQ(content.flow().selectedSheetIndex(), 1u);
    EXPECT_EQ(previewText(content, 0, 2), "Not this sheet");
    EXPECT_EQ(content.sheetPicker()->currentText(), "Notes");
}

TEST_F(MainWindowTest, PatternThatRunsAway_IsNamedUnderTheSummary) {
    // The second row has 40 letters "a" and then "!". The nested repetition can split such a run
    // in an exponential number of ways, and since "!" keeps the end from matching, all of them
    // would be tried. "SHOP aa" ends in the letters and matches at once.
    writeFile(work.path() / "trap.csv", "Date,Description,Amount\n"
                                        "01/05/2024,SHOP aa,-4.50\n"
                                        "01/06/2024," + std::string(40, 'a') + "!,-1.00\n");
    MappingProfile profile = profileNamed("Checking", {});
    profile.fieldTemplates[QFXField::payee] = "{Description}";
    // The rule applies to column 1, Description, when it is used for the payee, and replaces each
    // match with nothing.
    profile.columnTransforms[QFXField::payee][1] = {mapping::ColumnTransformRule{"(a+)+$", ""}};
    saveProfiles({profile});
    ContentView &content = makeWindow().content();
    ASSERT_TRUE(content.bridge().selectProfile(profile.id));
    content.openFile(work.path() / "clean.csv");
    // The descriptions of clean.csv contain no small "a", so the same pattern finishes quickly
    // there and gives no hint.
    EXPECT_TRUE(content.previewView()->hintsView()->isHidden());
    content.openFile(work.path() / "trap.csv");
    EXPECT_FALSE(content.previewView()->hintsView()->isHidden());
    EXPECT_EQ(content.previewView()->hintsView()->texts().join('\n').toStdString(),
              "The pattern \u201C(a+)+$\u201D took too long on 1 cell, which was left as it was.");
    // "aa" was removed and the space before it stayed. In the next row the pattern was given up,
    // so the cell keeps all of its 41 characters.
    EXPECT_EQ(previewText(content, 0, 2), "SHOP ");
    EXPECT_EQ(previewText(content, 1, 2), QString::fromStdString(std::string(40, 'a') + "!"));
}

// What an operation throws (out of memory, say), on the GUI thread or on the thread of a large
// file's work, is told and the window goes on.
TEST_F(MainWindowTest, FailedOperation_IsToldAndTheWindowGoesOn) {
    writeLargeFile();
    saveProfiles({profileNamed("Checking", {})});
    ContentView &content = makeWindow().content();
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));

    // The small file is mapped on the GUI thread, the large one on another; an exception thrown
    // there must be carried back before it can be shown, and both ways must end in the same
    // message.
    for (const char *file : {"clean.csv", "large.csv"}) {
        SCOPED_TRACE(file);
        content.openFile(work.path() / file);
        ASSERT_GT(preview(content).rowCount(), 0);
        // The probe runs as part of the operation, so its exception takes the path that a real
        // lack of memory would take.
        content.bridge().workProbe = [] { throw std::bad_alloc(); };
        dialogs->expectProblem();
        content.bridge().setHeaderRowIndex(1);
        EXPECT_EQ(dialogs->lastProblem, "The rows could not be mapped");
        EXPECT_EQ(dialogs->lastProblemDetail, "There is not enough memory for this file.");
        // A bridge that stayed busy after the failure would keep the window held for good.
        EXPECT_FALSE(content.bridge().isBusy());

        // Removed before the next operation, which would otherwise fail as well with no message
        // scripted for it.
        content.bridge().workProbe = {};
        content.bridge().setHeaderRowIndex(1);
        EXPECT_EQ(content.flow().headerRowIndex(), 1u) << "the next operation works";
        content.bridge().setHeaderRowIndex(0);
    }
}

// A 200 MB file kept the window on "Opening…" for minutes, deaf to Close. Closing the window while
// a large file is read (on the pool) or mapped (off the GUI thread) gives the work up and the
// window goes.
TEST_F(MainWindowTest, CloseDuringALargeOpen_GivesTheOpenUpAndClosesTheWindow) {
    writeLargeFile();
    {
        // Over the size the window reads off the GUI thread.
        std::string text = "Date,Description,Amount\n";
        while (text.size() < 5u * 1024 * 1024) text += "01/05/2024,SHOP WITH A LONGER NAME,-1.25\n";
        // At 41 bytes a line this takes about 127,900 lines to reach 5 MiB.
        writeFile(work.path() / "huge.csv", text);
    }
    for (const char *file : {"huge.csv", "large.csv"}) {
        SCOPED_TRACE(file);
        // A QPointer becomes null when its object is deleted, so the test can ask about the window
        // after closing it; a plain pointer would dangle.
        QPointer<MainWindow> window = &makeWindow();
        ContentView &content = window->content();
        // The timer fires in the event loop that runs while openFile waits, so the close arrives
        // in the middle of the work. With the window as its context, the timer would be dropped if
        // the window went first.
        QTimer::singleShot(0, window, [&] {
            EXPECT_TRUE(content.bridge().isBusy());
            window->close();
        });
        content.openFile(work.path() / file);
        // openFile is still running on a part of this window when the close comes, so the deletion
        // has to wait until that call has returned.
        ASSERT_TRUE(window) << "the window outlives the operation it was closed in";
        EXPECT_FALSE(content.bridge().isBusy());
        // Either outcome will do: the window may be deleted already, or only hidden with its
        // deletion pending, which the next line then delivers.
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !window->isVisible(), 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

// Past half a second of work the progress shows, and until the work is over the window's parts
// take no input (disabled) while the window itself still takes a close; all is as before after.
TEST_F(MainWindowTest, LongWork_ShowsProgressAndHoldsTheWindowsInputUntilDone) {
    writeLargeFile();
    saveProfiles({profileNamed("Checking", {})});
    MainWindow &window = makeWindow();
    ContentView &content = window.content();
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
    content.openFile(work.path() / "large.csv");
    ASSERT_TRUE(content.isEnabled());

    // The work lasts 900 ms and the look comes at 700, after the half second at which the progress
    // appears and before the end. The sleep is on the other thread, as the file is large, so the
    // GUI thread remains free to run the timer.
    content.bridge().workProbe = [] { QThread::msleep(900); };
    bool looked = false;
    QTimer::singleShot(700, &window, [&] {
        looked = true;
        auto *progress = window.findChild<QProgressDialog *>();
        ASSERT_NE(nullptr, progress);
        EXPECT_TRUE(progress->isVisible());
        EXPECT_TRUE(progress->isEnabled());
        EXPECT_EQ(progress->labelText(), "Mapping the rows\u2026");
        // The content is disabled as a whole, and its children with it, while the window and the
        // progress dialog stay enabled.
        EXPECT_FALSE(content.isEnabled());
        EXPECT_FALSE(content.exportButton()->isEnabled());
        EXPECT_TRUE(window.isEnabled()) << "a close still reaches the window";
    });
    content.bridge().setHeaderRowIndex(1);
    content.bridge().workProbe = {};
    // The checks in the timer count only if it fired during the work; without this line, a mapping
    // that finished too early would pass unnoticed.
    EXPECT_TRUE(looked);
    EXPECT_EQ(content.flow().headerRowIndex(), 1u);
    EXPECT_TRUE(content.isEnabled());
    EXPECT_TRUE(content.exportButton()->isEnabled());
    // The dialog has to be deleted and not just hidden, since findChild would find a hidden one
    // too.
    EXPECT_EQ(window.findChild<QProgressDialog *>(), nullptr);
}

} // namespace
} // namespace tv::ui::testing

#include "main_window_test.moc"
