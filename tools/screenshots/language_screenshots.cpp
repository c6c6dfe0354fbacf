// Pictures of the window in the user's language and of the hints' fix buttons:
// ui_language_screenshots OUTPUT_FOLDER. The language follows the locale (LANG), as in the
// application; the pictures are named after it ("window-de-convert.png"). Run under Xvfb with
// QT_QPA_PLATFORM=xcb for the desktop's fonts, or offscreen.
#include "app/app_shell.h"
#include "app/updater.h"
#include "mapping/mapping_profile.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/support/unattended_dialogs.h"
#include "ui/convert/preview_hints.h"
#include "ui/support/dialogs.h"
#include "ui/support/translation.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include <cstdio>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace tv;

using NoDialogs = ui::UnattendedDialogs;

using NoUpdates = app::NoUpdater;

void write(const fs::path &path, const char *text) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    std::fputs(text, out);
    std::fclose(out);
}

void save(QWidget &widget, const fs::path &path) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (!widget.grab().toImage().save(QString::fromStdString(path.string())))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    else
        std::printf("%s\n", path.c_str());
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_language_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path output = argv[1];
    fs::create_directories(output);
    const bool translated = ui::installTranslation(QLocale::system());
    const std::string language = translated ? QLocale::system().name().left(2).toStdString() : "en";

    std::random_device random;
    const fs::path root = fs::temp_directory_path() / ("colvaro-language-shots-" + std::to_string(random()));
    const fs::path support = root / "support";
    fs::create_directories(support);
    mapping::MappingProfile account = mapping::MappingProfile::blank();
    account.name = "Girokonto";
    account.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::payee}, {2, mapping::QFXField::amount}};
    account.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "EUR"};
    (void)store::ProfileStore(support).save({account});
    // A European export: amounts with a decimal comma, dates that can only be day first in two rows.
    const fs::path file = root / "export.csv";
    write(file, "Date,Description,Amount\n"
                "05/03/2024,BAECKEREI MUELLER,\"-4,50\"\n"
                "25/03/2024,GEHALT ACME GMBH,\"2.150,00\"\n"
                "26/03/2024,SUPERMARKT,\"-82,10\"\n"
                "28/03/2024,TANKSTELLE,\"-61,35\"\n"
                "29/03/2024,APOTHEKE,\"-12,00\"\n");

    {
        app::AppShell shell(support, std::make_unique<NoDialogs>(), std::make_unique<NoUpdates>());
        shell.endApplication = [] {};
        ui::MainWindow *window = shell.newWindow();
        window->resize(1180, 720);
        window->show();
        ui::ContentView &content = window->content();
        (void)content.bridge().selectProfile(account.id);
        save(*window, output / ("window-" + language + "-empty.png"));
        content.openFile(file);
        save(*window, output / ("window-" + language + "-convert.png"));
        // The hint's fix taken: the amounts read, and the edit waits to be saved.
        if (auto *hints = window->findChild<ui::PreviewHintsView *>(); hints != nullptr && !hints->fixButtons().isEmpty()) {
            qobject_cast<QPushButton *>(hints->fixButtons().front())->click();
            save(*window, output / ("window-" + language + "-fixed.png"));
        }
        content.requestTab(ui::ContentView::DetailTab::mapping);
        save(*window, output / ("window-" + language + "-mapping.png"));
        if (auto *pane = window->findChild<QScrollArea *>(QStringLiteral("mappingPane"))) {
            pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
            save(*window, output / ("window-" + language + "-mapping-lower.png"));
        }
        content.bridge().discardProfileChanges();
        window->close();
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
