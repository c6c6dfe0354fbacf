#include "import/xlsx_importer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tv::import {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using ::testing::HasSubstr;

std::filesystem::path fixture(const std::string &name) {
    return std::filesystem::path(COLVARO_FIXTURES) / "xlsx" / name;
}

// Rows are compared through toVectors(), so lengths count: an empty row, a short row and a row
// ending in empty text are three different expectations.
struct ExpectedSheet {
    std::string name;
    Rows rows;
};

void expectSheets(const std::string &file, const std::vector<ExpectedSheet> &expected) {
    SCOPED_TRACE(file);
    const auto grids = XLSXImporter::importGrids(fixture(file));
    ASSERT_TRUE(grids.has_value()) << grids.error().description();
    // A wrong count ends the helper here, because the loop below indexes the grids by positions in
    // the expected list and would run past the end of a shorter result.
    ASSERT_EQ(grids->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ((*grids)[i].sheetName(), expected[i].name);
        EXPECT_EQ((*grids)[i].toVectors(), expected[i].rows);
    }
}

// The same ledger written by libxlsxwriter with a shared-string table and with inline strings.
const std::vector<ExpectedSheet> kLedger = {
    {"Ledger",
     {{"Date", "Payee", "Amount", "Flag", "Double", "Joined"},
      {"45292", "Bold and plain", "12.5", "1", "25", "xy"},
      {" lead and trail ", "line1\nline2", "bell\x07" "char", "0.3", "-1234.5", "0"}}},
    {"Second", {{}, {}, {"", "", "C3 only"}}},
    // The chart sheet between them is no worksheet and gives no grid.
    {"Third", {{"3"}}},
};

TEST(XLSXImporterTest, ImportGrids_LibxlsxwriterSharedStrings_GivesStoredTexts) {
    expectSheets("xlsxwriter_shared.xlsx", kLedger);
}

TEST(XLSXImporterTest, ImportGrids_LibxlsxwriterInlineStrings_GivesSameTexts) {
    expectSheets("xlsxwriter_inline.xlsx", kLedger);
}

// Numbers are expected in the notation the file stores, so 1e+20 stays as it is. The sheet without
// cells still gives a grid, one with no rows, and the Offset sheet keeps four empty rows above its
// first filled one.
TEST(XLSXImporterTest, ImportGrids_Openpyxl_KeepsNotationAndLayout) {
    expectSheets("openpyxl.xlsx",
                 {{"Transactions",
                   {{"Date", "Payee", "Amount", "Cleared", "Double", "Note"},
                    // A formula written without a cached result has no stored value.
                    {"45292", "Café Rouge", "12.5", "1", "", "  padded  "},
                    {"45351", "#N/A", "0.3", "0", "1e+20", "-0.5"}}},
                  {"Sparse", {{"a1"}, {}, {"", "", "c3"}}},
                  {"Offset", {{}, {}, {}, {}, {"first", "7"}}},
                  {"Empty", {}}});
}

TEST(XLSXImporterTest, ImportGrids_LibreOffice_GivesCachedResultsAndErrorCodes) {
    expectSheets("libreoffice.xlsx",
                 {{"Statement",
                   {{"Date", "Payee", "Amount", "Cleared", "Double", "Ratio"},
                    {"45292", "Bold and plain", "12.5", "1", "25", "#DIV/0!"}}},
                  {"Notes", {{}, {"", "B2 note"}}}});
}

// A shared-string cell whose index selects no entry keeps its stored text, and the import still
// succeeds. The first row's last cell is an empty text that counts as a cell.
TEST(XLSXImporterTest, ImportGrids_SharedStringTable_RunsPhoneticsSpacesEscapesAndBadIndexes) {
    expectSheets("shared_strings.xlsx",
                 {{"Strings",
                   {{"plain", "Bold and plain", "東京", "  kept  ", "dropped",
                     "line\r\nbreak _x0041_ \U0001F600", ""},
                    // Index past the table, not an integer, negative, absent: the stored text.
                    {"7", "x", "-1", ""}}}});
}

// The two empty rows at the end belong to the expectation: a grid that stopped at the last row
// holding a cell would differ.
TEST(XLSXImporterTest, ImportGrids_LayoutQuirks_PlacesCellsAndRowsByPosition) {
    expectSheets("layout_quirks.xlsx",
                 {{"Quirks",
                   {// Cells without a reference follow the previous cell; "e1" is column E.
                    {"1", "2", "", "", "5", "6"},
                    // A row without a number follows the previous row.
                    {"", "b2"},
                    // Row 3 comes after row 4 in the file; row 0 is dropped.
                    {"late"},
                    // A later cell in the same column replaces the earlier one.
                    {"a", "", "new"},
                    {},
                    {}}}});
}

TEST(XLSXImporterTest, ImportGrids_AbsoluteTargetsUnnamedSheetPrefixedElements_AreRead) {
    expectSheets("absolute_targets.xlsx",
                 {{"First", {{"1"}}},
                  // No name: the part's location. No table: a shared-string cell keeps its index.
                  {"xl/worksheets/other.xml", {{"prefixed", "0"}}}});
}

// Indexes start at zero, so row 1048576 is index 1048575. Column XFD is 24 * 676 + 6 * 26 + 4 =
// 16384, which is index 16383. The cells before it in that row must exist and read as empty text.
TEST(XLSXImporterTest, ImportGrids_LastCellOfASheet_FillsRowsAndColumns) {
    const auto grids = XLSXImporter::importGrids(fixture("last_cell.xlsx"));
    ASSERT_TRUE(grids.has_value()) << grids.error().description();
    const SheetGrid &grid = grids->front();
    ASSERT_EQ(grid.rowCount(), 1048576u);
    EXPECT_TRUE(grid.row(1048574).empty());
    const RowView last = grid.row(1048575);
    ASSERT_EQ(last.size(), 16384u);
    EXPECT_EQ(last[16383], "end");
    EXPECT_EQ(last[0], "");
}

struct FailureCase {
    std::string file;
    XLSXImportError::Kind kind;
    std::string description; // a part of it
};

TEST(XLSXImporterTest, ImportGrids_BadInput_FailsWithClearDescription) {
    using Kind = XLSXImportError::Kind;
    // Entries fill FailureCase in member order. The last two sit just past the limits: XFE is
    // column 16385, one after XFD, and row 1048577 is one after the last row.
    const std::vector<FailureCase> cases = {
        {"does_not_exist.xlsx", Kind::fileNotReadable, "The file could not be opened."},
        {"", Kind::fileNotReadable, "The file could not be opened."}, // the fixture directory
        {"not_a_zip.xlsx", Kind::fileNotReadable, "The file is not an XLSX workbook."},
        {"zip_without_workbook.xlsx", Kind::fileNotReadable, "The file is not an XLSX workbook."},
        {"word_document.xlsx", Kind::fileNotReadable, "The file is not an XLSX workbook."},
        {"no_worksheets.xlsx", Kind::noWorksheets, "The workbook has no worksheets."},
        {"missing_sheet_part.xlsx", Kind::partNotReadable,
         "The worksheet xl/worksheets/sheet2.xml is missing."},
        {"malformed_xml.xlsx", Kind::partNotReadable,
         "The worksheet xl/worksheets/sheet1.xml is damaged: line 1"},
        {"doctype_entities.xlsx", Kind::partNotReadable,
         "The worksheet xl/worksheets/sheet1.xml cannot be read: it declares a document type"},
        {"doctype_in_shared_strings.xlsx", Kind::partNotReadable,
         "The shared-string table xl/sharedStrings.xml cannot be read: it declares a document type"},
        {"size_header_lies.xlsx", Kind::partNotReadable,
         "The worksheet xl/worksheets/sheet1.xml is damaged: it inflates to more than the 100 "
         "bytes its ZIP entry declares."},
        {"column_beyond_xfd.xlsx", Kind::partNotReadable,
         "the cell XFE1 lies beyond the last column, XFD"},
        {"row_beyond_limit.xlsx", Kind::partNotReadable,
         "the row 1048577 lies beyond the last row, 1048576"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto grids = XLSXImporter::importGrids(fixture(c.file));
        // Reading error() needs a failed result, so an unexpected success ends the whole test and
        // the remaining cases do not run.
        ASSERT_FALSE(grids.has_value());
        EXPECT_EQ(grids.error().kind, c.kind);
        EXPECT_THAT(grids.error().description(), HasSubstr(c.description));
    }
}

TEST(XLSXImporterTest, ImportGrids_PartInflatingPastLimit_IsRefused) {
    const auto path = fixture("inflates_to_3_mib.xlsx");
    // Importing under the default limits first shows that the fixture itself is good.
    ASSERT_TRUE(XLSXImporter::importGrids(path).has_value());

    XLSXImportLimits limits;
    limits.partBytes = 1 << 20;
    auto grids = XLSXImporter::importGrids(path, limits);
    ASSERT_FALSE(grids.has_value());
    EXPECT_EQ(grids.error().description(),
              "The worksheet xl/worksheets/sheet1.xml is too large: it inflates to more than 1 MiB.");

    // Resetting restores the default bound for a single part. Otherwise that bound would still
    // refuse the file and the package total would go untested.
    limits = {};
    limits.packageBytes = 1 << 20;
    grids = XLSXImporter::importGrids(path, limits);
    ASSERT_FALSE(grids.has_value());
    EXPECT_THAT(grids.error().description(), HasSubstr("the workbook's parts inflate to more than 1 MiB"));
}

TEST(XLSXImporterTest, ImportGrids_GridsPastMemoryLimit_AreRefused) {
    // One cell in the last row and column: 16,384 cells and a million rows from a tiny file.
    XLSXImportLimits limits;
    // 1 MiB over 1,048,576 rows leaves one byte a row, before the 16,384 cells of the last row are
    // counted.
    limits.gridBytes = 1 << 20;
    const auto grids = XLSXImporter::importGrids(fixture("last_cell.xlsx"), limits);
    ASSERT_FALSE(grids.has_value());
    EXPECT_EQ(grids.error().kind, XLSXImportError::Kind::partNotReadable);
    EXPECT_THAT(grids.error().description(), HasSubstr("would take more than 1 MiB of memory"));
}

// Each row as one letter per cell: d for a date serial, . for any other cell.
std::vector<std::string> dateMarks(const SheetGrid &grid) {
    std::vector<std::string> marks;
    for (std::size_t r = 0; r < grid.rowCount(); ++r) {
        const RowView row = grid.row(r);
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) line += row.dateSerial(i) ? 'd' : '.';
        marks.push_back(line);
    }
    return marks;
}

TEST(XLSXImporterTest, ImportGrids_DateFormattedNumbers_AreDateSerialsBesideTheirStoredText) {
    struct Case {
        const char *file;
        Rows firstColumn;        // the stored texts, as before
        std::vector<std::string> marks; // of the first sheet
        DateSystem system;
    };
    const Case cases[] = {
        // openpyxl: built-in 14, "dd.mm.yyyy", "yyyy-mm-dd hh:mm", "[$-409]d mmmm yyyy;@"; then
        // "0.00", "#,##0", 0.00" days", "h:mm", a text date; last a date-formatted amount.
        {"dates_1900.xlsx",
         {{"Date"}, {"45225"}, {"45225"}, {"45225.77083333334"}, {"45351"}, {"45225"}, {"45225"}, {"45225"},
          {"0.75"}, {"10/26/2023"}, {"45225"}},
         {"...", "d..", "d..", "d..", "d..", "...", "...", "...", "...", "...", "d.d"},
         DateSystem::from1900},
        {"dates_1904.xlsx",
         {{"Date"}, {"43763"}, {"43763"}, {"43763.77083333334"}, {"43889"}, {"45225"}, {"45225"}, {"45225"},
          {"0.75"}, {"10/26/2023"}, {"43763"}},
         {"...", "d..", "d..", "d..", "d..", "...", "...", "...", "...", "...", "d.d"},
         DateSystem::from1904},
        // Formats 22, General, [Red]0.00, [h]:mm:ss, h:mm AM/PM, yyyy\-mm\-dd, 14 given the code
        // 0.00, 30, none and one past the last; a cell without a format takes the first (a date).
        // Then strings, a boolean, a formula's string and number, an error and an empty cell in
        // a date format, and rows out of order with their cells out of order.
        {"date_styles.xlsx",
         {{"45225"}, {"2023-10-26"}, {"3"}, {"1"}},
         {"d....d.d..", "....dd..", "..d", "d"},
         DateSystem::from1904},
        {"openpyxl.xlsx", {{"Date"}, {"45292"}, {"45351"}}, {"......", "d.....", "d....."}, DateSystem::from1900},
        {"xlsxwriter_shared.xlsx", {{"Date"}, {"45292"}, {" lead and trail "}}, {"......", "d.....", "......"},
         DateSystem::from1900},
        {"xlsxwriter_inline.xlsx", {{"Date"}, {"45292"}, {" lead and trail "}}, {"......", "d.....", "......"},
         DateSystem::from1900},
        {"libreoffice.xlsx", {{"Date"}, {"45292"}}, {"......", "d....."}, DateSystem::from1900},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto grids = XLSXImporter::importGrids(fixture(c.file));
        ASSERT_TRUE(grids.has_value()) << grids.error().description();
        const SheetGrid &grid = grids->front();
        Rows firstColumn;
        for (std::size_t r = 0; r < grid.rowCount(); ++r) firstColumn.push_back({std::string(grid.row(r).cellOrEmpty(0))});
        EXPECT_EQ(firstColumn, c.firstColumn);
        EXPECT_EQ(dateMarks(grid), c.marks);
        for (std::size_t r = 0; r < grid.rowCount(); ++r)
            for (std::size_t i = 0; i < grid.row(r).size(); ++i)
                if (const auto system = grid.row(r).dateSerial(i)) {
                    EXPECT_EQ(*system, c.system);
                }
    }
}

TEST(XLSXImporterTest, ImportGrids_WorkbookWithoutDateFormats_HasNoDateCells) {
    for (const char *file : {"shared_strings.xlsx", "layout_quirks.xlsx", "absolute_targets.xlsx"}) {
        SCOPED_TRACE(file);
        const auto grids = XLSXImporter::importGrids(fixture(file));
        ASSERT_TRUE(grids.has_value()) << grids.error().description();
        for (const auto &grid : *grids) EXPECT_FALSE(grid.hasDateCells());
    }
}

} // namespace
} // namespace tv::import
