// The window in the user's language: the German and French translations built into the program,
// chosen by the locale, with English (the texts' own language) when the locale has none. The
// core's texts the window shows (statuses, the summary, hints) are translated too.
#include "scripted_dialogs.h"

#include "flow/flow_test_support.h"

#include "app/app_shell.h"
#include "app/updater.h"
#include "store/profile_store.h"
#include "ui/bridge/flow_bridge.h"
#include "flow/preview_summary.h"
#include "mapping/field_template.h"
#include "mapping/work_limits.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/convert/preview_hints.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/support/confirmation_texts.h"
#include "ui/support/core_texts.h"
#include "flow/file_findings.h"
#include "store/profile_matcher.h"
#include "ui/support/translation.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"
#include "ui/window/recent_files_menu.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>

#include <gtest/gtest.h>

namespace tv::ui::testing {
namespace {

using mapping::MappingProfile;
using mapping::QFXField;

using NoUpdates = app::NoUpdater;

// One locale and the texts the window must show in it. The strings are UTF-8, because they are
// compared with QString::toStdString(), which gives UTF-8. The instances are filled by position,
// so a new field has to go into the same place in each Language{...} below. Instances made by
// localeOnly() have null texts, so tests run with those may read only the locale.
struct Language {
    const char *locale;
    // The result installTranslation() must return: true when a translation was found for the
    // locale, false for "C", where the texts stay in their own English.
    bool translated;
    const char *fileMenu, *editMenu, *openButton, *convertTab, *mappingTab, *status, *summaryStart, *hintStart,
        *fixButton;
};

// Runs the application on two temporary folders, so profiles and input files come only from the
// test itself. Each test installs its language before it builds the shell, and TearDown puts
// English back, since an installed translation belongs to the process and not to one test.
class WindowLanguageTest : public ::testing::TestWithParam<Language> {
protected:
    void TearDown() override {
        for (MainWindow *w : shell->windows()) {
            // Edits are dropped before the close, so the window has no pending profile changes
            // when it is asked to close.
            w->content().bridge().discardProfileChanges();
            w->close();
        }
        // Objects passed to deleteLater() are normally deleted by a running event loop, and the
        // test has none. Sending the deferred deletes by hand destroys them while the shell still
        // exists; resetting the shell first would turn that order round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        // The other tests read the English texts.
        installTranslation(QLocale::c());
    }

    // The support folder is the one given to the shell and holds the stored profiles.
    flow::test::TempFolder support;
    // Holds the CSV files the tests open, apart from the application's own data.
    flow::test::TempFolder work;
    // Declared after the folders: members are destroyed in reverse order, so even without the
    // reset in TearDown the shell would go before the folders it works in.
    std::unique_ptr<app::AppShell> shell;
};

// Follows one file through the whole window: a stored profile is selected, the file is opened with
// it, and then menus, tabs, status cell, summary and hint are compared with the expected texts.
// The language is installed first, so the widgets are already built with it.
TEST_P(WindowLanguageTest, WindowSpeaksTheLocalesLanguage) {
    const Language &l = GetParam();
    EXPECT_EQ(l.translated, installTranslation(QLocale(QString::fromLatin1(l.locale))));

    // The column numbers start at 0, so 0, 1 and 2 are Date, Description and Amount of the file
    // below. The id that blank() gave the profile is used again further down to select it, so the
    // stored profile must keep it.
    MappingProfile saved = MappingProfile::blank();
    saved.name = "Konto";
    saved.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    ASSERT_TRUE(store::ProfileStore(support.path()).save({saved}).has_value());
    // Amounts with a decimal comma: the hint and its button.
    flow::test::writeFile(work.path() / "file.csv",
                          "Date,Description,Amount\n01/05/2024,SHOP,\"-4,50\"\n01/06/2024,PAYROLL,\"1.250,00\"\n"
                          "01/07/2024,CAFE,12\n");
    // The profile is on disk before the shell is built on the same folder. The shell takes
    // ownership of the dialogs and the updater.
    shell = std::make_unique<app::AppShell>(support.path(), std::make_unique<ScriptedDialogs>(),
                                            std::make_unique<NoUpdates>());
    MainWindow *window = shell->newWindow();
    window->show();
    ContentView &content = window->content();
    // Selected before the file is opened, so that the preview is made with this profile's columns.
    // If the selection failed, the later checks would say nothing about the language.
    ASSERT_TRUE(content.bridge().selectProfile(saved.id));
    content.openFile(work.path() / "file.csv");

    // The title is the same in each of the three locales: it is a name and not a translated text.
    EXPECT_EQ("Colvaro", window->windowTitle().toStdString());
    const QList<QAction *> menus = window->menuBar()->actions();
    // Stops here if there are fewer than two menus, since the next lines index 0 and 1 directly.
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(l.fileMenu, menus[0]->text().toStdString());
    EXPECT_EQ(l.editMenu, menus[1]->text().toStdString());
    EXPECT_EQ(l.openButton, content.openButton()->text().toStdString());
    EXPECT_EQ(l.convertTab, content.tabBar()->tabText(0).toStdString());
    EXPECT_EQ(l.mappingTab, content.tabBar()->tabText(1).toStdString());

    // The cells are read from the table's model, so the check does not depend on what is painted
    // or scrolled into view. Indexes start at 0: row 2 is the third data row, and column 5 holds
    // the status.
    const QAbstractItemModel &rows = *content.previewView()->table()->model();
    // The third row reads (12), the first two do not.
    EXPECT_EQ(l.status, rows.index(2, 5).data().toString().toStdString());
    EXPECT_TRUE(content.previewView()->summaryLabel()->text().startsWith(QString::fromUtf8(l.summaryStart)))
        << content.previewView()->summaryLabel()->text().toStdString();
    // The hint about the amounts has to come first. The quoted "-4,50" and "1.250,00" cause it,
    // while 12 reads the same with either decimal sign.
    PreviewHintsView *hints = content.previewView()->hintsView();
    ASSERT_FALSE(hints->texts().isEmpty());
    EXPECT_TRUE(hints->texts().front().startsWith(QString::fromUtf8(l.hintStart))) << hints->texts().front().toStdString();
    // Exactly one fix is offered, for the decimal comma. A second button here would mean that
    // another hint had found something to repair in the file.
    ASSERT_EQ(1, hints->fixButtons().size());
    EXPECT_EQ(l.fixButton, qobject_cast<QPushButton *>(hints->fixButtons().front())->text().toStdString());
}

// Dates without a year: the hint names the years they were read in, worded in the window.
TEST_P(WindowLanguageTest, YearlessDatesHint_IsInTheLocalesLanguage) {
    // The saved profile, the file and the window are set up as in the test above, but the amounts
    // use a decimal point and the dates carry no year.
    const Language &l = GetParam();
    installTranslation(QLocale(QString::fromLatin1(l.locale)));
    MappingProfile saved = MappingProfile::blank();
    saved.name = "Konto";
    saved.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    // The pattern has no year, so 01/01 and 12/31 can only be read by supplying one, and that is
    // what brings up the hint.
    saved.dateFormat.pattern = "MM/dd";
    ASSERT_TRUE(store::ProfileStore(support.path()).save({saved}).has_value());
    flow::test::writeFile(work.path() / "file.csv", "Date,Description,Amount\n01/01,SHOP,-4.50\n12/31,CAFE,12\n");
    shell = std::make_unique<app::AppShell>(support.path(), std::make_unique<ScriptedDialogs>(),
                                            std::make_unique<NoUpdates>());
    MainWindow *window = shell->newWindow();
    ContentView &content = window->content();
    ASSERT_TRUE(content.bridge().selectProfile(saved.id));
    content.openFile(work.path() / "file.csv");

    // Only the start of the hint is expected. The years follow it and are left out, so the test
    // does not depend on which ones were chosen. The locale is compared as a string_view because
    // == on two const char pointers would compare addresses and not letters.
    const char *start = std::string_view(l.locale) == "de_DE"   ? "Die Daten haben kein Jahr: Sie wurden "
                        : std::string_view(l.locale) == "fr_FR" ? "Les dates n’ont pas d’année : elles ont été lues en "
                                                                : "The dates have no year: they were read in ";
    // Kept in one list so that begin() and end() below belong to the same object. The hint may
    // stand at any position among the others.
    const QStringList texts = content.previewView()->hintsView()->texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const QString &text) { return text.startsWith(QString::fromUtf8(start)); }))
        << texts.join(QStringLiteral(" | ")).toStdString();
}

// The values follow the order of Language's fields. In each language the summary counts 3 rows
// with 1 to export, because two of the three amounts in the test's file cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Locales, WindowLanguageTest,
    ::testing::Values(
        Language{"de_DE", true, "&Datei", "&Bearbeiten", "xlsx oder csv öffnen…", "Umwandeln", "Zuordnung",
                 "Enthalten", "3 Zeilen · 1 werden exportiert", "Einige Beträge konnten nicht gelesen werden.",
                 "Dezimalkomma verwenden"},
        Language{"fr_FR", true, "&Fichier", "&Édition", "Ouvrir un xlsx ou csv…", "Convertir", "Correspondance",
                 "Incluse", "3 lignes · 1 seront exportées", "Certains montants n’ont pas pu être lus.",
                 "Utiliser : virgule décimale"},
        Language{"C", false, "&File", "&Edit", "Open xlsx or csv…", "Convert", "Mapping", "Included",
                 "3 rows · 1 will be exported", "Some amounts could not be read.", "Use decimal comma"}),
    [](const ::testing::TestParamInfo<Language> &info) {
        // Test names get the suffix de, fr or C. GoogleTest needs these suffixes to be unique, so
        // a second locale of the same language, such as de_AT beside de_DE, would need a longer
        // one.
        return std::string(info.param.locale).substr(0, 2) == "C" ? std::string("C")
                                                                   : std::string(info.param.locale).substr(0, 2);
    });

// Texts added after the first translations: the QFX file box, Open Recent, the closing balance the
// confirmation asks for, and the statuses and counts of rows exported before (made from the
// status's day and file, not from its English text).
struct LaterTexts {
    // The key by which laterTexts() finds the row. The test also installs its translation from
    // this field, not from the parameter.
    const char *locale;
    const char *qfxFileTitle, *genericTarget, *openRecent, *closingBalance, *exportedOn, *exportedBefore;
};

// Finds the texts for the parameter's locale. The table is static, so the returned reference stays
// valid after the call.
const LaterTexts &laterTexts(const Language &language) {
    // The "C" row has to stay at index 2, because the fallback at the end returns that index.
    static const LaterTexts table[] = {
        {"de_DE", "QFX-Datei", "Allgemein", "Zuletzt geöffnet", "Schlusssaldo", "Exportiert am 05.01.2027 (march.qfx)",
         "5 Zeilen · 3 werden exportiert · 2 schon exportiert"},
        {"fr_FR", "Fichier QFX", "Générique", "Ouvrir un fichier récent", "Solde de clôture",
         "Exportée le 05.01.2027 (march.qfx)", "5 lignes · 3 seront exportées · 2 déjà exportées"},
        {"C", "QFX file", "Generic", "Open Recent", "Closing balance", "Exported on 05.01.2027 (march.qfx)",
         "5 rows · 3 will be exported · 2 exported before"},
    };
    // Compares the letters of the two locales, not their addresses.
    for (const LaterTexts &texts : table)
        if (std::string_view(texts.locale) == language.locale) return texts;
    // A locale without a row of its own gets the English row, and with it the locale "C". A new
    // locale in the instantiation therefore needs a row in the table too, or English is simply
    // tested again.
    return table[2];
}

// A suite of its own, so it can run with parameters that hold only a locale. It takes over the
// folders, the shell and TearDown, but GoogleTest does not run the base suite's tests for it.
class LaterTextsTest : public WindowLanguageTest {};

// Checks first the texts in a real window, then a confirmation sheet built directly, and last the
// functions that word a status and a summary from plain values.
TEST_P(LaterTextsTest, AreInTheLocalesLanguage) {
    const LaterTexts &l = laterTexts(GetParam());
    installTranslation(QLocale(QString::fromLatin1(l.locale)));
    // No profile is stored beforehand, so the window starts on an empty support folder.
    shell = std::make_unique<app::AppShell>(support.path(), std::make_unique<ScriptedDialogs>(),
                                            std::make_unique<NoUpdates>());
    MainWindow *window = shell->newWindow();
    window->show();

    // Widgets are found by object name. These names are not translated, so the same search works
    // in each language.
    QWidget *box = window->findChild<QWidget *>(QStringLiteral("qfxOutputBox"));
    ASSERT_NE(nullptr, box);
    QStringList labels;
    // The title is looked for among all labels inside the box, so its position there does not
    // matter.
    for (const QLabel *label : box->findChildren<QLabel *>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8(l.qfxFileTitle))) << labels.join(QStringLiteral(" | ")).toStdString();
    auto *target = box->findChild<QComboBox *>(QStringLiteral("qfxTargetPicker"));
    ASSERT_NE(nullptr, target);
    // The generic target is the picker's first entry.
    EXPECT_EQ(l.genericTarget, target->itemText(0).toStdString());
    auto *recent = window->findChild<RecentFilesMenu *>(QStringLiteral("openRecentMenu"));
    ASSERT_NE(nullptr, recent);
    EXPECT_EQ(l.openRecent, recent->title().toStdString());

    // "New mapping" whole in each profile picker, however long the language makes it.
    window->resize(1180, 720);
    // Lets the resize and the layout work it causes take effect before the pickers are examined.
    QCoreApplication::processEvents();
    const QList<MappingProfilePicker *> pickers = window->findChildren<MappingProfilePicker *>();
    EXPECT_FALSE(pickers.isEmpty());
    for (const MappingProfilePicker *picker : pickers) {
        auto *combo = picker->findChild<QComboBox *>();
        ASSERT_NE(nullptr, combo);
        // Measures the room for text at the combo box's minimum size, not at its present one. The
        // style takes the frame and the arrow off the whole rectangle. If the minimum were 150
        // pixels wide and those took 30, the first entry could be at most 120 pixels wide.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = QRect(QPoint(0, 0), combo->minimumSizeHint());
        const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        EXPECT_GE(text.width(), combo->fontMetrics().horizontalAdvance(combo->itemText(0))) << combo->itemText(0).toStdString();
    }

    flow::ExportCheck check;
    check.profileName = "Konto";
    check.currency = "EUR";
    // Here the sheet is given a question about the closing balance, and the field searched for
    // next belongs to it. The other tests build the sheet from the check alone.
    ExportConfirmationView sheet(check, ExportConfirmationView::ClosingBalanceQuestion{{}, mapping::Day{}});
    auto *closing = sheet.findChild<QLineEdit *>(QStringLiteral("closingBalanceField"));
    ASSERT_NE(nullptr, closing);
    // A line edit's text() is what the user typed, so the field's name is checked through its
    // accessible name, the one a screen reader gets.
    EXPECT_EQ(l.closingBalance, closing->accessibleName().toStdString());

    using Status = mapping::RowDiagnostics::RowStatus;
    // The path is "exports/march.qfx", but the expected texts say only "march.qfx": the folder is
    // dropped. The day "05.01.2027" is shown as it stands in each language.
    const Status before{Status::ExportedBefore{{}, "05.01.2027", "exports/march.qfx"}, {}};
    EXPECT_EQ(l.exportedOn, rowStatusText(before).toStdString());
    // Of 5 rows, 3 are to be exported and 2 were exported before, so the English line is "5 rows ·
    // 3 will be exported · 2 exported before".
    mapping::RowDiagnostics::Summary counts;
    counts.total = 5;
    counts.included = 3;
    counts.exportedBefore = 2;
    EXPECT_EQ(l.exportedBefore, previewSummaryText(counts).toStdString());
    if (std::string_view(l.locale) == "C") {
        // English is the core's own words.
        EXPECT_EQ(before.text(), rowStatusText(before).toStdString());
        EXPECT_EQ(flow::previewSummaryLine(counts), previewSummaryText(counts).toStdString());
    }
}

// Row errors come from the mapper with their kind and values, and are worded from those: the
// quoted cells stay as the file has them, even when they hold the message's own words.
TEST(RowErrorTexts, AreInTheLocalesLanguage) {
    using mapping::RowError;
    using K = mapping::RowErrorKind;
    // The header of an imagined file. It has no column "Nope", which makes the next template fail.
    const import::RowBuffer header{"Date", "Amount"};
    // This error comes from really compiling a template, so the test also covers the values that
    // the compiler puts into it. std::get throws if the result is anything but InvalidTemplate,
    // and const auto copies the error out before the temporary result is gone.
    const auto unknownColumn =
        std::get<mapping::InvalidTemplate>(mapping::compile(std::string_view("{Nope}"), QFXField::memo, header))
            .error;
    // An error with its German and French wording. Null texts mean that the core's message is
    // expected unchanged in those languages too.
    struct Case {
        RowError error;
        const char *de, *fr;
    };
    const std::vector<Case> cases{
        {RowError::of(K::amountUnreadable, {"-4,50"}), "Betrag \u201E-4,50\u201C konnte nicht gelesen werden",
         "Impossible de lire le montant \u00AB\u00A0-4,50\u00A0\u00BB"},
        {RowError::of(K::dateMissing, {}), "Datum fehlt oder ist keiner Spalte zugeordnet",
         "Date manquante ou non associ\u00E9e \u00E0 une colonne"},
        {RowError::of(K::debitAndCreditFilled, {"1' and credit '2", "3"}),
         "Soll \u201E1' and credit '2\u201C und Haben \u201E3\u201C sind beide ausgef\u00FCllt",
         "Le d\u00E9bit \u00AB\u00A01' and credit '2\u00A0\u00BB et le cr\u00E9dit \u00AB\u00A03\u00A0\u00BB sont tous deux remplis"},
        {RowError::of(K::currencyMismatch, {"usd", "EUR"}),
         "W\u00E4hrung \u201Eusd\u201C passt nicht zur Kontow\u00E4hrung \u201EEUR\u201C",
         "La devise \u00AB\u00A0usd\u00A0\u00BB ne correspond pas \u00E0 la devise du compte \u00AB\u00A0EUR\u00A0\u00BB"},
        {mapping::fieldTooLongError(QFXField::payee), "Empf\u00E4nger (NAME) ist l\u00E4nger als 10.000 Zeichen",
         "B\u00E9n\u00E9ficiaire (NAME) d\u00E9passe 10\u202F000 caract\u00E8res"},
        {unknownColumn, "Die Vorlage f\u00FCr Notiz (MEMO) verweist auf die unbekannte Spalte \u201ENope\u201C",
         "Le mod\u00E8le de M\u00E9mo (MEMO) fait r\u00E9f\u00E9rence \u00E0 la colonne inconnue \u00AB\u00A0Nope\u00A0\u00BB"},
        {RowError("The profile has 2 rename rules; at most 1 are allowed."), nullptr, nullptr},
    };
    // Goes through all languages in one test, so each round also shows that a new translation
    // replaces the one before it.
    for (const char *locale : {"de_DE", "fr_FR", "C"}) {
        const QLocale language(QString::fromLatin1(locale));
        installTranslation(language);
        // Sets the locale that a QLocale built without arguments uses. The limit in the "too long"
        // texts is expected with each language's own grouping, 10.000 in German.
        QLocale::setDefault(language);
        for (const Case &c : cases) {
            // Adds the locale and the English message to a failure, since the failing line alone
            // does not tell which case it was.
            SCOPED_TRACE(std::string(locale) + ": " + c.error.message);
            // The first letter is enough to tell the three locales apart. "C" matches neither and
            // gets null, which selects the core's message.
            const char *expected = locale[0] == 'd' ? c.de : locale[0] == 'f' ? c.fr : nullptr;
            // A message without a kind, and English, are the core's own words.
            EXPECT_EQ(expected != nullptr ? std::string(expected) : c.error.message,
                      rowErrorText(c.error).toStdString());
        }
    }
    // A plain TEST has no fixture to clean up after it, so both the translation and the default
    // locale are put back here.
    installTranslation(QLocale::c());
    QLocale::setDefault(QLocale::c());
}

// The later texts look only at the locale.
Language localeOnly(const char *locale) {
    // The empty braces set the texts to null and translated to false. The locale is kept only as a
    // pointer, so it must live as long as the tests run, as string literals do.
    Language language{};
    language.locale = locale;
    return language;
}

// The prefix "Locales" can be used again because the suite's name is part of the full test name as
// well.
INSTANTIATE_TEST_SUITE_P(Locales, LaterTextsTest,
                         ::testing::Values(localeOnly("de_DE"), localeOnly("fr_FR"), localeOnly("C")),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             // substr() stops at the end of the string, so "C" stays "C" without a
                             // special case.
                             return std::string(info.param.locale).substr(0, 2);
                         });

// The confirmation sheet's texts, worded in the window from the check's values and the notes'
// codes: a conflicting identifier's sentence, a summary label, the closing balance's note.
struct ConfirmationTexts {
    // As in LaterTexts, this is both the key of the row and the locale whose translation the test
    // installs.
    const char *locale;
    // The verdict holds %1 where the masked identifier goes. Verdict and note are null for "C",
    // where the test compares with the flow's own sentences instead, so they may be read only for
    // the translated languages.
    const char *verdict, *transactionsLabel, *note, *confirmButton;
};

// Works like laterTexts(), including the fallback to index 2 for a locale that is not in the
// table.
const ConfirmationTexts &confirmationTexts(const Language &language) {
    static const ConfirmationTexts table[] = {
        {"de_DE",
         "Diese Datei enthält %1, das zum Profil „Sparen“ gehört, nicht zu „Konto“. Möglicherweise haben Sie das "
         "falsche Profil gewählt.",
         "Buchungen",
         "Es ist kein Schlusssaldo bekannt, daher ist der Saldo der Datei (LEDGERBAL) 0.00, und Finanzprogramme "
         "übernehmen ihn als Kontostand. Geben Sie den Schlusssaldo des Kontoauszugs an, damit er geschrieben wird.",
         "Trotzdem exportieren…"},
        {"fr_FR",
         "Ce fichier contient %1, qui appartient au profil « Épargne », et non à « Konto ». Vous avez peut-être "
         "choisi le mauvais profil.",
         "Transactions",
         "Aucun solde de clôture n’est connu : le solde du fichier (LEDGERBAL) est donc 0.00, et les logiciels de "
         "finances le prennent pour le solde du compte. Indiquez le solde de clôture du relevé pour qu’il soit écrit.",
         "Exporter quand même…"},
        {"C", nullptr, "Transactions", nullptr, "Export anyway…"},
    };
    for (const ConfirmationTexts &texts : table)
        if (std::string_view(texts.locale) == language.locale) return texts;
    return table[2];
}

// Needs neither a shell nor folders: the tests build the sheet or call the wording functions
// directly, so only the translation has to be undone.
class ConfirmationTextsTest : public ::testing::TestWithParam<Language> {
protected:
    // The other tests read the English texts.
    void TearDown() override { installTranslation(QLocale::c()); }
};

TEST_P(ConfirmationTextsTest, AreInTheLocalesLanguage) {
    const ConfirmationTexts &l = confirmationTexts(GetParam());
    installTranslation(QLocale(QString::fromLatin1(l.locale)));
    const bool english = std::string_view(l.locale) == "C";
    flow::ExportCheck check;
    check.profileName = "Konto";
    check.currency = "EUR";
    // The other profile's name is a value and is not translated, so it has to match the name
    // written in the expected sentence of each language.
    const std::string other = english ? "Savings" : std::string_view(l.locale) == "de_DE" ? "Sparen" : "Épargne";
    // The identifier belongs to the other profile while the export is for "Konto", which is the
    // conflict the sheet has to explain.
    check.verdict = store::VerdictConflict{other, "DE44500105175407324931"};
    check.exportedBeforeLeftOut = 2;
    check.fileNotes = {flow::noClosingBalanceNote()};
    ExportConfirmationView sheet(check);

    // The masked form is taken from the matcher, so the test does not fix how many characters stay
    // visible. It does require that the sheet shows this form and not the whole identifier.
    const std::string masked = store::ProfileMatcher::maskedIdentifier("DE44500105175407324931");
    auto *verdict = sheet.findChild<QLabel *>(QStringLiteral("verdictText"));
    auto *note = sheet.findChild<QLabel *>(QStringLiteral("fileNote"));
    auto *confirm = sheet.findChild<QPushButton *>(QStringLiteral("confirmButton"));
    ASSERT_NE(nullptr, verdict);
    ASSERT_NE(nullptr, note);
    ASSERT_NE(nullptr, confirm);
    QStringList labels;
    for (const QLabel *label : sheet.findChildren<QLabel *>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8(l.transactionsLabel))) << labels.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(l.confirmButton, confirm->text().toStdString());
    // The translated sentences are compared with the table and the test ends there. The
    // comparisons after this block hold only in English, where the sheet and the flow must use the
    // same words.
    if (!english) {
        EXPECT_EQ(QString::fromUtf8(l.verdict).arg(QString::fromStdString(masked)).toStdString(),
                  verdict->text().toStdString());
        EXPECT_EQ(l.note, note->text().toStdString());
        return;
    }
    // English is the flow's own words, as the command line writes them.
    namespace EC = flow::ExportConfirmation;
    EXPECT_EQ(EC::verdictLine(check).text, verdict->text().toStdString());
    EXPECT_EQ(flow::noClosingBalanceNote().text, note->text().toStdString());
    EXPECT_EQ(std::string(EC::title), sheet.windowTitle().toStdString());
    // The label is optional and is read without a test, so the check built above has to be one
    // that asks for an acknowledgement.
    EXPECT_EQ(*EC::acknowledgementLabel(check),
              sheet.findChild<QLabel *>(QStringLiteral("acknowledgementText"))->text().toStdString());
    // Captions and values are each looked for among all labels of the sheet. This shows that they
    // are present, not in which order or that a value stands beside its caption.
    for (const EC::SummaryRow &row : EC::summaryRows(check)) {
        EXPECT_TRUE(labels.contains(QString::fromStdString(row.label))) << row.label;
        EXPECT_TRUE(labels.contains(QString::fromStdString(row.value))) << row.value;
    }
    // Every verdict and the balance line read as the flow's.
    check.balance = flow::ExportCheck::Balance{"—", 4, 1};
    // The conflict was covered above, so the loop takes the other kinds of verdict. The balance is
    // set before it because balanceLine() is dereferenced in each round. A new sheet is built each
    // time, after the verdict has been changed.
    for (const store::Verdict &v : {store::Verdict{store::VerdictConfirmed{"1234567890"}},
                                    store::Verdict{store::VerdictMissing{{"1234567890", "ab"}}},
                                    store::Verdict{store::VerdictUnverified{}}}) {
        check.verdict = v;
        ExportConfirmationView other(check);
        EXPECT_EQ(EC::verdictLine(check).text,
                  other.findChild<QLabel *>(QStringLiteral("verdictText"))->text().toStdString());
        EXPECT_EQ(EC::balanceLine(check)->text,
                  other.findChild<QLabel *>(QStringLiteral("balanceText"))->text().toStdString());
        EXPECT_EQ(EC::confirmButtonTitle(check), other.findChild<QPushButton *>(QStringLiteral("confirmButton"))
                                                     ->text().toStdString());
    }
}

// The target's notes, worded from their values: in English exactly the core's sentences, for one
// or several rows, limits in characters or bytes, one or several settings missing.
TEST_P(ConfirmationTextsTest, FileNotesAreWordedFromTheirValues) {
    // Makes real notes by running rows through qfx::TargetCheck for several targets, then words
    // them with fileNoteText().
    const Language &language = GetParam();
    installTranslation(QLocale(QString::fromLatin1(language.locale)));
    // Far beyond the 32 characters expected for a Quicken name. As it is plain ASCII, it has 400
    // bytes as well as 400 characters, so it is equally long for either kind of limit.
    const std::string longText(400, 'x');
    std::vector<qfx::FileNote> notes;
    // Feeds one check and collects its notes. The overlong rows are numbered from 3, and one row
    // with empty texts follows them. With rows = 2 the long ones are 3 and 4 and the empty one is
    // 5, which is why the expected sentence names row 3 as the first.
    const auto check = [&](mapping::QFXTarget target, mapping::QFXText text, mapping::AccountSettings settings,
                           std::size_t rows) {
        qfx::TargetCheck found({text, target}, settings);
        for (std::size_t row = 1; row <= rows; ++row) found.add(row + 2, longText, longText);
        found.add(rows + 3, "", "");
        for (qfx::FileNote &note : found.notes()) notes.push_back(std::move(note));
    };
    // With only the organisation set, both FID and INTU.BID are missing, which gives the wording
    // for several settings.
    mapping::AccountSettings orgOnly;
    orgOnly.fiOrg = "Bank";
    // A copy with FID filled in as well, so that only INTU.BID is missing and the wording for a
    // single setting is used.
    mapping::AccountSettings bidMissing = orgOnly;
    bidMissing.fiId = "1234";
    // This call has to stay first. The searches below take the first note with a given code, and
    // their expected texts belong to this one: Quicken, 2 rows, two settings missing.
    check(mapping::QFXTarget::quicken, mapping::QFXText::utf8, orgOnly, 2);
    check(mapping::QFXTarget::money, mapping::QFXText::windows1252, bidMissing, 1);
    check(mapping::QFXTarget::libofx, mapping::QFXText::windows1252, {}, 1);
    // Makes sure that the checks really produced these notes. Without this the English comparison
    // could pass on an empty list, and the searches further down rely on finding their codes.
    for (const char *code : {"textMisread", "nameCut", "memoCut", "noPayee", "institutionMissing"})
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const auto &note) { return note.code == code; })) << code;

    if (std::string_view(language.locale) == "C") {
        for (const qfx::FileNote &note : notes) EXPECT_EQ(note.text, fileNoteText(note).toStdString()) << note.code;
        return;
    }
    // Points into the vector, which is not changed any more after this, so the pointer stays
    // valid.
    const auto *cut = &*std::find_if(notes.begin(), notes.end(), [](const auto &note) { return note.code == "nameCut"; });
    const auto *missing =
        &*std::find_if(notes.begin(), notes.end(), [](const auto &note) { return note.code == "institutionMissing"; });
    // English has already returned, so anything that is not German is compared with the French
    // texts.
    const bool german = std::string_view(language.locale) == "de_DE";
    EXPECT_EQ(german ? "2 Empfänger sind länger, als Quicken annimmt (32 Zeichen): an einer Zeichengrenze gekürzt, der "
                       "Rest steht am Anfang der Notiz (die erste ist Zeile 3)."
                     : "2 bénéficiaires sont plus longs que ce qu’accepte Quicken (32 caractères) : coupés à la fin "
                       "d’un caractère, le reste placé au début du mémo (la première est la ligne 3).",
              fileNoteText(*cut).toStdString());
    // Only the part that names the missing settings is compared, joined by the language's own
    // "und" or "et".
    EXPECT_TRUE(fileNoteText(*missing).contains(german ? QStringLiteral("FID und INTU.BID sind nicht gesetzt")
                                                       : QStringLiteral("FID et INTU.BID ne sont pas définis")))
        << fileNoteText(*missing).toStdString();
}

// Both tests of the suite run for each of the three locales, so this gives six tests.
INSTANTIATE_TEST_SUITE_P(Locales, ConfirmationTextsTest,
                         ::testing::Values(localeOnly("de_DE"), localeOnly("fr_FR"), localeOnly("C")),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return std::string(info.param.locale).substr(0, 2);
                         });

} // namespace
} // namespace tv::ui::testing
