// Pictures of the window in the user's language and of the hints' fix buttons:
// ui_language_screenshots OUTPUT_FOLDER. The language follows the locale (LANG), as in the
// application; the pictures are named after it ("window-de-convert.png"). Run under Xvfb with
// QT_QPA_PLATFORM=xcb for the desktop's fonts, or offscreen.
#include "app/app_shell.h"
#include "app/updater.h"
#include "mapping/mapping_profile.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/support/unattended_dialogs.h"
#include "ui/convert/preview_hints.h"
#include "ui/rules/rename_rules_sheet.h"
#include "ui/support/dialogs.h"
#include "ui/support/translation.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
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

// Runs five rounds of events first, because layout and repaint requests can lead to further
// events. A picture that can't be written gives a line on stderr, and the remaining ones are still
// taken.
void save(QWidget &widget, const fs::path &path) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (!widget.grab().toImage().save(QString::fromStdString(path.string())))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    else
        std::printf("%s\n", path.c_str());
}

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which chooses its platform plugin while it is constructed. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_language_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path output = argv[1];
    fs::create_directories(output);
    // Installed before the first window is built, so that its texts are looked up in the
    // translation from the start.
    const bool translated = ui::installTranslation(QLocale::system());
    // The first two letters of the locale name go into the file names: "de_DE" gives "de". Without
    // a translation the window's own texts show, hence "en".
    const std::string language = translated ? QLocale::system().name().left(2).toStdString() : "en";

    std::random_device random;
    // The random number keeps two runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("colvaro-language-shots-" + std::to_string(random()));
    const fs::path support = root / "support";
    fs::create_directories(support);
    mapping::MappingProfile account = mapping::MappingProfile::blank();
    account.name = "Girokonto";
    // Columns count from 0 and match the Date, Description, Amount order of the two files written
    // below.
    account.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::payee}, {2, mapping::QFXField::amount}};
    account.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "EUR"};
    // A card statement in Russian for Quicken, which takes Windows-1252 only: the QFX file box with
    // the institution's fields, and the confirmation with its notes and the closing balance asked.
    mapping::MappingProfile card = account;
    // The copy took over the id of the first profile, and profiles are selected by id further
    // down, so it needs its own. It was copied before the rule is added, so the card has no rename
    // rule.
    card.id = base::Uuid::random();
    card.name = "Karte (Quicken)";
    card.qfxTarget = mapping::QFXTarget::quicken;
    // Balance lines left out by a rule: the rules sheet with its choice of what matching rows get.
    mapping::RenameRule balances;
    balances.id = base::Uuid::random();
    balances.name = "Saldo";
    // Tests column 1, the description. No row of export.csv starts with SALDO, so the rule is
    // there to be seen in the rules sheet and takes nothing out of the preview.
    balances.conditions = {{base::Uuid::random(), 1, "", mapping::RenameOperator::startsWith, "SALDO", ""}};
    balances.skip = true;
    account.renameRules = {balances};
    (void)store::ProfileStore(support).save({account, card});
    // A European export: amounts with a decimal comma, dates that can only be day first in two rows.
    const fs::path file = root / "export.csv";
    // 05/03 reads both ways, but 25/03 and the later ones have no month-first reading. The amounts
    // are quoted because their decimal comma is also the column separator.
    write(file, "Date,Description,Amount\n"
                "05/03/2024,BAECKEREI MUELLER,\"-4,50\"\n"
                "25/03/2024,GEHALT ACME GMBH,\"2.150,00\"\n"
                "26/03/2024,SUPERMARKT,\"-82,10\"\n"
                "28/03/2024,TANKSTELLE,\"-61,35\"\n"
                "29/03/2024,APOTHEKE,\"-12,00\"\n");
    const fs::path cyrillic = root / "karte.csv";
    // Unlike export.csv, this file writes amounts with a decimal point, and its names use letters
    // that Windows-1252 does not have.
    write(cyrillic, "Date,Description,Amount\n"
                    "01/03/2024,\u041F\u043E\u043A\u0443\u043F\u043A\u0430 \u041F\u044F\u0442\u0451\u0440\u043E"
                    "\u0447\u043A\u0430,-1250.40\n"
                    "02/03/2024,\u0417\u0430\u0440\u043F\u043B\u0430\u0442\u0430,85000.00\n");

    {
        app::AppShell shell(support, std::make_unique<NoDialogs>(), std::make_unique<NoUpdates>());
        // Closing the last window must not end the program, as a second shell follows in the next
        // block.
        shell.endApplication = [] {};
        ui::MainWindow *window = shell.newWindow();
        window->resize(1180, 720);
        window->show();
        ui::ContentView &content = window->content();
        (void)content.bridge().selectProfile(account.id);
        // Taken with a profile selected but before any file is opened.
        save(*window, output / ("window-" + language + "-empty.png"));
        content.openFile(file);
        save(*window, output / ("window-" + language + "-convert.png"));
        // The hint's fix taken: the amounts read, and the edit waits to be saved.
        if (auto *hints = window->findChild<ui::PreviewHintsView *>(); hints != nullptr && !hints->fixButtons().isEmpty()) {
            // Clicks the first fix offered. When there are no hints or no buttons, this step and
            // its picture are left out.
            qobject_cast<QPushButton *>(hints->fixButtons().front())->click();
            save(*window, output / ("window-" + language + "-fixed.png"));
        }
        content.requestTab(ui::ContentView::DetailTab::mapping);
        save(*window, output / ("window-" + language + "-mapping.png"));
        if (auto *pane = window->findChild<QScrollArea *>(QStringLiteral("mappingPane"))) {
            // The maximum is the position at which the end of the pane's content is in view.
            pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
            save(*window, output / ("window-" + language + "-mapping-lower.png"));
        }
        // Drops the edit made by the fix button, so that the rules sheet and the next file start
        // from the saved profile.
        content.bridge().discardProfileChanges();
        {
            ui::RenameRulesSheet sheet(content.bridge(), window);
            sheet.resize(ui::RenameRulesSheet::kMinimumWidth, ui::RenameRulesSheet::kMinimumHeight);
            // Opened with show, which returns at once; a modal exec would wait here for a user.
            // The sheet is destroyed at the end of this block, before its parent window.
            sheet.show();
            save(sheet, output / ("window-" + language + "-rules.png"));
            sheet.close();
        }
        content.openFile(cyrillic);
        (void)content.bridge().selectProfile(card.id);
        (void)content.requestTab(ui::ContentView::DetailTab::mapping);
        if (auto *pane = window->findChild<QScrollArea *>(QStringLiteral("mappingPane"))) {
            // Kept so that the window can go back to its usual size for the confirmation that
            // follows.
            const QSize size = window->size();
            window->resize(size.width(), 940); // the pane tall enough for the whole box
            if (auto *box = window->findChild<QWidget *>(QStringLiteral("qfxOutputBox"))) {
                // The three numbers act as proportions: the splitter keeps its own total size and
                // shares out the difference.
                if (auto *split = qobject_cast<QSplitter *>(pane->parentWidget())) split->setSizes({560, 120, 200});
                // The new sizes take effect through events, so the box's position is right to read
                // only after these rounds.
                for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
                // Leaves 150 pixels of content visible above the box: a box at 700 scrolls the
                // pane to 550. The scroll bar limits a negative result to its minimum.
                pane->verticalScrollBar()->setValue(box->mapTo(pane->widget(), QPoint(0, 0)).y() - 150);
                save(*window, output / ("window-" + language + "-qfx-file.png"));
            }
            window->resize(size);
        }
        (void)content.requestTab(ui::ContentView::DetailTab::convert);
        {
            const auto sheet = content.makeConfirmationSheet();
            sheet->show();
            // The sheet has this box and the balance field in some cases only, so both are looked
            // up and passed over when absent.
            if (auto *box = sheet->findChild<QCheckBox *>(QStringLiteral("acknowledgement"))) box->setChecked(true);
            if (auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("closingBalanceField")))
                field->setText(QStringLiteral("248310.55"));
            save(*sheet, output / ("window-" + language + "-confirm.png"));
            sheet->hide();
        }
        // Leaves no unsaved change for the closing window to ask about.
        content.bridge().discardProfileChanges();
        window->close();
    }
    {
        // A first open no profile fits: the proposed mapping with its marks and the proposal's bar.
        const fs::path fresh = root / "fresh";
        // An empty folder of its own: with the profiles saved above in reach, the opening would
        // not show a bare first start.
        fs::create_directories(fresh);
        const fs::path giro = root / "giro.csv";
        // The separator is a semicolon, so decimal commas need no quotes; in 2.150,00 the dot
        // groups thousands.
        write(giro, "Buchungstag;Empfaenger;Verwendungszweck;Betrag (EUR)\n"
                    "01.02.2024;Baeckerei Mueller;Kartenzahlung;-23,45\n"
                    "03.02.2024;Acme GmbH;Gehalt Februar;2.150,00\n"
                    "05.02.2024;Stadtwerke;Abschlag Strom;-80,00\n");
        app::AppShell shell(fresh, std::make_unique<NoDialogs>(), std::make_unique<NoUpdates>());
        shell.endApplication = [] {};
        ui::MainWindow *window = shell.newWindow();
        window->resize(1180, 720);
        window->show();
        window->content().openFile(giro);
        (void)window->content().requestTab(ui::ContentView::DetailTab::mapping);
        save(*window, output / ("window-" + language + "-proposal.png"));
        window->content().bridge().discardProfileChanges();
        window->close();
    }
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that can't be removed does not
    // fail a finished run.
    fs::remove_all(root, ignored);
    return 0;
}
