/*
 * Fills the menu from the stored list, once on construction and again on every aboutToShow, so the
 * entries hold no state worth keeping between openings. Choosing a file hands its path to the
 * callback the owner gave; the last entry empties the stored list and rebuilds the menu at once.
 */
#include "ui/window/recent_files_menu.h"

#include "ui/support/recent_files.h"

#include <QDir>
#include <QFileInfo>

namespace tv::ui {

RecentFilesMenu::RecentFilesMenu(Open open, QWidget *parent) : QMenu(parent), open_(std::move(open)) {
    setTitle(tr("Open Recent"));
    setObjectName(QStringLiteral("openRecentMenu"));
    setToolTipsVisible(true);
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::refresh);
    refresh();
}

void RecentFilesMenu::refresh() {
    clear();
    const QStringList files = recentFiles();
    QStringList names;
    for (const QString &file : files) names << QFileInfo(file).fileName();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]);
        QString title = names[i];
        // The count includes the entry itself, so above 1 means a shared name: /a/May.csv and
        // /b/May.csv become "May.csv — a" and "May.csv — b".
        if (names.count(names[i]) > 1)
            title = tr("%1 \u2014 %2").arg(names[i], info.absoluteDir().dirName());
        QAction *action = addAction(title);
        action->setToolTip(files[i]);
        action->setEnabled(info.isFile());
        const std::filesystem::path path = files[i].toStdString();
        connect(action, &QAction::triggered, this, [this, path] {
            if (open_) open_(path);
        });
    }
    if (!files.isEmpty()) addSeparator();
    QAction *clearMenu = addAction(tr("Clear Menu"));
    clearMenu->setObjectName(QStringLiteral("clearRecentFiles"));
    clearMenu->setEnabled(!files.isEmpty());
    connect(clearMenu, &QAction::triggered, this, [this] {
        clearRecentFiles();
        refresh();
    });
}

} // namespace tv::ui
