// Answers for a window that a program drives rather than a person (pictures of the window,
// timings): every question goes ahead except exporting every row once more, no spreadsheet is
// chosen, an export goes to `destination` when one is set, and a problem is printed when
// `printProblems` says so.
#pragma once

#include "ui/support/dialogs.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace tv::ui {

class UnattendedDialogs : public Dialogs {
public:
    std::optional<std::filesystem::path> destination;
    bool printProblems = false;

    bool askOpenOtherFile(QWidget *) override { return true; }
    bool askDiscardChanges(QWidget *) override { return true; }
    bool askQuitDiscarding(QWidget *, int) override { return true; }
    bool askExportAgain(QWidget *, std::size_t, const QString &) override { return false; }
    bool askUpdateChangingFitids(QWidget *, std::size_t) override { return true; }
    std::optional<std::filesystem::path> chooseSpreadsheetFile(QWidget *,
                                                               const std::optional<std::filesystem::path> &) override {
        return std::nullopt;
    }
    std::optional<flow::ExportDestination> chooseExportDestination(QWidget *, const std::string &) override {
        if (!destination) return std::nullopt;
        return flow::ExportDestination{*destination, false};
    }
    void showProblem(QWidget *, const QString &title, const QString &detail) override {
        if (printProblems) std::printf("problem shown: %s: %s\n", qPrintable(title), qPrintable(detail.left(200)));
    }
};

} // namespace tv::ui
