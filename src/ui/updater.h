// The two things the shell asks of software updates: start at launch, and check now because the
// user asked. How updates really arrive depends on how the build was installed.
#pragma once

#include <QMessageBox>

#include <memory>

namespace tv::ui {

class Updater {
public:
    virtual ~Updater();
    virtual void start() = 0;
    virtual void checkForUpdates(QWidget *parent) = 0;
};

// A build installed as a system package is updated by the package manager: there is nothing to
// start, and a check tells the user where updates come from.
class PackageManagerUpdater : public Updater {
public:
    void start() override;
    void checkForUpdates(QWidget *parent) override;
};

// The information box of PackageManagerUpdater::checkForUpdates, built but not shown.
std::unique_ptr<QMessageBox> makePackageManagerUpdateInformation(QWidget *parent);

std::unique_ptr<Updater> makePlatformUpdater();

} // namespace tv::ui
