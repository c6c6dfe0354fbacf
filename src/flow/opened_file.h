// The file in use: where it is, the grids it was read into and the encoding its text was read in,
// which sheet is in use and which row of it is the header row.
#pragma once

#include "base/result.h"
#include "import/sheet_grid.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::flow {

class OpenedFile {
public:
    using ImportedFile = Result<std::vector<import::SheetGrid>, std::string>;
    // Reads a file into grids ("csv" as text, anything else as a workbook) without touching any
    // flow: safe on any thread, and its result may simply be dropped (a cancelled open).
    // A CSV file's text in `encoding` when one is named (see MappingProfile::encoding). Texts and
    // workbooks are split on helper threads only where more than one thread is allowed.
    static ImportedFile importFile(const std::filesystem::path &file, unsigned threads, const std::string &encoding = {});
    static bool isCsvFile(const std::filesystem::path &file);
    // The absolute, normal spelling a file is remembered by.
    static std::filesystem::path normalPath(const std::filesystem::path &file);

    const std::optional<std::filesystem::path> &sourceURL() const { return sourceURL_; }
    const std::vector<import::SheetGrid> &sheetGrids() const { return sheetGrids_; }
    std::size_t selectedSheetIndex() const { return selectedSheetIndex_; }
    std::size_t headerRowIndex() const { return headerRowIndex_; }
    // What the grids were read in ("" for the usual rules).
    const std::string &gridsEncoding() const { return gridsEncoding_; }

    const import::SheetGrid *currentGrid() const;
    // The sheet in use, for a caller that gives its memory up as it maps it.
    import::SheetGrid *currentGridToGiveUp();
    // Without a header row (`hasHeaderRow` false): "Column 1", "Column 2", … as wide as the
    // widest row, and every row of the sheet is data.
    import::RowView headerRow(bool hasHeaderRow) const; // empty when out of range
    import::RowRange dataRows(bool hasHeaderRow) const; // empty when none
    import::RowRange currentGridRows() const;           // all rows of the sheet in use, empty when none
    // The sheet of that name (exact, else ignoring letter case); nothing when there is none.
    std::optional<std::size_t> sheetNamed(std::string_view name) const;

    // The file being opened, whether or not it can be read.
    void setSource(std::filesystem::path file) { sourceURL_ = std::move(file); }
    // The grids read in `encoding`, the first sheet in use; the reason back when there are none.
    Result<void, std::string> take(ImportedFile grids, const std::string &encoding);
    // The source read again in another encoding, the first sheet in use; the reason back when it
    // could not be read (take it as the grids then are: none).
    Result<void, std::string> readAgain(const std::string &encoding, unsigned threads);
    // No grids, the first sheet, the first row.
    void drop();
    void selectSheet(std::size_t index);
    void setHeaderRowIndex(std::size_t index) { headerRowIndex_ = index; }

private:
    std::optional<std::filesystem::path> sourceURL_;
    std::vector<import::SheetGrid> sheetGrids_;
    std::size_t selectedSheetIndex_ = 0;
    std::size_t headerRowIndex_ = 0;
    std::string gridsEncoding_;
    // The column names of a sheet without a header row, for the grid and row count they were made for.
    mutable import::RowBuffer columnNames_;
    mutable const import::SheetGrid *columnNamesGrid_ = nullptr;
    mutable std::size_t columnNamesRows_ = 0;
};

} // namespace tv::flow
