/*
 * Builds the application's modal questions, problem messages and file dialogs, runs them and turns
 * the outcome into plain values. Each request goes through three steps: a make function builds the
 * dialog without showing it, runModal shows it, and goAheadChosen or a chosen function reads the
 * answer. Building and reading are kept apart from running, so both work without a modal loop. The
 * result of runModal has to be checked before the dialog is read, because the dialog may have been
 * destroyed together with its parent while it was open. A dialog that vanished this way counts as
 * declined or cancelled.
 */
#include "ui/support/qt_dialogs.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <system_error>

namespace tv::ui {

namespace {

// Heads both the question about opening another file and the one about discarding; the information
// text below it is what tells the two apart.
QString unsavedChanges() {
    return QtDialogs::tr("You have unsaved changes to the mapping profile");
}

QString openOtherFileInformation() {
    return QtDialogs::tr(
        "You can go back and use the button at the bottom of the Mapping pane to update the current "
        "profile, or to save it as a new profile. Or go ahead and open the other file: your unsaved "
        "changes stay in place so you can test them, and you'll still be warned before they would be "
        "lost.");
}

// Worded without naming a single window, as the quit question for several windows uses it too.
QString discardInformation() {
    return QtDialogs::tr(
        "Go back and use the button at the bottom of the Mapping pane to update the current profile, "
        "or to save it as a new profile. Discarding loses these changes.");
}

QString discardChanges() { return QtDialogs::tr("Discard Changes"); }

// Each platform style orders a button box by role (Windows puts Accept before Reject, macOS and
// GNOME the other way round). The questions must read "Go Back" then the second button on every
// desktop, so the box is given the GNOME order: Reject, then Accept, at the right. A style set on
// the message box alone never reaches its button box; a style sheet cascades to it.
const QString kRejectThenAccept = QStringLiteral("QDialogButtonBox { button-layout: 3; }");

// Common frame of the questions. The button roles matter beyond layout: goAheadChosen recognises
// consent by the Accept role, so a further button with that role would also count as a yes.
std::unique_ptr<QMessageBox> makeQuestion(QWidget *parent, const QString &text, const QString &information,
                                          const QString &goAhead) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(information);
    QPushButton *goBack = box->addButton(QtDialogs::tr("Go Back"), QMessageBox::RejectRole);
    box->addButton(goAhead, QMessageBox::AcceptRole);
    // Go Back is both the default and the escape button, so pressing Enter at once, pressing
    // Escape or closing the box declines. The action that may lose something takes a deliberate
    // choice.
    box->setDefaultButton(goBack);
    box->setEscapeButton(goBack);
    box->setStyleSheet(kRejectThenAccept);
    return box;
}

// This and toPath below are a pair, QFile's decoding and encoding of file names, so that a path
// goes to the dialog and comes back by the same rules. Changing one without the other could alter
// names that are not plain ASCII.
QString toQString(const std::filesystem::path &path) { return QFile::decodeName(path.native().c_str()); }

std::filesystem::path toPath(const QString &text) { return std::filesystem::path(QFile::encodeName(text).toStdString()); }

// Runs a dialog modally. Its parent may be destroyed while it runs (the window closed under it);
// the parent then deletes the dialog too, so the unique_ptr must let go.
template <typename Dialog> bool runModal(std::unique_ptr<Dialog> &dialog) {
    // A QPointer turns null when its object is destroyed, which the unique_ptr cannot notice by
    // itself.
    QPointer<Dialog> alive(dialog.get());
    dialog->exec();
    // The object is already deleted at this point. Letting the unique_ptr keep its pointer would
    // delete it a second time when the caller returns.
    if (alive.isNull()) {
        (void)dialog.release();
        return false;
    }
    // True means that the dialog still exists, not that the user agreed; the caller reads the
    // answer from the dialog itself.
    return true;
}

} // namespace

std::unique_ptr<QMessageBox> makeOpenOtherFileQuestion(QWidget *parent) {
    return makeQuestion(parent, unsavedChanges(), openOtherFileInformation(),
                        QtDialogs::tr("Go Ahead: Testing with a Different File"));
}

std::unique_ptr<QMessageBox> makeDiscardQuestion(QWidget *parent) {
    return makeQuestion(parent, unsavedChanges(), discardInformation(), discardChanges());
}

// A count of one or less gets the ordinary discard question. With 3, %n becomes "3" and Qt can
// select the translation's plural form from the same number.
std::unique_ptr<QMessageBox> makeQuitDiscardQuestion(QWidget *parent, int windowsWithUnsavedEdits) {
    if (windowsWithUnsavedEdits <= 1) return makeDiscardQuestion(parent);
    return makeQuestion(parent,
                        QtDialogs::tr("%n windows have unsaved changes to their mapping profiles", nullptr,
                                      windowsWithUnsavedEdits),
                        discardInformation(), discardChanges());
}

// The placeholders differ between the two sentences: for one row %1 is the last export, while for
// 4 rows %1 is "4" and %2 the last export. Translations have to keep to the numbering of their own
// sentence.
std::unique_ptr<QMessageBox> makeExportAgainQuestion(QWidget *parent, std::size_t rows, const QString &lastExport) {
    const QString count = QString::number(qulonglong(rows));
    const QString when =
        rows == 1 ? QtDialogs::tr("Its row was last exported on %1.").arg(lastExport)
                  : QtDialogs::tr("Its %1 rows were last exported on %2.").arg(count, lastExport);
    auto box = makeQuestion(
        parent, QtDialogs::tr("Every row of this file was exported before, so there is nothing new to export"),
        when + QLatin1Char(' ') +
            QtDialogs::tr("Export them again only if the finance program lost them: they are written with the "
                          "FITIDs they were first exported with, and a program that still has them takes them "
                          "for duplicates. To export only some, go back and turn off Exclude for those rows."),
        QtDialogs::tr("Export Them Again"));
    // Replaces the warning icon that makeQuestion has set. The buttons stay as they are, with Go
    // Back as the default.
    box->setIcon(QMessageBox::Information);
    return box;
}

// The row count affects the heading alone, with a separate sentence for exactly one row; the
// explanation below it is the same for any number.
std::unique_ptr<QMessageBox> makeUpdateChangingFitidsQuestion(QWidget *parent, std::size_t rows) {
    const QString text =
        rows == 1 ? QtDialogs::tr("This change gives 1 row of this file that was exported before another FITID")
                  : QtDialogs::tr("This change gives %1 rows of this file that were exported before other FITIDs")
                        .arg(QString::number(qulonglong(rows)));
    return makeQuestion(
        parent, text,
        QtDialogs::tr("Colvaro goes on leaving these rows out, or writing them with the FITIDs they were first "
                      "exported with, as long as its export history remembers them. Once the history is "
                      "forgotten, a finance program would take them for new transactions."),
        QtDialogs::tr("Update Profile"));
}

std::unique_ptr<QMessageBox> makeProblemMessage(QWidget *parent, const QString &text, const QString &detail) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    // The text comes from the caller, so it is set as plain text: characters such as "<" are shown
    // as they are instead of being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    // Without a detail the informative text is left unset and the box shows the main text alone.
    if (!detail.isEmpty()) box->setInformativeText(detail);
    QPushButton *ok = box->addButton(QtDialogs::tr("OK"), QMessageBox::AcceptRole);
    // The single button serves as default and escape button alike, so Enter, Escape and closing
    // the box all dismiss the message.
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

// Judges by the button's role instead of its label, which varies with the question and the
// language. No clicked button, as in a box that was never run, counts as a no.
bool goAheadChosen(const QMessageBox &question) {
    QAbstractButton *clicked = question.clickedButton();
    return clicked != nullptr && question.buttonRole(clicked) == QMessageBox::AcceptRole;
}

std::unique_ptr<QFileDialog> makeOpenDialog(QWidget *parent,
                                            const std::optional<std::filesystem::path> &startingFolder) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // One existing file: folders can be browsed into but never chosen.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QtDialogs::tr("Spreadsheets (*.xlsx *.csv)"));
    // The error_code overload makes is_directory return false where the other would throw, for
    // example on a folder that may not be read. The code itself is not looked at, since any
    // failure is treated like a missing folder.
    std::error_code error;
    // A remembered folder that has since gone away leaves the toolkit's default in place.
    if (startingFolder && std::filesystem::is_directory(*startingFolder, error))
        dialog->setDirectory(toQString(*startingFolder));
    return dialog;
}

// A dialog that was cancelled or never run does not have the Accepted result and gives nothing. An
// empty selection is treated the same way, so a caller never receives an empty path.
std::optional<std::filesystem::path> chosenSpreadsheet(const QFileDialog &dialog) {
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return toPath(files.first());
}

ExportDialog makeExportDialog(QWidget *parent, const std::string &suggestedName) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The checkbox needs the toolkit's own dialog: a native panel has no place for it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that does not exist yet, which an export normally has. The default
    // suffix below completes a name typed without one: "march" becomes "march.qfx".
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QtDialogs::tr("QFX files (*.qfx)"));
    dialog->setDefaultSuffix(QStringLiteral("qfx"));
    dialog->selectFile(QString::fromStdString(suggestedName));

    // Switched on every time: the last choice is deliberately not remembered.
    auto *openImmediately = new QCheckBox(QtDialogs::tr("Open QFX file immediately"));
    openImmediately->setChecked(true);
    // Created without a parent. The layout calls below hand the checkbox to this widget and the
    // widget to the dialog, which then deletes both.
    auto *accessory = new QWidget;
    auto *accessoryLayout = new QHBoxLayout(accessory);
    accessoryLayout->setContentsMargins(20, 0, 0, 8);
    accessoryLayout->addWidget(openImmediately);
    accessoryLayout->addStretch();
    // In a grid the checkbox goes into the first row after the existing ones and spans every
    // column: with 4 rows it lands in row 4, counted from 0, and the -1 extends it to the right
    // edge. A layout of another kind just gets it appended.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, -1);
    else
        dialog->layout()->addWidget(accessory);
    // The checkbox pointer is not an owner. It is valid as long as the dialog lives, so the two
    // have to be kept and dropped together.
    return {std::move(dialog), openImmediately};
}

std::optional<flow::ExportDestination> chosenExportDestination(const ExportDialog &exportDialog) {
    // The null test comes first because runModal leaves the pointer empty when the dialog died
    // with its parent. The checkbox is gone as well then and must not be read.
    if (!exportDialog.dialog || exportDialog.dialog->result() != QDialog::Accepted) return std::nullopt;
    const QStringList files = exportDialog.dialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    // The checkbox is read here, after the dialog has closed but before it is deleted, so it holds
    // the user's final choice.
    return flow::ExportDestination{toPath(files.first()), exportDialog.openImmediately->isChecked()};
}

bool QtDialogs::askOpenOtherFile(QWidget *parent) {
    auto box = makeOpenOtherFileQuestion(parent);
    // The order of the two operands matters: when runModal returns false the box is null, and the
    // short circuit keeps goAheadChosen from dereferencing it. The other yes-or-no questions below
    // rely on the same order.
    return runModal(box) && goAheadChosen(*box);
}

bool QtDialogs::askDiscardChanges(QWidget *parent) {
    auto box = makeDiscardQuestion(parent);
    return runModal(box) && goAheadChosen(*box);
}

bool QtDialogs::askQuitDiscarding(QWidget *parent, int windowsWithUnsavedEdits) {
    auto box = makeQuitDiscardQuestion(parent, windowsWithUnsavedEdits);
    return runModal(box) && goAheadChosen(*box);
}

std::optional<std::filesystem::path>
QtDialogs::chooseSpreadsheetFile(QWidget *parent, const std::optional<std::filesystem::path> &startingFolder) {
    auto dialog = makeOpenDialog(parent, startingFolder);
    // Leaves before the dereference below when the dialog is gone; an ordinary cancel passes this
    // test and is recognised by chosenSpreadsheet.
    if (!runModal(dialog)) return std::nullopt;
    return chosenSpreadsheet(*dialog);
}

std::optional<flow::ExportDestination> QtDialogs::chooseExportDestination(QWidget *parent,
                                                                          const std::string &suggestedName) {
    ExportDialog exportDialog = makeExportDialog(parent, suggestedName);
    // Only the dialog member is handed over, so after a false result the struct still holds a
    // checkbox pointer that no longer points to anything. Returning here keeps it from being used.
    if (!runModal(exportDialog.dialog)) return std::nullopt;
    return chosenExportDestination(exportDialog);
}

bool QtDialogs::askExportAgain(QWidget *parent, std::size_t rows, const QString &lastExport) {
    auto box = makeExportAgainQuestion(parent, rows, lastExport);
    return runModal(box) && goAheadChosen(*box);
}

bool QtDialogs::askUpdateChangingFitids(QWidget *parent, std::size_t rows) {
    auto box = makeUpdateChangingFitidsQuestion(parent, rows);
    return runModal(box) && goAheadChosen(*box);
}

void QtDialogs::showProblem(QWidget *parent, const QString &text, const QString &detail) {
    auto box = makeProblemMessage(parent, text, detail);
    // The result can be ignored because there is no answer to read. runModal is still needed
    // instead of a bare exec, as it releases the box if the parent is destroyed meanwhile.
    runModal(box);
}

} // namespace tv::ui
