/*
 * Fills the menu bar's help menu with commands and carries out the support folder one. The menu
 * entries know nothing of what they start: each runs a function handed over in AppCommands, so the
 * caller decides whether showApplicationSupportFolder and supportPageAddress are used behind them.
 */
#include "ui/support/app_commands.h"

#include "store/export_history.h"
#include "store/support_folder.h"
#include "ui/support/desktop.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <utility>

namespace tv::ui {

namespace {

// The menu's texts are translated in the context of the commands they start.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(tv::ui::AppCommands)
};

// Titles are compared in translated form with the ampersands removed, so an existing "Help" or
// "H&elp" is found as well as "&Help" and no second menu appears.
QMenu *helpMenu(QMenuBar *bar) {
    const QString title = Texts::tr("&Help");
    const QString plainTitle = QString(title).remove(QLatin1Char('&'));
    for (QAction *action : bar->actions()) {
        QMenu *menu = action->menu();
        if (menu != nullptr && action->text().remove(QLatin1Char('&')) == plainTitle) return menu;
    }
    return bar->addMenu(title);
}

// The action keeps its own copy of the function, so the AppCommands may go away after the menu is
// built. An empty function leaves an entry that does nothing when chosen.
void addCommand(QMenu *menu, const QString &title, QAction::MenuRole role, std::function<void()> run) {
    QAction *action = menu->addAction(title);
    action->setMenuRole(role);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] {
        if (run) run();
    });
}

} // namespace

void addApplicationCommands(QMenuBar *bar, const AppCommands &commands) {
    QMenu *menu = helpMenu(bar);
    // NoRole keeps this entry in the help menu on macOS, where Qt may otherwise move an action
    // because of its title.
    addCommand(menu, Texts::tr("Colvaro Support"), QAction::NoRole, commands.openSupportPage);
    menu->addSeparator();
    addCommand(menu, Texts::tr("Check for Updates\u2026"), QAction::ApplicationSpecificRole,
               commands.checkForUpdates);
    addCommand(menu, Texts::tr("Show Application Support Folder"), QAction::ApplicationSpecificRole,
               commands.showSupportFolder);
    menu->addSeparator();
    addCommand(menu, Texts::tr("About Colvaro"), QAction::AboutRole, commands.about);
}

std::vector<std::filesystem::path> supportFolderItems(const std::filesystem::path &folder) {
    std::vector<std::filesystem::path> items;
    for (const char *name : {"mapping_profiles.json", store::ExportHistory::fileName}) {
        // With an error code exists() does not throw; a file that can't be checked is left out
        // like an absent one.
        std::error_code error;
        if (std::filesystem::exists(folder / name, error)) items.push_back(folder / name);
    }
    return items;
}

void showApplicationSupportFolder() {
    const std::optional<std::filesystem::path> folder = store::defaultSupportFolder();
    if (!folder) return;
    // Shown even before any store has written to it: an empty folder is still the right place.
    store::createFolderQuietly(*folder);
    // The profiles and the export history selected, where the file manager can do that.
    if (revealItemsInFileManager(supportFolderItems(*folder))) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(folder->native().c_str())));
}

QUrl supportPageAddress() {
    static const QUrl address(QStringLiteral(COLVARO_SUPPORT_URL));
    return address;
}

} // namespace tv::ui
