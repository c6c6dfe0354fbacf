// The window's texts as translators get them: colvaro.ts, which lupdate writes in the build, holds
// every text the window and the shell ask tr() for, under the context they ask in. A text lupdate
// cannot see, or a context spelled one way in the code and another at run time, would stay English
// whatever a translation says.
#include "scripted_dialogs.h"

#include "flow/flow_test_support.h"

#include "app/app_shell.h"
#include "app/updater.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/mapping/field_template_editor_view.h"
#include "ui/rules/rename_rules_sheet.h"
#include "ui/support/qt_dialogs.h"
#include "ui/window/content_view.h"
#include "ui/window/main_window.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tv::ui::testing {
namespace {

using Text = std::pair<QString, QString>; // context, source text

// Shown when a check fails: context and source text in one line, since either half alone may occur
// in several entries.
std::string describe(const Text &text) { return (text.first + QStringLiteral(" / ") + text.second).toStdString(); }

// Returns a value, so a fatal ASSERT cannot be used in here. A file that will not open is reported
// with ADD_FAILURE() and yields an empty set, after which the callers' lookups fail as well.
std::set<Text> textsOfTranslationSource() {
    std::set<Text> texts;
    QFile file(QStringLiteral(COLVARO_TRANSLATION_SOURCE));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << COLVARO_TRANSLATION_SOURCE;
        return texts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    // A context's name element comes before its messages, so the last name read holds for the
    // source elements that follow it. A name of tv::ui::MainWindow followed by the source
    // &amp;File gives the pair ("tv::ui::MainWindow", "&File"): readElementText() resolves the
    // entity and stops at the closing tag.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") context = xml.readElementText();
        else if (xml.name() == u"source") texts.emplace(context, xml.readElementText());
    }
    // atEnd() also turns true after a parse error, so without this check a damaged file would pass
    // for a short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

// Translates nothing (the source text stays) and keeps what the program's own code asked for.
class RecordingTranslator : public QTranslator {
public:
    // A translator with nothing loaded counts as empty, and installTranslator() returns false for
    // an empty one. Answering false keeps the assertion on the install true.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char * /*disambiguation*/,
                      int /*n*/) const override {
        // Qt asks for its own texts through the same translator, under contexts such as QLineEdit.
        // Those are not the program's to translate, so what is kept is limited to contexts in the
        // tv namespace.
        const QString name = QString::fromUtf8(context);
        if (name.startsWith(QStringLiteral("tv::"))) asked.emplace(name, QString::fromUtf8(sourceText));
        // A null string means "no translation here", and Qt then falls back to the source text.
        return {};
    }
    // Mutable because translate() is const in QTranslator. As a set it keeps a text asked for many
    // times once.
    mutable std::set<Text> asked;
};

using NoUpdates = app::NoUpdater;

// Looks up a fixed list of texts, so it needs no window. Placeholders such as %1 and %n are
// compared as they stand in the code, before any value is filled in.
TEST(Translations, SourceHoldsTheTextsOfEveryScreen) {
    const std::set<Text> texts = textsOfTranslationSource();
    const Text samples[] = {
        {"tv::ui::MainWindow", "&File"},
        {"tv::ui::ContentView", "Open xlsx or csv\u2026"},
        {"tv::ui::FlowBridge", "Mapping the rows\u2026"},
        {"tv::ui::ColumnMappingView", "Account Settings"},
        {"tv::ui::AccountIdentifiersBox", "Add card number %1 found in this file"},
        {"tv::ui::QFXOutputBox", "Latin letters (Windows-1252)"},
        {"tv::ui::ExportConfirmationView", "Closing balance"},
        {"tv::ui::FormatsGroup", "Some amounts could not be read. Suggested for this file: %1."},
        {"tv::ui::FieldTemplateEditorView", "Insert column\u2026"},
        {"tv::ui::RenameRulesSheet", "Preview: %1 of %2 rows match this rule"},
        {"tv::ui::RenameRuleEditor", "Conditions (all must match)"},
        {"tv::ui::RenameConditionRow", "amount between"},
        {"tv::ui::RenameRulePreviewModel", "(unchanged)"},
        {"tv::ui::MappedPreviewModel", "Exclude"},
        {"tv::ui::MappedPreviewModel", "Left out by rule \u201C%1\u201D"},
        {"tv::ui::RenameRuleEditor", "Leave out of the export"},
        {"tv::ui::RenameRulePreviewModel", "Left out of the export"},
        {"tv::ui::FormatsGroup", "Money out (debit)"},
        {"tv::ui::FormatsGroup", "Read dates day first"},
        {"tv::ui::QtDialogs", "Go Ahead: Testing with a Different File"},
        {"tv::ui::QtDialogs", "%n windows have unsaved changes to their mapping profiles"},
        {"tv::ui::AppCommands", "Show Application Support Folder"},
        {"tv::app::AppShell", "About Colvaro"},
        {"tv::app::Updater", "Check for Updates\u2026"},
    };
    // EXPECT rather than ASSERT, so one run names all the samples that are missing.
    for (const Text &sample : samples) EXPECT_TRUE(texts.count(sample)) << describe(sample);
}

// Walks through the screens with a recording translator installed, then compares both ways: what
// was asked for must be in the source, and a list of known texts must have been asked for.
TEST(Translations, EveryTextTheWindowAsksForIsInTheSource) {
    flow::test::TempFolder support;
    flow::test::TempFolder work;
    flow::test::writeFile(work.path() / "checking.csv", "Date,Description,Amount\n"
                                                        "01/05/2024,COFFEE SHOP,-4.50\n"
                                                        "01/06/2024,PAYROLL ACME,1250.00\n");
    // Declared outside the block that holds the shell, so it outlives the widgets that ask it for
    // texts and can still be read once they are gone.
    RecordingTranslator translator;
    // Installed before the shell is built, because texts fetched while the shell and its window
    // are constructed would otherwise go unrecorded.
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    {
        app::AppShell shell(support.path(), std::make_unique<ScriptedDialogs>(), std::make_unique<NoUpdates>());
        shell.endApplication = {};
        MainWindow *window = shell.newWindow();
        window->show();
        ContentView &content = window->content();
        content.openFile(work.path() / "checking.csv");
        QTest::mouseClick(content.editMappingButton(), Qt::LeftButton);
        QCoreApplication::processEvents();

        {
            RenameRulesSheet sheet(content.bridge(), window);
            sheet.show();
            QTest::mouseClick(sheet.addRuleButton(), Qt::LeftButton);
            sheet.applyTypedTexts();
        }
        {
            ExportConfirmationView sheet(content.bridge().makeExportCheck(),
                                         ExportConfirmationView::ClosingBalanceQuestion{std::nullopt, {}}, window);
            sheet.findChild<QLineEdit *>("closingBalanceField")->setText(QStringLiteral("not an amount"));
        }
        auto *editor = new FieldTemplateEditorView(content.bridge(), mapping::QFXField::payee, window);
        editor->popUp();
        editor->close();

        (void)makeOpenOtherFileQuestion(window);
        (void)makeQuitDiscardQuestion(window, 2);
        (void)makeProblemMessage(window, QStringLiteral("text"), QStringLiteral("detail"));
        (void)makeOpenDialog(window, std::nullopt);
        (void)makeExportDialog(window, "checking.qfx");
        (void)makeDeleteProfileQuestion(window, QStringLiteral("Checking"));
        (void)app::makeUpdateInformation(window, true);
        (void)app::makeUpdateInformation(window, false);

        // Unsaved profile edits are dropped first, so that closing the window has none to ask
        // about.
        content.bridge().discardProfileChanges();
        window->close();
        // Deferred deletions wait for an event loop, and none is running here. Sending them by
        // hand destroys the closed window while the shell still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::removeTranslator(&translator);

    const std::set<Text> texts = textsOfTranslationSource();
    // This loop alone would pass if nothing had been recorded at all; the list below it rules that
    // out.
    for (const Text &asked : translator.asked) EXPECT_TRUE(texts.count(asked)) << describe(asked);
    // What the screens above show, asked of the translator: these went through tr().
    const Text shown[] = {
        {"tv::ui::MainWindow", "Quit"},
        {"tv::ui::ContentView", "Source:"},
        {"tv::ui::ColumnMappingView", "Bank ID"},
        {"tv::ui::AccountIdentifiersBox", "Account identifiers"},
        {"tv::ui::ExportConfirmationView", "Closing balance"},
        {"tv::ui::QFXOutputBox", "Target program"},
        {"tv::ui::QFXOutputBox", "GnuCash / KMyMoney / HomeBank (libofx)"},
        {"tv::ui::FormatsGroup", "Text encoding"},
        {"tv::ui::RenameRulesSheet", "New rule"},
        {"tv::ui::RenameRuleEditor", "Add Condition"},
        {"tv::ui::RenameRuleEditor", "Rename"},
        {"tv::ui::FormatsGroup", "Error row"},
        {"tv::ui::RenameConditionRow", "contains"},
        {"tv::ui::FieldTemplateEditorView", "Insert column\u2026"},
        {"tv::ui::QtDialogs", "Discard Changes"},
        {"tv::ui::ColumnMappingView", "Delete"},
        {"tv::ui::AppCommands", "About Colvaro"},
        {"tv::app::Updater", "Check for Updates\u2026"},
    };
    for (const Text &text : shown) EXPECT_TRUE(translator.asked.count(text)) << describe(text);
}

} // namespace
} // namespace tv::ui::testing
