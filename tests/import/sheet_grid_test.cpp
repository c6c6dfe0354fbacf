#include "import/sheet_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tv::import {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(SheetGrid, RowsKeepTheirOwnLengthsAndEmptyRows) {
    const Rows rows = {{"Date", "Amount", ""}, {}, {"01/02/2024"}, {}, {"", " x "}};
    const SheetGrid grid("May 2024", rows);
    EXPECT_EQ(grid.sheetName(), "May 2024");
    EXPECT_EQ(grid.toVectors(), rows);
    EXPECT_TRUE(grid.row(1).empty());
    EXPECT_EQ(grid.row(2).cellOrEmpty(0), "01/02/2024");
    EXPECT_EQ(grid.row(2).cellOrEmpty(5), "");
}

TEST(SheetGrid, RowRangeStartsAtTheGivenRow) {
    const SheetGrid grid("s", {{"h"}, {"a", "b"}, {"c"}});
    const RowRange range = grid.rowsFrom(1);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range.firstRowIndex(), 1u);
    EXPECT_EQ(range[0], RowBuffer({"a", "b"}).view());
    EXPECT_TRUE(grid.rowsFrom(3).empty());
    EXPECT_TRUE(grid.rowsFrom(10).empty());
}

TEST(SheetGrid, EqualityComparesNameAndCells) {
    const SheetGrid a("s", {{"a", "b"}, {}});
    EXPECT_EQ(a, SheetGrid("s", {{"a", "b"}, {}}));
    EXPECT_NE(a, SheetGrid("t", {{"a", "b"}, {}}));
    EXPECT_NE(a, SheetGrid("s", {{"ab"}, {}}));   // same text, other cell boundary
    EXPECT_NE(a, SheetGrid("s", {{"a", "b"}}));   // a row with no cells counts
}

// Rows of "45225" cells; `marked` cells (row, cell) are date serials of `system`.
SheetGrid serials(const std::vector<std::pair<std::size_t, std::size_t>> &marked,
                  DateSystem system = DateSystem::from1900) {
    SheetGridBuilder b;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t i = 0; i < 70; ++i) { // past one word of marks
            b.appendCell("45225");
            if (std::find(marked.begin(), marked.end(), std::pair(r, i)) != marked.end()) b.markDateSerial(system);
        }
        b.endRow();
    }
    return std::move(b).finish("s");
}

TEST(SheetGrid, DateSerialsAreMarkedPerCellAndCompared) {
    const SheetGrid grid = serials({{0, 0}, {1, 69}, {2, 5}});
    EXPECT_TRUE(grid.hasDateCells());
    EXPECT_EQ(grid.row(0).dateSerial(0), DateSystem::from1900);
    EXPECT_EQ(grid.row(0).dateSerial(1), std::nullopt);
    EXPECT_EQ(grid.row(1).dateSerial(69), DateSystem::from1900);
    EXPECT_EQ(grid.row(1).dateSerial(70), std::nullopt); // past the row
    EXPECT_EQ(grid.row(2).dateSerial(5), DateSystem::from1900);
    EXPECT_EQ(grid.rowsFrom(2)[0].dateSerial(5), DateSystem::from1900);
    const SheetGrid copy = grid;
    EXPECT_EQ(copy.row(1).dateSerial(69), DateSystem::from1900);
    EXPECT_EQ(copy, grid);
    EXPECT_NE(grid, serials({{0, 0}, {1, 69}}));
    EXPECT_NE(grid, serials({{0, 0}, {1, 69}, {2, 5}}, DateSystem::from1904));
    EXPECT_NE(grid, serials({}));
    EXPECT_FALSE(serials({}).hasDateCells());
    EXPECT_EQ(SheetGrid("s", {{"45225"}}).row(0).dateSerial(0), std::nullopt);
}

TEST(SheetGridBuilder, InPlaceCellsShareTheSourceBuffer) {
    SheetGridBuilder builder(std::string("xaybz"));
    std::string &text = builder.text();
    text[0] = 'a';
    builder.endCellAt(1);
    text[1] = 'b';
    builder.endCellAt(2);
    builder.endRow();
    builder.endRow();
    text[2] = 'z';
    builder.endCellAt(3);
    builder.endRow();
    const SheetGrid grid = std::move(builder).finish("g", 3);
    EXPECT_EQ(grid.toVectors(), (Rows{{"a", "b"}, {}, {"z"}}));
}

// Appending grows the text and tables into blocks faulted in ahead of the writes: a grid built
// cell by cell past many regrowths, with a reservation part way (which moves the tables), rows of
// every width including one wider than a table window, and long cells, reads back as built.
TEST(SheetGridBuilder, AppendedCellsSurviveRegrowth) {
    Rows rows;
    for (std::size_t r = 0; r < 30'000; ++r) {
        const std::size_t width = r == 7'000 ? 40'000 : r % 9;
        std::vector<std::string> row;
        for (std::size_t c = 0; c < width; ++c)
            row.push_back(r % 1'000 == 3 && c == 0 ? std::string(100'000, 'L')
                                                   : std::to_string(r) + "/" + std::to_string(c));
        rows.push_back(std::move(row));
    }
    SheetGridBuilder builder;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == 12'345) builder.reserve(rows.size(), 500'000);
        for (const auto &cell : rows[r]) {
            if (cell.size() > 10) {
                builder.appendToCell(std::string_view(cell).substr(0, 10));
                builder.appendToCell(std::string_view(cell).substr(10));
                builder.endCell();
            } else {
                builder.appendCell(cell);
            }
        }
        builder.endRow();
    }
    const SheetGrid grid = std::move(builder).finish("g");
    EXPECT_EQ(grid.toVectors(), rows);
}

// Released rows must not be read again; every other row must read as before, including the rows
// that share a page with released ones, and after the room beyond the last row is given back.
TEST(SheetGrid, ReleasingRowsLeavesEveryOtherRowAsItWas) {
    Rows rows;
    for (int r = 0; r < 20'000; ++r) {
        if (r % 7 == 3) {
            rows.emplace_back(); // no cells
            continue;
        }
        rows.push_back({std::to_string(r), std::string(static_cast<std::size_t>(r % 41), 'x'), "end"});
    }
    SheetGrid grid("s", rows);
    grid.releaseSpareRoom();
    const std::pair<std::size_t, std::size_t> released[] = {{5'001, 7'000}, {0, 1'000}, {19'000, 5'000}, {12'345, 1}};
    std::vector<bool> gone(rows.size());
    for (const auto &[first, count] : released) {
        grid.releaseRows(first, count);
        for (std::size_t r = first; r < std::min(first + count, rows.size()); ++r) gone[r] = true;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (gone[r]) continue;
        ASSERT_EQ(grid.row(r), RowBuffer(rows[r]).view()) << "row " << r;
    }
}

// A conversion gives its rows back in ranges that follow one another, after the header row: what
// is left over at each range's end (less than a huge page) goes with the next range, the last
// range takes the rest, and neither the header nor the rows after a range may change meanwhile.
TEST(SheetGrid, FollowingReleasesLeaveTheHeaderAndLaterRowsAsTheyWere) {
    Rows rows{{"Date", "Description", "Amount"}};
    for (int r = 1; r < 300'000; ++r)
        rows.push_back({"01/0" + std::to_string(r % 9 + 1) + "/2024", "SHOP " + std::string(std::size_t(r % 23), 'x'), std::to_string(r)});
    SheetGrid grid("s", rows);
    grid.releaseSpareRoom();
    std::vector<bool> gone(rows.size());
    const auto release = [&](std::size_t first, std::size_t count) {
        grid.releaseRows(first, count);
        std::fill(gone.begin() + std::ptrdiff_t(first), gone.begin() + std::ptrdiff_t(first + count), true);
    };
    const auto check = [&](std::size_t from) {
        ASSERT_EQ(grid.row(0), RowBuffer(rows[0]).view());
        for (std::size_t r = from; r < rows.size(); ++r) {
            if (gone[r]) continue;
            ASSERT_EQ(grid.row(r), RowBuffer(rows[r]).view()) << "row " << r;
        }
    };
    std::size_t next = 1;
    for (const std::size_t count : {65'536, 70'001, 1, 30'000}) {
        release(next, count);
        next += count;
        check(next);
    }
    // A range out of order, then following ranges again from there.
    release(250'000, 10'000);
    check(next);
    release(next, 250'000 - next);
    check(next);
    release(260'000, rows.size() - 260'000);
    ASSERT_EQ(grid.row(0), RowBuffer(rows[0]).view());
}

// Rows whose texts do not lie in order (row 1's text inside row 0's, on pages row 0 would give
// back) are not released at all.
TEST(SheetGrid, RowsOutOfOrderAreNotReleased) {
    const std::string text = std::string(10'000, 'a') + std::string(20'000, 'b') + std::string(10'000, 'c');
    CellEndTable ends{40'000, 20'000};
    RowStartTable starts{0, 10'000};
    RowCellTable cells{packRowCells(0, 1), packRowCells(1, 1)};
    SheetGrid grid = SheetGridBuilder::adopt("s", text, text.size(), ends, 2, starts, cells);
    grid.releaseRows(0, 1);
    EXPECT_EQ(grid.row(1), RowBuffer({text.substr(10'000, 20'000)}).view());
}

} // namespace
} // namespace tv::import
