/*
 * Runs a table of small sheets through header detection and compares the zero-based index of the
 * chosen row. Each case is wrapped in a SheetGrid by detect, which passes every row on to
 * detectHeaderRow. Index 0 means either that the first row was chosen or that no row qualified, so
 * cases that show a row being rejected often put a good header after it and expect 1.
 */
#include "mapping/header_detection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Only an index leaves this helper, so the grid can be a local.
std::size_t detect(const Rows &rows) {
    const import::SheetGrid grid("Sheet", rows);
    return detectHeaderRow(grid.allRows());
}

TEST(HeaderDetection, Table) {
    const std::string fortyOne(41, 'x');
    const std::string forty(40, 'x');
    std::string accented; // 40 characters, 80 bytes
    // The length limit counts characters, so this text sits exactly at it despite its byte length.
    for (int i = 0; i < 40; ++i) accented += "\xC3\xA9";
    struct Case {
        const char *what;
        Rows rows;
        std::size_t expected;
    };
    // A row needs at least two non-blank cells, and at least 60% of those must be labels: 2 of 3
    // is 67% and passes, 2 of 4 is 50% and fails. Blank cells drop out first, so "Statement"
    // padded with blanks counts as one cell.
    const Case cases[] = {
        {"no rows", {}, 0},
        {"title row, then the header", {{"Account statement"}, {"Date", "Description", "Amount"}, {"01/02/2024", "Shop", "-1.00"}}, 1},
        {"title row padded with blank cells", {{"Statement", "", "  "}, {"Date", "Payee"}, {"1", "2"}}, 1},
        {"single header-like row", {{"Date", "Description", "Amount"}}, 0},
        {"only the last row looks like a header", {{"1", "2"}, {"3", "4"}, {"Date", "Amount"}}, 0},
        {"header-like last row is never a candidate", {{"12/31/2024", "5"}, {"Date", "Payee"}}, 0},
        {"2 labels of 3 cells qualify", {{"1", "2"}, {"Date", "Payee", "10"}, {"x"}}, 1},
        {"2 labels of 4 cells do not", {{"Date", "Payee", "10", "20"}, {"x", "y"}}, 0},
        {"3 labels of 5 cells qualify (exactly 60%)", {{"1"}, {"a", "b", "c", "1", "2"}, {"x"}}, 1},
        {"1,234.50 is a number", {{"Date", "1,234.50", "7"}, {"Date", "Payee", "Amount"}, {"x"}}, 1},
        {"12/31/2024 is neither a number nor a label", {{"12/31/2024", "Payee"}, {"Date", "Payee"}, {"x"}}, 1},
        {"N/A is label-like", {{"N/A", "Payee"}, {"x"}}, 0},
        {"40 characters are label-like", {{forty, "Payee"}, {"x"}}, 0},
        {"41 characters are not", {{fortyOne, "Payee"}, {"Date", "Payee"}, {"x"}}, 1},
        {"40 accented letters are label-like", {{accented, "Payee"}, {"x"}}, 0},
        {"letters of other scripts count", {{"\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0", "\xE9\x87\x91\xE9\xA2\x9D"}, {"x"}}, 0},
        {"cells are trimmed before the checks", {{" 12 ", "\tPayee\n"}, {"  Date ", " Payee "}, {"x"}}, 1},
        {"inf and nan parse as numbers", {{"inf", "nan", "Payee"}, {"Date", "Payee"}, {"x"}}, 1},
        {"exponent is a number", {{"1e3", "2E-2", "Payee"}, {"Date", "Payee"}, {"x"}}, 1},
        {"one kept cell is not enough", {{"Date", "", ""}, {"Date", "Payee"}, {"x"}}, 1},
        {"no row qualifies", {{"1", "2"}, {"3", "4"}, {"5", "6"}}, 0},
        {"a currency sign makes neither a number nor a label", {{"$12.00", "-3"}, {"Date", "Payee"}, {"x"}}, 1},
    };
    for (const Case &c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what names the failing
        // case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detect(c.rows), c.expected);
    }
}

} // namespace
} // namespace tv::mapping
