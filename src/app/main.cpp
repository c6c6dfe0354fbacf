// colvaro: the desktop application. `colvaro FILE` opens FILE in the first window.
#include "store/support_folder.h"
#include "ui/app_shell.h"
#include "ui/content_view.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <filesystem>

int main(int argc, char **argv) {
    // Takes Qt's own options out of argc and argv, so the parser below sees only what is left.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Colvaro"));
    QApplication::setApplicationVersion(QStringLiteral(COLVARO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("colvaro"));
#ifdef Q_OS_MACOS
    // A Mac application lives on without windows; elsewhere closing the last window ends it.
    QApplication::setQuitOnLastWindowClosed(false);
#endif

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Turns bank exports (CSV or XLSX) into QFX statements."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A .csv or .xlsx file to open."), QStringLiteral("[file]"));
    // Ends the process itself for --help, --version or an unknown option, so in those cases no
    // folder is created and no window opens.
    parser.process(app);

    std::filesystem::path support = tv::store::defaultSupportFolder().value_or(
        std::filesystem::path(QDir::homePath().toStdString()) / ".local" / "share" / "Tallyvane");
    tv::store::createFolderQuietly(support);

    // Declared after app and so destroyed before it: Qt widgets must not outlive the QApplication.
    tv::ui::AppShell shell(support);
    tv::ui::MainWindow *window = shell.newWindow();
    window->show();
    // Only the first name is opened: with "colvaro a.csv b.csv" that is a.csv. The call comes
    // before the event loop starts.
    if (!parser.positionalArguments().isEmpty())
        window->content().openFile(std::filesystem::path(parser.positionalArguments().front().toStdString()));
    return app.exec();
}
