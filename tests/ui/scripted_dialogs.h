// A Dialogs that answers from a script: each expected question with its answer, in order. A
// question the script does not expect fails the test and is answered with the cautious reply
// (no, cancelled); questions left unasked fail it at the end.
#pragma once

#include "ui/support/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace tv::ui::testing {

// The expect methods append steps to a queue, and the overrides that the code under test calls all
// go through next(), which matches a call against the front step. Expectations therefore have to
// be added in the order the questions will come, and before the code that asks them runs. Details
// such as a window count or a suggested name are compared in the override after next() has
// returned the step.
class ScriptedDialogs : public Dialogs {
public:
    enum class Question { openOtherFile, discardChanges, quitDiscarding, spreadsheetFile, exportDestination, problem,
                          exportAgain, updateChangingFitids };

    ~ScriptedDialogs() override {
        // The streamed part is evaluated only when the check fails, so front() is not reached on
        // an empty queue. Since the check runs at destruction, the object's scope decides which
        // calls count: a dialog object made inside a loop is checked once per pass.
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted question(s) never asked, first: "
                                    << name(steps_.front().question);
    }

    void expectOpenOtherFile(bool answer) { steps_.push_back(step(Question::openOtherFile, answer)); }
    void expectDiscardChanges(bool answer) { steps_.push_back(step(Question::discardChanges, answer)); }
    void expectQuitDiscarding(int windows, bool answer) {
        Step quit = step(Question::quitDiscarding, answer);
        quit.windows = windows;
        steps_.push_back(quit);
    }
    // An answer of nullopt plays the user cancelling the file chooser.
    void expectSpreadsheetFile(std::optional<std::filesystem::path> answer) {
        Step file = step(Question::spreadsheetFile);
        file.file = std::move(answer);
        steps_.push_back(file);
    }
    void expectExportDestination(std::string suggestedName, std::optional<flow::ExportDestination> answer) {
        Step destination = step(Question::exportDestination);
        destination.suggestedName = std::move(suggestedName);
        destination.destination = std::move(answer);
        steps_.push_back(destination);
    }
    // The rows counted, and for the export question the last export as told ("5 Jan 2027
    // (march.qfx)"; not compared when none is given).
    void expectExportAgain(std::size_t rows, std::optional<QString> lastExport, bool answer) {
        Step again = step(Question::exportAgain, answer);
        again.rows = rows;
        again.text = std::move(lastExport);
        steps_.push_back(again);
    }
    void expectUpdateChangingFitids(std::size_t rows, bool answer) {
        Step update = step(Question::updateChangingFitids, answer);
        update.rows = rows;
        steps_.push_back(update);
    }
    // No text is scripted here; a test that cares about the wording reads lastProblem and
    // lastProblemDetail afterwards.
    void expectProblem() { steps_.push_back(step(Question::problem)); }

    bool askOpenOtherFile(QWidget *) override { return next(Question::openOtherFile).answer; }
    bool askDiscardChanges(QWidget *) override { return next(Question::discardChanges).answer; }
    bool askQuitDiscarding(QWidget *, int windowsWithUnsavedEdits) override {
        Step asked = next(Question::quitDiscarding);
        EXPECT_EQ(asked.windows, windowsWithUnsavedEdits);
        return asked.answer;
    }
    // The path passed in is ignored, so a test learns nothing from this class about which one the
    // caller supplied.
    std::optional<std::filesystem::path> chooseSpreadsheetFile(QWidget *,
                                                               const std::optional<std::filesystem::path> &) override {
        return next(Question::spreadsheetFile).file;
    }
    std::optional<flow::ExportDestination> chooseExportDestination(QWidget *,
                                                                   const std::string &suggestedName) override {
        Step asked = next(Question::exportDestination);
        EXPECT_EQ(asked.suggestedName, suggestedName);
        return asked.destination;
    }
    bool askExportAgain(QWidget *, std::size_t rows, const QString &lastExport) override {
        Step asked = next(Question::exportAgain);
        // The reply to an unexpected question carries zero rows. Comparing it would add a second,
        // misleading failure, such as 0 against 12, to the one next() has already reported.
        if (wasScripted(asked)) {
            EXPECT_EQ(asked.rows, rows);
            if (asked.text) {
                EXPECT_EQ(*asked.text, lastExport);
            }
        }
        return asked.answer;
    }
    bool askUpdateChangingFitids(QWidget *, std::size_t rows) override {
        Step asked = next(Question::updateChangingFitids);
        if (wasScripted(asked)) {
            EXPECT_EQ(asked.rows, rows);
        }
        return asked.answer;
    }
    void showProblem(QWidget *, const QString &text, const QString &detail) override {
        // Stored before next() is called, so the message can be read even when the script did not
        // expect it. A later problem overwrites an earlier one.
        lastProblem = text;
        lastProblemDetail = detail;
        next(Question::problem);
    }

    QString lastProblem;
    QString lastProblemDetail;

private:
    // One record serves all question kinds, and each kind fills in just the fields it needs. The
    // defaults double as the cautious reply: answer is false and the optionals are empty, which
    // reads as no or cancelled.
    struct Step {
        Question question = Question::openOtherFile;
        bool answer = false;
        int windows = 0;
        std::optional<std::filesystem::path> file;
        std::string suggestedName;
        std::optional<flow::ExportDestination> destination;
        std::size_t rows = 0;
        std::optional<QString> text;
        bool scripted = false; // false for the cautious reply to an unexpected question
    };

    static bool wasScripted(const Step &asked) { return asked.scripted; }

    // Builds both the queued steps and the cautious reply, and leaves scripted false in either
    // case; next() sets the flag on the copy it takes from the queue.
    static Step step(Question question, bool answer = false) {
        Step made;
        made.question = question;
        made.answer = answer;
        return made;
    }

    static const char *name(Question question) {
        switch (question) {
        case Question::openOtherFile: return "open other file";
        case Question::discardChanges: return "discard changes";
        case Question::quitDiscarding: return "quit discarding";
        case Question::spreadsheetFile: return "spreadsheet file";
        case Question::exportDestination: return "export destination";
        case Question::problem: return "problem";
        case Question::exportAgain: return "export again";
        case Question::updateChangingFitids: return "update changing FITIDs";
        }
        return "?";
    }

    // A mismatch leaves the queue untouched, so the expected question can still be answered later.
    // With discardChanges then problem scripted, an early problem fails, gets the cautious reply,
    // and both steps remain. The failure is non-fatal, so the code under test carries on with that
    // reply.
    Step next(Question asked) {
        if (steps_.empty() || steps_.front().question != asked) {
            ADD_FAILURE() << "unexpected question: " << name(asked);
            return step(asked);
        }
        // Copied before pop_front(), which destroys the element in the queue.
        Step scripted = steps_.front();
        scripted.scripted = true;
        steps_.pop_front();
        return scripted;
    }

    std::deque<Step> steps_;
};

} // namespace tv::ui::testing
