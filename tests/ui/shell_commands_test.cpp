// The application's menu commands, the support folder, the update check and the desktop services,
// with the desktop's URL handling captured instead of launching anything.
#include "ui/support/app_commands.h"
#include "ui/support/desktop.h"
#include "app/updater.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace tv::ui {
namespace {

using app::InformationUpdater;
using app::listedInPackage;
using app::makePlatformUpdater;
using app::makeUpdateInformation;

// Takes the place of the desktop for a scheme while it lives, recording each URL it is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // The handler is looked up by the name "open" through Qt's meta-object system, so that method
    // has to stay a slot with this name and the class needs Q_OBJECT.
    explicit UrlCatcher(QString scheme) : scheme_(std::move(scheme)) {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    // Qt's handler table is process-wide. Leaving the entry in place would send later URLs of this
    // scheme to a destroyed object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    QString scheme_;
};

// Points XDG_DATA_HOME at a folder for the life of the object.
class DataHome {
public:
    // The old value is read before it is overwritten. The separate flag is needed because
    // qgetenv() returns an empty array for an unset variable too, and the destructor has to tell
    // unset from set but empty.
    explicit DataHome(const QString &folder) : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        old_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }
    ~DataHome() {
        if (had_)
            qputenv("XDG_DATA_HOME", old_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    bool had_;
    QByteArray old_;
};

TEST(ShowApplicationSupportFolder, CreatesTheFolderAndOpensIt) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Declared after the temporary directory and so destroyed before it: the variable is restored
    // before the folder it points to is removed.
    DataHome dataHome(home.filePath("data")); // missing parents are created too
    const QString folder = home.filePath("data/Tallyvane");
    UrlCatcher files("file");
    for (int run = 0; run < 2; ++run) { // the second run finds the folder already there
        SCOPED_TRACE(run);
        showApplicationSupportFolder();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // Fatal on purpose, because back() on the next line needs a non-empty list. The count also
        // shows that each run opens the folder exactly once: 1 after the first, 2 after the
        // second.
        ASSERT_EQ(run + 1, files.opened.size());
        EXPECT_EQ(QUrl::fromLocalFile(folder), files.opened.back());
    }
}

TEST(ApplicationCommands, FillTheHelpMenuInOrderWithTheirRoles) {
    QMenuBar bar;
    QMenu *file = bar.addMenu("&File");
    QStringList ran;
    AppCommands commands;
    // Each command leaves its own word in ran, so triggering a menu entry later reveals which
    // function it was wired to.
    commands.checkForUpdates = [&] { ran << "updates"; };
    commands.showSupportFolder = [&] { ran << "folder"; };
    commands.openSupportPage = [&] { ran << "support"; };
    commands.about = [&] { ran << "about"; };
    addApplicationCommands(&bar, commands);

    // Two menus are expected: the File menu made above, still first, and a Help menu that
    // addApplicationCommands() had to create itself.
    ASSERT_EQ(2, bar.actions().size());
    EXPECT_EQ(file, bar.actions()[0]->menu());
    QMenu *help = bar.actions()[1]->menu();
    ASSERT_NE(nullptr, help);
    EXPECT_EQ("Help", help->title().remove('&'));

    struct Item {
        QString text; // empty: a separator
        QAction::MenuRole role;
        QString runs;
    };
    // Roles matter on macOS, where Qt moves entries with an application-specific or About role
    // into the application menu. NoRole keeps the support entry in Help, where the default role
    // would let Qt decide from its text.
    const Item expected[] = {
        {"Colvaro Support", QAction::NoRole, "support"},
        {{}, QAction::NoRole, {}},
        {"Check for Updates…", QAction::ApplicationSpecificRole, "updates"},
        {"Show Application Support Folder", QAction::ApplicationSpecificRole, "folder"},
        {{}, QAction::NoRole, {}},
        {"About Colvaro", QAction::AboutRole, "about"},
    };
    const QList<QAction *> actions = help->actions();
    // Stops the test on a count mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(actions.size()));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Item &item = expected[i];
        QAction *action = actions[static_cast<int>(i)];
        SCOPED_TRACE(item.text.isEmpty() ? std::string("separator") : item.text.toStdString());
        EXPECT_EQ(item.text.isEmpty(), action->isSeparator());
        // A separator has no text, role or command worth comparing, so its check ends here.
        if (action->isSeparator()) continue;
        EXPECT_EQ(item.text, action->text());
        EXPECT_EQ(item.role, action->menuRole());
        EXPECT_TRUE(action->shortcut().isEmpty());
        EXPECT_TRUE(action->isEnabled());
        // Cleared for each entry, so the comparison below proves that this trigger ran one
        // command, once, and that it was the right one.
        ran.clear();
        action->trigger();
        EXPECT_EQ(QStringList{item.runs}, ran);
    }
}

TEST(ApplicationCommands, JoinAnExistingHelpMenu) {
    QMenuBar bar;
    QMenu *help = bar.addMenu("&Help");
    help->addAction("Keyboard Shortcuts");
    addApplicationCommands(&bar, AppCommands{}); // commands without a function do nothing
    ASSERT_EQ(1, bar.actions().size());
    // The entry already there plus the six the previous test lists, four commands and two
    // separators, make seven. The bar still holding one menu shows that the title "&Help" was
    // recognised despite its mnemonic.
    EXPECT_EQ(7, help->actions().size());
    // There is no expectation on the outcome: the point is that triggering an entry with no
    // function set returns normally.
    for (QAction *action : help->actions()) action->trigger();
}

TEST(ApplicationCommands, SupportPageIsAWebAddress) {
    const QUrl address = supportPageAddress();
    EXPECT_TRUE(address.isValid());
    EXPECT_TRUE(address.scheme() == "https" || address.scheme() == "http") << address.toString().toStdString();
}

TEST(Updates, AnInstalledPackageIsUpdatedByThePackageManager) {
    std::unique_ptr<QMessageBox> box = makeUpdateInformation(nullptr, true);
    EXPECT_EQ("Check for Updates…", box->windowTitle());
    EXPECT_EQ(QMessageBox::Information, box->icon());
    // Both texts are joined so that the checks hold whichever of the two carries the phrase.
    const QString said = box->text() + ' ' + box->informativeText();
    EXPECT_TRUE(said.contains("package manager")) << said.toStdString();
    EXPECT_TRUE(said.contains("apt")) << said.toStdString();
}

TEST(Updates, ABuildFromTheSourcesSaysSo) {
    std::unique_ptr<QMessageBox> box = makeUpdateInformation(nullptr, false);
    EXPECT_EQ("Check for Updates…", box->windowTitle());
    const QString said = box->text() + ' ' + box->informativeText();
    EXPECT_TRUE(said.contains("built from its sources")) << said.toStdString();
    EXPECT_FALSE(said.contains("apt upgrade")) << said.toStdString();
    // These tests run from the build folder, which no package installed.
    const auto platform = makePlatformUpdater();
    // The cast confirms which updater was chosen and merely borrows the object, which platform
    // still owns. The assertion after it guards the call through the pointer.
    auto *updater = dynamic_cast<InformationUpdater *>(platform.get());
    ASSERT_NE(nullptr, updater);
    EXPECT_FALSE(updater->installedByPackage());
}

// A match has to cover a whole line of the list. "/usr/bin/colv" is the start of two listed paths,
// and "/usr/bin" is the start of the single path in the shorter list, yet neither counts. The same
// program name under /usr/local is a different path and does not count either.
TEST(Updates, OnlyTheProgramItselfInThePackagesFileListCounts) {
    const QString list = QStringLiteral("/.\n/usr\n/usr/bin\n/usr/bin/colvaro\n/usr/bin/colvaro-cli\n");
    EXPECT_TRUE(listedInPackage("/usr/bin/colvaro", list));
    EXPECT_TRUE(listedInPackage("/usr/bin/colvaro-cli", list));
    EXPECT_FALSE(listedInPackage("/usr/local/bin/colvaro", list));
    EXPECT_FALSE(listedInPackage("/usr/bin", QStringLiteral("/usr/bin/colvaro\n")));
    EXPECT_FALSE(listedInPackage("/usr/bin/colv", list));
    EXPECT_FALSE(listedInPackage("", list));
    EXPECT_FALSE(listedInPackage("/usr/bin/colvaro", ""));
}

TEST(Desktop, OpensFilesAndAddressesThroughTheDesktop) {
    // Handlers are registered per scheme, so files and web addresses need a catcher each, and a
    // URL sent under the wrong scheme would show up in the wrong list.
    UrlCatcher files("file");
    UrlCatcher web("https");
    // The space, the umlaut, the ampersand and the quotes would be damaged if the path were parsed
    // as URL text or decoded in the wrong encoding. The file need not exist, as the catcher merely
    // records the URL.
    const std::filesystem::path file = "/tmp/some folder/März & \"statement\".qfx";
    EXPECT_TRUE(openInDefaultApplication(file));
    QtDesktopServices services;
    EXPECT_TRUE(services.openInRegisteredApplication(file));
    const QUrl expected = QUrl::fromLocalFile(QString::fromUtf8("/tmp/some folder/März & \"statement\".qfx"));
    // One URL from the free function and one from the service, both equal. The extra parentheses
    // keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((QList<QUrl>{expected, expected}), files.opened);

    EXPECT_TRUE(openWebAddress(QUrl("https://example.org/help")));
    EXPECT_EQ(QList<QUrl>{QUrl("https://example.org/help")}, web.opened);
}

TEST(Desktop, RevealOpensTheContainingFolderWithoutAFileManager) {
    // With a session bus the request would go to a real file manager, and the catcher would see
    // nothing to check.
    if (QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "a session bus is running: the file manager itself would be asked";
    UrlCatcher files("file");
    revealInFileManager("/tmp/exports/march.qfx");
    // The folder is opened, not the file: for /tmp/exports/march.qfx the URL is that of
    // /tmp/exports.
    EXPECT_EQ(QList<QUrl>{QUrl::fromLocalFile("/tmp/exports")}, files.opened);
}

TEST(Desktop, CopyingLeavesOnlyTheNewText) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership in setMimeData(), so the object is not deleted here.
    auto *previous = new QMimeData;
    previous->setHtml("<b>old</b>");
    previous->setText("old");
    clipboard->setMimeData(previous);
    copyTextToClipboard("/tmp/march.csv");
    EXPECT_EQ("/tmp/march.csv", clipboard->text());
    // Had the copy replaced just the plain text, the old HTML would survive, and a program that
    // prefers rich text would paste "old".
    EXPECT_FALSE(clipboard->mimeData()->hasHtml());
}

} // namespace
} // namespace tv::ui

#include "shell_commands_test.moc"
