// colvaro: the desktop application. `colvaro FILE` opens FILE in the first window; FILE may also be
// a file:// URL, as some file managers pass it.
#include "app/app_shell.h"
#include "app/launch_argument.h"
#include "store/support_folder.h"
#include "ui/window/content_view.h"
#include "ui/support/translation.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

void describeOptions(QCommandLineParser &parser) {
    parser.setApplicationDescription(
        QCoreApplication::translate("colvaro", "Turns bank exports (CSV or XLSX) into QFX statements."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate("colvaro", "A .csv or .xlsx file to open (a path or a file:// URL)."),
        QStringLiteral("[file]"));
}

// --help and --version answer without a display: over ssh, in a terminal without X, in checks of
// an installed package.
bool asksOnlyForInformation(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    QApplication::setApplicationName(QStringLiteral("Colvaro"));
    QApplication::setApplicationVersion(QStringLiteral(COLVARO_VERSION));
    if (asksOnlyForInformation(argc, argv)) {
        QCoreApplication information(argc, argv);
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(information); // prints the answer and exits
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("app.colvaro.Colvaro"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("app.colvaro.Colvaro")));
#ifdef Q_OS_MACOS
    // A Mac application lives on without windows; elsewhere closing the last window ends it.
    QApplication::setQuitOnLastWindowClosed(false);
#endif

    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(app);
    // After the command line's answers, which stay English.
    tv::ui::installTranslation(QLocale::system());

    std::filesystem::path support = tv::store::defaultSupportFolder().value_or(
        std::filesystem::path(QDir::homePath().toStdString()) / ".local" / "share" / "Tallyvane");
    tv::store::createFolderQuietly(support);

    tv::app::AppShell shell(support);
    tv::ui::MainWindow *window = shell.newWindow();
    window->show();
    if (!parser.positionalArguments().isEmpty()) {
        const QString argument = parser.positionalArguments().front();
        const std::filesystem::path file = tv::app::fileFromLaunchArgument(argument);
        if (file.empty())
            std::fprintf(stderr, "colvaro: only files on this computer can be opened, not %s\n", qPrintable(argument));
        else
            window->content().openFile(file);
    }
    return app.exec();
}
