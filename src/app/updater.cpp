/*
 * Works out whether the running program came from the Debian package and, when the user asks for
 * updates, shows a box that says where they come from. makePlatformUpdater matches the program's
 * path against dpkg's file list once, and the resulting flag picks the wording of each later box.
 */
#include "app/updater.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

namespace tv::app {

Updater::~Updater() = default;

void InformationUpdater::start() {}

void InformationUpdater::checkForUpdates(QWidget *parent) {
    std::unique_ptr<QMessageBox> box = makeUpdateInformation(parent, installedByPackage_);
    // Parent and unique_ptr could both delete the box: exec() runs an event loop in which the
    // parent may go, and this pointer then turns null.
    QPointer<QMessageBox> alive(box.get());
    box->exec();
    // A parent destroyed while the box ran has deleted the box with it.
    if (alive.isNull()) (void)box.release();
}

std::unique_ptr<QMessageBox> makeUpdateInformation(QWidget *parent, bool installedByPackage) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(Updater::tr("Check for Updates\u2026"));
    box->setTextFormat(Qt::PlainText);
    if (installedByPackage) {
        box->setText(Updater::tr("Colvaro %1 is updated through your system's package manager.")
                         .arg(QStringLiteral(COLVARO_VERSION)));
        box->setInformativeText(
            Updater::tr("New versions arrive with your other system updates, for example with "
                        "\u201Csudo apt update\u201D followed by \u201Csudo apt upgrade\u201D, or "
                        "through your desktop's software updater."));
    } else {
        box->setText(Updater::tr("This copy of Colvaro %1 was built from its sources, not installed "
                                 "from a package, so no package manager updates it.")
                         .arg(QStringLiteral(COLVARO_VERSION)));
        box->setInformativeText(
            Updater::tr("To update it, build a newer version from its sources, or install the "
                        "Colvaro package: your system's package manager then keeps it up to date."));
    }
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

bool listedInPackage(const QString &programPath, const QString &packageFileList) {
    // A list ending in a line feed splits into a last empty line, which an empty path would match.
    if (programPath.isEmpty()) return false;
    for (QStringView line : QStringView(packageFileList).split(u'\n'))
        if (line == programPath) return true;
    return false;
}

std::unique_ptr<Updater> makePlatformUpdater() {
    // dpkg keeps the files each installed package put on the system, one path a line.
    QFile list(QStringLiteral("/var/lib/dpkg/info/colvaro.list"));
    // A missing or unreadable list short-circuits to false, so the box then speaks of a build from
    // sources.
    const bool packaged = list.open(QIODevice::ReadOnly) &&
                          listedInPackage(QCoreApplication::applicationFilePath(), QString::fromUtf8(list.readAll()));
    return std::make_unique<InformationUpdater>(packaged);
}

} // namespace tv::app
