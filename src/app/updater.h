// The two things the shell asks of software updates: start at launch, and check now because the
// user asked. How updates really arrive depends on how the build was installed.
#pragma once

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <memory>

namespace tv::app {

class Updater {
    Q_DECLARE_TR_FUNCTIONS(tv::app::Updater)

public:
    virtual ~Updater();
    virtual void start() = 0;
    virtual void checkForUpdates(QWidget *parent) = 0;
};

// Starts nothing and checks nothing: for windows a program drives (pictures, timings, tests).
class NoUpdater final : public Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override {}
};

// A build installed as a system package is updated by the package manager; one built from the
// sources is updated by building a newer version. Neither has anything to start; a check tells
// the user where updates come from.
class InformationUpdater : public Updater {
public:
    explicit InformationUpdater(bool installedByPackage) : installedByPackage_(installedByPackage) {}
    void start() override;
    void checkForUpdates(QWidget *parent) override;
    bool installedByPackage() const { return installedByPackage_; }

private:
    bool installedByPackage_;
};

// The information box of InformationUpdater::checkForUpdates, built but not shown.
std::unique_ptr<QMessageBox> makeUpdateInformation(QWidget *parent, bool installedByPackage);

// Whether the program at programPath is one of the files a package installed, given that
// package's file list (dpkg's one path a line).
bool listedInPackage(const QString &programPath, const QString &packageFileList);

// The updater for this process: the Debian package "colvaro" installed it, or it was built here.
std::unique_ptr<Updater> makePlatformUpdater();

} // namespace tv::app
