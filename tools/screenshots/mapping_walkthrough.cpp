// A user's first session with a bank export, played through the real widgets, with a picture of
// each step: the profile is built from nothing in the Mapping tab (fields, the payee made of two
// columns with a clean-up rule, a rename rule, the account, the card number found in the file),
// saved, the file opened again in a fresh window, where the profile must be picked by itself, and
// exported.
//
//   ui_mapping_walkthrough OUTPUT_FOLDER BANK_EXPORT COLUMN=FIELD... [payee=TEMPLATE] [clean=PATTERN]
//                          [rule=COLUMN:TEXT:PAYEE] [account=ID]
//
// FIELD is date, amount, payee, memo, currency, debit, credit or debitCreditIndicator; COLUMN is a header text as the file writes it.
// Prints what it did and exits non-zero when a step fails.
#include "app/app_shell.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/window/content_view.h"
#include "ui/support/dialogs.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/mapping/field_template_editor_view.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/window/main_window.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/rules/rename_rules_sheet.h"
#include "app/updater.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tv;

// Stands in for the user wherever the application would open a dialog, since a real one would wait
// for a click that never comes. The shell takes ownership, so the destination is filled in before
// the object is handed over.
class Answers : public ui::Dialogs {
public:
    fs::path destination;
    bool askOpenOtherFile(QWidget *) override { return true; }
    bool askDiscardChanges(QWidget *) override { return true; }
    bool askQuitDiscarding(QWidget *, int) override { return true; }
    bool askExportAgain(QWidget *, std::size_t, const QString &) override { return false; }
    bool askUpdateChangingFitids(QWidget *, std::size_t) override { return true; }
    // An empty result means that no file was chosen; the walkthrough opens its files through
    // openFile instead.
    std::optional<fs::path> chooseSpreadsheetFile(QWidget *, const std::optional<fs::path> &) override { return {}; }
    std::optional<flow::ExportDestination> chooseExportDestination(QWidget *, const std::string &) override {
        // Ignores the suggested name, so that main knows where to look for the exported file.
        return flow::ExportDestination{destination, false};
    }
    void showProblem(QWidget *, const QString &title, const QString &text) override {
        // Printed without counting as a failure; the checks that follow a step decide whether it
        // worked.
        std::printf("problem shown: %s %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    }
};

class NoUpdates : public app::Updater {
public:
    void start() override {}
    void checkForUpdates(QWidget *) override {}
};

fs::path output;
// Raised by save and check, and read at the end of main for the exit code.
int failures = 0;

// Each round stops when no events are left or after about 10 milliseconds, so a steady stream of
// events, such as from a timer, can't hold the run here.
void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A picture that can't be written counts as a failed step, but the walkthrough goes on.
void save(const QImage &image, const char *name) {
    const fs::path path = output / name;
    if (!image.save(QString::fromStdString(path.string()))) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        ++failures;
    } else {
        std::printf("picture: %s\n", path.c_str());
    }
}

// The window with a popup drawn where it stands over it, or a sheet drawn where the window shows
// its sheets: centred at the top.
QImage grabWith(QWidget &window, QWidget *over, bool sheet = false) {
    settle();
    QImage image = window.grab().toImage();
    if (over != nullptr) {
        // A sheet is centred: 500 pixels wide in a window of 1180, it starts at x = 340. A popup
        // keeps its place on the screen relative to the window: at (300, 240) over a window at
        // (100, 80), it is drawn at (200, 160).
        const QPoint at = sheet ? QPoint((window.width() - over->width()) / 2, 0)
                                : over->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 0, 90));
        // A popup or sheet is a window of its own and is missing from the main window's grab, so
        // it is rendered separately and painted on top.
        const QImage top = over->grab().toImage();
        // The frame lies one pixel outside the picture. For one 100 pixels wide at x = 10, the
        // lines stand at x = 9 and x = 110, while the picture fills 10 to 109.
        painter.drawRect(QRect(at, top.size()).adjusted(-1, -1, 0, 0));
        painter.drawImage(at, top);
    }
    return image;
}

// Records a failure without stopping, so a caller that goes on to use a pointer must test it again
// itself.
void check(bool ok, const std::string &what) {
    std::printf("%s %s\n", ok ? "ok:  " : "FAIL:", what.c_str());
    if (!ok) ++failures;
}

void choose(QComboBox *combo, const QString &item) {
    // A missing picker gives -1 just as a missing item does, so both end in the same failed check
    // and leave the selection alone.
    const int index = combo != nullptr ? combo->findText(item) : -1;
    check(index >= 0, "picker offers " + item.toStdString());
    if (index < 0) return;
    combo->setCurrentIndex(index);
    // Setting the index from code does not send activated, which Qt reserves for a user's choice,
    // so it is sent by hand for code that listens to it.
    emit combo->activated(index);
    settle();
}

// Replaces the whole content, because insert overwrites the selection made just before. An empty
// text therefore clears the field.
void type(QLineEdit *field, const QString &text) {
    field->setFocus();
    field->selectAll();
    field->insert(text);
    settle();
}

// From the field words of the command line to the texts shown in the pickers. choose compares the
// whole text, so a label changed in the window must be changed here too.
const std::map<std::string, QString> kFieldLabels = {{"date", "Date (DTPOSTED)"}, {"amount", "Amount (TRNAMT)"},
                                                     {"payee", "Payee (NAME)"},   {"memo", "Memo (MEMO)"},
                                                     {"currency", "Currency"},    {"ignore", "Ignore"},
                                                     {"debit", "Debit (money out)"}, {"credit", "Credit (money in)"},
                                                     {"debitCreditIndicator", "Debit/credit indicator"}};

// Compares the exact header text and returns the first match, so of two columns with the same
// header the left one is taken. A column without a label is skipped and does not end the search;
// -1 means that none matched.
int columnNamed(ui::ColumnMappingView &pane, const QString &header) {
    for (int column = 0; column < 200; ++column)
        if (QLabel *label = pane.headerLabel(column); label != nullptr && label->text() == header) return column;
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    // Under a display (xvfb-run, say) the real platform plugin; otherwise offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: ui_mapping_walkthrough OUTPUT_FOLDER BANK_EXPORT COLUMN=FIELD... "
                             "[payee=TEMPLATE] [clean=PATTERN] [rule=COLUMN:TEXT:PAYEE] [account=ID]\n");
        return 2;
    }
    output = argv[1];
    const fs::path file = argv[2];
    std::vector<std::pair<QString, QString>> mappings;
    QString payeeTemplate, cleanPattern, ruleColumn, ruleText, rulePayee, account = QStringLiteral("000123456789");
    for (int i = 3; i < argc; ++i) {
        const QString arg = QString::fromUtf8(argv[i]);
        // Splits at the last equals sign, so a header may contain one itself: "A=B=date" maps the
        // column "A=B" to date.
        const int equals = arg.lastIndexOf('=');
        const QString key = arg.left(equals), value = arg.mid(equals + 1);
        // The brace tells a template from a column that happens to be headed payee: "payee={Name}"
        // is a template, "payee=memo" maps that column.
        if (key == "payee" && value.contains('{')) payeeTemplate = arg.mid(arg.indexOf('=') + 1);
        else if (arg.startsWith("clean=")) cleanPattern = arg.mid(6);
        else if (arg.startsWith("rule=")) {
            const QStringList parts = arg.mid(5).split(':');
            // "rule=Description:COFFEE:Coffee" renames rows with COFFEE in Description to Coffee.
            // An argument that does not split into exactly three parts sets no rule.
            if (parts.size() == 3) std::tie(ruleColumn, ruleText, rulePayee) = std::tuple(parts[0], parts[1], parts[2]);
        } else if (arg.startsWith("account=")) account = arg.mid(8);
        else mappings.emplace_back(key, value);
    }
    fs::create_directories(output);
    std::random_device random;
    // Starts without any saved profile, which the later check for exactly one profile relies on.
    const fs::path support = fs::temp_directory_path() / ("colvaro-walkthrough-" + std::to_string(random()));
    fs::create_directories(support);
    auto answers = std::make_unique<Answers>();
    answers->destination = output / "walkthrough.qfx";
    app::AppShell shell(support, std::move(answers), std::make_unique<NoUpdates>());
    // Closing the windows must not end the program before the clean-up and the result line.
    shell.endApplication = [] {};

    ui::MainWindow &window = *shell.newWindow();
    window.resize(1180, 860);
    window.show();
    ui::ContentView &content = window.content();
    content.openFile(file);
    settle();
    save(grabWith(window, nullptr), "walkthrough-1-opened.png");
    check(content.requestTab(ui::ContentView::DetailTab::mapping), "Mapping tab shown");
    // Taken after the Mapping tab was requested, and used for the steps from here until the
    // profile is saved.
    ui::ColumnMappingView &pane = *content.mappingView();

    for (const auto &[header, field] : mappings) {
        const int column = columnNamed(pane, header);
        check(column >= 0 && kFieldLabels.contains(field.toStdString()), "column " + header.toStdString() + " found");
        // Tested again because check does not stop the run, and at would throw for a field word
        // that is not in the table.
        if (column >= 0 && kFieldLabels.contains(field.toStdString()))
            choose(pane.fieldPicker(column), kFieldLabels.at(field.toStdString()));
    }
    for (QPushButton *card : pane.cardNumberButtons()) {
        std::printf("offered: %s\n", card->text().toUtf8().constData());
        card->click();
        settle();
        // Takes the first number offered and leaves the loop; with none offered nothing happens.
        break;
    }
    type(pane.bankIDField(), QStringLiteral("121000248"));
    type(pane.accountIDField(), account);
    // Makes the pane take over typed text that it has not processed yet, so that the picture shows
    // its effect.
    pane.flushPendingEdits();
    save(grabWith(window, nullptr), "walkthrough-2-mapped.png");

    if (!payeeTemplate.isEmpty() || !cleanPattern.isEmpty()) {
        QPushButton *advanced = nullptr;
        // Looks for the column whose picker now shows the payee field, so the mapping steps above
        // must have run. The first such column supplies the button.
        for (int column = 0; column < 200 && advanced == nullptr; ++column)
            if (QComboBox *picker = pane.fieldPicker(column); picker && picker->currentText() == "Payee (NAME)")
                advanced = pane.advancedButton(column);
        check(advanced != nullptr, "payee Advanced button");
        if (advanced != nullptr) {
            advanced->click();
            settle();
            // Searched for after the click, as it is the click that opens the editor.
            auto *editor = window.findChild<ui::FieldTemplateEditorView *>();
            check(editor != nullptr, "template editor opened");
            if (editor != nullptr) {
                if (!payeeTemplate.isEmpty()) type(editor->templateEdit(), payeeTemplate);
                editor->applyPendingEdits();
                settle();
                // Asked after the template has been applied, because the columns that can have
                // clean-up rules are taken from the editor's present state.
                const std::vector<int> columns = editor->ruleColumns();
                if (!cleanPattern.isEmpty() && !columns.empty()) {
                    editor->addRuleButton(columns.front())->click();
                    settle();
                    // The pattern goes into the first rule of the first such column; other columns
                    // of the template stay as they are.
                    type(editor->patternEdit(columns.front(), 0), cleanPattern);
                    editor->applyPendingEdits();
                }
                save(grabWith(window, editor), "template-editor.png");
                editor->doneButton()->click();
                settle();
            }
        }
    }

    if (!ruleColumn.isEmpty()) {
        ui::RenameRulesSheet sheet(content.bridge(), &window);
        sheet.show();
        settle();
        sheet.addRuleButton()->click();
        settle();
        // The text to look for also serves as the rule's name.
        type(sheet.nameField(), ruleText);
        // Relies on a newly added rule coming with at least one condition row.
        ui::RenameConditionRow *condition = sheet.conditionRows().front();
        choose(condition->columnPicker(), ruleColumn);
        type(condition->valueField(), ruleText);
        type(sheet.payeeField(), rulePayee);
        // The summary printed below is read only after the typed texts are taken over, so that it
        // describes the finished rule.
        sheet.applyTypedTexts();
        settle();
        std::printf("rename preview: %s\n", sheet.previewSummary()->text().toUtf8().constData());
        save(grabWith(sheet, nullptr), "rename-rules.png");
        sheet.doneButton()->click();
        settle();
    }

    type(pane.profileNameField(), QStringLiteral("My Checking"));
    // The wording is checked as well as the state, since it shows that the profile will be added
    // and not written over an existing one.
    check(pane.saveButton()->text() == "Save as new profile" && pane.saveButton()->isEnabled(), "Save as new profile offered");
    pane.saveButton()->click();
    settle();
    check(content.flow().profiles().size() == 1, "profile saved");
    save(grabWith(window, nullptr), "mapping-pane.png");
    // The lower half of the pane: identifiers and the profile name.
    if (auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("mappingPane"))) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(grabWith(window, nullptr), "mapping-pane-lower.png");
        // The Formats group: dates, encoding and amounts.
        if (auto *formats = window.findChild<QWidget *>(QStringLiteral("amountFormatGroup"))) {
            // Puts the group 8 pixels below the top edge of the pane: a group at 600 scrolls to
            // 592.
            scroll->verticalScrollBar()->setValue(formats->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
            save(grabWith(window, nullptr), "mapping-formats.png");
        }
        scroll->verticalScrollBar()->setValue(0);
    }
    content.requestTab(ui::ContentView::DetailTab::convert);
    save(grabWith(window, nullptr), "walkthrough-6-preview.png");

    // The same file in a fresh window: the saved profile must be in use without being chosen.
    ui::MainWindow &again = *shell.newWindow();
    again.resize(1180, 860);
    again.show();
    again.content().openFile(file);
    settle();
    check(again.content().convertPicker()->comboBox()->currentText() == "My Checking", "profile picked on reopening");
    std::printf("summary: %s\n", again.content().previewView()->summaryLabel()->text().toUtf8().constData());
    // Exporting hands the confirmation to this function, so the picture is taken here, while the
    // sheet exists, and the return value accepts it. It must be set before exportClicked.
    again.content().runSheet = [&](QWidget &sheet) {
        save(grabWith(again, &sheet, true), "walkthrough-7-confirm.png");
        return static_cast<int>(QDialog::Accepted);
    };
    again.content().exportClicked();
    settle();
    check(fs::exists(output / "walkthrough.qfx"), "exported");

    for (ui::MainWindow *w : shell.windows()) {
        // Without unsaved changes, the windows have nothing to ask about when they close.
        w->content().bridge().discardProfileChanges();
        w->close();
    }
    // Main runs no event loop, and processEvents alone does not carry out deletions put off with
    // deleteLater, so they are sent here, while the shell and the support folder still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::error_code ignored;
    fs::remove_all(support, ignored);
    std::printf("%s\n", failures == 0 ? "walkthrough finished" : "walkthrough FAILED");
    // The shell script or person running this sees 1 as soon as a single check or picture failed,
    // however many steps succeeded.
    return failures == 0 ? 0 : 1;
}
