// The questions and panels the window asks of the user. The screens and guards talk to this
// interface only; the application passes QtDialogs, tests a scripted fake, so the logic around
// the modal boxes runs without a modal loop.
#pragma once

#include "flow/services.h"

#include <QString>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace tv::ui {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Unsaved profile edits stay in place while another file is opened: go ahead?
    virtual bool askOpenOtherFile(QWidget *parent) = 0;
    // May the unsaved profile edits be dropped?
    virtual bool askDiscardChanges(QWidget *parent) = 0;
    // One question for the whole quit, however many windows hold unsaved edits (at least one).
    virtual bool askQuitDiscarding(QWidget *parent, int windowsWithUnsavedEdits) = 0;

    // The spreadsheet to open; nothing when cancelled.
    virtual std::optional<std::filesystem::path>
    chooseSpreadsheetFile(QWidget *parent, const std::optional<std::filesystem::path> &startingFolder) = 0;
    // Where to write the QFX file and whether to open it afterwards; nothing when cancelled.
    virtual std::optional<flow::ExportDestination> chooseExportDestination(QWidget *parent,
                                                                           const std::string &suggestedName) = 0;

    // Every row of the open file was exported before (`lastExport` says when and to which file,
    // "5 Jan 2027 (march.qfx)"): export them all again, with their first FITIDs?
    virtual bool askExportAgain(QWidget *parent, std::size_t rows, const QString &lastExport) = 0;
    // The edit about to be stored gives `rows` rows of the open file that were exported before
    // other FITIDs: update the profile all the same?
    virtual bool askUpdateChangingFitids(QWidget *parent, std::size_t rows) = 0;

    // A problem the user should know about but cannot answer, such as a profile that failed to save.
    virtual void showProblem(QWidget *parent, const QString &text, const QString &detail) = 0;
};

} // namespace tv::ui
