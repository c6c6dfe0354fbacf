// The unsaved-changes questions, the window close guard and the quit guard: the logic against a
// scripted Dialogs, the message boxes as the user would see them, and the real modal run.
#include "scripted_dialogs.h"
#include "ui/support/qt_dialogs.h"
#include "app/quit_guard.h"
#include "ui/support/unsaved_changes_guard.h"
#include "ui/support/window_close_guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace tv::ui {
namespace {

using app::AppQuitGuard;

using testing::ScriptedDialogs;

// Selects which of the guard's two confirm methods a table row calls, and which question is
// scripted for it.
enum class Asked { openOtherFile, discardChanges };

TEST(UnsavedChangesGuard, AsksOnlyWhenThereAreUnsavedChanges) {
    struct Case {
        const char *name;
        Asked question;
        bool unsaved;
        std::optional<bool> userAnswer; // nothing: no question may be shown
        bool expected;
    };
    const Case cases[] = {
        {"open, nothing unsaved", Asked::openOtherFile, false, std::nullopt, true},
        {"open, Go Back", Asked::openOtherFile, true, false, false},
        {"open, Go Ahead", Asked::openOtherFile, true, true, true},
        {"discard, nothing unsaved", Asked::discardChanges, false, std::nullopt, true},
        {"discard, Go Back", Asked::discardChanges, true, false, false},
        {"discard, Discard Changes", Asked::discardChanges, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row and declared after the trace, so it is destroyed first: a
        // question left unasked is reported under the row's name.
        ScriptedDialogs dialogs;
        // With no answer given the script stays empty, and a question from the guard then fails
        // the test inside ScriptedDialogs. That is how the "nothing unsaved" rows prove that the
        // user is not disturbed.
        if (c.userAnswer) {
            if (c.question == Asked::openOtherFile)
                dialogs.expectOpenOtherFile(*c.userAnswer);
            else
                dialogs.expectDiscardChanges(*c.userAnswer);
        }
        UnsavedChangesGuard guard(dialogs, [&] { return c.unsaved; }, nullptr);
        const bool answer = c.question == Asked::openOtherFile ? guard.confirmOpeningOtherFile()
                                                               : guard.confirmDiscardingChanges();
        EXPECT_EQ(c.expected, answer);
    }
}

TEST(UnsavedChangesGuard, EachWindowsGuardAsksItsOwnFlow) {
    // The fault this mends: one process-wide test made closing the first window ask about the
    // second window's edits.
    ScriptedDialogs dialogs;
    bool firstUnsaved = false;
    bool secondUnsaved = true;
    UnsavedChangesGuard first(dialogs, [&] { return firstUnsaved; }, nullptr);
    UnsavedChangesGuard second(dialogs, [&] { return secondUnsaved; }, nullptr);
    // Nothing is scripted yet, so the first guard would fail the test if it asked at all. The
    // expectation for the second guard is added only after this call, which ties the question to
    // the right guard.
    EXPECT_TRUE(first.confirmDiscardingChanges());
    dialogs.expectDiscardChanges(false);
    EXPECT_FALSE(second.confirmDiscardingChanges());
}

TEST(AppQuitGuard, AsksOnceWithTheNumberOfWindowsHoldingEdits) {
    struct Case {
        int windows;
        std::optional<bool> userAnswer;
        bool expected;
    };
    const Case cases[] = {
        {0, std::nullopt, true}, {1, false, false}, {1, true, true}, {2, false, false}, {2, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windows << " window(s), answer "
                                          << (c.userAnswer ? (*c.userAnswer ? "yes" : "no") : "none"));
        ScriptedDialogs dialogs;
        // The scripted window count is compared with the one the guard passes on, so a row with 2
        // windows fails if the question mentions any other number. With 0 windows no question may
        // appear and quitting goes ahead.
        if (c.userAnswer) dialogs.expectQuitDiscarding(c.windows, *c.userAnswer);
        int counted = 0;
        AppQuitGuard guard(dialogs, [&] {
            // Counts how often the guard looks for unsaved edits; one request to quit should take
            // one look.
            ++counted;
            return c.windows;
        });
        EXPECT_EQ(c.expected, guard.applicationShouldTerminate(nullptr));
        EXPECT_EQ(1, counted);
    }
}

// Shared by the discard question and both quit questions, which differ in their main text at most.
const QString kDiscardInformation =
    "Go back and use the button at the bottom of the Mapping pane to update the current profile, or to save it as "
    "a new profile. Discarding loses these changes.";

// The box's buttons as laid out on screen, left to right, without mnemonics.
std::vector<QString> buttonsLeftToRight(QMessageBox &box) {
    // The buttons get their final positions when the box is laid out for display, so it is shown
    // and waited for before they are measured.
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto *buttonBox = box.findChild<QDialogButtonBox *>();
    EXPECT_NE(nullptr, buttonBox);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded above and an empty list is returned, which then fails the caller's comparison as
    // well.
    if (buttonBox == nullptr) return {};
    QList<QAbstractButton *> buttons = buttonBox->buttons();
    // The order of buttons() says nothing about the screen. Mapping each button's origin into the
    // box gives x positions in one coordinate system that can be compared.
    std::sort(buttons.begin(), buttons.end(), [&](QAbstractButton *a, QAbstractButton *b) {
        return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
    });
    std::vector<QString> texts;
    for (QAbstractButton *button : buttons) {
        EXPECT_TRUE(button->isVisible());
        texts.push_back(button->text().remove('&'));
    }
    box.hide();
    return texts;
}

struct QuestionCase {
    const char *name;
    // A factory instead of a finished box, because the style test needs a fresh box built under
    // each style.
    std::function<std::unique_ptr<QMessageBox>()> make;
    QString text;
    QString informativeText;
    QString secondButton;
};

// The table used by both tests of the question boxes. The quit question appears twice because its
// text depends on the count: one window gives the same sentence as the discard question, three
// windows give a sentence that names the number.
std::vector<QuestionCase> questionCases() {
    return {
        {"open other file", [] { return makeOpenOtherFileQuestion(nullptr); },
         "You have unsaved changes to the mapping profile",
         "You can go back and use the button at the bottom of the Mapping pane to update the current profile, or to "
         "save it as a new profile. Or go ahead and open the other file: your unsaved changes stay in place so you "
         "can test them, and you'll still be warned before they would be lost.",
         "Go Ahead: Testing with a Different File"},
        {"discard", [] { return makeDiscardQuestion(nullptr); }, "You have unsaved changes to the mapping profile",
         kDiscardInformation, "Discard Changes"},
        {"quit, one window", [] { return makeQuitDiscardQuestion(nullptr, 1); },
         "You have unsaved changes to the mapping profile", kDiscardInformation, "Discard Changes"},
        {"quit, three windows", [] { return makeQuitDiscardQuestion(nullptr, 3); },
         "3 windows have unsaved changes to their mapping profiles", kDiscardInformation, "Discard Changes"},
    };
}

TEST(UnsavedChangesQuestions, ShowTheirTextsWithGoBackFirstAndDefault) {
    for (const QuestionCase &c : questionCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMessageBox> box = c.make();
        EXPECT_EQ(QMessageBox::Warning, box->icon());
        EXPECT_EQ(c.text, box->text());
        EXPECT_EQ(c.informativeText, box->informativeText());
        // Has to be fatal, since the next line reads the button's text through this pointer.
        ASSERT_NE(nullptr, box->defaultButton());
        EXPECT_EQ("Go Back", box->defaultButton()->text());
        // With one button serving as default and escape button, both Return and Escape lead back
        // without losing anything.
        EXPECT_EQ(box->defaultButton(), box->escapeButton());
        EXPECT_EQ((std::vector<QString>{"Go Back", c.secondButton}), buttonsLeftToRight(*box));
    }
}

TEST(UnsavedChangesQuestions, KeepTheirButtonOrderUnderEveryStyle) {
    // Windows-like styles put the accepting button first; the order must not follow them.
    const QString original = QApplication::style()->name();
    for (const QString &styleName : QStyleFactory::keys()) {
        SCOPED_TRACE(styleName.toStdString());
        // The application takes ownership of the new style and deletes the previous one, which is
        // why the original is remembered by name and not by pointer. The boxes are created after
        // the switch, so their layout follows the new style.
        QApplication::setStyle(QStyleFactory::create(styleName));
        for (const QuestionCase &c : questionCases()) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<QMessageBox> box = c.make();
            EXPECT_EQ((std::vector<QString>{"Go Back", c.secondButton}), buttonsLeftToRight(*box));
        }
    }
    // The checks in the loop are non-fatal, so a failed comparison does not keep the original
    // style from being restored for the tests that follow.
    QApplication::setStyle(QStyleFactory::create(original));
}

// Runs `ask` with its real modal box, answering the box with `answer` from inside its loop.
bool answerModally(const std::function<bool()> &ask, const std::function<void(QMessageBox &)> &answer) {
    bool answered = false;
    // Queued before ask() is called, because ask() blocks until the box is answered. A zero timer
    // fires once an event loop runs, which here is the box's own modal loop. The references
    // captured stay valid because this function is still waiting in ask() at that point.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        EXPECT_NE(nullptr, box);
        if (box == nullptr) return;
        answered = true;
        answer(*box);
    });
    const bool result = ask();
    // Catches an ask() that returns without ever having shown its box, whose result would
    // otherwise look like a real answer.
    EXPECT_TRUE(answered);
    return result;
}

QAbstractButton *buttonTitled(QMessageBox &box, const QString &title) {
    // Compares the text as it stands, mnemonic included, unlike buttonsLeftToRight(), which strips
    // it.
    for (QAbstractButton *button : box.buttons())
        if (button->text() == title) return button;
    ADD_FAILURE() << "no button " << title.toStdString();
    // Falls back to the first button so that the caller's click still closes the box. Otherwise
    // one wrong title would leave the modal loop waiting for good.
    return box.buttons().value(0);
}

TEST(QtDialogs, QuestionsAnswerYesOnlyForTheSecondButton) {
    struct Case {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        bool expected;
    };
    const Case answers[] = {
        {"Go Back clicked", [](QMessageBox &box) { buttonTitled(box, "Go Back")->click(); }, false},
        {"second button clicked",
         [](QMessageBox &box) {
             // The second button is titled differently in each question, so it is found as the one
             // that is not "Go Back". This lets the same five answers serve all three questions.
             for (QAbstractButton *button : box.buttons())
                 if (button->text() != "Go Back") button->click();
         },
         true},
        {"Return pressed", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape pressed", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"window closed", [](QMessageBox &box) { box.close(); }, false},
    };
    // The question functions below hold a reference to this object, so it has to outlive the loops
    // that call them.
    QtDialogs dialogs;
    const std::pair<const char *, std::function<bool()>> questions[] = {
        {"open other file", [&] { return dialogs.askOpenOtherFile(nullptr); }},
        {"discard", [&] { return dialogs.askDiscardChanges(nullptr); }},
        {"quit, two windows", [&] { return dialogs.askQuitDiscarding(nullptr, 2); }},
    };
    // Three questions with five answers each make fifteen modal runs. Only the click on the second
    // button may return true; the keys and the window's close button have to end up at Go Back.
    for (const auto &[question, ask] : questions) {
        for (const Case &c : answers) {
            SCOPED_TRACE(::testing::Message() << question << ": " << c.name);
            EXPECT_EQ(c.expected, answerModally(ask, c.answer));
        }
    }
}

TEST(QtDialogs, ProblemShowsTextAndDetailWithOneOkButton) {
    std::unique_ptr<QMessageBox> box = makeProblemMessage(nullptr, "Could not save the profile", "Disk full");
    EXPECT_EQ(QMessageBox::Warning, box->icon());
    EXPECT_EQ("Could not save the profile", box->text());
    EXPECT_EQ("Disk full", box->informativeText());
    EXPECT_EQ(std::vector<QString>{"OK"}, buttonsLeftToRight(*box));

    QtDialogs dialogs;
    // The returned bool means nothing here: showProblem() has no answer, and the function returns
    // true merely to fit the signature that answerModally() takes.
    answerModally(
        [&] {
            dialogs.showProblem(nullptr, "Could not save the profile", "Disk full");
            return true;
        },
        [](QMessageBox &shown) { QTest::keyClick(&shown, Qt::Key_Return); });
    // Return has to have dismissed the box, with no modal window left to block later tests.
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
}

// A window that counts the close events reaching it and may refuse them itself.
class CountingWindow : public QWidget {
public:
    // Stays at zero when an event filter swallows the close, which is how the tests tell the
    // guard's refusal from the window's own.
    int closeEvents = 0;
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent *event) override {
        ++closeEvents;
        // A close event arrives accepted, so doing nothing lets the window close; ignore() is what
        // keeps it open.
        if (refuseClose) event->ignore();
    }
};

// Records the events of one type that reach it, passing all of them on.
class EventSpy : public QObject {
public:
    explicit EventSpy(QEvent::Type type) : type_(type) {}
    int seen = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == type_) ++seen;
        // Returning true would stop the event from reaching its target, and the spy would change
        // what it measures.
        return false;
    }

private:
    QEvent::Type type_;
};

// Two parties can refuse, in a fixed order: the guard first, then the window's own handler. In the
// last row the guard allows the close, so the window sees one event, refuses it and stays open.
TEST(WindowCloseGuard, DecidesWhetherTheWindowCloses) {
    struct Case {
        const char *name;
        bool guardAllows;
        bool windowRefuses;
        bool expectOpen;
        int expectWindowCloseEvents;
    };
    const Case cases[] = {
        {"guard refuses: the window never sees the close", false, false, true, 0},
        {"guard allows", true, false, false, 1},
        {"guard allows, the window's own handler refuses", true, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CountingWindow window;
        window.refuseClose = c.windowRefuses;
        int asked = 0;
        WindowCloseGuard::install(&window, [&] {
            ++asked;
            return c.guardAllows;
        });
        window.show();
        // close() returns true when the window did close, hence the negation. Visibility is
        // checked separately, so the return value and the real state have to agree.
        EXPECT_EQ(!c.expectOpen, window.close());
        EXPECT_EQ(c.expectOpen, window.isVisible());
        // One attempt to close may ask once; a second call would put the same question to the user
        // twice.
        EXPECT_EQ(1, asked);
        EXPECT_EQ(c.expectWindowCloseEvents, window.closeEvents);
    }
}

TEST(WindowCloseGuard, InstallingTwiceKeepsTheFirstGuard) {
    QWidget window;
    int firstAsked = 0;
    int secondAsked = 0;
    // The two callbacks give opposite answers, so the result of close() shows by itself which one
    // decided: false means that the first is still in charge.
    WindowCloseGuard *first = WindowCloseGuard::install(&window, [&] {
        ++firstAsked;
        return false;
    });
    WindowCloseGuard *second = WindowCloseGuard::install(&window, [&] {
        ++secondAsked;
        return true;
    });
    EXPECT_EQ(first, second);
    // The guard is found among the window's children, so the window owns it and nothing here
    // deletes it.
    EXPECT_EQ(1, window.findChildren<WindowCloseGuard *>().size());
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_EQ(1, firstAsked);
    EXPECT_EQ(0, secondAsked);
}

TEST(WindowCloseGuard, PassesEveryOtherEventOn) {
    QWidget window;
    EventSpy resizes(QEvent::Resize);
    // Qt runs the most recently installed filter first, so the spy has to go in before the guard.
    // An event the guard swallowed would then never be counted.
    window.installEventFilter(&resizes);
    int asked = 0;
    // Installed last, the guard sees each event before the spy does.
    WindowCloseGuard::install(&window, [&] {
        ++asked;
        return false;
    });
    window.resize(300, 200);
    window.show();
    // Lets the resize events that come with showing the window arrive first, so that the count
    // taken next is a steady baseline.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int before = resizes.seen;
    // The size has to differ from the 300 by 200 set earlier, as resizing to the same size would
    // send no event.
    window.resize(420, 260);
    // Waits for the event, since on a shown window it may arrive after resize() has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return resizes.seen > before; }));
    EXPECT_EQ(QSize(420, 260), window.size());
    // Showing and resizing are no attempt to close, so the callback must not have been consulted,
    // even though it would have refused.
    EXPECT_EQ(0, asked);
}

} // namespace
} // namespace tv::ui
