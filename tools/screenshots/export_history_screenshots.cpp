// Pictures of the export history in the window, light and dark: a month exported, then the next
// month's file overlapping it (one row exported before, left out and counted) with its
// confirmation, and the same file again, every row exported before.
// ui_export_history_screenshots OUTPUT_FOLDER; a temporary data folder is used.
#include "app/app_shell.h"
#include "app/updater.h"
#include "mapping/mapping_profile.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/look/app_colours.h"
#include "ui/support/unattended_dialogs.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/support/dialogs.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace tv;

// Set once by main before pictures runs; save joins each picture's name to it.
fs::path output;

using Answers = ui::UnattendedDialogs;

using NoUpdates = app::NoUpdater;

// Handling one event can post others, such as a layout followed by a repaint, so several rounds
// run before a widget is pictured.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The widget renders itself into the picture, so nothing is read from the screen. A picture that
// can't be written is reported on stderr and the run goes on.
void save(QWidget &widget, const std::string &name) {
    settle();
    const fs::path path = output / name;
    if (!widget.grab().save(QString::fromStdString(path.string())))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    else
        std::printf("%s\n", path.c_str());
}

void write(const fs::path &path, const char *text) { std::ofstream(path, std::ios::binary) << text; }

// The rows of 03/28 and 03/30 stand in kApril character for character; change them in both texts
// or the overlap is gone.
const char *const kMarch = "Date,Description,Amount\n"
                           "03/02/2026,GROCER ON MAIN ST,-82.10\n"
                           "03/05/2026,PAYROLL ACME,2450.00\n"
                           "03/28/2026,CITY WATER,-41.75\n"
                           "03/30/2026,COFFEE HOUSE,-4.50\n";
// A download that overlaps March by two rows.
const char *const kApril = "Date,Description,Amount\n"
                           "03/28/2026,CITY WATER,-41.75\n"
                           "03/30/2026,COFFEE HOUSE,-4.50\n"
                           "04/01/2026,RENT APRIL,-1450.00\n"
                           "04/03/2026,BOOKSHOP,-23.90\n"
                           "04/05/2026,PAYROLL ACME,2450.00\n";

void pictures(const fs::path &data, const fs::path &work, const std::string &suffix) {
    mapping::MappingProfile profile = mapping::MappingProfile::blank();
    profile.name = "Everyday Checking";
    profile.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::payee}, {2, mapping::QFXField::amount}};
    profile.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "USD"};
    // The light and the dark pass share this folder, so what the first one stored must go before
    // the second starts, or March would not begin as a new export.
    fs::remove_all(data);
    fs::create_directories(data);
    (void)store::ProfileStore(data).save({profile});
    write(work / "march.csv", kMarch);
    write(work / "april.csv", kApril);

    auto answers = std::make_unique<Answers>();
    // The reference is taken before the pointer moves into the shell. The object itself stays put,
    // so the destination can still be changed between the two exports.
    Answers &answered = *answers;
    app::AppShell shell(data, std::move(answers), std::make_unique<NoUpdates>());
    ui::MainWindow *window = shell.newWindow();
    window->resize(1100, 640);
    window->show();
    ui::ContentView &content = window->content();
    // Accepts the confirmation without showing it, as nobody is there to press a button.
    content.runSheet = [](QWidget &) { return static_cast<int>(QDialog::Accepted); };
    content.openFile(work / "march.csv");
    (void)content.bridge().selectProfile(profile.id);
    answered.destination = work / "march.qfx";
    content.exportClicked();

    // March must be exported by now, since the two repeated rows are recognised by that export.
    content.openFile(work / "april.csv");
    save(*window, "history-overlap" + suffix + ".png");
    {
        // This sheet is built for the picture alone; the export below goes through runSheet
        // instead.
        const auto sheet = content.makeConfirmationSheet();
        sheet->show();
        save(*sheet, "history-confirm" + suffix + ".png");
    }
    answered.destination = work / "april.qfx";
    content.exportClicked();
    // Of the file's five rows, two went out with March and three with the export just made.
    content.openFile(work / "april.csv");
    save(*window, "history-all-exported" + suffix + ".png");
    window->close();
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_export_history_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    output = argv[1];
    fs::create_directories(output);
    // Deletes the folder and its contents when main returns.
    QTemporaryDir temporary;
    const fs::path root = temporary.path().toStdString();
    fs::create_directories(root / "work");
    pictures(root / "data", root / "work", "");

    // Style and palette hold for the whole application, so the light pictures come first. Fusion
    // draws from the palette, which a native style may partly ignore.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(ui::pictureDarkPalette());
    pictures(root / "data", root / "work", "-dark");
    return 0;
}
