// What desktop users expect of a window, driven through the real widgets: files dropped on it,
// File > Open Recent, a layout that fits the file and is remembered, the source bar above a failed
// open, reading-order tab stops, labelled pickers, the Exclude box on light and dark palettes, the
// progress dialog from the keyboard and preview dates without a locale.
#include "scripted_dialogs.h"

#include "flow/flow_test_support.h"

#include "app/app_shell.h"
#include "app/updater.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/convert/exclude_switch_delegate.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/convert/raw_grid_view.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/models/mapped_preview_model.h"
#include "ui/support/recent_files.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"
#include "ui/window/recent_files_menu.h"
#include "ui/window/window_layout.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using app::AppShell;
using mapping::MappingProfile;
using mapping::QFXField;
using Folder = flow::test::TempFolder;
using flow::test::writeFile;

// A header and five rows, six lines in all. It is the short file of the layout test, where the
// grid needs less than half of the split.
const char *const kSix = "Date,Description,Amount\n"
                         "01/05/2024,COFFEE SHOP,-4.50\n"
                         "01/06/2024,PAYROLL ACME,1250.00\n"
                         "01/07/2024,GROCER,-82.10\n"
                         "01/08/2024,BOOKS,-12.00\n"
                         "01/09/2024,RENT,-900.00\n";

// Maps columns 0, 1 and 2 to date, payee and amount, the column order of the CSV files written
// here. Tests save it to the store and then select it by the id that load() gives back.
MappingProfile checkingProfile() {
    MappingProfile p = MappingProfile::blank();
    p.name = "Checking";
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    p.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "USD"};
    return p;
}

using NoUpdates = app::NoUpdater;

// Nothing but files exists until a test calls makeWindow(), so a test can save profiles into the
// support folder before the shell starts. Windows made within one test share one shell.
class WindowHabitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(work.path() / "six.csv", kSix);
        std::string many = "Date,Description,Amount\n";
        // 200 rows are more than half of the split can show, which is what the layout tests need
        // from a long file.
        for (int i = 0; i < 200; ++i) many += "01/05/2024,SHOP " + std::to_string(i) + ",-1.25\n";
        writeFile(work.path() / "many.csv", many);
        writeFile(work.path() / "photo.png", "not a picture");
    }

    void TearDown() override {
        // A test that made no window has no shell to take down.
        if (!shell) return;
        for (MainWindow *window : shell->windows()) {
            // Edits are discarded before closing, since a window with unsaved changes would have
            // something to ask and no answer is scripted for it here.
            window->content().bridge().discardProfileChanges();
            window->close();
        }
        // Carries out the deletions that closing the windows has put off. It has to come before
        // the reset, so that the windows go while their shell is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
    }

    // The first call builds the shell and later calls add a window to it. The dialogs object moves
    // into the shell, so the raw pointer kept from it can be used from the first call until
    // TearDown() resets the shell.
    MainWindow &makeWindow() {
        if (!shell) {
            auto scripted = std::make_unique<ScriptedDialogs>();
            dialogs = scripted.get();
            shell = std::make_unique<AppShell>(support.path(), std::move(scripted), std::make_unique<NoUpdates>());
            // A function that does nothing, so ending the application through this hook leaves the
            // test process running.
            shell->endApplication = [] {};
        }
        MainWindow *window = shell->newWindow();
        window->show();
        // Focus, visibility and splitter sizes are read later from real widgets, so the window has
        // to be on the screen before a test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    // An edit of the working profile, so that opening another file asks first.
    static void editProfile(ContentView &content) {
        // Starts from the selected profile, or from a blank one when none is selected. The changed
        // name is enough of a difference to count as an unsaved edit. The assertion at the end
        // leaves this helper only; the calling test would go on.
        auto edited = content.flow().selectedProfile().value_or(MappingProfile::blank());
        edited.name += " (edited)";
        content.bridge().setSelectedProfile(edited);
        ASSERT_TRUE(content.flow().hasUnsavedProfileChanges());
    }

    // The caller owns the result. dragAndDrop() deletes what it is given, so a second drop needs a
    // fresh object.
    static QMimeData *filesData(const std::vector<fs::path> &files) {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const auto &file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
        data->setUrls(urls);
        return data;
    }

    // A drag over the window's middle and, when it is taken, the drop; true when the drag was taken.
    static bool dragAndDrop(ContentView &content, QMimeData *data) {
        const QPoint at = content.rect().center();
        // The events are sent straight to the content view, in its own coordinates, without a real
        // drag session. The event refers to the data without owning it.
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&content, &enter);
        // A drag event starts out ignored, so this is true only if the view accepted it. As in a
        // real drag, a widget that refuses the enter gets no drop.
        const bool taken = enter.isAccepted();
        if (taken) {
            QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&content, &drop);
            QCoreApplication::processEvents(); // the drop is handled once answered
        }
        // Deleted after the events have been processed, since the drop is handled later than its
        // own event and the data should still exist by then.
        delete data;
        return taken;
    }

    // The menu is not popped up in these tests, so it is refreshed by hand; the entries and their
    // enabled state are then current. Take the actions after this call, not before.
    static RecentFilesMenu *recentMenu(MainWindow &window) {
        auto *menu = window.menuBar()->findChild<RecentFilesMenu *>(QStringLiteral("openRecentMenu"));
        EXPECT_NE(nullptr, menu);
        if (menu != nullptr) menu->refresh();
        return menu;
    }

    // Tells the entries for files from the rest of the menu by leaving out separators and the
    // clear action, which is known by its object name. The menu's own order is kept, so index 0 is
    // the newest file.
    static QList<QAction *> fileActions(RecentFilesMenu *menu) {
        QList<QAction *> files;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->objectName() != "clearRecentFiles") files << action;
        return files;
    }

    // The folders are declared before the shell and therefore destroyed after it, so its files are
    // still in place while it shuts down.
    Folder support;
    Folder work;
    std::unique_ptr<AppShell> shell;
    // Not owned: the shell holds the object. Null until makeWindow() has run, so a test makes its
    // window before it scripts an answer.
    ScriptedDialogs *dialogs = nullptr;
};

// Two accepted drops come first, so that the refused ones have an open file they must leave alone.
TEST_F(WindowHabitsTest, Drop_OpensASpreadsheetAndRefusesOtherFilesWithAMessage) {
    ContentView &content = makeWindow().content();
    EXPECT_TRUE(dragAndDrop(content, filesData({work.path() / "six.csv"})));
    EXPECT_EQ(content.sourceNameLabel()->text(), "six.csv");
    EXPECT_EQ(content.detail()->currentWidget()->objectName(), "fileView");

    const fs::path workbook = fs::path(COLVARO_FIXTURES) / "flow" / "statement.xlsx";
    EXPECT_TRUE(dragAndDrop(content, filesData({workbook})));
    EXPECT_EQ(content.sourceNameLabel()->text(), "statement.xlsx");

    struct Refused {
        const char *what;
        std::vector<fs::path> files;
        const char *message;
    };
    const Refused refused[] = {
        {"a picture", {work.path() / "photo.png"}, "Only .csv and .xlsx files can be opened"},
        {"a folder", {work.path()}, "Only .csv and .xlsx files can be opened"},
        {"two spreadsheets", {work.path() / "six.csv", work.path() / "many.csv"}, "Drop one file at a time"},
    };
    for (const auto &drop : refused) {
        SCOPED_TRACE(drop.what);
        // Announced before the drop, because the message comes up inside dragAndDrop().
        dialogs->expectProblem();
        // Local files that cannot be opened are still taken as a drag. The refusal comes after the
        // drop, as a message, so the user learns why nothing opened.
        EXPECT_TRUE(dragAndDrop(content, filesData(drop.files)));
        EXPECT_EQ(dialogs->lastProblem, drop.message);
        EXPECT_EQ(content.sourceNameLabel()->text(), "statement.xlsx") << "the open file stays";
    }

    // Text or a web address is no file drop: not taken, nothing said.
    auto *text = new QMimeData;
    text->setText("01/05/2024,COFFEE");
    EXPECT_FALSE(dragAndDrop(content, text));
    auto *web = new QMimeData;
    // The address ends in .csv like a file that could be opened; what sets it apart is that it is
    // not a local file.
    web->setUrls({QUrl("https://example.com/export.csv")});
    EXPECT_FALSE(dragAndDrop(content, web));
}

TEST_F(WindowHabitsTest, Drop_AsksAboutUnsavedEditsAsTheOpenButtonDoes) {
    ASSERT_TRUE(store::ProfileStore(support.path()).save({checkingProfile()}).has_value());
    ContentView &content = makeWindow().content();
    // The store is read again to learn the id under which the profile was saved.
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
    content.openFile(work.path() / "six.csv");
    // Edited after the first file is open, so that opening six.csv has nothing to ask about.
    editProfile(content);

    // The scripted answer false declines and keeps six.csv. The second round gives the same drop
    // the answer true and gets many.csv.
    dialogs->expectOpenOtherFile(false);
    EXPECT_TRUE(dragAndDrop(content, filesData({work.path() / "many.csv"})));
    EXPECT_EQ(content.sourceNameLabel()->text(), "six.csv") << "went back";

    dialogs->expectOpenOtherFile(true);
    EXPECT_TRUE(dragAndDrop(content, filesData({work.path() / "many.csv"})));
    EXPECT_EQ(content.sourceNameLabel()->text(), "many.csv");
    EXPECT_TRUE(content.flow().hasUnsavedProfileChanges()) << "the edits stay in place";
}

// Opens files in a known order and reads the menu back after each change, first in one window and
// then in a second one.
TEST_F(WindowHabitsTest, OpenRecent_ListsNewestFirstGreysMissingFilesAndClears) {
    MainWindow &window = makeWindow();
    ContentView &content = window.content();
    RecentFilesMenu *menu = recentMenu(window);
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(fileActions(menu).isEmpty());
    QAction *clear = menu->findChild<QAction *>("clearRecentFiles");
    ASSERT_NE(nullptr, clear);
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear";

    // This file must exist while it is opened, or it would not be listed. It is removed further
    // down to become the greyed entry.
    writeFile(work.path() / "gone.csv", kSix);
    content.openFile(work.path() / "gone.csv");
    content.openFile(work.path() / "six.csv");
    content.openFile(work.path() / "missing.csv"); // fails: not listed
    content.openFile(work.path() / "many.csv");
    fs::remove(work.path() / "gone.csv");

    // Fetched again, and so refreshed, after the removal. Opened in the order gone, six, many, the
    // entries read many, six, gone; missing.csv failed to open and takes no place.
    menu = recentMenu(window);
    auto files = fileActions(menu);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0]->text(), "many.csv");
    EXPECT_EQ(files[1]->text(), "six.csv");
    EXPECT_EQ(files[2]->text(), "gone.csv");
    EXPECT_EQ(files[1]->toolTip().toStdString(), (work.path() / "six.csv").string());
    EXPECT_TRUE(files[0]->isEnabled());
    EXPECT_TRUE(files[1]->isEnabled());
    EXPECT_FALSE(files[2]->isEnabled()) << "a file no longer there is greyed out";

    // Choosing one opens it; opening an entry again moves it to the top.
    files[1]->trigger();
    EXPECT_EQ(content.sourceNameLabel()->text(), "six.csv");
    files = fileActions(recentMenu(window));
    // Still three: opening a listed file again moves its entry instead of adding one.
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0]->text(), "six.csv");

    // Another window shows the same list, and Clear Menu empties it for both.
    MainWindow &other = makeWindow();
    EXPECT_EQ(fileActions(recentMenu(other)).size(), 3);
    clear = recentMenu(other)->findChild<QAction *>("clearRecentFiles");
    ASSERT_NE(nullptr, clear);
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_TRUE(fileActions(recentMenu(window)).isEmpty());
    EXPECT_TRUE(fileActions(recentMenu(other)).isEmpty());
}

TEST_F(WindowHabitsTest, OpenRecent_KeepsTenAndAsksAboutUnsavedEdits) {
    // Twelve names go in, file0 to file11, and the limit of ten drops the two oldest. That leaves
    // file11 at the front and file2 at the back. None of these files is created, so being listed
    // does not depend on being on disk.
    for (int i = 0; i < 12; ++i) rememberRecentFile(work.path() / ("file" + std::to_string(i) + ".csv"));
    const QStringList kept = recentFiles();
    ASSERT_EQ(kept.size(), 10);
    EXPECT_TRUE(kept.front().endsWith("file11.csv"));
    EXPECT_TRUE(kept.back().endsWith("file2.csv"));
    // The same file by another name is one entry, moved to the top.
    rememberRecentFile(work.path() / "sub" / ".." / "file5.csv");
    // file5 was among the ten kept, so naming it again through sub/.. leaves the count at ten. The
    // stored path has the detour removed, although no folder named sub was made.
    EXPECT_EQ(recentFiles().size(), 10);
    EXPECT_EQ(recentFiles().front().toStdString(), (work.path() / "file5.csv").string());
    EXPECT_EQ(recentFiles().count(recentFiles().front()), 1);

    // Empties the list of the made-up names, so that the two files opened next are its only
    // entries.
    clearRecentFiles();
    ASSERT_TRUE(store::ProfileStore(support.path()).save({checkingProfile()}).has_value());
    MainWindow &window = makeWindow();
    ContentView &content = window.content();
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
    content.openFile(work.path() / "many.csv");
    content.openFile(work.path() / "six.csv");
    editProfile(content);
    dialogs->expectOpenOtherFile(false);
    // six.csv was opened last and stands at index 0, so index 1 is many.csv. The scripted answer
    // declines, and six.csv stays open.
    fileActions(recentMenu(window))[1]->trigger();
    EXPECT_EQ(content.sourceNameLabel()->text(), "six.csv");
}

TEST_F(WindowHabitsTest, ErrorScreen_KeepsTheSourceBarWithTheFilesName) {
    ContentView &content = makeWindow().content();
    EXPECT_FALSE(content.sourceBar()->isVisible()) << "nothing open yet";
    content.openFile(work.path() / "missing.csv");
    ASSERT_EQ(content.detail()->currentWidget(), content.errorLabel());
    EXPECT_TRUE(content.errorLabel()->text().startsWith("Could not read file: "));
    EXPECT_TRUE(content.sourceBar()->isVisible());
    EXPECT_TRUE(content.sourceNameLabel()->isVisible());
    EXPECT_EQ(content.sourceNameLabel()->text(), "missing.csv");
    // The two widgets are compared in the content view's coordinates, because a position relative
    // to their own parents would not tell which one is higher on the screen. The smaller y is the
    // upper one.
    EXPECT_LT(content.sourceBar()->mapTo(&content, QPoint()).y(), content.errorLabel()->mapTo(&content, QPoint()).y())
        << "above the message";

    content.openFile(work.path() / "six.csv");
    EXPECT_TRUE(content.sourceBar()->isVisible());
    EXPECT_EQ(content.sourceNameLabel()->text(), "six.csv");
}

// Follows one split through a short file, a long file and several window heights. Events are
// processed after each change of size so that the layout has settled before the sizes are read.
TEST_F(WindowHabitsTest, Grid_TakesTheHeightItsRowsNeedUpToHalfTheSplit) {
    MainWindow &window = makeWindow();
    ContentView &content = window.content();
    QSplitter *split = content.convertSplit();

    content.openFile(work.path() / "six.csv");
    QCoreApplication::processEvents();
    // The sum of both panes, without the handle between them.
    const int total = split->sizes().value(0) + split->sizes().value(1);
    const int rowsHeight = content.gridView()->rowsHeight();
    EXPECT_LT(rowsHeight, total / 2) << "the test needs a short file";
    // The short file gets what its rows need, but no less than the smallest pane.
    EXPECT_EQ(split->sizes().value(0), std::max(rowsHeight, smallestPane));

    // A taller window gives the preview the room.
    window.resize(window.width(), window.height() + 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(split->sizes().value(0), std::max(rowsHeight, smallestPane));
    const int taller = split->sizes().value(0) + split->sizes().value(1);
    EXPECT_GT(taller, total);

    content.openFile(work.path() / "many.csv");
    QCoreApplication::processEvents();
    // The conversion cuts off the fraction, as the expected size is compared exactly: with a share
    // of one half, panes of 501 pixels together give the grid 250.
    EXPECT_EQ(split->sizes().value(0), int(taller * defaultGridShare));

    // A long file keeps half through a resize, not the half of the height before it.
    window.resize(window.width(), window.height() + 100);
    QCoreApplication::processEvents();
    const int tallest = split->sizes().value(0) + split->sizes().value(1);
    ASSERT_GT(tallest, taller);
    // One pixel of leeway, since the splitter divides whole pixels while it is being resized.
    EXPECT_NEAR(split->sizes().value(0), tallest * defaultGridShare, 1.0);
    // Takes back the 100 pixels just added, so that the total is again the one held in taller,
    // which the last check relies on.
    window.resize(window.width(), window.height() - 100);
    QCoreApplication::processEvents();

    // Back from the Mapping tab, the rule holds again.
    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::mapping));
    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::convert));
    QCoreApplication::processEvents();
    EXPECT_EQ(split->sizes().value(0), int(taller * defaultGridShare));
}

// The result is the smallest of three limits: the height of the rows, the share of the split, and
// what is left once the preview has its smallest pane. The grid's own smallest pane wins over all
// of them. For 500 in 600 at 0.9 the share allows 540 and the rows want 500, yet the grid gets
// 480, which leaves 120 for the preview.
TEST(GridPaneHeight, RowsHeightWithinTheSmallestPaneAndTheShare) {
    struct Case {
        int rows, split;
        double share;
        int expected;
    };
    const Case cases[] = {
        {60, 600, 0.5, smallestPane},  // a grid of two rows still gets a pane
        {200, 600, 0.5, 200},          // what its rows need
        {500, 600, 0.5, 300},          // half at most
        {500, 600, 0.3, 180},          // or the share the user dragged it to
        {500, 600, 0.9, 480},          // the preview keeps its smallest pane
        {500, 200, 0.5, smallestPane}, // a split too low for both: the grid keeps its pane
        {500, 600, -1.0, 300},         // an unusable share is half
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " in " << c.split << " at " << c.share);
        EXPECT_EQ(gridPaneHeight(c.rows, c.split, c.share), c.expected);
    }
}

// A drag of a splitter's handle, as a user's mouse does it.
void dragHandle(QSplitter *split, int index, QPoint by) {
    // A splitter's handle 0 is hidden; handle 1 sits between the first and the second pane.
    QSplitterHandle *handle = split->handle(index);
    ASSERT_NE(nullptr, handle);
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    // The move is built by hand so that it carries the held left button: a splitter handle ignores
    // moves without it. The button that changed is none, since a move presses nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + by), QPointF(handle->mapToGlobal(middle + by)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + by);
}

// Changes the window size and three splitters in a first window, closes it, and expects a second
// window to come up the same way.
TEST_F(WindowHabitsTest, GeometryAndSplitters_AreRememberedForTheNextWindow) {
    MainWindow &first = makeWindow();
    first.resize(1000, 640);
    ContentView &content = first.content();
    content.openFile(work.path() / "many.csv");
    QCoreApplication::processEvents();
    QSplitter *split = content.convertSplit();
    // Taken before the drag. Moving the handle shifts height from one pane to the other, so the
    // sum still serves for the share below.
    const int total = split->sizes().value(0) + split->sizes().value(1);
    dragHandle(split, 1, QPoint(0, -60));
    const int dragged = split->sizes().value(0);
    // The long file starts at half, so 60 pixels upwards should leave the grid clearly below it.
    // Without this guard a drag that did nothing would make the later comparison meaningless.
    ASSERT_LT(dragged, total / 2 - 30) << "the drag moved the handle";
    // Remembered as a share, not in pixels, because the grid's height follows the height of the
    // split.
    const double share = double(dragged) / total;

    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::mapping));
    QCoreApplication::processEvents();
    QSplitter *mapping = content.mappingSplit();
    ASSERT_EQ(mapping->count(), 3);
    dragHandle(mapping, 1, QPoint(0, -80));
    const QList<int> mappingSizes = mapping->sizes();
    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::convert));
    // The sidebar holding the open button has to sit directly in the splitter. If that nesting
    // changes, the cast gives null and the next line stops the test.
    auto *sidebarSplit = qobject_cast<QSplitter *>(content.openButton()->parentWidget()->parentWidget());
    ASSERT_NE(nullptr, sidebarSplit);
    dragHandle(sidebarSplit, 1, QPoint(70, 0));
    const int sidebarWidth = sidebarSplit->sizes().value(0);
    ASSERT_GT(sidebarWidth, 260);
    first.close();
    // The first window is really gone before the second is made, so what the second one shows was
    // stored and not taken from a living window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    MainWindow &second = makeWindow();
    EXPECT_EQ(second.size(), QSize(1000, 640));
    QCoreApplication::processEvents();
    EXPECT_EQ(second.content().openButton()->parentWidget()->width(), sidebarWidth);
    second.content().openFile(work.path() / "many.csv");
    QCoreApplication::processEvents();
    QSplitter *again = second.content().convertSplit();
    const int againTotal = again->sizes().value(0) + again->sizes().value(1);
    // The share is applied to the second split's own total, with two pixels of leeway for
    // rounding.
    EXPECT_NEAR(again->sizes().value(0), againTotal * share, 2.0) << "the dragged share, not half";

    ASSERT_TRUE(second.content().requestTab(ContentView::DetailTab::mapping));
    QCoreApplication::processEvents();
    const QList<int> restored = second.content().mappingSplit()->sizes();
    ASSERT_EQ(restored.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(restored[i], mappingSizes[i], 3.0) << i;
    ASSERT_TRUE(second.content().requestTab(ContentView::DetailTab::convert));
}

TEST_F(WindowHabitsTest, ConvertTab_TabOrderFollowsReadingOrder) {
    MainWindow &window = makeWindow();
    ContentView &content = window.content();
    ASSERT_TRUE(store::ProfileStore(support.path()).save({checkingProfile()}).has_value());
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
    content.openFile(work.path() / "six.csv");
    // Over on the Mapping tab and back, which moves the grid and the preview between splitters.
    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::mapping));
    ASSERT_TRUE(content.requestTab(ContentView::DetailTab::convert));
    // Keyboard focus belongs to the active window, and focusWidget() is null without one, so the
    // window is made active before any key is sent.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The stops in reading order: sidebar, tabs, the line with the profile picker, then the grid
    // above the preview.
    std::vector<QWidget *> expected = {content.openButton(), content.exportButton(), content.tabBar(),
                                       content.convertPicker()->comboBox(), content.editMappingButton(),
                                       content.gridView()->table(), content.previewView()->table()};
    // Tab passes over disabled widgets, so whatever is disabled at this point is no stop.
    std::erase_if(expected, [](QWidget *widget) { return !widget->isEnabled(); });
    content.openButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), content.openButton());
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // The key goes to whatever has the focus now, so a wrong stop shows in the chain from
        // there on instead of being jumped over.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i])
            << "stop " << i << " is " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

TEST_F(WindowHabitsTest, ConvertTab_EveryPickerHasALabel) {
    ContentView &content = makeWindow().content();
    // A workbook rather than a CSV file, because the sheet picker must be visible to be checked.
    content.openFile(fs::path(COLVARO_FIXTURES) / "flow" / "statement.xlsx");
    ASSERT_TRUE(content.sheetPicker()->isVisible());
    QList<QWidget *> fields;
    for (QWidget *root : {content.sourceBar(), content.convertPicker()->parentWidget()}) {
        for (auto *combo : root->findChildren<QComboBox *>()) fields << combo;
        // An editable combo box contains a line edit of its own. That one is skipped, since the
        // label belongs to the combo box.
        for (auto *edit : root->findChildren<QLineEdit *>())
            if (qobject_cast<QComboBox *>(edit->parentWidget()) == nullptr) fields << edit;
    }
    // Without this the loop below could pass by finding nothing to check.
    ASSERT_GE(fields.size(), 2);
    const auto labels = content.findChildren<QLabel *>();
    for (QWidget *field : fields) {
        if (!field->isVisible()) continue;
        // The tie looked for is the label's buddy, which also leads the label's shortcut to the
        // field. A hidden or empty label does not count.
        const bool labelled = std::any_of(labels.begin(), labels.end(), [field](QLabel *label) {
            return label->buddy() == field && label->isVisible() && !label->text().isEmpty();
        });
        EXPECT_TRUE(labelled) << field->objectName().toStdString() << " has no label";
    }
}

TEST_F(WindowHabitsTest, ProgressDialog_TakesTheFocusAndEscapeCancels) {
    std::string text = "Date,Description,Amount\n";
    // More rows than the threshold, so that changing the header row is done in the background
    // behind a progress dialog.
    for (std::size_t i = 0; i < FlowBridge::backgroundRowThreshold + 5'000; ++i)
        text += "01/05/2024,SHOP " + std::to_string(i) + ",-1.25\n";
    writeFile(work.path() / "large.csv", text);
    ASSERT_TRUE(store::ProfileStore(support.path()).save({checkingProfile()}).has_value());
    MainWindow &window = makeWindow();
    ContentView &content = window.content();
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
    content.openFile(work.path() / "large.csv");
    QApplication::setActiveWindow(&window);

    // Set after the file is open, so it slows just the change below. The work takes at least 1500
    // ms and the look comes at 800 ms, while the dialog should still be up.
    content.bridge().workProbe = [] { QThread::msleep(1500); };
    bool looked = false;
    // Scheduled before the change starts, because setHeaderRowIndex() returns only when the work
    // is over or cancelled. The lambda runs from the event loop that turns meanwhile, and its
    // assertions leave the lambda, not the test.
    QTimer::singleShot(800, &window, [&] {
        looked = true;
        auto *progress = window.findChild<QProgressDialog *>();
        ASSERT_NE(nullptr, progress);
        EXPECT_EQ(QApplication::activeWindow(), progress);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(nullptr, focus);
        EXPECT_EQ(focus->window(), progress);
        EXPECT_TRUE(qobject_cast<QPushButton *>(focus) != nullptr) << "Cancel has the focus";
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    content.bridge().setHeaderRowIndex(1);
    content.bridge().workProbe = {};
    // Had the timer not fired during the work, none of the checks inside the lambda would have
    // run.
    EXPECT_TRUE(looked);
    EXPECT_EQ(content.flow().headerRowIndex(), 0u) << "cancelled: the header row stays";
    EXPECT_EQ(window.findChild<QProgressDialog *>(), nullptr);
}

// The Exclude box drawn on the row's own colours must stand out of them, ticked or not, on a
// light and on a dark palette: a box that merges with the row is a switch nobody sees.
TEST_F(WindowHabitsTest, ExcludeBox_StandsOutOfTheRowOnLightAndDarkPalettes) {
    QPalette light = QStyleFactory::create("Fusion")->standardPalette();
    // The dark palette is the light one with seven roles replaced; roles not named here keep their
    // light colours.
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(58, 58, 62));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));

    ASSERT_TRUE(store::ProfileStore(support.path()).save({checkingProfile()}).has_value());
    ContentView &content = makeWindow().content();
    ASSERT_TRUE(content.bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
    content.openFile(work.path() / "six.csv");
    QTableView *table = content.previewView()->table();
    // One fixed style for both palettes, so the pixels do not depend on the platform's own.
    // setStyle() does not take ownership, which is why the test deletes the style itself.
    QStyle *fusion = QStyleFactory::create("Fusion");
    table->setStyle(fusion);
    table->model()->setData(table->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QCoreApplication::processEvents();
    // Confirms that the model took the tick; otherwise row 1 would be measured as one more
    // unticked box.
    ASSERT_EQ(table->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    for (const auto &[name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        table->setPalette(palette);
        // The viewport gets the palette too, as it is the widget the picture is taken of.
        table->viewport()->setPalette(palette);
        const QImage image = table->viewport()->grab().toImage();
        for (int row : {0, 1, 2}) { // unticked on Base, ticked on AlternateBase, unticked on Base
            SCOPED_TRACE(::testing::Message() << name << " row " << row);
            const QRect cell = table->visualRect(table->model()->index(row, 0));
            // Sampled near the left edge at half height, as the colour of the row beside the box.
            const QColor background = image.pixelColor(cell.left() + 2, cell.center().y());
            int standingOut = 0;
            // Counts the pixels whose lightness, on a scale of 0 to 255, is at least 40 away from
            // the row's. On the dark Base of (30, 30, 32) the lightness is 31, so a pixel counts
            // from 71 upwards.
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (std::abs(image.pixelColor(x, y).lightness() - background.lightness()) >= 40) ++standingOut;
            // At least the outline of a box: four sides of a dozen pixels.
            EXPECT_GE(standingOut, 40);
        }
    }
    // The table lets go of the style before it is deleted, since the table lives on until
    // TearDown().
    table->setStyle(nullptr);
    delete fusion;
}

// The counterpart to the dark case: with a light background the palette must come back equal to
// the one passed in.
TEST(ExcludeBoxPalette, LightPalettesAreLeftAsTheyAre) {
    const QPalette light = QStyleFactory::create("Fusion")->standardPalette();
    EXPECT_EQ(ExcludeSwitchDelegate::boxPalette(light, light.color(QPalette::Base)), light);
}

class PreviewDates : public ::testing::Test {
protected:
    // The default locale is shared by the whole process, so it is put back or the tests that
    // follow would format with the last case's locale.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    flow::test::TempFolder folder;
};

TEST_F(PreviewDates, FollowTheLocaleWithFourDigitYearsWithoutOne) {
    writeFile(folder.path() / "six.csv", kSix);
    flow::test::TempFolder support;
    ASSERT_TRUE(store::ProfileStore(support.path()).save({checkingProfile()}).has_value());
    struct Case {
        QLocale locale;
        const char *expected;
    };
    // The first row's date is 01/05/2024, read as January 5. The C locale shows the month first
    // and the full year, the American one shortens the year, and the German one puts the day first
    // with leading zeros.
    const Case cases[] = {
        {QLocale::c(), "1/5/2024"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1/5/24"},
        {QLocale(QLocale::German, QLocale::Germany), "05.01.24"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the shell and its window are built, so that everything made in this round
        // sees the same locale. A new shell per case keeps the previous locale's window out of it.
        QLocale::setDefault(c.locale);
        auto scripted = std::make_unique<ScriptedDialogs>();
        AppShell shell(support.path(), std::move(scripted), std::make_unique<NoUpdates>());
        shell.endApplication = [] {};
        MainWindow *window = shell.newWindow();
        ASSERT_TRUE(window->content().bridge().selectProfile(store::ProfileStore(support.path()).load()[0].id));
        window->content().openFile(folder.path() / "six.csv");
        const QAbstractItemModel &model = *window->content().previewView()->table()->model();
        EXPECT_EQ(model.index(0, MappedPreviewModel::dateColumn).data().toString().toStdString(), c.expected);
        window->close();
        // The window is deleted in this round, before the shell goes out of scope at the end of
        // the loop body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace tv::ui::testing
