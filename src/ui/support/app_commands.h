// The application's own menu commands: support page, update check, the support folder and About.
#pragma once

#include <QUrl>

#include <filesystem>
#include <functional>
#include <vector>

class QMenuBar;

namespace tv::ui {

struct AppCommands {
    std::function<void()> checkForUpdates;
    std::function<void()> showSupportFolder;
    std::function<void()> openSupportPage;
    std::function<void()> about;
};

// Adds the commands to the bar's "Help" menu, creating the menu when the bar has none. The roles
// let macOS move the update check, the support folder and About into the application menu.
void addApplicationCommands(QMenuBar *bar, const AppCommands &commands);

// Creates the folder the stores keep their files in, if need be, and shows it in the file manager:
// with the profile file and the export history selected when there are (see supportFolderItems),
// otherwise the folder itself.
void showApplicationSupportFolder();
// Of "mapping_profiles.json" and "export_history.sqlite", those the folder holds, in that order.
std::vector<std::filesystem::path> supportFolderItems(const std::filesystem::path &folder);

// The product's support page, fixed when the program is built.
QUrl supportPageAddress();

} // namespace tv::ui
