// The source grid over a real flow: cells exactly as read, ragged rows without padding, the header
// marker and highlight following the flow's header row, marker clicks and Space coming out as
// headerRowChosen, column widths measured once per grid, and a suspended model reading nothing.
#include "grid_preview_test_support.h"

#include "ui/look/app_colours.h"
#include "ui/look/icons.h"
#include "ui/models/raw_grid_model.h"
#include "ui/convert/raw_grid_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tv::ui::test {
namespace {

using flow::FieldSet;

// Shows a flow's file in a RawGridView. The view is not wired to the flow by default, so a test
// can check what the model asks for without the flow acting on it; wire() closes that circle.
class RawGridTest : public GridPreviewTest {
protected:
    // The window's wiring: the flow's notices reach the model, a chosen marker reaches the flow.
    void wire(RawGridView &view) {
        // The observer holds the view by reference, so the flow must report no change after the
        // view is gone.
        flow->setObserver([this, &view](const FieldSet &changed) {
            heard.push_back(changed);
            view.model()->flowChanged(changed);
        });
        // The model is also the context object, so the connection ends with it.
        QObject::connect(view.model(), &RawGridModel::headerRowChosen, view.model(),
                         [this](std::size_t row) { flow->setHeaderRowIndex(row); });
    }

    // The window has to be exposed before cells have positions that can be clicked or drawn. A
    // failed ASSERT leaves this helper, not the calling test.
    static void showAndWait(RawGridView &view) {
        view.resize(900, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table. The check catches a row that the model does not have.
    static void clickMarker(RawGridView &view, int row) {
        QTableView *table = view.table();
        const QRect cell = table->visualRect(view.model()->index(row, RawGridModel::markerColumn));
        ASSERT_TRUE(cell.isValid()) << "row " << row;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Icons cannot be compared directly, so both sides are drawn at 16 by 16 pixels and brought to
    // one image format. symbolImage() takes the same steps, so equal symbol and colour give equal
    // pixels.
    static QImage iconImage(const QVariant &decoration) {
        return decoration.value<QIcon>().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static QImage symbolImage(Symbol symbol, const QColor &colour) {
        return symbolIcon(symbol, colour).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Which rows show the filled check mark and the tint.
    static std::set<int> markedRows(const RawGridModel &model) {
        // Drawn once for all rows, in the highlight colour a marked row is expected to use.
        const QImage check = symbolImage(Symbol::checkmarkCircleFill, QGuiApplication::palette().color(QPalette::Highlight));
        std::set<int> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex marker = model.index(row, RawGridModel::markerColumn);
            const bool checked = iconImage(marker.data(Qt::DecorationRole)) == check;
            const bool tinted = marker.data(Qt::BackgroundRole).isValid();
            // The two signs of a header row have to agree. A row with one of them fails here,
            // whatever set the caller expects.
            EXPECT_EQ(checked, tinted) << "row " << row;
            if (checked) rows.insert(row);
        }
        // A set shows no marked row or several as plainly as a wrong one.
        return rows;
    }
};

// Reads the model without showing the view: cell texts, flags, fonts, the marker column and the
// tint of the header row.
TEST_F(RawGridTest, CheckingFile_ShowsEveryCellAsReadWithTheDetectedHeaderRowMarked) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    RawGridView view(f);
    ModelChecker checker(view.model());
    const RawGridModel &model = *view.model();

    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.columnCount(), 4); // the marker and the three cells of the widest row
    ASSERT_EQ(f.headerRowIndex(), 1u);

    // column is a column of the view: 0 is the marker, so the file's first cell is column 1.
    struct Case {
        int row;
        int column;
        const char *text;
    };
    // The texts are those of the file, before any parsing: the amount keeps its thousands comma,
    // an unreadable date stays as written, the long number is not shortened and the accents
    // survive.
    const Case cells[] = {
        {0, 1, "Checking account export"}, {1, 1, "Date"},          {1, 3, "Amount"},
        {3, 3, "1,250.00"},                {5, 1, "not a date"},    {6, 2, "Café Été"},
        {4, 2, "POS PURCHASE CARD 4111111111111111 GROCER"},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " column " << c.column);
        const QModelIndex index = model.index(c.row, c.column);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(index.flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        EXPECT_EQ(index.data(Qt::FontRole).value<QFont>(), captionFont(QGuiApplication::font()));
    }

    // The title row has one cell: the columns after it are nothing, not empty cells.
    for (int column : {2, 3}) {
        // An invalid QVariant, which differs from the empty string that an empty cell would give.
        EXPECT_FALSE(model.index(0, column).data(Qt::DisplayRole).isValid());
        EXPECT_EQ(model.index(0, column).flags(), Qt::NoItemFlags);
    }

    // Row 5 is not the header, so its marker offers the choice: a hollow circle and a tooltip. The
    // same words go to screen readers, as the cell has no text.
    const QModelIndex marker = model.index(5, RawGridModel::markerColumn);
    EXPECT_EQ(marker.data(Qt::ToolTipRole).toString(), QStringLiteral("Mark this row as the header"));
    EXPECT_EQ(marker.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Mark this row as the header"));
    EXPECT_FALSE(marker.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(iconImage(marker.data(Qt::DecorationRole)),
              symbolImage(Symbol::circle, secondaryText(QGuiApplication::palette())));

    EXPECT_EQ(markedRows(model), std::set<int>{1});
    QColor tint = QGuiApplication::palette().color(QPalette::Highlight);
    // 38 of 255 is about 15 percent opacity.
    tint.setAlpha(38);
    // The tint covers the whole row, the marker column included.
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_EQ(model.index(1, column).data(Qt::BackgroundRole).value<QColor>(), tint) << column;
    // Other rows give no background at all instead of a transparent colour.
    EXPECT_FALSE(model.index(2, 1).data(Qt::BackgroundRole).isValid());
}

// Pending rows a bank hides in its workbook are shown dimmed, with a word why; the others as ever.
TEST_F(RawGridTest, RowsHiddenInTheWorkbook_AreDimmedAndSaySo) {
    auto &f = makeFlowWith(checking);
    f.openFile(std::filesystem::path(COLVARO_FIXTURES) / "xlsx" / "hidden_rows.xlsx");
    RawGridView view(f);
    ModelChecker checker(view.model());
    const RawGridModel &model = *view.model();
    ASSERT_EQ(model.rowCount(), 5);
    const QColor dimmed = QGuiApplication::palette().color(QPalette::PlaceholderText);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const bool hidden = row == 2 || row == 4;
        const QModelIndex cell = model.index(row, 2);
        // An ordinary row returns no colour, which leaves the view to use its normal text colour.
        EXPECT_EQ(model.data(cell, Qt::ForegroundRole), hidden ? QVariant(dimmed) : QVariant());
        EXPECT_EQ(model.data(cell, Qt::ToolTipRole).toString(),
                  hidden ? QStringLiteral("This row is hidden in the workbook") : QString());
    }

    // And drawn so: the grid's delegate painted every cell in the text colour, hidden or not.
    showAndWait(view);
    // Checks the drawn result as well, since a delegate can ignore the model's colour.
    const QImage picture = view.table()->viewport()->grab().toImage();
    // Finds the lightness of the darkest pixel in a cell. With dark text on a light ground that is
    // the text's, and starting at 255, the lightest value, lets any pixel lower it.
    const auto darkest = [&](int row) {
        const QRect cell = view.table()->visualRect(model.index(row, 2));
        int lightness = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                lightness = std::min(lightness, picture.pixelColor(x, y).lightness());
        return lightness;
    };
    for (const int hidden : {2, 4}) {
        SCOPED_TRACE(hidden);
        // Rows 1 and 3 are the ordinary neighbours. The margin of 40 keeps small differences in
        // how letters are drawn from passing as dimming.
        EXPECT_GT(darkest(hidden), darkest(1) + 40) << "the text is dimmed";
        EXPECT_GT(darkest(hidden), darkest(3) + 40);
    }
}

TEST_F(RawGridTest, RaggedRows_KeepTheirOwnCellsAndKeyboardStopsAtARowsEnd) {
    auto &f = makeFlowWith(checking);
    f.openFile(uiFixture("ragged.csv"));
    RawGridView view(f);
    ModelChecker checker(view.model());
    const RawGridModel &model = *view.model();

    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 6); // the marker and the five cells of the longest row
    // The number of cells in each row. As view columns count cells from 1, row 2 with 3 cells has
    // columns 1 to 3, and columns 4 and 5 are nothing.
    const int lengths[] = {1, 4, 3, 5, 1};
    for (int row = 0; row < 5; ++row)
        for (int column = 1; column < model.columnCount(); ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            const QModelIndex index = model.index(row, column);
            const bool inside = column <= lengths[row];
            EXPECT_EQ(index.data(Qt::DisplayRole).isValid(), inside);
            EXPECT_EQ(index.flags() == Qt::NoItemFlags, !inside);
        }
    EXPECT_EQ(model.index(3, 5).data().toString(), QStringLiteral("extra"));
    EXPECT_EQ(model.index(2, 3).data().toString(), QStringLiteral("-3.00"));

    showAndWait(view);
    QTableView *table = view.table();
    table->setFocus();
    // Starts on the marker of a row with three cells.
    table->setCurrentIndex(model.index(2, 0));
    // Three presses reach the last cell; the other five must have no effect, neither entering the
    // blank columns nor jumping to the next row.
    for (int step = 0; step < 8; ++step) QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(table->currentIndex(), model.index(2, 3)); // the row's last cell, not the empty ones
    // The blank end of a row must not trap the cursor: Down still reaches the next row.
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 3);
}

// wire() is not called here, so the signal is recorded but nothing acts on it.
TEST_F(RawGridTest, MarkerClickAndSpace_AskForTheRowWithoutWritingTheFlow) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    RawGridView view(f);
    showAndWait(view);
    QSignalSpy chosen(view.model(), &RawGridModel::headerRowChosen);

    clickMarker(view, 4);
    clickMarker(view, 1); // the current header row asks again
    QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.table()->visualRect(view.model()->index(6, 2)).center()); // a cell: nothing

    QTableView *table = view.table();
    table->setFocus();
    table->setCurrentIndex(view.model()->index(3, RawGridModel::markerColumn));
    // Space on a marker does what a click does, so the header can be chosen by keyboard.
    QTest::keyClick(table, Qt::Key_Space);
    table->setCurrentIndex(view.model()->index(3, 1));
    QTest::keyClick(table, Qt::Key_Space); // not on a marker: nothing

    // Two clicks and one Space on markers. The click on a cell and the Space beside the marker add
    // nothing.
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[0][0].value<std::size_t>(), 4u);
    EXPECT_EQ(chosen[1][0].value<std::size_t>(), 1u);
    EXPECT_EQ(chosen[2][0].value<std::size_t>(), 3u);
    EXPECT_EQ(f.headerRowIndex(), 1u); // unwired: the model never writes the flow
}

// Goes the full circle: click, signal, flow, notice, and back to the model, which must redraw just
// the rows whose mark changed.
TEST_F(RawGridTest, MarkerClickWiredToTheFlow_MovesCheckMarkAndTintRedrawingTwoRowsOnly) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    RawGridView view(f);
    ModelChecker checker(view.model());
    wire(view);
    showAndWait(view);
    // The spies start after the view is shown, so its first fill is not counted.
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(view.model(), &QAbstractItemModel::dataChanged);

    clickMarker(view, 0);
    EXPECT_EQ(f.headerRowIndex(), 0u);
    EXPECT_EQ(markedRows(*view.model()), std::set<int>{0});
    std::set<int> redrawn;
    for (const auto &change : changes) {
        const auto topLeft = change[0].value<QModelIndex>();
        const auto bottomRight = change[1].value<QModelIndex>();
        // One signal spanning several rows would redraw rows that did not change.
        EXPECT_EQ(topLeft.row(), bottomRight.row());
        redrawn.insert(topLeft.row());
    }
    // Row 1 loses the mark and row 0 gains it. A set is used because a row may be reported more
    // than once.
    EXPECT_EQ(redrawn, (std::set<int>{0, 1}));
    EXPECT_TRUE(resets.isEmpty()); // a new header row remaps, but the grid stays

    clickMarker(view, 0); // the same row again: still the header
    EXPECT_EQ(f.headerRowIndex(), 0u);
    EXPECT_EQ(markedRows(*view.model()), std::set<int>{0});

    clickMarker(view, 2);
    EXPECT_EQ(markedRows(*view.model()), std::set<int>{2});
    EXPECT_TRUE(resets.isEmpty());

    // A new file resets the grid and reads its header row afresh.
    f.openFile(uiFixture("ragged.csv"));
    // One open means one reset, however many notices the flow sends for it.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(view.model()->rowCount(), 5);
    // Asks the flow for the detected row, so the check does not depend on how detection reads this
    // file.
    EXPECT_EQ(markedRows(*view.model()), std::set<int>{int(f.headerRowIndex())});
}

TEST_F(RawGridTest, Columns_AreAsWideAsTheirWidestCellAndRowsUniform) {
    auto &f = makeFlowWith(checking);
    f.openFile(uiFixture("ragged.csv"));
    RawGridView view(f);
    const RawGridModel &model = *view.model();
    // Uses the model's own font, since widths measured with another would not match.
    const QFontMetrics metrics(model.font());
    QHeaderView *columns = view.table()->horizontalHeader();
    // Starts at 1 because the marker column holds no text to measure.
    for (int column = 1; column < model.columnCount(); ++column) {
        int widest = 0;
        for (int row = 0; row < model.rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(model.index(row, column).data().toString()));
        // The widest text plus one margin on either side, with no slack.
        EXPECT_EQ(columns->sectionSize(column), widest + 2 * RawGridView::rowMargin) << column;
    }
    // Fixed heights spare the view from measuring each row, so every row has to come out alike,
    // the last one too.
    EXPECT_EQ(view.table()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_GE(view.table()->rowHeight(0), metrics.height() + 2 * RawGridView::rowMargin);
    EXPECT_EQ(view.table()->rowHeight(0), view.table()->rowHeight(4));
}

// Widths are measured from a sample of rows. A header chosen outside that sample must still be
// readable, so choosing it measures its row as well.
TEST_F(RawGridTest, HeaderRowBeyondTheMeasuredSample_WidensItsColumns) {
    std::string text = "Date,Payee\n";
    // The long title stands in row 2600 alone; the other rows hold "1,x".
    for (int row = 1; row < 3000; ++row) text += row == 2600 ? "Date,A payee column title far longer than any cell\n" : "1,x\n";
    const auto file = work.path() / "long.csv";
    flow::test::writeFile(file, text);
    auto &f = makeFlowWith(checking);
    f.openFile(file);
    RawGridView view(f);
    wire(view);
    // View column 2 is Payee, since the marker takes column 0.
    const int before = view.table()->columnWidth(2);
    const int needed = QFontMetrics(view.model()->font()).horizontalAdvance(
                           QStringLiteral("A payee column title far longer than any cell")) +
                       2 * RawGridView::rowMargin;
    ASSERT_LT(before, needed); // the sample did not reach row 2600

    // Emitted directly, which spares scrolling to the row. The wiring passes it to the flow, whose
    // notice then widens the column.
    emit view.model()->headerRowChosen(2600);
    EXPECT_EQ(f.headerRowIndex(), 2600u);
    EXPECT_EQ(view.table()->columnWidth(2), needed);
}

// A file of 150,000 columns froze the window for over a minute: every column was measured and
// resized on its own. Now the first columns are measured, the others keep a default width until
// they are scrolled into view, and each is measured then.
TEST_F(RawGridTest, WideGrid_MeasuresItsFirstColumnsAndTheOthersWhenScrolledTo) {
    const int columns = 5000;
    std::string text;
    // The lengths run from 30 to 36 letters in turn, so neighbouring columns need different widths
    // and a measured one can be told from the default.
    for (int column = 0; column < columns; ++column) text += (column > 0 ? "," : "") + std::string(30 + column % 7, 'W');
    const auto file = work.path() / "wide.csv";
    flow::test::writeFile(file, text + "\n");
    auto &f = makeFlowWith(checking);
    f.openFile(file);
    RawGridView view(f);
    view.resize(600, 300);
    view.show();
    QCoreApplication::processEvents();
    const QFontMetrics metrics(view.model()->font());
    // The file has one row, so that row's cell alone sets the width.
    const auto needed = [&](int viewColumn) {
        return metrics.horizontalAdvance(view.model()->index(0, viewColumn).data().toString()) + 2 * RawGridView::rowMargin;
    };
    QTableView *table = view.table();
    ASSERT_EQ(view.model()->columnCount(), columns + 1);
    // Columns well outside the 600 pixels of the window are measured at the start too, here up to
    // 300.
    for (const int column : {1, 2, 100, 300}) EXPECT_EQ(table->columnWidth(column), needed(column)) << column;
    const int far = 4000;
    const int defaultWidth = table->columnWidth(far);
    EXPECT_NE(defaultWidth, needed(far));
    // View columns 4000 and 4001 hold 32 and 33 letters, so equal widths show that neither was
    // measured.
    EXPECT_EQ(table->columnWidth(far + 1), defaultWidth);

    table->scrollTo(view.model()->index(0, far));
    // Lets any work the scroll has put off run before the width is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(table->columnWidth(far), needed(far)) << "measured once in view";
    // The scroll jumps over column 3700, so it was never in view.
    EXPECT_EQ(table->columnWidth(far - 300), defaultWidth) << "columns never shown stay unmeasured";
}

// A view without a grid has no rows but keeps its marker column, both before any file is open and
// after one that could not be read.
TEST_F(RawGridTest, NoGridOrAnEmptyFile_ShowsAnEmptyGrid) {
    auto &f = makeFlowWith(checking);
    RawGridView view(f);
    ModelChecker checker(view.model());
    wire(view);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.model()->columnCount(), 1);

    const auto file = work.path() / "empty.csv";
    flow::test::writeFile(file, "");
    f.openFile(file);
    ASSERT_TRUE(f.errorMessage().has_value());
    EXPECT_EQ(view.model()->rowCount(), 0);
    showAndWait(view);
    // Painting an empty grid has to work too.
    EXPECT_FALSE(view.grab().isNull());
}

// While suspended the model must not read the flow, as another thread may be changing it. It shows
// no rows, lets notices pass and reads the grid again on resuming.
TEST_F(RawGridTest, Suspended_ShowsNoRowsIgnoresNoticesAndReadsTheNewGridWhenResumed) {
    auto &f = makeFlowWith(checking);
    f.openFile(flow::test::fixture("checking.csv"));
    RawGridView view(f);
    ModelChecker checker(view.model());
    wire(view);
    showAndWait(view);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(view.model(), &QAbstractItemModel::dataChanged);

    view.model()->setSuspended(true);
    // Suspending resets the model, so the view lets go of the old rows at once.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(view.model()->rowCount(), 0);
    // The other thread's work, and its notice arriving while still suspended.
    f.openFile(uiFixture("ragged.csv"));
    // Sent by hand in addition to what the open reported through the wiring.
    view.model()->flowChanged(FieldSet{flow::FlowField::headerRowIndex});
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_FALSE(view.model()->headerRow().has_value());
    // The view can be repainted at any time, so drawing must work while suspended.
    EXPECT_FALSE(view.grab().isNull());
    // Still the reset from suspending; the open and both kinds of notice added none.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(changes.isEmpty());

    view.model()->setSuspended(false);
    // Resuming is enough to load the new file; no further notice is needed.
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(view.model()->rowCount(), 5);
    EXPECT_EQ(view.model()->columnCount(), 6);
    EXPECT_EQ(view.model()->index(3, 5).data().toString(), QStringLiteral("extra"));
    // Widths are measured for the new grid as well. Only row 3 reaches column 5, so "extra" is its
    // widest text.
    EXPECT_EQ(view.table()->columnWidth(5),
              QFontMetrics(view.model()->font()).horizontalAdvance(QStringLiteral("extra")) + 2 * RawGridView::rowMargin);
}

// Suspending empties the grid, which would lose the scroll position. It has to be restored for the
// same file but not carried over to another.
TEST_F(RawGridTest, SuspendedAroundAHeaderRowChoice_KeepsThePlaceInTheSheetAndANewFileStartsAtTheTop) {
    std::string text = "Date,Payee\n";
    for (int row = 1; row < 3000; ++row) text += "01/02/2024,row " + std::to_string(row) + "\n";
    const auto file = work.path() / "long.csv";
    flow::test::writeFile(file, text);
    auto &f = makeFlowWith(checking);
    f.openFile(file);
    RawGridView view(f);
    showAndWait(view);
    QTableView *table = view.table();
    table->scrollTo(view.model()->index(2000, 1), QAbstractItemView::PositionAtTop);
    // The row at the top edge of the viewport, which stands for the reader's place in the sheet.
    const int topRow = table->rowAt(0);
    // Makes sure the scroll took effect; at row 0 the check below would prove nothing.
    ASSERT_GT(topRow, 1900);

    // The bridge's order: suspend, the work, resume, then the notice.
    view.model()->setSuspended(true);
    f.setHeaderRowIndex(2000);
    view.model()->setSuspended(false);
    // The view is not wired here, so the last recorded notice is passed on by hand, after the
    // resume.
    view.model()->flowChanged(heard.back());
    EXPECT_EQ(table->rowAt(0), topRow);
    EXPECT_EQ(view.model()->headerRow(), std::optional<std::size_t>(2000));

    f.openFile(uiFixture("ragged.csv"));
    view.model()->flowChanged(heard.back());
    // The new file has five rows, so it must open at its top and not near the old place.
    EXPECT_EQ(table->rowAt(0), 0);
}

} // namespace
} // namespace tv::ui::test
