// The Dialogs interface over QMessageBox and QFileDialog. Each box and panel is built by a factory
// of its own and read back by a function of its own; the exec path only joins the two, so tests
// can inspect what the user would see and feed it answers without a modal loop.
#pragma once

#include "ui/support/dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace tv::ui {

std::unique_ptr<QMessageBox> makeOpenOtherFileQuestion(QWidget *parent);
std::unique_ptr<QMessageBox> makeDiscardQuestion(QWidget *parent);
// windowsWithUnsavedEdits of 1 gives exactly the discard question.
std::unique_ptr<QMessageBox> makeQuitDiscardQuestion(QWidget *parent, int windowsWithUnsavedEdits);
std::unique_ptr<QMessageBox> makeExportAgainQuestion(QWidget *parent, std::size_t rows, const QString &lastExport);
std::unique_ptr<QMessageBox> makeUpdateChangingFitidsQuestion(QWidget *parent, std::size_t rows);
std::unique_ptr<QMessageBox> makeProblemMessage(QWidget *parent, const QString &text, const QString &detail);
// True only when the question's second button (go ahead, discard) was clicked; "Go Back", Escape
// and closing the box all leave it false.
bool goAheadChosen(const QMessageBox &question);

std::unique_ptr<QFileDialog> makeOpenDialog(QWidget *parent,
                                            const std::optional<std::filesystem::path> &startingFolder);
// The file of an accepted open dialog; nothing when it was cancelled or chose nothing.
std::optional<std::filesystem::path> chosenSpreadsheet(const QFileDialog &dialog);

struct ExportDialog {
    std::unique_ptr<QFileDialog> dialog;
    QCheckBox *openImmediately = nullptr; // owned by the dialog
};
ExportDialog makeExportDialog(QWidget *parent, const std::string &suggestedName);
// The destination of an accepted export dialog with its checkbox; nothing when cancelled.
std::optional<flow::ExportDestination> chosenExportDestination(const ExportDialog &exportDialog);

class QtDialogs : public Dialogs {
    Q_DECLARE_TR_FUNCTIONS(tv::ui::QtDialogs)

public:
    bool askOpenOtherFile(QWidget *parent) override;
    bool askDiscardChanges(QWidget *parent) override;
    bool askQuitDiscarding(QWidget *parent, int windowsWithUnsavedEdits) override;
    std::optional<std::filesystem::path>
    chooseSpreadsheetFile(QWidget *parent, const std::optional<std::filesystem::path> &startingFolder) override;
    std::optional<flow::ExportDestination> chooseExportDestination(QWidget *parent,
                                                                   const std::string &suggestedName) override;
    bool askExportAgain(QWidget *parent, std::size_t rows, const QString &lastExport) override;
    bool askUpdateChangingFitids(QWidget *parent, std::size_t rows) override;
    void showProblem(QWidget *parent, const QString &text, const QString &detail) override;
};

} // namespace tv::ui
