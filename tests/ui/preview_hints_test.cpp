// The hints under the mapped preview and the buttons of their fixes, driven through the real
// window: each fix changes the working profile as a Mapping-tab edit does (an unsaved change,
// undoable), and its hint goes once the file reads right.
#include "scripted_dialogs.h"
#include "user_actions.h"

#include "flow/flow_test_support.h"

#include "app/app_shell.h"
#include "app/updater.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/convert/preview_hints.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace tv::ui::testing {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;
using Folder = flow::test::TempFolder;

using NoUpdates = app::NoUpdater;

// One hint and its fix. A case gives either file, which is written to disk, or fixture, with the
// other left empty or null. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. fixed looks at the working profile after the click and
// tells whether the right setting changed.
struct Case {
    const char *name;
    std::string file;     // written as it stands; empty: the fixture below
    const char *fixture;  // under the fixtures folder
    const char *hint;     // how the hint's text starts
    const char *button;
    std::function<bool(const MappingProfile &)> fixed;
    const char *locale = nullptr; // the user's, when it matters
};

class PreviewHintsTest : public ::testing::TestWithParam<Case> {
protected:
    // The default locale is shared by the whole process, so it is put back for later tests.
    // Profile changes are discarded before close() so the window closes with nothing unsaved, and
    // the deferred deletions are carried out while the shell still exists.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        for (MainWindow *w : shell->windows()) {
            w->content().bridge().discardProfileChanges();
            w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
    }

    // The shell keeps its profiles in the support folder, so the folders are declared first and go
    // last.
    Folder support;
    Folder work;
    std::unique_ptr<app::AppShell> shell;
};

// Follows one fix from hint to button to changed profile, then back by undo. The flow is checked
// for unsaved changes before the click, after it and after the undo, so the edit is known to come
// from the button.
TEST_P(PreviewHintsTest, FixButton_ChangesTheWorkingProfileAsAnUnsavedEdit) {
    const Case &c = GetParam();
    MappingProfile saved = MappingProfile::blank();
    saved.name = "Account";
    saved.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    // Saved before the shell is built on the same folder, so that selectProfile can find the
    // profile by its ID.
    ASSERT_TRUE(store::ProfileStore(support.path()).save({saved}).has_value());
    // Without a fixture this is just the folder; the case's own text then replaces the path below.
    fs::path file = fs::path(COLVARO_FIXTURES) / (c.fixture != nullptr ? c.fixture : "");
    if (!c.file.empty()) {
        file = work.path() / "file.csv";
        flow::test::writeFile(file, c.file);
    }
    // Set before the shell and window are made, so that the choice between day first and month
    // first already sees the user's locale.
    if (c.locale != nullptr) QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    shell = std::make_unique<app::AppShell>(support.path(), std::make_unique<ScriptedDialogs>(),
                                            std::make_unique<NoUpdates>());
    MainWindow *window = shell->newWindow();
    window->show();
    ContentView &content = window->content();
    ASSERT_TRUE(content.bridge().selectProfile(saved.id));
    content.openFile(file);
    ASSERT_EQ(content.selectedTab(), ContentView::DetailTab::convert);

    PreviewHintsView *hints = content.previewView()->hintsView();
    ASSERT_FALSE(hints->isHidden());
    ASSERT_FALSE(hints->texts().isEmpty());
    // Only the start is compared, as the rest of a hint may go on with details. Exactly one button
    // is expected below, so the button taken must be this hint's.
    EXPECT_TRUE(hints->texts().front().startsWith(QString::fromUtf8(c.hint))) << hints->texts().front().toStdString();
    ASSERT_EQ(1, hints->fixButtons().size());
    auto *button = qobject_cast<QPushButton *>(hints->fixButtons().front());
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(c.button, button->text().toStdString());
    EXPECT_FALSE(content.flow().hasUnsavedProfileChanges());

    click(button);
    ASSERT_TRUE(content.flow().selectedProfile().has_value());
    EXPECT_TRUE(c.fixed(*content.flow().selectedProfile()));
    EXPECT_TRUE(content.flow().hasUnsavedProfileChanges()) << "a fix is an unsaved edit";
    // The button goes because the file was read again with the changed profile and no longer gives
    // the hint.
    EXPECT_TRUE(hints->fixButtons().isEmpty()) << "nothing left to fix";

    window->findChild<QAction *>(QStringLiteral("undoAction"))->trigger();
    // The whole profile is compared, so a fix that changed a second setting and left it behind
    // would fail. The button returns too, as the hint follows from the file and profile and isn't
    // dismissed for good.
    EXPECT_EQ(content.flow().selectedProfile(), saved) << "and undoable";
    EXPECT_FALSE(content.flow().hasUnsavedProfileChanges());
    EXPECT_EQ(1, hints->fixButtons().size());
}

// In datesDisagree, 25/03 can only be day first and 03/26 only month first, which gives rows 2 and
// 3 in the hint; 05/03 fits both. In datesAmbiguous no number is above 12, so the file can't
// decide and the French locale makes day first the suggestion.
INSTANTIATE_TEST_SUITE_P(
    Fixes, PreviewHintsTest,
    ::testing::Values(
        Case{"decimalComma",
             "Date,Description,Amount\n01/05/2024,SHOP,\"-4,50\"\n01/06/2024,PAYROLL,\"1.250,00\"\n",
             nullptr, "Some amounts could not be read. Suggested for this file: decimal comma.",
             "Use decimal comma",
             [](const MappingProfile &p) { return p.amountFormat.decimalMark == mapping::DecimalMark::comma; }},
        Case{"currencySigns", "Date,Description,Amount\n01/05/2024,SHOP,-$4.50\n01/06/2024,PAYROLL,$12.00\n",
             nullptr, "Some amounts could not be read.", "Use currency signs",
             [](const MappingProfile &p) { return p.amountFormat.currencySigns; }},
        Case{"datesDisagree",
             "Date,Description,Amount\n05/03/2021,A,-1.00\n25/03/2021,B,-2.00\n03/26/2021,C,-3.00\n", nullptr,
             "Some dates can only be day first (row 2) and some only month first (row 3)",
             "Read dates day first",
             [](const MappingProfile &p) { return p.dateFormat.order == mapping::DateOrder::dayFirst; }},
        Case{"datesAmbiguous", "Date,Description,Amount\n05/03/2021,A,-1.00\n04/02/2021,B,-2.00\n01/12/2021,C,-3.00\n",
             nullptr, "Every date can be read day first or month first (row 1 is the first)", "Read dates day first",
             [](const MappingProfile &p) { return p.dateFormat.order == mapping::DateOrder::dayFirst; }, "fr_FR"},
        Case{"encoding", "", "import/polish_windows1250.csv",
             "The file was read as Windows-1252, but its text looks like windows-1250.", "Read as windows-1250",
             [](const MappingProfile &p) { return p.encoding == "windows-1250"; }}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tv::ui::testing

namespace tv::ui::testing {
namespace {

// In English the window's hints, made from the codes, say what the flow says, word for word.
TEST(PreviewHintTexts, InEnglish_AreTheFlowsOwnWords) {
    flow::test::TempFolder support;
    flow::test::TempFolder work;
    MappingProfile profile = MappingProfile::blank();
    profile.name = "Account";
    profile.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    profile.fieldTemplates[QFXField::payee] = "{Description}";
    // Nested repeats before $ make a backtracking matcher try a number of splits that doubles with
    // each letter. The payee in trap.csv, forty a's and then "!", can never match at the end, so
    // it drives the rule to that extreme.
    profile.columnTransforms[QFXField::payee][1] = {mapping::ColumnTransformRule{"(a+)+$", ""}};
    ASSERT_TRUE(store::ProfileStore(support.path()).save({profile}).has_value());
    struct File {
        const char *name;
        std::string text; // empty: the fixture named
    };
    // Each file must raise at least one hint. In quote.csv the quote before B is never closed, so
    // the cell runs on over the following line.
    const File files[] = {
        {"dates.csv", "Date,Description,Amount\n05/03/2021,A,-1.00\n25/03/2021,B,-2.00\n03/26/2021,C,-3.00\n"},
        {"quote.csv", "Bank export\nDate,Description,Amount\n01/05/2024,A,-1.00\n01/06/2024,\"B,-2.00\n01/07/2024,C,-3.00\n"},
        {"trap.csv", "Date,Description,Amount\n01/05/2024,SHOP aa,-4.50\n01/06/2024," + std::string(40, 'a') + "!,-1.00\n"},
        {"import/polish_windows1250.csv", ""},
        {"xlsx/hidden_rows.xlsx", ""},
    };
    // One window serves all files in turn, so each opening must also replace the hints of the file
    // before.
    app::AppShell shell(support.path(), std::make_unique<ScriptedDialogs>(), std::make_unique<NoUpdates>());
    MainWindow *window = shell.newWindow();
    window->show();
    ContentView &content = window->content();
    ASSERT_TRUE(content.bridge().selectProfile(profile.id));
    for (const File &file : files) {
        SCOPED_TRACE(file.name);
        fs::path path = fs::path(COLVARO_FIXTURES) / file.name;
        if (!file.text.empty()) {
            path = work.path() / file.name;
            flow::test::writeFile(path, file.text);
        }
        content.openFile(path);
        QStringList flowTexts;
        for (const auto &hint : content.flow().hints()) flowTexts << QString::fromStdString(hint.message);
        ASSERT_FALSE(flowTexts.isEmpty());
        // Joined into one text, the lists must agree in wording, number and order.
        EXPECT_EQ(flowTexts.join('\n').toStdString(), content.previewView()->hintsView()->texts().join('\n').toStdString());
    }
    // Nothing here edits the profile, so there are no changes to discard before closing.
    window->close();
}

} // namespace
} // namespace tv::ui::testing
