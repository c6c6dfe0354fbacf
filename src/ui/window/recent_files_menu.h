// File > Open Recent: the recent files, newest first, as their names (the folder's name is added
// where two share a name, the full path is the tooltip); a file no longer there is shown greyed
// out. "Clear Menu" empties the list for every window. The list is read again each time the menu
// opens, so a file opened in another window is there too.
#pragma once

#include <QMenu>

#include <filesystem>
#include <functional>

namespace tv::ui {

class RecentFilesMenu : public QMenu {
    Q_OBJECT

public:
    using Open = std::function<void(const std::filesystem::path &)>;

    RecentFilesMenu(Open open, QWidget *parent = nullptr);

    void refresh();

private:
    Open open_;
};

} // namespace tv::ui
