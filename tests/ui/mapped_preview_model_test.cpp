// The mapped preview over a real flow: each row's date, payee, memo, amount and status with their
// colours, error and duplicate rows, the Exclude switch going out as exclusionToggled and coming
// back through the flow's notice as a redraw of that one row and the summary line, and a suspended
// model reading nothing.
#include "grid_preview_test_support.h"

#include "flow/preview_summary.h"
#include "ui/look/app_colours.h"
#include "ui/models/mapped_preview_model.h"
#include "ui/convert/mapped_preview_view.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tv::ui::test {
namespace {

using flow::FieldSet;
using Model = MappedPreviewModel;

// Expected colours as the case tables name them. The real QColor depends on the application's
// palette, so a table holds a Tone and colourOf turns it into a colour when the check runs.
enum class Tone { none, red, orange, primary, secondary };

// Reads the palette afresh on each call. Tone::none breaks out of the switch to a default QColor,
// which is invalid; foreground() gives the same invalid colour when the model returns nothing for
// ForegroundRole, so "no colour set" compares equal to Tone::none.
QColor colourOf(Tone tone) {
    const QPalette palette = QGuiApplication::palette();
    switch (tone) {
    case Tone::red: return appRed(palette);
    case Tone::orange: return appOrange(palette);
    case Tone::primary: return palette.color(QPalette::Text);
    case Tone::secondary: return secondaryText(palette);
    case Tone::none: break;
    }
    return {};
}

// Helpers shared by the tests below. Cases name rows by their index in the source file; positionOf
// turns that into a row of the view, and text, foreground and checked then read the model through
// the roles a table would ask for. Only tests that call wire() connect the switch with the flow.
class MappedPreviewTest : public GridPreviewTest {
protected:
    // The window's wiring: the flow's notices reach the model, a switch reaches the flow.
    void wire(MappedPreviewView &view) {
        // The observer keeps a reference to the view, so the flow must not send a notice once the
        // view has gone out of scope. Calling wire() is also what makes the model hear of changes
        // made straight on the flow, such as a new file or header row.
        flow->setObserver([this, &view](const FieldSet &changed) {
            heard.push_back(changed);
            view.model()->flowChanged(changed);
        });
        // The second half of the loop: signal, setRowExcluded, the flow's notice, flowChanged. The
        // tests read the model and the label directly after the signal without waiting, so the
        // whole loop has to run within the emit.
        QObject::connect(view.model(), &Model::exclusionToggled, view.model(),
                         [this](std::size_t row, bool excluded) { flow->setRowExcluded(row, excluded); });
    }

    // Clicks need a laid-out table, so the tests that send them wait here first. ASSERT_TRUE
    // returns from the function it stands in, which is why this helper is void; it ends the
    // helper, not the calling test.
    static void showAndWait(MappedPreviewView &view) {
        view.resize(1000, 420);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Sends a real mouse click, so the table's own event handling is tested along with the model.
    // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // table, whose origin differs by the headers and frame.
    static void clickExclude(MappedPreviewView &view, int row) {
        const QRect cell = view.table()->visualRect(view.model()->index(row, Model::excludeColumn));
        ASSERT_TRUE(cell.isValid()) << "row " << row;
        QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Looks the row up by its sourceRowIndex, because a position in mappedRows() is what the model
    // uses as its row and need not equal the index in the file. A missing row records a failure
    // and gives -1; ASSERT can't be used here since the function returns a value.
    int positionOf(std::size_t sourceRowIndex) const {
        const auto &rows = flow->mappedRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].sourceRowIndex == sourceRowIndex) return int(i);
        ADD_FAILURE() << "no mapped row " << sourceRowIndex;
        return -1;
    }

    static QString text(const MappedPreviewView &view, int row, int column, int role = Qt::DisplayRole) {
        return view.model()->index(row, column).data(role).toString();
    }
    // An empty variant converts to an invalid QColor, so a cell without a colour of its own reads
    // as Tone::none.
    static QColor foreground(const MappedPreviewView &view, int row, int column) {
        return view.model()->index(row, column).data(Qt::ForegroundRole).value<QColor>();
    }
    static bool checked(const MappedPreviewView &view, int row) {
        return view.model()->index(row, Model::excludeColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    static QColor summaryColour(const MappedPreviewView &view) {
        return view.summaryLabel()->palette().color(QPalette::WindowText);
    }

    // The rows any dataChanged since the spy started covered, and the columns.
    static std::pair<std::set<int>, std::set<int>> covered(const QSignalSpy &changes) {
        // Rows and columns are collected separately over all notices, so two notices for cells
        // (2,0) and (2,5) give rows {2} and columns {0,5}. One notice stretching from column 0 to
        // column 5 would give all six columns, which is how the tests tell a narrow redraw from a
        // wide one.
        std::set<int> rows, columns;
        for (const auto &change : changes) {
            const auto topLeft = change[0].value<QModelIndex>();
            const auto bottomRight = change[1].value<QModelIndex>();
            // Both corners of dataChanged belong to the changed range, hence <= here and for the
            // columns.
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row) rows.insert(row);
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column) columns.insert(column);
        }
        return {rows, columns};
    }

    // The counts overlap: of 6 rows the one with an error is held back, which leaves 5, and the
    // duplicate is still among those 5.
    static constexpr const char *checkingSummary =
        "6 rows · 5 will be exported · 1 with errors (not exported) · 1 duplicate of an earlier row";
};

// Checks each cell of the freshly opened file against a table of literals. The model is never
// wired here, as nothing changes after the view is built.
TEST_F(MappedPreviewTest, CheckingFile_ShowsEachRowsValuesStatusAndColours) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    MappedPreviewView view(f);
    ModelChecker checker(view.model());
    ASSERT_EQ(view.model()->rowCount(), 6);

    const char *titles[] = {"Exclude", "Date", "Payee", "Memo", "Amount", "Status"};
    // The titles are listed in column order, so this also pins the order of the columns. A column
    // added to the model needs a title here, or the loop reads past the array.
    for (int column = 0; column < Model::columnTotal; ++column)
        EXPECT_EQ(view.model()->headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(titles[column]));

    struct Case {
        std::size_t sourceRow;
        const char *date;
        const char *payee; // nullptr: the row's error message
        const char *amount;
        const char *status;
        Tone statusTone;
    };
    // sourceRow counts from 0 while the texts shown to the user count from 1: source row 3 reads
    // "Row 4", and source row 5 repeats source row 4, so its status says "duplicate of row 5".
    const Case cases[] = {
        {0, "1/5/24", "COFFEE SHOP", "-4.5", "Included", Tone::secondary},
        {1, "1/6/24", "PAYROLL ACME", "1250", "Included", Tone::secondary},
        {2, "1/7/24", "POS PURCHASE CARD 4111111111111111 GROCER", "-82.1", "Included", Tone::secondary},
        {3, "Row 4", nullptr, "", "Not exported – error", Tone::red},
        {4, "1/9/24", "Café Été", "-12", "Included", Tone::secondary},
        {5, "1/9/24", "Café Été", "-12", "Included – duplicate of row 5", Tone::orange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "source row " << c.sourceRow);
        const int row = positionOf(c.sourceRow);
        const mapping::MappedRow &mapped = f.mappedRows()[std::size_t(row)];
        // A null payee marks the error case, for which the date cell holds the row's number and
        // the payee cell the error message.
        const bool error = c.payee == nullptr;

        EXPECT_EQ(text(view, row, Model::dateColumn), QString::fromUtf8(c.date));
        EXPECT_EQ(foreground(view, row, Model::dateColumn), colourOf(error ? Tone::red : Tone::none));
        if (error) {
            // Must stop the test on null, because the next lines read through the pointer. The
            // message is compared with the mapped row's own, not a literal, so only its being
            // non-empty is fixed here.
            ASSERT_NE(mapped.error(), nullptr);
            EXPECT_FALSE(mapped.error()->message.empty());
            EXPECT_EQ(text(view, row, Model::payeeColumn), QString::fromStdString(mapped.error()->message));
            EXPECT_EQ(foreground(view, row, Model::payeeColumn), colourOf(Tone::red));
            EXPECT_EQ(text(view, row, Model::memoColumn), QString());
        } else {
            EXPECT_EQ(text(view, row, Model::payeeColumn), QString::fromUtf8(c.payee));
            EXPECT_EQ(foreground(view, row, Model::payeeColumn), QColor());
            // The memo is taken from the mapped transaction, so the test checks that the cell
            // passes it on without fixing its wording.
            EXPECT_EQ(text(view, row, Model::memoColumn), QString::fromStdString(mapped.transaction()->memo.str()));
            EXPECT_EQ(foreground(view, row, Model::memoColumn), colourOf(Tone::secondary));
        }
        EXPECT_EQ(text(view, row, Model::amountColumn), QString::fromUtf8(c.amount));
        EXPECT_EQ(text(view, row, Model::statusColumn), QString::fromUtf8(c.status));
        EXPECT_EQ(foreground(view, row, Model::statusColumn), colourOf(c.statusTone));

        const QModelIndex exclude = view.model()->index(row, Model::excludeColumn);
        EXPECT_TRUE(exclude.flags() & Qt::ItemIsUserCheckable); // error rows too
        EXPECT_FALSE(checked(view, row));
        // The switch cell has no display text, so no words are drawn beside the box; its name
        // reaches screen readers through the accessible role alone.
        EXPECT_EQ(exclude.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Exclude"));
        EXPECT_FALSE(exclude.data(Qt::DisplayRole).isValid());
    }

    const QModelIndex amount = view.model()->index(0, Model::amountColumn);
    // The role may carry vertical flags as well, so the mask keeps just the horizontal part for
    // the comparison.
    EXPECT_EQ(amount.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignTrailing));
    // QFontInfo describes the font the system really picked, where QFont would only repeat what
    // was asked for.
    EXPECT_TRUE(QFontInfo(amount.data(Qt::FontRole).value<QFont>()).fixedPitch());

    EXPECT_EQ(view.summaryLabel()->text(), QString::fromUtf8(checkingSummary));
    EXPECT_EQ(view.summaryLabel()->objectName(), QStringLiteral("previewSummary"));
    EXPECT_EQ(summaryColour(view), colourOf(Tone::orange));
}

// wire() is left out on purpose: with no listener but the spy, a click may send the signal but
// must leave both the flow's set and the shown box as they were.
TEST_F(MappedPreviewTest, ExcludeSwitch_GoesOutThroughTheSignalAndNeverWritesTheFlowItself) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    MappedPreviewView view(f);
    showAndWait(view);
    QSignalSpy toggled(view.model(), &Model::exclusionToggled);

    clickExclude(view, 2);
    QTableView *table = view.table();
    table->setFocus();
    // Space acts on the current cell, so focus and current index have to be set before the key is
    // sent.
    table->setCurrentIndex(view.model()->index(4, Model::excludeColumn));
    QTest::keyClick(table, Qt::Key_Space);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(view.model()->index(1, Model::payeeColumn)).center()); // not a switch

    // Two and not three: the mouse and the key each toggle once, and the click on the payee cell
    // does nothing. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(toggled.size(), 2);
    EXPECT_EQ(toggled[0][0].value<std::size_t>(), 2u);
    EXPECT_TRUE(toggled[0][1].toBool());
    EXPECT_EQ(toggled[1][0].value<std::size_t>(), 4u);
    EXPECT_TRUE(toggled[1][1].toBool());
    EXPECT_TRUE(f.excludedRowIDs().empty());
    // The box still reads unchecked because the model shows the flow's exclusions and keeps no
    // answer of its own; without the flow's notice nothing turns.
    EXPECT_FALSE(checked(view, 2));
}

// Runs the full loop by clicking, and checks that a switch costs one small redraw. A reset would
// also show the right values, but the table would lose its selection, so it is counted separately.
TEST_F(MappedPreviewTest, ExcludeSwitchWiredToTheFlow_RedrawsThatRowAndTheSummaryWithoutAReset) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    MappedPreviewView view(f);
    ModelChecker checker(view.model());
    wire(view);
    showAndWait(view);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);

    struct Step {
        std::size_t sourceRow;
        bool excluded;
        const char *status;
        Tone tone;
        const char *summary;
        Tone summaryTone;
    };
    // The steps share one flow and build on each other. Each click flips the box, so excluded must
    // be the opposite of the row's present state; rows 0 and 5 are switched on and off again
    // before the next row. Excluding row 0 or row 5 takes the exported count from 5 to 4, while
    // excluding the error row leaves it at 5.
    const Step steps[] = {
        {0, true, "Excluded by you", Tone::primary,
         "6 rows · 4 will be exported · 1 excluded by you · 1 with errors (not exported) · 1 duplicate of an earlier row",
         Tone::orange},
        {0, false, "Included", Tone::secondary, checkingSummary, Tone::orange},
        // An excluded duplicate keeps its number and its orange, and still counts as a duplicate.
        {5, true, "Excluded by you (duplicate of row 5)", Tone::orange,
         "6 rows · 4 will be exported · 1 excluded by you · 1 with errors (not exported) · 1 duplicate of an earlier row",
         Tone::orange},
        {5, false, "Included – duplicate of row 5", Tone::orange, checkingSummary, Tone::orange},
        // An excluded error row stays an error: neither its status nor the counts move.
        {3, true, "Not exported – error", Tone::red, checkingSummary, Tone::orange},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(::testing::Message() << "source row " << step.sourceRow << (step.excluded ? " excluded" : " included"));
        const int row = positionOf(step.sourceRow);
        // A new spy for each step, so that only this click's notices are counted.
        QSignalSpy changes(view.model(), &QAbstractItemModel::dataChanged);
        clickExclude(view, row);

        EXPECT_EQ(checked(view, row), step.excluded);
        EXPECT_EQ(text(view, row, Model::statusColumn), QString::fromUtf8(step.status));
        EXPECT_EQ(foreground(view, row, Model::statusColumn), colourOf(step.tone));
        EXPECT_EQ(view.summaryLabel()->text(), QString::fromUtf8(step.summary));
        EXPECT_EQ(summaryColour(view), colourOf(step.summaryTone));

        const auto [rows, columns] = covered(changes);
        EXPECT_EQ(rows, std::set<int>{row});
        // Exclude and Status sit at opposite ends of the table, so this holds only if they are
        // announced as separate ranges; one range from the first to the last would bring in the
        // four columns between.
        EXPECT_EQ(columns, (std::set<int>{Model::excludeColumn, Model::statusColumn}));
    }
    EXPECT_TRUE(resets.isEmpty());
}

// Errors or duplicates turn the line orange; exclusions alone, or no rows at all, leave it in the
// secondary colour.
TEST_F(MappedPreviewTest, SummaryLine_TextAndColourFollowTheCounts) {
    struct Case {
        const char *name;
        std::optional<std::filesystem::path> file;
        std::vector<std::size_t> excludedSourceRows;
        const char *line;
        Tone tone;
    };
    // Duplicates don't lower the exported count (4 of 4 with two duplicates), whereas an exclusion
    // does (3 rows less 1 gives 2).
    const Case cases[] = {
        {"no file", std::nullopt, {}, "0 rows · 0 will be exported", Tone::secondary},
        {"errors and a duplicate", flow::test::fixture("checking.csv"), {}, checkingSummary, Tone::orange},
        {"two duplicates", uiFixture("duplicates.csv"), {}, "4 rows · 4 will be exported · 2 duplicates of an earlier row",
         Tone::orange},
        {"excluded rows alone stay dimmed", uiFixture("clean.csv"), {1}, "3 rows · 2 will be exported · 1 excluded by you",
         Tone::secondary},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a flow of its own, so neither the file nor the exclusions of the
        // case before can reach its counts.
        auto &f = makeFlowWith(checking);
        if (c.file) f.openFile(*c.file);
        MappedPreviewView view(f);
        wire(view);
        // The view is never shown here, so the signal is emitted directly in place of a click. It
        // carries the row's position in mappedRows(), hence the conversion from the source index.
        for (auto sourceRow : c.excludedSourceRows) emit view.model()->exclusionToggled(std::size_t(positionOf(sourceRow)), true);
        EXPECT_EQ(view.summaryLabel()->text(), QString::fromUtf8(c.line));
        EXPECT_EQ(summaryColour(view), colourOf(c.tone));
        flow.reset();
    }
}

// Rows a rule leaves out: no transaction, so the Payee cell shows the file's cells for the user to
// recognise the row by; date, payee and status dimmed, payee and status in italics (an included
// row is dimmed too); the summary counts them apart in the secondary colour.
TEST_F(MappedPreviewTest, RowsLeftOutByARule_ShowTheRuleAndTheFilesCellsDimmed) {
    // A rule with skip set leaves matching rows out: here those whose Description starts with
    // "Saldo". It goes into the profile before makeFlowWith, so the file is mapped with it from
    // the start.
    mapping::RenameRule balances;
    balances.id = base::Uuid::random();
    balances.name = "Balances";
    balances.conditions = {{base::Uuid::random(), 1, "Description", mapping::RenameOperator::startsWith, "Saldo", ""}};
    balances.skip = true;
    checking.renameRules = {balances};
    auto &f = makeFlowWith(checking);
    // The first "Saldo" row has a dotted date and a decimal comma, unlike the other rows, yet it
    // must count as left out and not as an error. The second has a line break inside quotes, which
    // keeps it one record: four text lines after the header, three rows.
    flow::test::writeFile(work.path() / "balances.csv", "Date,Description,Amount\n"
                                                        "01/05/2024,COFFEE SHOP,-4.50\n"
                                                        "31.12.2023,Saldo iniziale,\"1.000,00\"\n"
                                                        "01/31/2024,\"Saldo\nfinale\",995.50\n");
    f.openFile(work.path() / "balances.csv");
    MappedPreviewView view(f);
    ModelChecker checker(view.model());
    ASSERT_EQ(view.model()->rowCount(), 3);

    EXPECT_EQ(text(view, 1, Model::dateColumn), "Row 2");
    EXPECT_EQ(text(view, 1, Model::payeeColumn), QStringLiteral("31.12.2023 \u00B7 Saldo iniziale \u00B7 1.000,00"));
    // The line break inside the cell is shown as a space, so the row keeps the height of one line.
    EXPECT_EQ(text(view, 2, Model::payeeColumn), QStringLiteral("01/31/2024 \u00B7 Saldo finale \u00B7 995.50"))
        << "on one line";
    EXPECT_EQ(text(view, 1, Model::memoColumn), "");
    EXPECT_EQ(text(view, 1, Model::amountColumn), "");
    EXPECT_EQ(text(view, 1, Model::statusColumn), QStringLiteral("Left out by rule \u201CBalances\u201D"));
    EXPECT_EQ(text(view, 1, Model::statusColumn, Qt::AccessibleTextRole),
              QStringLiteral("Left out by rule \u201CBalances\u201D"));
    for (const int column : {int(Model::dateColumn), int(Model::payeeColumn), int(Model::statusColumn)}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(foreground(view, 1, column), colourOf(Tone::secondary));
    }
    for (const int column : {int(Model::payeeColumn), int(Model::statusColumn)}) {
        EXPECT_TRUE(view.model()->index(1, column).data(Qt::FontRole).value<QFont>().italic());
        // No font at all for an included row, so it falls back to the table's own; italics mark
        // only what a rule left out.
        EXPECT_FALSE(view.model()->index(0, column).data(Qt::FontRole).isValid()) << "an included row";
    }
    EXPECT_EQ(text(view, 0, Model::statusColumn), "Included");

    // Three rows less two left out gives one to export. With no error or duplicate the line stays
    // secondary, and that one row is enough for canExport().
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("3 rows \u00B7 1 will be exported \u00B7 2 left out by rules"));
    EXPECT_EQ(summaryColour(view), colourOf(Tone::secondary));
    EXPECT_TRUE(f.canExport());
}

// The third row must name row 1, the first of its kind, and not row 2, the duplicate just before
// it.
TEST_F(MappedPreviewTest, TwoDuplicates_BothPointAtTheFirstRowInOrange) {
    auto &f = makeFlowWith(checking);
    f.openFile(uiFixture("duplicates.csv"));
    MappedPreviewView view(f);
    ModelChecker checker(view.model());
    const char *statuses[] = {"Included", "Included – duplicate of row 1", "Included – duplicate of row 1", "Included"};
    for (std::size_t sourceRow = 0; sourceRow < 4; ++sourceRow) {
        const int row = positionOf(sourceRow);
        EXPECT_EQ(text(view, row, Model::statusColumn), QString::fromUtf8(statuses[sourceRow])) << sourceRow;
        EXPECT_EQ(foreground(view, row, Model::statusColumn),
                  colourOf(sourceRow == 1 || sourceRow == 2 ? Tone::orange : Tone::secondary))
            << sourceRow;
    }
}

// Two kinds of change made on the flow itself: a new set of exclusions keeps the rows, so a redraw
// is enough, while a remap replaces them and needs a reset.
TEST_F(MappedPreviewTest, NewExclusionSetOrRemap_RedrawsOrResetsAndReadsTheCountsAgain) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    MappedPreviewView view(f);
    ModelChecker checker(view.model());
    wire(view);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);

    {
        QSignalSpy changes(view.model(), &QAbstractItemModel::dataChanged);
        // The set is given as row IDs, not positions. It replaces the whole set, so all six rows
        // are announced, unlike the single row of a click. The count is 6 less 1 error less 2
        // excluded, which gives 3.
        f.setExcludedRowIDs({f.mappedRows()[std::size_t(positionOf(0))].id, f.mappedRows()[std::size_t(positionOf(1))].id});
        const auto [rows, columns] = covered(changes);
        EXPECT_EQ(rows.size(), 6u);
        EXPECT_EQ(columns, (std::set<int>{Model::excludeColumn, Model::statusColumn}));
        EXPECT_TRUE(resets.isEmpty());
        EXPECT_TRUE(checked(view, positionOf(1)));
        EXPECT_EQ(text(view, positionOf(1), Model::statusColumn), QStringLiteral("Excluded by you"));
        EXPECT_EQ(view.summaryLabel()->text(),
                  QStringLiteral("6 rows · 3 will be exported · 2 excluded by you · 1 with errors (not exported) · "
                                 "1 duplicate of an earlier row"));
    }

    f.setHeaderRowIndex(0); // remaps: the title row becomes the header, every row an error
    EXPECT_EQ(resets.size(), 1);
    // The remapped rows and their summary are compared with the flow, so the test holds whatever
    // number of rows the new header leaves.
    ASSERT_EQ(view.model()->rowCount(), int(f.mappedRows().size()));
    EXPECT_FALSE(checked(view, 0));
    EXPECT_EQ(view.summaryLabel()->text(), QString::fromStdString(flow::previewSummaryLine(f.rowSummary())));
}

// While suspended the model must not touch the flow's rows, since another thread may be replacing
// them. The order matters: suspend, change the flow, then resume.
TEST_F(MappedPreviewTest, Suspended_ShowsNoRowsKeepsTheSummaryAndReadsTheNewRowsWhenResumed) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    MappedPreviewView view(f);
    ModelChecker checker(view.model());
    wire(view);
    showAndWait(view);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(view.model(), &QAbstractItemModel::dataChanged);

    view.model()->setSuspended(true);
    EXPECT_EQ(view.model()->rowCount(), 0);
    f.openFile(uiFixture("duplicates.csv")); // the other thread's work; its notice is ignored
    // Asked for outright, the summary must still keep the old file's text, though the flow already
    // holds the new one.
    view.refreshSummary();
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.summaryLabel()->text(), QString::fromUtf8(checkingSummary));
    // Rendering the view makes the table paint, which would ask the model for cells if it still
    // reported rows.
    EXPECT_FALSE(view.grab().isNull());
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(changes.isEmpty());

    view.model()->setSuspended(false);
    // One reset on suspending, which empties the table, and one on resuming, which reads the four
    // new rows; the ignored notice adds none.
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(view.model()->rowCount(), 4);
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("4 rows · 4 will be exported · 2 duplicates of an earlier row"));
}

// No file is opened, as the widths belong to the header and don't depend on rows.
TEST_F(MappedPreviewTest, Columns_StartAtTheirIdealWidthsAndKeepTheirMinimums) {
    auto &f = makeFlowWith(checking);
    MappedPreviewView view(f);
    showAndWait(view);
    QHeaderView *header = view.table()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(Model::excludeColumn), 55);
    EXPECT_EQ(header->sectionSize(Model::dateColumn), 110);
    EXPECT_EQ(header->sectionSize(Model::amountColumn), 90);
    EXPECT_EQ(header->sectionSize(Model::statusColumn), 230);
    EXPECT_EQ(header->sectionResizeMode(Model::payeeColumn), QHeaderView::Stretch);
    EXPECT_EQ(header->sectionResizeMode(Model::memoColumn), QHeaderView::Stretch);

    // QHeaderView has a single minimum for all sections, so these differing limits have to be kept
    // per column. Each is asked to shrink to 20 and must stop at its own number.
    const std::pair<int, int> minimums[] = {{Model::dateColumn, 90}, {Model::amountColumn, 70}, {Model::statusColumn, 140}};
    for (const auto &[column, minimum] : minimums) {
        header->resizeSection(column, 20);
        EXPECT_EQ(header->sectionSize(column), minimum) << column;
    }
    EXPECT_GE(view.table()->minimumHeight(), 220);
}

} // namespace
} // namespace tv::ui::test
