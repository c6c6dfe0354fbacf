/*
 * Answers an update check with a modal box that points to the system's package manager. Starting
 * does nothing, and the platform factory hands out this one updater.
 */
#include "ui/updater.h"

#include <QPointer>

namespace tv::ui {

Updater::~Updater() = default;

void PackageManagerUpdater::start() {}

void PackageManagerUpdater::checkForUpdates(QWidget *parent) {
    std::unique_ptr<QMessageBox> box = makePackageManagerUpdateInformation(parent);
    // exec() runs a nested event loop in which the parent can be destroyed. The QPointer then
    // turns null, while the unique_ptr still holds the old address and would delete the box a
    // second time.
    QPointer<QMessageBox> alive(box.get());
    box->exec();
    // A parent destroyed while the box ran has deleted the box with it.
    if (alive.isNull()) (void)box.release();
}

std::unique_ptr<QMessageBox> makePackageManagerUpdateInformation(QWidget *parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(QStringLiteral("Check for Updates…"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Colvaro %1 is updated through your system's package manager.")
                     .arg(QStringLiteral(COLVARO_VERSION)));
    box->setInformativeText(
        QStringLiteral("New versions arrive with your other system updates, for example with "
                       "\u201Csudo apt update\u201D followed by \u201Csudo apt upgrade\u201D, or "
                       "through your desktop's software updater."));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

std::unique_ptr<Updater> makePlatformUpdater() { return std::make_unique<PackageManagerUpdater>(); }

} // namespace tv::ui
