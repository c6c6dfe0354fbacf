/*
 * Puts the export confirmation sheet through its paces as a user would meet it, with mouse clicks,
 * key presses and palette changes, and reads back texts, enabled states, geometry, icon pixels and
 * the finished signal. A test builds an ExportCheck with checkWith, adjusts it where needed, hands
 * it to a view and looks up the view's child widgets by object name, so those names are a contract
 * with the sheet. The palettes defined here replace the platform's wherever a test expects exact
 * colours. The last tests leave the sheet aside and check the colour, font and icon helpers
 * directly.
 */
#include "ui/convert/export_confirmation_view.h"

#include "ui/look/app_colours.h"
#include "ui/look/icons.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tv::ui {
namespace {

namespace EC = flow::ExportConfirmation;

// Spelled as UTF-8 bytes, which is what toStdString() returns, so comparisons do not depend on the
// source file's encoding. Keeping each mark in its own constant matters too: a hex escape takes in
// every hex digit that follows, so "\xA6" written directly before 1111 in one literal would be
// read as one longer escape.
const std::string kLeft = "\xE2\x80\x9C";     // “
const std::string kRight = "\xE2\x80\x9D";    // ”
const std::string kEllipsis = "\xE2\x80\xA6"; // …

// The two-colour constructor takes the button colour first and the window colour second, and Qt
// derives the other roles from them. Text and PlaceholderText are then pinned because tests
// compare against them. setColor without a group sets the active, inactive and disabled groups
// alike.
QPalette lightPalette() {
    QPalette palette(QColor(0x33, 0x33, 0x33), QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    return palette;
}

// The counterpart with a dark window. Its placeholder grey, 0x90, is the value the dark palette
// test expects on the summary's row labels.
QPalette darkPalette() {
    QPalette palette(QColor(0xE0, 0xE0, 0xE0), QColor(0x2B, 0x2B, 0x2B));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    return palette;
}

// A complete check apart from the balance and the file notes, which tests set themselves when they
// need them. The expected texts further down are built on these values: "Visa" appears in the
// verdicts and acknowledgements, and the net total parsed from -1234.50 is expected on the sheet
// as "-1234.5 USD". Change one here and those expectations must change with it.
flow::ExportCheck checkWith(store::Verdict verdict) {
    flow::ExportCheck check;
    check.id = base::Uuid::random();
    check.profileName = "Visa";
    check.accountSummary = "CREDITLINE " + kEllipsis + "4321";
    check.dateRange = "Jan 5, 2024 \xE2\x80\x93 Feb 10, 2024";
    check.transactionCount = 42;
    check.netTotal = base::Decimal::parse("-1234.50").value();
    check.currency = "USD";
    check.verdict = std::move(verdict);
    return check;
}

std::string text(const QLabel *label) { return label ? label->text().toStdString() : "<no label>"; }
std::string text(const QAbstractButton *button) {
    return button ? button->text().toStdString() : "<no button>";
}

// How many pixels of the image carry exactly this colour, fully opaque.
int pixelsOf(const QImage &image, const QColor &colour) {
    // One known format makes the comparison exact. Smoothed edge pixels are blended or partly
    // transparent and do not count, which is why callers ask for more than zero, or compare two
    // shapes, rather than expect a fixed number. A null image has height 0 and so counts 0, which
    // fails a "greater than zero" check as it should.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (argb.pixel(x, y) == colour.rgba()) ++count;
        }
    }
    return count;
}

// One verdict and everything the sheet must show for it under the light palette.
struct VerdictCase {
    const char *name;
    store::Verdict verdict;
    std::string button;
    // Nothing means the sheet has no tick box at all and the confirm button is enabled from the
    // start.
    std::optional<std::string> acknowledgement;
    std::string verdictText;
    QColor lightColour;
};

// The texts pin how identifiers are shortened: 4111111111111111 becomes an ellipsis and 1111,
// 12345678 an ellipsis and 5678, while the four-character 1234 is shown whole. The conflict alone
// renames the button to "Export anyway"; missing and unverified share one acknowledgement. QColor
// built from a single number is fully opaque, which pixelsOf relies on.
std::vector<VerdictCase> verdictCases() {
    return {
        {"confirmed", store::VerdictConfirmed{"4111111111111111"}, "Choose location" + kEllipsis,
         std::nullopt, "File contains " + kEllipsis + "1111, which belongs to this profile.",
         QColor(0x2E7D32)},
        {"conflict", store::VerdictConflict{"Checking", "12345678"}, "Export anyway" + kEllipsis,
         "Export anyway: " + kLeft + "Visa" + kRight + " is correct",
         "This file contains " + kEllipsis + "5678, which belongs to profile " + kLeft + "Checking" +
             kRight + ", not " + kLeft + "Visa" + kRight + ". You may have picked the wrong profile.",
         QColor(0xC62828)},
        {"missing", store::VerdictMissing{{"4111111111111111", "1234"}}, "Choose location" + kEllipsis,
         "I've checked that " + kLeft + "Visa" + kRight + " is the right account",
         "This file doesn't contain any of " + kLeft + "Visa" + kRight + "'s account identifiers (" +
             kEllipsis +
             "1111, 1234). That's expected only if the period has no transactions carrying them; "
             "otherwise you may have the wrong profile.",
         QColor(0xE65100)},
        {"unverified", store::VerdictUnverified{}, "Choose location" + kEllipsis,
         "I've checked that " + kLeft + "Visa" + kRight + " is the right account",
         kLeft + "Visa" + kRight +
             " has no account identifiers, so this file can't be checked automatically. Add some on "
             "the Mapping tab to enable this.",
         QColor(0xE65100)},
    };
}

TEST(ExportConfirmationView, EachVerdict_ShowsItsTextsAndGuardsTheConfirmButton) {
    for (const VerdictCase &c : verdictCases()) {
        SCOPED_TRACE(c.name);
        ExportConfirmationView view(checkWith(c.verdict));
        // Set before any colour is read, so that the light shades are expected whatever palette
        // the machine running the test has.
        view.setPalette(lightPalette());
        view.show();

        auto *confirm = view.findChild<QPushButton *>("confirmButton");
        auto *cancel = view.findChild<QPushButton *>("cancelButton");
        auto *box = view.findChild<QCheckBox *>("acknowledgement");
        auto *verdictText = view.findChild<QLabel *>("verdictText");
        auto *verdictIcon = view.findChild<QLabel *>("verdictIcon");
        // The tick box is left out here because a confirmed verdict has none. For the others, a
        // failed ASSERT ends the test before a null pointer is used.
        ASSERT_TRUE(confirm && cancel && verdictText && verdictIcon);

        EXPECT_EQ(view.windowModality(), Qt::WindowModal);
        EXPECT_EQ(text(confirm), c.button);
        EXPECT_EQ(text(cancel), "Cancel");
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_TRUE(confirm->isDefault());
        EXPECT_EQ(text(verdictText), c.verdictText);
        // The accessible name carries the whole verdict, so a screen reader gets the same sentence
        // as the eye.
        EXPECT_EQ(verdictText->accessibleName().toStdString(), c.verdictText);
        EXPECT_EQ(verdictText->palette().color(QPalette::WindowText), c.lightColour);
        EXPECT_GT(pixelsOf(verdictIcon->pixmap().toImage(), c.lightColour), 0)
            << "the icon is not drawn in the verdict's colour";

        // Without an acknowledgement the export must be possible at once, and there is nothing
        // left to click for this case.
        if (!c.acknowledgement) {
            EXPECT_EQ(box, nullptr);
            EXPECT_TRUE(confirm->isEnabled());
            continue;
        }
        auto *boxText = view.findChild<QLabel *>("acknowledgementText");
        ASSERT_TRUE(box && boxText);
        EXPECT_EQ(text(boxText), *c.acknowledgement);
        EXPECT_EQ(box->accessibleName().toStdString(), *c.acknowledgement);
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(confirm->isEnabled());
        // Three toggles in a row, by mouse on the box, by mouse on its label and by the space bar:
        // ticked, unticked, ticked. The confirm button has to follow each change, so unticking
        // must disable it again.
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(view.acknowledged());
        EXPECT_TRUE(confirm->isEnabled());
        // The label beside the box toggles it like a check box's own text.
        QTest::mouseClick(boxText, Qt::LeftButton);
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(confirm->isEnabled());
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_TRUE(confirm->isEnabled());
    }
}

TEST(ExportConfirmationView, SummaryRows_PairEachLabelWithItsValue) {
    ExportConfirmationView view(checkWith(store::VerdictUnverified{}));
    // Looked up by type, without a name, so a second grid layout in the sheet could be found in
    // place of the summary.
    auto *grid = view.findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    const std::pair<std::string, std::string> expected[] = {
        {"Mapping profile", "Visa"},
        {"Account", "CREDITLINE " + kEllipsis + "4321"},
        {"Dates", "Jan 5, 2024 \xE2\x80\x93 Feb 10, 2024"},
        {"Transactions", "42"},
        {"Net total", "-1234.5 USD"},
    };
    // Five rows exactly: a check without a balance has no closing balance row. The ASSERT also
    // keeps the loop from asking for rows that do not exist, for which itemAtPosition returns
    // null.
    ASSERT_EQ(grid->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget());
        const auto *value = qobject_cast<QLabel *>(grid->itemAtPosition(row, 1)->widget());
        EXPECT_EQ(text(label), expected[row].first);
        EXPECT_EQ(text(value), expected[row].second);
    }
    EXPECT_EQ(grid->horizontalSpacing(), 12);
    EXPECT_EQ(grid->verticalSpacing(), 4);
}

// With a balance column: the closing balance below the net total and, above the verdict, whether
// the rows add up to their balances, in the colour of what it says.
TEST(ExportConfirmationView, BalanceColumn_ClosingBalanceAndTheRowsThatDoNotAddUp) {
    struct Case {
        std::size_t notAddingUp;
        std::string line;
        QColor colour;
    };
    // Three rows, one row and none cover the plural, the singular and the good outcome, which is
    // the one that turns green.
    const Case cases[] = {
        {3, "3 rows do not add up to their balance", QColor(0xE65100)},
        {1, "1 row does not add up to its balance", QColor(0xE65100)},
        {0, "Every row adds up to its balance", QColor(0x2E7D32)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        flow::ExportCheck check = checkWith(store::VerdictConfirmed{"4111111111111111"});
        check.balance = flow::ExportCheck::Balance{"-115.4 USD on Mar 28, 2024", 4, c.notAddingUp};
        ExportConfirmationView view(check);
        view.setPalette(lightPalette());
        view.show();
        auto *grid = view.findChild<QGridLayout *>();
        // The balance adds a sixth row, found at index 5 because grid rows count from 0.
        ASSERT_EQ(grid->rowCount(), 6);
        EXPECT_EQ(text(qobject_cast<QLabel *>(grid->itemAtPosition(5, 0)->widget())), "Closing balance");
        EXPECT_EQ(text(qobject_cast<QLabel *>(grid->itemAtPosition(5, 1)->widget())), "-115.4 USD on Mar 28, 2024");
        const auto *line = view.findChild<QLabel *>("balanceText");
        EXPECT_EQ(text(line), c.line);
        EXPECT_EQ(line->palette().color(QPalette::WindowText), c.colour);
        EXPECT_GT(pixelsOf(view.findChild<QLabel *>("balanceIcon")->pixmap().toImage(), c.colour), 0);
        // Told, not in the way: the confirmed account still exports at once.
        EXPECT_TRUE(view.findChild<QPushButton *>("confirmButton")->isEnabled());
        // Positions are relative to each widget's own parent, so both labels are mapped into the
        // sheet's coordinates before comparing. A smaller y is higher up.
        EXPECT_LT(line->mapTo(&view, QPoint()).y(), view.findChild<QLabel *>("verdictText")->mapTo(&view, QPoint()).y());
    }
    // A check without a balance creates no balance label, rather than a hidden or empty one.
    ExportConfirmationView without(checkWith(store::VerdictConfirmed{"4111111111111111"}));
    EXPECT_EQ(without.findChild<QLabel *>("balanceText"), nullptr);
}

// What the file will hold that a reader misreads is told in orange under the verdict; what keeps
// the file from being written is told in red, and no acknowledgement wakes the confirm button.
TEST(ExportConfirmationView, FileNotes_WarningsInOrangeAndARefusalHoldsTheExportBack) {
    using Severity = qfx::FileNote::Severity;
    const qfx::FileNote warning{"nameCut", Severity::warning, "2 payees are longer than Quicken takes.", 3};
    const qfx::FileNote refusal{"textNotInEncoding", Severity::refusal,
                                "The character \u201C\u041A\u201D (U+041A) in row 47 cannot be written in Windows-1252.",
                                47};
    struct Case {
        const char *name;
        store::Verdict verdict;
        std::vector<qfx::FileNote> notes;
        // Whether export is possible once the box, if the verdict has one, is ticked. A refusal
        // makes this false whatever the verdict.
        bool confirmAfterTicking;
    };
    const Case cases[] = {
        {"a warning", store::VerdictConfirmed{"1234"}, {warning}, true},
        {"a warning, to acknowledge", store::VerdictUnverified{}, {warning}, true},
        {"a refusal", store::VerdictConfirmed{"1234"}, {warning, refusal}, false},
        {"a refusal, acknowledged", store::VerdictMissing{{"1234"}}, {refusal}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        flow::ExportCheck check = checkWith(c.verdict);
        check.fileNotes = c.notes;
        ExportConfirmationView view(check);
        view.setPalette(lightPalette());
        view.show();
        const QList<QLabel *> texts = view.findChildren<QLabel *>("fileNote");
        const QList<QLabel *> icons = view.findChildren<QLabel *>("fileNoteIcon");
        // The counts must match before the loop uses one index for texts, icons and notes. Pairing
        // them by index also requires the sheet to create its labels in the order of the check's
        // notes.
        ASSERT_EQ(texts.size(), int(c.notes.size()));
        ASSERT_EQ(icons.size(), int(c.notes.size()));
        for (int i = 0; i < texts.size(); ++i) {
            const qfx::FileNote &note = c.notes[std::size_t(i)];
            SCOPED_TRACE(note.code);
            // The same red as a conflict and the same orange as a missing or unverified account,
            // so both kinds of message read alike.
            const QColor colour = note.severity == Severity::refusal ? QColor(0xC62828) : QColor(0xE65100);
            EXPECT_EQ(text(texts[i]), note.text);
            EXPECT_EQ(texts[i]->property("noteCode").toString().toStdString(), note.code);
            EXPECT_TRUE(texts[i]->isVisible());
            EXPECT_EQ(texts[i]->palette().color(QPalette::WindowText), colour);
            EXPECT_GT(pixelsOf(icons[i]->pixmap().toImage(), colour), 0);
            // Below the verdict, above the buttons.
            EXPECT_GT(texts[i]->mapTo(&view, QPoint()).y(),
                      view.findChild<QLabel *>("verdictText")->mapTo(&view, QPoint()).y());
        }
        auto *confirm = view.findChild<QPushButton *>("confirmButton");
        // Confirmed verdicts have no box, hence the null test. Ticking it clears the verdict's own
        // condition, so if the button is still disabled afterwards, the refusal is the cause.
        if (auto *box = view.findChild<QCheckBox *>("acknowledgement")) box->setChecked(true);
        EXPECT_EQ(confirm->isEnabled(), c.confirmAfterTicking);
        // Return does not get past a refusal either.
        QSignalSpy finished(&view, &QDialog::finished);
        // Sent to the sheet itself, as if no child had handled the key. With a warning the sheet
        // closes and finished fires once; with a refusal it must not fire.
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_EQ(finished.count(), c.confirmAfterTicking ? 1 : 0);
    }
}

// Builds the calendar date first and converts it to a count of days. Nothing rejects a day the
// month lacks: dayOf(2024, 2, 30) would quietly become March 1.
mapping::Day dayOf(int year, unsigned month, unsigned day) {
    return mapping::Day(std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)));
}

// Without a balance column the sheet asks for the statement's closing balance: until one is typed
// the file's 0.00 is told; a text that is not an amount holds the export back; the day is the
// latest transaction's unless another is chosen.
TEST(ExportConfirmationView, ClosingBalance_AskedWithoutABalanceColumn) {
    flow::ExportCheck check = checkWith(store::VerdictConfirmed{"1234"});
    check.fileNotes = {flow::noClosingBalanceNote()};
    const mapping::Day last = dayOf(2024, 2, 10);
    // The question holds a balance stated earlier, here none, and the day to offer when no other
    // has been chosen.
    ExportConfirmationView view(check, ExportConfirmationView::ClosingBalanceQuestion{std::nullopt, last});
    view.setPalette(lightPalette());
    view.show();
    auto *amount = view.findChild<QLineEdit *>("closingBalanceField");
    auto *date = view.findChild<QDateEdit *>("closingDateField");
    auto *problem = view.findChild<QLabel *>("closingBalanceProblem");
    auto *confirm = view.findChild<QPushButton *>("confirmButton");
    ASSERT_TRUE(amount && date && problem && confirm);
    const QList<QLabel *> notes = view.findChildren<QLabel *>("fileNote");
    ASSERT_EQ(notes.size(), 1) << "the check's note and the sheet's own are one line";
    QLabel *zero = notes.front();
    EXPECT_EQ(text(zero), flow::noClosingBalanceNote().text);
    EXPECT_NE(zero->text().indexOf("LEDGERBAL"), -1);

    EXPECT_EQ(amount->text(), "");
    EXPECT_EQ(date->date(), QDate(2024, 2, 10));
    EXPECT_TRUE(zero->isVisible());
    EXPECT_TRUE(confirm->isEnabled()) << "a file without a known balance can still be written";
    // An empty field is a valid answer meaning "not known", so nothing is stated and the export
    // stays possible.
    EXPECT_FALSE(view.statedClosingBalance());

    struct Typed {
        const char *text;
        std::optional<std::string> amount; // nothing: not an amount
    };
    // Surrounding spaces are dropped, so " -5 " gives -5, and 0 counts as a real balance, distinct
    // from an empty field. A decimal comma, an exponent and plain words are not amounts.
    const Typed typed[] = {
        {"1036.47", "1036.47"}, {" -5 ", "-5"}, {"0", "0"}, {"12,50", std::nullopt},
        {"1e9", std::nullopt},  {"abc", std::nullopt},
    };
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.text);
        amount->setText(QString::fromUtf8(t.text));
        // A text that is not an amount leaves the balance unknown, so the 0.00 note stays next to
        // the problem line.
        EXPECT_EQ(zero->isVisible(), !t.amount) << "the 0.00 note goes once a balance is given";
        EXPECT_EQ(problem->isVisible(), !t.amount);
        EXPECT_EQ(confirm->isEnabled(), t.amount.has_value());
        const auto stated = view.statedClosingBalance();
        // An ASSERT because the two optionals are read together below: with stated set and
        // t.amount empty, *t.amount would be undefined.
        ASSERT_EQ(stated.has_value(), t.amount.has_value());
        if (stated) {
            EXPECT_EQ(stated->amount.toPlainString(), *t.amount);
            // The date field shows February 10, but a day equal to the latest transaction's is
            // reported as no day at all. Choosing March 31 further down is what fills asOf.
            EXPECT_FALSE(stated->asOf) << "the latest transaction's day";
        } else {
            EXPECT_EQ(problem->palette().color(QPalette::WindowText), QColor(0xC62828));
            EXPECT_NE(problem->text().indexOf(QString::fromUtf8(t.text)), -1);
        }
    }
    // The loop ended on "abc", for which nothing is stated. A valid amount has to be back before
    // the date can show up in the result.
    amount->setText("1036.47");
    date->setDate(QDate(2024, 3, 31));
    ASSERT_TRUE(view.statedClosingBalance());
    EXPECT_EQ(view.statedClosingBalance()->asOf, dayOf(2024, 3, 31));
    // Emptying the field returns to the starting state: the note is back, and the problem line
    // stays hidden because empty is not an error.
    amount->clear();
    EXPECT_TRUE(zero->isVisible());
    EXPECT_FALSE(problem->isVisible());

    // Given before for the same statement: shown again.
    ExportConfirmationView again(check, ExportConfirmationView::ClosingBalanceQuestion{
                                            flow::StatedBalance{base::Decimal(-5), dayOf(2024, 3, 1)}, last});
    again.show();
    EXPECT_EQ(again.findChild<QLineEdit *>("closingBalanceField")->text(), "-5");
    EXPECT_EQ(again.findChild<QDateEdit *>("closingDateField")->date(), QDate(2024, 3, 1));
    // The check still carries the note, so its label exists but is hidden from the start because a
    // balance is already given.
    EXPECT_FALSE(again.findChildren<QLabel *>("fileNote").front()->isVisible());

    // Not asked (a balance column): no field, the check's notes as they are.
    ExportConfirmationView plain(check);
    plain.show();
    EXPECT_EQ(plain.findChild<QLineEdit *>("closingBalanceField"), nullptr);
    ASSERT_EQ(plain.findChildren<QLabel *>("fileNote").size(), 1);
    EXPECT_TRUE(plain.findChildren<QLabel *>("fileNote").front()->isVisible());
}

TEST(ExportConfirmationView, Keys_EscapeCancels_ReturnConfirmsOnlyWhenEnabled) {
    struct Case {
        const char *name;
        store::Verdict verdict;
        bool tick;
        const char *focus; // the object holding the focus when the key is pressed
        Qt::Key key;
        std::optional<int> result; // nothing: the sheet stays open
    };
    // Return must confirm even with Cancel focused. A push button in a dialog is auto-default
    // unless told otherwise and would take Return as a click on itself, which would give Rejected
    // here. The last two cases show that the key does nothing while the confirm button is
    // disabled.
    const Case cases[] = {
        {"escape on a confirmed check", store::VerdictConfirmed{"1234"}, false, "confirmButton",
         Qt::Key_Escape, QDialog::Rejected},
        {"escape after ticking", store::VerdictConflict{"Other", "1234"}, true, "acknowledgement",
         Qt::Key_Escape, QDialog::Rejected},
        {"return on a confirmed check", store::VerdictConfirmed{"1234"}, false, "confirmButton",
         Qt::Key_Return, QDialog::Accepted},
        {"return while Cancel has the focus", store::VerdictConfirmed{"1234"}, false,
         "cancelButton", Qt::Key_Return, QDialog::Accepted},
        {"enter on the ticked box", store::VerdictMissing{{"1234"}}, true, "acknowledgement",
         Qt::Key_Enter, QDialog::Accepted},
        {"return before ticking", store::VerdictConflict{"Other", "1234"}, false,
         "acknowledgement", Qt::Key_Return, std::nullopt},
        {"return on Cancel before ticking", store::VerdictUnverified{}, false, "cancelButton",
         Qt::Key_Return, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExportConfirmationView view(checkWith(c.verdict));
        view.show();
        // Set tick only for verdicts that have a box; with a confirmed one the lookup gives null.
        if (c.tick) view.findChild<QCheckBox *>("acknowledgement")->setChecked(true);
        auto *target = view.findChild<QWidget *>(c.focus);
        ASSERT_NE(target, nullptr);
        QSignalSpy finished(&view, &QDialog::finished);
        // The event goes straight to the target widget, so the test does not depend on the window
        // being active or really holding the focus. A key the widget ignores travels up to the
        // sheet.
        QTest::keyClick(target, c.key);
        if (c.result) {
            ASSERT_EQ(finished.count(), 1);
            // The first argument of the first emission, which is the dialog's result code.
            EXPECT_EQ(finished.at(0).at(0).toInt(), *c.result);
            EXPECT_FALSE(view.isVisible());
        } else {
            EXPECT_EQ(finished.count(), 0);
            EXPECT_TRUE(view.isVisible());
        }
    }
}

TEST(ExportConfirmationView, Buttons_CancelRejectsAndConfirmAccepts) {
    for (const char *name : {"cancelButton", "confirmButton"}) {
        SCOPED_TRACE(name);
        // A confirmed verdict, since with any other the confirm button starts disabled and a click
        // on it would do nothing.
        ExportConfirmationView view(checkWith(store::VerdictConfirmed{"1234"}));
        view.show();
        QSignalSpy finished(&view, &QDialog::finished);
        QTest::mouseClick(view.findChild<QPushButton *>(name), Qt::LeftButton);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(),
                  std::string(name) == "cancelButton" ? QDialog::Rejected : QDialog::Accepted);
    }
}

TEST(ExportConfirmationView, EveryPresentation_StartsUnacknowledged) {
    ExportConfirmationView view(checkWith(store::VerdictConflict{"Other", "1234"}));
    auto *box = view.findChild<QCheckBox *>("acknowledgement");
    auto *confirm = view.findChild<QPushButton *>("confirmButton");
    view.show();
    box->setChecked(true);
    ASSERT_TRUE(confirm->isEnabled());
    // Rejecting hides the sheet without destroying it, so the pointers taken above stay usable and
    // the second show() presents the same widgets. The tick must be reset then, or an old
    // acknowledgement would count for a new decision.
    view.reject();
    view.show();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(confirm->isEnabled());
}

// A long verdict and a long profile name wrap inside the fixed width, and the sheet grows to
// show every line instead of cutting the last ones off.
TEST(ExportConfirmationView, Layout_FixedWidthAndEveryLineInside) {
    for (const VerdictCase &c : verdictCases()) {
        SCOPED_TRACE(c.name);
        flow::ExportCheck check = checkWith(c.verdict);
        // Long enough to need several lines, both in the summary row and in the verdicts that
        // quote the name.
        check.profileName = "A profile with a rather long name for a card held jointly with someone";
        ExportConfirmationView view(check);
        view.show();
        EXPECT_EQ(view.width(), 440);
        const auto *verdictText = view.findChild<QLabel *>("verdictText");
        // heightForWidth is the height the wrapped text needs at the label's actual width;
        // anything less would hide its last lines.
        EXPECT_GE(verdictText->height(), verdictText->heightForWidth(verdictText->width()));
        EXPECT_GT(verdictText->height(), verdictText->fontMetrics().height())
            << "the verdict should wrap onto several lines";
        for (const QWidget *child : view.findChildren<QWidget *>()) {
            // Hidden widgets take no part in the layout, so their geometry says nothing.
            if (!child->isVisible()) continue;
            SCOPED_TRACE(child->objectName().toStdString() + " " +
                         (qobject_cast<const QLabel *>(child)
                              ? qobject_cast<const QLabel *>(child)->text().toStdString()
                              : std::string()));
            const QRect inView(child->mapTo(&view, QPoint(0, 0)), child->size());
            EXPECT_TRUE(view.rect().contains(inView)) << "outside the sheet";
            if (const auto *label = qobject_cast<const QLabel *>(child); label && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut off";
            }
        }
    }
}

// The notes and the closing balance's fields fit the fixed width too, as the note comes and goes.
TEST(ExportConfirmationView, Layout_NotesAndClosingBalanceInside) {
    // The unverified verdict adds an acknowledgement to the two notes and the balance fields, so
    // the sheet has a lot to fit.
    flow::ExportCheck check = checkWith(store::VerdictUnverified{});
    check.fileNotes = {{"nameCut", qfx::FileNote::Severity::warning,
                        "12 payees are longer than Quicken takes (32 characters): cut where a character ends, the "
                        "rest put at the start of the memo (first in row 5).",
                        5},
                       flow::noClosingBalanceNote()};
    ExportConfirmationView view(check, ExportConfirmationView::ClosingBalanceQuestion{std::nullopt, dayOf(2024, 2, 10)});
    view.show();
    const auto everyLineInside = [&] {
        // Showing or hiding a label only posts a layout request. Without handling it here, the
        // sizes read below would be those from before the change.
        QCoreApplication::processEvents();
        EXPECT_EQ(view.width(), 440);
        for (const QWidget *child : view.findChildren<QWidget *>()) {
            if (!child->isVisible()) continue;
            SCOPED_TRACE(child->objectName().toStdString());
            const QRect inView(child->mapTo(&view, QPoint(0, 0)), child->size());
            EXPECT_TRUE(view.rect().contains(inView)) << "outside the sheet";
            if (const auto *label = qobject_cast<const QLabel *>(child); label && label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut off";
        }
    };
    everyLineInside();
    // Measured with the 0.00 note visible. The amount typed next hides the note, so the height has
    // to drop below this.
    const int tall = view.height();
    auto *amount = view.findChild<QLineEdit *>("closingBalanceField");
    amount->setText("1036.47");
    everyLineInside();
    EXPECT_LT(view.height(), tall) << "the sheet shrinks when the note goes";
    // The fullest state of the three: the 0.00 note returns and the problem line joins it.
    amount->setText("not an amount");
    everyLineInside();
}

TEST(ExportConfirmationView, DarkPalette_SwitchesToTheLightShades) {
    struct Case {
        store::Verdict verdict;
        QColor darkColour;
    };
    const Case cases[] = {
        {store::VerdictConfirmed{"1234"}, QColor(0x66BB6A)},
        {store::VerdictConflict{"Other", "1234"}, QColor(0xEF5350)},
        {store::VerdictUnverified{}, QColor(0xFFA726)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.darkColour.name().toStdString());
        ExportConfirmationView view(checkWith(c.verdict));
        view.setPalette(lightPalette());
        // The switch from light to dark on an existing view is the point: colours and icons fixed
        // at construction would keep the light shades. The view is not shown here, so the update
        // cannot wait for that.
        view.setPalette(darkPalette());
        const auto *verdictText = view.findChild<QLabel *>("verdictText");
        EXPECT_EQ(verdictText->palette().color(QPalette::WindowText), c.darkColour);
        const auto *verdictIcon = view.findChild<QLabel *>("verdictIcon");
        EXPECT_GT(pixelsOf(verdictIcon->pixmap().toImage(), c.darkColour), 0);
        const auto *grid = view.findChild<QGridLayout *>();
        // Row labels use the palette's placeholder grey rather than a severity colour, and must
        // follow the switch as well.
        const QWidget *label = grid->itemAtPosition(0, 0)->widget();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x90, 0x90, 0x90));
    }
}

TEST(AppColours, ShadesFollowThePalettesLightness) {
    using EC::VerdictSeverity;
    struct Case {
        VerdictSeverity severity;
        QColor light;
        QColor dark;
    };
    const Case cases[] = {
        {VerdictSeverity::good, QColor(0x2E7D32), QColor(0x66BB6A)},
        {VerdictSeverity::caution, QColor(0xE65100), QColor(0xFFA726)},
        {VerdictSeverity::danger, QColor(0xC62828), QColor(0xEF5350)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.light.name().toStdString());
        EXPECT_EQ(severityColour(c.severity, lightPalette()), c.light);
        EXPECT_EQ(severityColour(c.severity, darkPalette()), c.dark);
    }
}

TEST(AppColours, SecondaryText_FallsBackToDisabledTextWhenPlaceholdersLookPlain) {
    QPalette palette = lightPalette();
    EXPECT_EQ(secondaryText(palette), QColor(0x80, 0x80, 0x80));
    // With placeholders the same colour as normal text, they no longer look secondary, so the
    // helper has to turn to the disabled text. That colour is set for its group on the next line,
    // because lightPalette gave every group the same text colour.
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(secondaryText(palette), QColor(0xA0, 0xA0, 0xA0));
}

// The expected factors are 0.85 for captions, 0.92 for callouts and 1.1 for headlines: 10 points
// give 8.5, 9.2 and 11. A font sized in pixels reports a point size of -1, so the helpers must
// scale the pixel size instead: 20 gives 17 and 22.
TEST(AppColours, Fonts_ScalePointAndPixelSizes) {
    QFont points;
    points.setPointSizeF(10);
    EXPECT_DOUBLE_EQ(captionFont(points).pointSizeF(), 8.5);
    EXPECT_DOUBLE_EQ(calloutFont(points).pointSizeF(), 9.2);
    EXPECT_DOUBLE_EQ(headlineFont(points).pointSizeF(), 11);
    EXPECT_TRUE(headlineFont(points).bold());
    QFont pixels;
    pixels.setPixelSize(20);
    EXPECT_EQ(captionFont(pixels).pixelSize(), 17);
    EXPECT_EQ(headlineFont(pixels).pixelSize(), 22);
}

TEST(SymbolIcon, EverySymbol_IsDrawnInTheColourAskedFor) {
    const Symbol symbols[] = {Symbol::checkmarkCircleFill, Symbol::circle, Symbol::warningTriangleFill,
                              Symbol::questionCircle};
    const QColor colour(0xC62828);
    for (const Symbol symbol : symbols) {
        SCOPED_TRACE(static_cast<int>(symbol));
        for (const int size : {16, 22, 32, 48}) {
            SCOPED_TRACE(size);
            const QIcon coloured = symbolIcon(symbol, colour);
            ASSERT_FALSE(coloured.isNull());
            // A device pixel ratio of 1.0 makes the pixmap exactly the size asked for, even on a
            // high-density screen.
            const QPixmap pixmap = coloured.pixmap(QSize(size, size), 1.0);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.size(), QSize(size, size));
            EXPECT_GT(pixelsOf(pixmap.toImage(), colour), 0);

            // An invalid colour asks for no particular one, so the test expects an icon that draws
            // something and leaves its colour open.
            const QIcon plain = symbolIcon(symbol, QColor());
            ASSERT_FALSE(plain.isNull());
            EXPECT_FALSE(plain.pixmap(QSize(size, size), 1.0).isNull());
        }
    }
}

TEST(SymbolIcon, FilledSymbols_CarryAWhiteMarkAndTheOutlinedOnesAreHollow) {
    const QColor colour(0x2E7D32);
    // Rendered at 48 pixels, large enough for the marks to contain pure white pixels and for areas
    // to be compared.
    const auto drawn = [&](Symbol symbol) {
        return symbolIcon(symbol, colour).pixmap(QSize(48, 48), 1.0).toImage();
    };
    const QImage check = drawn(Symbol::checkmarkCircleFill);
    const QImage triangle = drawn(Symbol::warningTriangleFill);
    const QImage ring = drawn(Symbol::circle);
    EXPECT_GT(pixelsOf(check, Qt::white), 0);
    EXPECT_GT(pixelsOf(triangle, Qt::white), 0);
    // The filled shapes cover much more than the ring does.
    EXPECT_GT(pixelsOf(check, colour), 2 * pixelsOf(ring, colour));
    // Pixel (24, 24) is the middle of the 48-pixel image; alpha 0 there means the ring is not
    // filled, not even with white.
    EXPECT_EQ(qAlpha(ring.pixel(24, 24)), 0) << "the circle's centre is see-through";
}

TEST(SymbolIcon, VerdictSymbols_MapToTheirShapes) {
    using EC::VerdictSymbol;
    EXPECT_EQ(symbolFor(VerdictSymbol::checkmark), Symbol::checkmarkCircleFill);
    EXPECT_EQ(symbolFor(VerdictSymbol::warning), Symbol::warningTriangleFill);
    EXPECT_EQ(symbolFor(VerdictSymbol::question), Symbol::questionCircle);
    // This overload takes the verdict's own symbol and severity with a palette. A warning marked
    // as danger must come out in the light palette's red, the colour a conflict shows on the
    // sheet.
    const QImage danger = symbolIcon(VerdictSymbol::warning, EC::VerdictSeverity::danger, lightPalette())
                              .pixmap(QSize(32, 32), 1.0)
                              .toImage();
    EXPECT_GT(pixelsOf(danger, QColor(0xC62828)), 0);
}

} // namespace
} // namespace tv::ui
