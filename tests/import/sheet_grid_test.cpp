#include "import/sheet_grid.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tv::import
