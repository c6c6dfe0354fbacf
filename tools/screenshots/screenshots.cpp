// Pictures of the window in each of its states, for the documentation and for looking at the
// screens as a user would: ui_screenshots OUTPUT_FOLDER FIXTURES_FOLDER (the Mapping tab's pictures
// come from ui_mapping_walkthrough, see tests/ui/mapping_walkthrough_test.sh)
// Runs on any Qt platform (offscreen by default); every picture is the widget's own rendering.
#include "mapping/mapping_profile.h"
#include "store/app_state_store.h"
#include "store/profile_store.h"
#include "app/app_shell.h"
#include "ui/window/content_view.h"
#include "ui/look/app_colours.h"
#include "ui/support/unattended_dialogs.h"
#include "ui/support/dialogs.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/window/main_window.h"
#include "ui/window/recent_files_menu.h"
#include "ui/window/file_drop.h"
#include "ui/support/qt_dialogs.h"
#include "ui/support/recent_files.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/mapping/formats_group.h"
#include "ui/rules/rename_rules_sheet.h"
#include "app/updater.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QSettings>
#include <QTableView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QPalette>
#include <QStyleFactory>
#include <QTabBar>

#include <cstdio>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace tv;

using NoDialogs = ui::UnattendedDialogs;

using NoUpdates = app::NoUpdater;

// Columns 0, 1 and 2 fit the Date, Description, Amount files written below; files with more
// columns add to the result. The identifiers are the numbers by which a statement is matched to
// the profile, and an empty list leaves nothing to match.
mapping::MappingProfile profile(const std::string &name, std::vector<std::string> identifiers) {
    mapping::MappingProfile p = mapping::MappingProfile::blank();
    p.name = name;
    p.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::payee}, {2, mapping::QFXField::amount}};
    p.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "USD"};
    p.identifiers = std::move(identifiers);
    return p;
}

// Set by main before the first picture; the functions below hand save a bare file name.
fs::path output;

// An empty image can't be saved either, so a picture that was not made shows up as a line on
// stderr. The run then goes on to the next one.
void save(const QImage &image, const char *name) {
    const fs::path path = output / name;
    if (!image.save(QString::fromStdString(path.string()))) std::fprintf(stderr, "could not write %s\n", path.c_str());
    else std::printf("%s\n", path.c_str());
}

// Five rounds, because a handled event such as a resize can post a layout and then a repaint.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Settles first, so callers can change a widget and picture it in the next statement.
QImage grab(QWidget &widget) {
    settle();
    return widget.grab().toImage();
}

// Binary mode keeps the line ends as written on every platform. When the file can't be created the
// function just returns, and opening it later shows the problem in the window.
void writeText(const fs::path &path, const char *text) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    std::fputs(text, out);
    std::fclose(out);
}

// A statement in Russian, with names longer than Quicken takes.
const char *const kCyrillic = "Date,Description,Amount\n"
                              "03/01/2024,\u041F\u043E\u043A\u0443\u043F\u043A\u0430 \u0432 \u043C\u0430\u0433\u0430"
                              "\u0437\u0438\u043D\u0435 \u041F\u044F\u0442\u0451\u0440\u043E\u0447\u043A\u0430 "
                              "\u0443\u043B. \u041B\u0435\u043D\u0438\u043D\u0430 12,-1250.40\n"
                              "03/02/2024,\u0417\u0430\u0440\u043F\u043B\u0430\u0442\u0430 "
                              "\u0437\u0430 \u0444\u0435\u0432\u0440\u0430\u043B\u044C,85000.00\n"
                              "03/04/2024,\u041F\u0435\u0440\u0435\u0432\u043E\u0434 \u043F\u043E "
                              "\u043D\u043E\u043C\u0435\u0440\u0443 \u0442\u0435\u043B\u0435\u0444\u043E\u043D\u0430 "
                              "+7 912 000-00-00,-3000.00\n";

// The Mapping tab scrolled to the QFX file's settings, and the confirmation of the Cyrillic file
// under the profile's settings (its notes; with `balance`, a closing balance typed).
void qfxFilePictures(ui::MainWindow &window, const mapping::MappingProfile &profile, const fs::path &file,
                     const char *mappingName, const char *confirmName, const char *balance = nullptr) {
    // The profile is selected after the file is open, so that it holds whatever profile the
    // opening itself settled on.
    window.content().openFile(file);
    (void)window.content().bridge().selectProfile(profile.id);
    // Without a mapping name the tab is not visited and just the confirmation is pictured.
    if (mappingName != nullptr && window.content().requestTab(ui::ContentView::DetailTab::mapping)) {
        // Restored below, so that later pictures from the same window keep the usual size.
        const QSize size = window.size();
        window.resize(size.width(), 940); // the pane tall enough for the whole box
        auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("mappingPane"));
        auto *box = window.findChild<QWidget *>(QStringLiteral("qfxOutputBox"));
        if (scroll != nullptr && box != nullptr) {
            // The numbers are proportions, as the splitter adapts them to the height it has. The
            // first is largest, to give most of the room to the first part.
            if (auto *split = qobject_cast<QSplitter *>(scroll->parentWidget())) split->setSizes({560, 120, 200});
            // Resizing takes effect through events; reading the box's position before they run
            // would give its old place.
            settle();
            // The account settings above the box, in view with it.
            scroll->verticalScrollBar()->setValue(box->mapTo(scroll->widget(), QPoint(0, 0)).y() - 150);
            save(grab(window), mappingName);
            // Back to the top, so that the next visit to the tab does not start in the middle.
            scroll->verticalScrollBar()->setValue(0);
        }
        window.resize(size);
        (void)window.content().requestTab(ui::ContentView::DetailTab::convert);
    }
    // Built last, so that it reflects the file and the profile chosen above. It is a separate
    // window, and closing it is left to its owner going out of scope.
    const auto sheet = window.content().makeConfirmationSheet();
    sheet->show();
    // The confirmation has this box just in some cases, so a sheet without it is pictured as it
    // is.
    if (auto *box = sheet->findChild<QCheckBox *>("acknowledgement")) box->setChecked(true);
    if (balance != nullptr)
        if (auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("closingBalanceField")))
            field->setText(QString::fromUtf8(balance));
    save(grab(*sheet), confirmName);
}

// The window with File > Open Recent open over it, as a user sees it.
QImage withRecentMenu(ui::MainWindow &window) {
    // Menus are windows of their own and missing from the main window's grab. So both are opened
    // with popup, which does not block, rendered separately and painted where they stand.
    auto *menu = window.menuBar()->findChild<ui::RecentFilesMenu *>(QStringLiteral("openRecentMenu"));
    // Takes the first entry of the menu bar as the File menu. With an empty menu bar value(0)
    // gives a null pointer, and the plain window is returned below.
    QMenu *file = window.menuBar()->actions().value(0) ? window.menuBar()->actions().value(0)->menu() : nullptr;
    if (menu == nullptr || file == nullptr) return grab(window);
    // Opened at the lower left corner of its entry in the menu bar, where a click would put it.
    file->popup(window.mapToGlobal(window.menuBar()->actionGeometry(window.menuBar()->actions().value(0)).bottomLeft()));
    settle();
    // The File menu has to be open and settled first, because the place of its entry is needed to
    // put the submenu to the right of it.
    menu->popup(file->mapToGlobal(file->actionGeometry(menu->menuAction()).topRight()));
    settle();
    QImage picture = grab(window);
    QPainter painter(&picture);
    // A popup's position is given in screen coordinates, so it is converted to the window's before
    // drawing.
    painter.drawImage(window.mapFromGlobal(file->pos()), file->grab().toImage());
    painter.drawImage(window.mapFromGlobal(menu->pos()), menu->grab().toImage());
    painter.end();
    // The submenu goes first, then the menu it hangs from, which leaves the window clean for the
    // next picture.
    menu->hide();
    file->hide();
    return picture;
}

// What a window says to a picture dropped on it.
QImage refusedDrop(ui::MainWindow &window, const fs::path &picture) {
    // Carries just a file address, as a drag from a file manager does; no picture of that name is
    // written during the run.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string()))});
    const auto verdict = ui::judgeDrop(&data);
    const auto *refused = std::get_if<ui::RefusedDrop>(&verdict);
    // Any other verdict returns an empty image, which save reports as not written.
    if (refused == nullptr) return {};
    auto box = ui::makeProblemMessage(&window, refused->text, refused->detail);
    // Shown without blocking, so that the picture can be taken while the message is open.
    box->show();
    QImage shot = grab(*box);
    box->hide();
    return shot;
}

// Three kinds of entry for Open Recent: files there and one gone.
void seedRecentFiles(const fs::path &root, const fs::path &file, const fs::path &clean) {
    // Starts from an empty list, so that files opened earlier in the run do not show up in the
    // menu.
    ui::clearRecentFiles();
    // No file of this name is created in the run, which makes it the entry that is gone.
    ui::rememberRecentFile(root / "statement-march.csv");
    ui::rememberRecentFile(clean);
    ui::rememberRecentFile(file);
}

// One application with unattended dialogs and no updates. Each call of window opens a further
// window in the same shell, so the returned reference must not outlive this object.
struct Shell {
    explicit Shell(const fs::path &support)
        : shell(support, std::make_unique<NoDialogs>(), std::make_unique<NoUpdates>()) {
        // Several of these shells follow one another in one process, so closing a window must not
        // end it.
        shell.endApplication = [] {};
    }
    ui::MainWindow &window() {
        ui::MainWindow *w = shell.newWindow();
        w->resize(1180, 720);
        w->show();
        return *w;
    }
    app::AppShell shell;
};

// Makes a rule with a single condition. With skip set, matching rows are left out; otherwise payee
// replaces their name. The rule and its condition each get a new id.
mapping::RenameRule rule(const std::string &name, int column, mapping::RenameOperator op, const std::string &value,
                         bool skip, const std::string &payee = {}) {
    mapping::RenameRule r;
    r.id = base::Uuid::random();
    r.name = name;
    r.conditions = {{base::Uuid::random(), column, "", op, value, ""}};
    r.payeeTemplate = payee;
    r.skip = skip;
    return r;
}

// Habits of bank files: balance lines and a pending row left out by rules (the sheet and the
// preview), an indicator whose empty cell is a charge with dates that read both ways (the Formats
// group), rows a workbook hides (the grid). `suffix` tells the light pictures from the dark ones.
void bankHabitsPictures(const fs::path &support, const fs::path &root, const fs::path &fixtures,
                        const std::string &suffix) {
    // Puts the suffix before the extension: "grid-hidden-rows" and "-dark" give
    // "grid-hidden-rows-dark.png". The returned string lives until the end of the full statement,
    // long enough for c_str in a call.
    const auto name = [&](const char *base) { return std::string(base) + suffix + ".png"; };
    const fs::path balances = root / "balances.csv";
    // The rules below leave out three of the six rows: both Saldo lines and the one without an
    // amount. The figures add up: 2,410.35 - 4.50 + 1,250.00 - 82.10 = 3,573.75.
    writeText(balances, "Date,Description,Amount\n"
                        "12/31/2023,Saldo iniziale,\"2,410.35\"\n"
                        "01/05/2024,COFFEE SHOP,-4.50\n"
                        "01/06/2024,PAYROLL ACME,\"1,250.00\"\n"
                        "01/07/2024,GROCER,-82.10\n"
                        "01/08/2024,PENDING CARD PAYMENT,\n"
                        "01/31/2024,Saldo finale,\"3,573.75\"\n");
    auto account = profile("Conto corrente", {});
    account.renameRules = {rule("Balances", 1, mapping::RenameOperator::startsWith, "Saldo", true),
                           rule("Pending", 2, mapping::RenameOperator::isEmpty, "", true),
                           rule("Coffee", 1, mapping::RenameOperator::contains, "COFFEE", false, "Coffee")};
    // Index 0 is the Balances rule, so the order of the list above matters here.
    account.renameRules[0].payeeTemplate = "{Description}"; // set aside, greyed
    (void)store::ProfileStore(support).save({account});
    {
        Shell shell(support);
        ui::MainWindow &window = shell.window();
        window.content().openFile(balances);
        (void)window.content().bridge().selectProfile(account.id);
        save(grab(window), name("preview-left-out").c_str());
        // Shares the window's bridge, so it shows the rules of the profile selected there.
        ui::RenameRulesSheet sheet(window.content().bridge(), &window);
        sheet.resize(ui::RenameRulesSheet::kMinimumWidth, ui::RenameRulesSheet::kMinimumHeight);
        sheet.show();
        save(grab(sheet), name("rename-rules-leave-out").c_str());
        sheet.close();
        window.close();
    }
    {
        // A card statement from a user who writes dates day first.
        const QLocale previous;
        // Set before the shell and its window exist, so that all they read from the default locale
        // is French. The copy taken above holds the earlier default, which is put back at the end
        // of the block.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const fs::path card = root / "carte.csv";
        // 02/05 and 03/05 are valid in both orders and 05/05 is the same day in either, so the
        // rows themselves can't settle the order.
        writeText(card, "Date,Description,Amount,Sign\n"
                        "02/05/2024,CAFE DE FLORE,4.50,\n"
                        "03/05/2024,BOULANGERIE,3.10,\n"
                        "05/05/2024,REMBOURSEMENT,10.00,CR\n");
        auto visa = profile("Carte Visa", {});
        // A fourth column on top of the three that the helper sets.
        visa.columnMappings[3] = mapping::QFXField::debitCreditIndicator;
        // The first two rows have an empty Sign cell and so become charges of 4.50 and 3.10, while
        // CR marks the refund of 10.00.
        visa.amountFormat.emptyIndicator = mapping::EmptyIndicator::debit;
        (void)store::ProfileStore(support).save({visa});
        Shell shell(support);
        ui::MainWindow &window = shell.window();
        window.content().openFile(card);
        (void)window.content().bridge().selectProfile(visa.id);
        (void)window.content().requestTab(ui::ContentView::DetailTab::mapping);
        settle();
        if (auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("mappingPane")))
            if (auto *formats = window.findChild<QWidget *>(QStringLiteral("amountFormatGroup"))) {
                scroll->verticalScrollBar()->setValue(formats->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
                save(grab(window), name("formats-day-first").c_str());
                // A pattern that names no day, refused where it is typed.
                auto *group = static_cast<ui::FormatsGroup *>(formats);
                // Relies on the last entry being the one for a pattern typed by hand. Setting the
                // index does not send activated, so the next line does.
                group->dateFormatPicker()->setCurrentIndex(group->dateFormatPicker()->count() - 1);
                emit group->dateFormatPicker()->activated(group->dateFormatPicker()->count() - 1);
                group->datePatternField()->setText(QStringLiteral("MMMM yyyy"));
                // setText clears the modified mark and does not send editingFinished, so both are
                // supplied here to look like a user who typed and left the field.
                group->datePatternField()->setModified(true);
                emit group->datePatternField()->editingFinished();
                save(grab(window), name("formats-pattern-refused").c_str());
            }
        window.close();
        // Put back so that the following pictures do not depend on French settings.
        QLocale::setDefault(previous);
    }
    {
        const auto card = profile("Card", {});
        (void)store::ProfileStore(support).save({card});
        Shell shell(support);
        ui::MainWindow &window = shell.window();
        // Comes from the fixtures folder given on the command line, since a workbook can't be
        // written as plain text like the other samples.
        window.content().openFile(fixtures / "xlsx" / "hidden_rows.xlsx");
        (void)window.content().bridge().selectProfile(card.id);
        save(grab(window), name("grid-hidden-rows").c_str());
        window.close();
    }
    (void)store::ProfileStore(support).save({});
}

// A first open of a bank's export no profile fits: the proposed mapping on the Convert tab (the
// unsure date order named under the preview) and its marks on the Mapping tab.
void firstOpenPictures(const fs::path &root, const std::string &suffix) {
    const auto name = [&](const char *base) { return std::string(base) + suffix + ".png"; };
    // One folder per suffix, "first-open" and "first-open-dark", so that nothing stored by the
    // light pass can turn the dark one into a second open.
    const fs::path support = root / ("first-open" + suffix);
    fs::create_directories(support);
    const fs::path giro = root / "giro.csv";
    // The header is the third line, below a title and an empty line. Amounts have no sign; Af or
    // Bij in the fourth column carries the direction. The days run from 01 to 11 and the month is
    // 02, so each date can be read in both orders.
    writeText(giro, "Rekeningoverzicht NL01BANK0123456789\n\n"
                    "Datum;Naam / Omschrijving;Tegenrekening;Af Bij;Bedrag (EUR);Mededelingen\n"
                    "01-02-2024;Albert Heijn 1234;NL02ABNA0123456789;Af;23,45;Betaalautomaat 01-02\n"
                    "03-02-2024;Werkgever BV;NL03RABO0123456789;Bij;2.150,00;Salaris februari\n"
                    "05-02-2024;NS Reizigers;NL04INGB0123456789;Af;12,80;Betaalautomaat 05-02\n"
                    "07-02-2024;Woonstichting Huur;NL05TRIO0123456789;Af;950,00;Incasso huur maart\n"
                    "09-02-2024;Bol.com;NL06BUNQ0123456789;Af;34,99;iDEAL betaling\n"
                    "11-02-2024;J. de Vries;NL07ASNB0123456789;Bij;20,00;Terugbetaling etentje\n");
    Shell shell(support);
    ui::MainWindow &window = shell.window();
    // Taller than the size the helper gives, for more of the tab in one picture.
    window.resize(1180, 820);
    window.content().openFile(giro);
    save(grab(window), name("first-open-convert").c_str());
    (void)window.content().requestTab(ui::ContentView::DetailTab::mapping);
    save(grab(window), name("first-open-mapping").c_str());
    if (auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("mappingPane")))
        if (auto *formats = window.findChild<QWidget *>(QStringLiteral("amountFormatGroup"))) {
            scroll->verticalScrollBar()->setValue(formats->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
            save(grab(window), name("first-open-formats").c_str());
        }
    window.close();
}

} // namespace

int main(int argc, char **argv) {
    // Has to happen before QApplication is constructed, as that loads the platform plugin. A
    // platform set by the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_screenshots OUTPUT_FOLDER FIXTURES_FOLDER\n");
        return 2;
    }
    output = argv[1];
    // What the windows remember goes to the run's own folder, not the user's.
    std::random_device seed;
    const fs::path settings = fs::temp_directory_path() / ("colvaro-shot-settings-" + std::to_string(seed()));
    // Affects settings objects created afterwards, so it must stay ahead of the first window.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settings.string()));
    const fs::path fixtures = argv[2];
    fs::create_directories(output);
    std::random_device random;
    const fs::path root = fs::temp_directory_path() / ("colvaro-shots-" + std::to_string(random()));
    const fs::path support = root / "support";
    fs::create_directories(support);
    // The three profiles differ in their identifiers: this number stands in the first row of
    // clean.csv, that of Savings does not, and the last profile has none.
    const auto checking = profile("Everyday Checking", {"4111111111111111"});
    const auto savings = profile("Savings", {"9999888877776666"});
    const auto plain = profile("Card without identifiers", {});
    (void)store::ProfileStore(support).save({checking, savings, plain});
    const fs::path file = fixtures / "flow" / "checking.csv";
    // Everything exportable, with the card number of the checking account.
    const fs::path clean = root / "clean.csv";
    {
        std::FILE *out = std::fopen(clean.c_str(), "wb");
        std::fputs("Date,Description,Amount\n"
                   "01/05/2024,COFFEE SHOP CARD 4111111111111111,-4.50\n"
                   "01/06/2024,PAYROLL ACME,1250.00\n"
                   "02/10/2024,GROCER,-82.10\n",
                   out);
        std::fclose(out);
    }
    {
        Shell shell(support);
        ui::MainWindow &window = shell.window();
        // Pictured before any file is opened.
        save(grab(window), "empty.png");
        // This file is never created, so opening it brings up the error state; the next opening
        // has to recover from it.
        window.content().openFile(root / "statement-missing.xlsx");
        save(grab(window), "error.png");
        window.content().openFile(file);
        // One row excluded, so that both states of the Exclude box show.
        window.content().bridge().setRowExcluded(0, true);
        save(grab(window), "file-open.png");
        // Called after the files above were opened, so that the list holds just the three seeded
        // entries when the menu is pictured.
        seedRecentFiles(root, file, clean);
        save(withRecentMenu(window), "open-recent.png");
        save(refusedDrop(window, root / "IMG_2041.png"), "drop-refused.png");

        // The confirmation for each verdict, from the clean file.
        window.content().openFile(clean);
        // Pairs a picture's name with the profile to select. The pointers refer to the profiles
        // above, which live until main returns.
        struct Verdict {
            const char *name;
            const mapping::MappingProfile *selected;
        };
        const Verdict verdicts[] = {{"confirm-confirmed.png", &checking},
                                    {"confirm-conflict.png", &savings},
                                    {"confirm-unverified.png", &plain}};
        for (const auto &verdict : verdicts) {
            (void)window.content().bridge().selectProfile(verdict.selected->id);
            // A new sheet for each pass, made after the selection changes and destroyed at the end
            // of the pass.
            const auto sheet = window.content().makeConfirmationSheet();
            sheet->show();
            save(grab(*sheet), verdict.name);
        }
        // Missing: the profile's identifier is not in the file.
        auto missing = savings;
        missing.identifiers = {"5555444433332222"};
        // Puts the altered copy into the window's flow without saving it, so the stored Savings
        // profile keeps its number. The change is discarded before the window closes.
        window.content().bridge().setSelectedProfile(missing);
        {
            const auto sheet = window.content().makeConfirmationSheet();
            sheet->show();
            if (auto *box = sheet->findChild<QCheckBox *>("acknowledgement")) box->setChecked(true);
            save(grab(*sheet), "confirm-missing.png");
        }
        window.content().bridge().discardProfileChanges();
        window.close();
    }
    {
        // A card export with a running balance (one row missing): its confirmation, and the
        // Mapping tab's account settings for the card.
        auto card = profile("Rewards Card", {"4111111111111111"});
        // A card has no bank number, so the first value stays empty and the card number takes the
        // place of the account number.
        card.accountSettings = {"", "4111111111111111", mapping::AccountType::creditCard, "USD"};
        // The fourth column holds the running balance, in addition to the three set by the helper.
        card.columnMappings[3] = mapping::QFXField::balance;
        card.amountFormat.flipSign = true;
        (void)store::ProfileStore(support).save({checking, savings, plain, card});
        Shell shell(support);
        ui::MainWindow &window = shell.window();
        window.content().openFile(fixtures / "cli" / "card_statement.csv");
        (void)window.content().bridge().selectProfile(card.id);
        save(grab(window), "card-balance-preview.png");
        {
            const auto sheet = window.content().makeConfirmationSheet();
            sheet->show();
            save(grab(*sheet), "confirm-card-balance.png");
        }
        (void)window.content().requestTab(ui::ContentView::DetailTab::mapping);
        save(grab(window), "mapping-card-columns.png");
        if (auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("mappingPane"))) {
            // Multiplies before dividing, because 2 / 3 in whole numbers is 0: a maximum of 900
            // gives 600.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * 2 / 3);
            save(grab(window), "mapping-card-settings.png");
        }
        window.close();
        (void)store::ProfileStore(support).save({checking, savings, plain});
    }
    // The QFX file's settings: a statement in Russian refused in Windows-1252 under Quicken's rules
    // without the institution, and written in Latin letters with the institution set.
    const fs::path cyrillic = root / "cyrillic.csv";
    writeText(cyrillic, kCyrillic);
    // Keeps the text setting of a blank profile and names no institution, whereas the second
    // profile sets both; the same file is then confirmed under each.
    auto refused = profile("Roubles Card", {});
    refused.qfxTarget = mapping::QFXTarget::quicken;
    auto latin = profile("Roubles Card (Quicken)", {});
    latin.qfxText = mapping::QFXText::latin;
    latin.qfxTarget = mapping::QFXTarget::quicken;
    latin.accountSettings.fiOrg = "Example Bank";
    latin.accountSettings.fiId = "10898";
    (void)store::ProfileStore(support).save({checking, savings, plain, refused, latin});
    {
        Shell shell(support);
        ui::MainWindow &window = shell.window();
        // Without a mapping name, just the confirmation is pictured; the second call gives both
        // pictures and types a closing balance.
        qfxFilePictures(window, refused, cyrillic, nullptr, "confirm-file-notes.png");
        qfxFilePictures(window, latin, cyrillic, "mapping-qfx-file.png", "confirm-closing-balance.png", "248310.55");
        window.close();
    }
    {
        // Two windows, each with its own file and flow.
        Shell shell(support);
        ui::MainWindow &first = shell.window();
        // Both windows belong to the same shell, and each opens its own file below.
        ui::MainWindow &second = shell.window();
        first.resize(900, 620);
        second.resize(900, 620);
        first.content().openFile(file);
        second.content().openFile(clean);
        const QImage a = grab(first);
        const QImage b = grab(second);
        // Leaves a gap of 24 pixels and sets the second window 40 pixels lower. Two windows of 900
        // by 620 need 1824 by 660 at a pixel ratio of 1.
        QImage both(a.width() + b.width() + 24, std::max(a.height(), b.height()) + 40, QImage::Format_RGB32);
        // A new QImage has undefined contents, so the gap and the uncovered corners must be
        // painted.
        both.fill(QColor(60, 60, 60));
        QPainter painter(&both);
        painter.drawImage(0, 0, a);
        painter.drawImage(a.width() + 24, 40, b);
        // The painter must let go of the image before it is saved.
        painter.end();
        save(both, "two-windows.png");
        first.close();
        second.close();
    }
    // These pictures store their own profiles over and over, so they get a separate folder; the
    // support folder must keep the profiles that the dark pictures select again.
    const fs::path habits = root / "habits";
    fs::create_directories(habits);
    bankHabitsPictures(habits, root, fixtures, "");
    firstOpenPictures(root, "");
    {
        // A dark palette: the red, orange and secondary texts must still read.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Applies to the whole application and is not undone, so the dark pictures come after all
        // the light ones.
        QApplication::setPalette(ui::pictureDarkPalette());
        // A new shell on the same support folder, so refused and latin can again be selected by
        // id.
        Shell shell(support);
        ui::MainWindow &window = shell.window();
        window.content().openFile(file);
        window.content().bridge().setRowExcluded(0, true);
        save(grab(window), "file-open-dark.png");
        qfxFilePictures(window, refused, cyrillic, nullptr, "confirm-file-notes-dark.png");
        qfxFilePictures(window, latin, cyrillic, "mapping-qfx-file-dark.png", "confirm-closing-balance-dark.png",
                        "248310.55");
        // The list is not seeded again; it shows what the run has remembered up to here.
        save(withRecentMenu(window), "open-recent-dark.png");
        save(refusedDrop(window, root / "IMG_2041.png"), "drop-refused-dark.png");
        // Comes after the other pictures of this window, because it replaces the open file with
        // the error state.
        window.content().openFile(root / "statement-missing.xlsx");
        save(grab(window), "error-dark.png");
        window.close();
        bankHabitsPictures(habits, root, fixtures, "-dark");
        firstOpenPictures(root, "-dark");
    }
    std::error_code ignored;
    // Both removals ignore errors, so leftovers in the temporary folder do not turn a finished run
    // into a failure.
    fs::remove_all(root, ignored);
    fs::remove_all(settings, ignored);
    return 0;
}
