// The open and export dialogs: what they offer, what they preset, and what they hand back.
#include "ui/support/qt_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace tv::ui {
namespace {

// Goes through QFile::encodeName, Qt's own conversion for file names, so that a name with letters
// outside ASCII becomes the bytes the file system uses and compares equal to the path a dialog
// hands back.
std::filesystem::path pathOf(const QString &text) { return std::filesystem::path(QFile::encodeName(text).toStdString()); }

// Leaves an empty file behind; the QFile closes itself on return. A failed ASSERT_TRUE leaves only
// this helper, so the calling test is marked failed but still runs on.
void touch(const QString &file) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
}

// QFileDialog::accept() is protected; through QDialog it is the same virtual call a click makes.
void accept(QDialog &dialog) { dialog.accept(); }

// Finds the line edit by the object name Qt gives it in its own file dialog; a native dialog has
// no such widget. EXPECT is used because ASSERT cannot stand in a function that returns a value,
// so a caller may still receive null.
QLineEdit *fileNameEdit(QFileDialog &dialog) {
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(nullptr, edit);
    return edit;
}

TEST(OpenDialog, OffersOneSpreadsheetFileStartingInTheRememberedFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<QFileDialog> dialog = makeOpenDialog(nullptr, pathOf(folder.path()));
    EXPECT_EQ(QFileDialog::AcceptOpen, dialog->acceptMode());
    EXPECT_EQ(QFileDialog::ExistingFile, dialog->fileMode());
    EXPECT_EQ(QStringList{"Spreadsheets (*.xlsx *.csv)"}, dialog->nameFilters());
    // Canonical paths on both sides, since the temporary folder may be reached through a symbolic
    // link and then be spelled in two ways.
    EXPECT_EQ(QDir(folder.path()).canonicalPath(), dialog->directory().canonicalPath());
}

TEST(OpenDialog, IgnoresARememberedFolderThatIsGone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // filePath only composes a name, so nothing exists at this path.
    const QString gone = folder.filePath("gone");
    std::unique_ptr<QFileDialog> dialog = makeOpenDialog(nullptr, pathOf(gone));
    EXPECT_NE(gone, dialog->directory().absolutePath());
}

TEST(OpenDialog, HandsBackTheChosenFileButNeverAFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    touch(folder.filePath("march.csv"));
    // The folder carries a spreadsheet's extension, so the name filter would let it pass and only
    // its being a folder can rule it out.
    ASSERT_TRUE(QDir(folder.path()).mkdir("archive.xlsx"));
    struct Case {
        const char *typed; // nothing typed: the dialog is cancelled
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"march.csv", folder.filePath("march.csv")},
        {"archive.xlsx", std::nullopt}, // a folder is entered, not chosen
        {nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancelled");
        std::unique_ptr<QFileDialog> dialog = makeOpenDialog(nullptr, pathOf(folder.path()));
        // Set before show(), as the typed cases need Qt's own dialog with its line edit.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        if (c.typed) {
            fileNameEdit(*dialog)->setText(c.typed);
            accept(*dialog);
        } else {
            dialog->reject();
        }
        // Read after the dialog was answered. "march.csv" is resolved against the dialog's folder
        // and comes back as a full path; accepting "archive.xlsx" and cancelling both give
        // nullopt.
        const std::optional<std::filesystem::path> chosen = chosenSpreadsheet(*dialog);
        ASSERT_EQ(c.expected.has_value(), chosen.has_value());
        if (chosen) {
            EXPECT_EQ(pathOf(*c.expected), *chosen);
        }
    }
}

TEST(ExportDialog, PresetsTheSuggestedNameAndTheCheckedBoxBelowTheControls) {
    // The second name has an accent, an umlaut and a dash outside ASCII, so it arrives whole only
    // if the suggestion is decoded as UTF-8.
    for (const char *suggested : {"Everyday Checking 2024-03-01 to 2024-03-31.qfx", "Café – März.qfx"}) {
        SCOPED_TRACE(suggested);
        ExportDialog exportDialog = makeExportDialog(nullptr, suggested);
        QFileDialog &dialog = *exportDialog.dialog;
        EXPECT_EQ(QFileDialog::AcceptSave, dialog.acceptMode());
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(QStringList{"QFX files (*.qfx)"}, dialog.nameFilters());
        EXPECT_EQ("qfx", dialog.defaultSuffix());
        dialog.show();
        // The positions measured below are settled only once the window has been shown and laid
        // out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(QString::fromUtf8(suggested), fileNameEdit(dialog)->text());

        QCheckBox *box = exportDialog.openImmediately;
        ASSERT_NE(nullptr, box);
        EXPECT_EQ("Open QFX file immediately", box->text());
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(box->isVisible());
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        ASSERT_NE(nullptr, buttons);
        // The buttons and the box may have different parents, so both rectangles are mapped into
        // the dialog's coordinates before they are compared.
        const QRect buttonsRect(buttons->mapTo(&dialog, QPoint()), buttons->size());
        const QRect boxRect(box->mapTo(&dialog, QPoint()), box->size());
        EXPECT_GT(boxRect.top(), buttonsRect.bottom());
        const QRect inAccessory = box->geometry();
        EXPECT_EQ(20, inAccessory.left());
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a parent 40
        // high, a box ending at row 31 leaves 40 - 31 - 1 = 8 rows free.
        EXPECT_EQ(8, box->parentWidget()->height() - inAccessory.bottom() - 1);
    }
}

TEST(ExportDialog, HandsBackThePathAndTheCheckboxState) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char *typed; // nothing typed: the dialog is cancelled
        bool untick;
        QString expectedName;
        bool expectedOpen;
    };
    // "statement" is typed without an extension and gets the default suffix. In the cancelled case
    // the last two values are not looked at, because the loop moves on before comparing them.
    const Case cases[] = {
        {"statement", false, "statement.qfx", true},
        {"unticked.qfx", true, "unticked.qfx", false},
        {nullptr, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancelled");
        ExportDialog exportDialog = makeExportDialog(nullptr, "suggested.qfx");
        // Every dialog starts ticked, whatever the previous one ended with.
        EXPECT_TRUE(exportDialog.openImmediately->isChecked());
        exportDialog.dialog->setDirectory(folder.path());
        exportDialog.dialog->show();
        if (c.untick) exportDialog.openImmediately->click();
        if (c.typed) {
            fileNameEdit(*exportDialog.dialog)->setText(c.typed);
            accept(*exportDialog.dialog);
        } else {
            exportDialog.dialog->reject();
        }
        const std::optional<flow::ExportDestination> chosen = chosenExportDestination(exportDialog);
        ASSERT_EQ(c.typed != nullptr, chosen.has_value());
        if (!chosen) continue;
        EXPECT_EQ(pathOf(folder.filePath(c.expectedName)), chosen->path);
        EXPECT_EQ(c.expectedOpen, chosen->openImmediately);
    }
}

// Answers the modal file dialog that `ask` shows from inside its loop.
void answerDialog(const std::function<void(QFileDialog &)> &answer) {
    // A zero timer fires as soon as an event loop runs, here the one inside the modal dialog, so
    // this has to be called before the blocking call. The answer is captured by value because this
    // function has returned by then.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        answer(*dialog);
    });
}

TEST(QtDialogs, FilePanelsRunModallyAndReturnTheAnswer) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    touch(folder.filePath("april.xlsx"));
    QtDialogs dialogs;

    answerDialog([](QFileDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("april.xlsx");
        accept(dialog);
    });
    // The offscreen platform has no native dialog, so the toolkit's own one with its line edit runs.
    EXPECT_EQ(std::optional(pathOf(folder.filePath("april.xlsx"))),
              dialogs.chooseSpreadsheetFile(nullptr, pathOf(folder.path())));

    answerDialog([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(std::nullopt, dialogs.chooseSpreadsheetFile(nullptr, pathOf(folder.path())));

    // The export dialog is given no folder by its caller, so the answer sets one itself; "may"
    // then becomes may.qfx in it through the default suffix. Capturing by reference works because
    // the answer runs while this test is still inside the blocking call.
    answerDialog([&](QFileDialog &dialog) {
        dialog.setDirectory(folder.path());
        dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("may");
        accept(dialog);
    });
    const std::optional<flow::ExportDestination> destination = dialogs.chooseExportDestination(nullptr, "may.qfx");
    ASSERT_TRUE(destination.has_value());
    EXPECT_EQ(pathOf(folder.filePath("may.qfx")), destination->path);
    EXPECT_TRUE(destination->openImmediately);

    answerDialog([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(std::nullopt, dialogs.chooseExportDestination(nullptr, "may.qfx"));
}

} // namespace
} // namespace tv::ui
