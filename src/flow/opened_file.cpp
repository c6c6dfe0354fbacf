/*
 * Reads a CSV file or a workbook into sheet grids and answers which rows of the sheet in use are
 * header and data. The static functions touch no object, so importFile can run first and its
 * result be handed to take; readAgain does both for the remembered source. The row accessors go
 * through currentGrid, which is null when the index lies outside the list, so they return empty
 * results after drop. Neither take nor selectSheet changes the header row index, so a new one has
 * to be set separately.
 */
#include "flow/opened_file.h"

#include "base/text.h"
#include "import/csv_importer.h"
#include "import/xlsx_importer.h"

#include <algorithm>
#include <utility>

namespace tv::flow {

namespace {

// Changes A to Z only and ignores the locale, so the comparison gives the same answer under every
// language setting.
std::string lowercaseASCII(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

bool OpenedFile::isCsvFile(const std::filesystem::path &file) {
    std::string extension = file.extension().string();
    // extension() includes the dot: "Bank.CSV" gives ".CSV", then "csv". A name without an
    // extension, or one that is just ".csv", has an empty one and is read as a workbook.
    if (!extension.empty()) extension.erase(0, 1);
    return lowercaseASCII(extension) == "csv";
}

OpenedFile::ImportedFile OpenedFile::importFile(const std::filesystem::path &file, unsigned threads,
                                                const std::string &encoding) {
    if (isCsvFile(file)) {
        auto grids = import::CSVImporter::importGrids(
            file, threads > 1 ? import::CSVImportThreads::automatic() : import::CSVImportThreads{}, encoding);
        if (!grids) return unexpected(std::string(import::description(grids.error())));
        return std::move(*grids);
    }
    auto grids = import::XLSXImporter::importGrids(
        file, import::XLSXImportLimits{},
        threads > 1 ? import::XLSXImportThreads::automatic() : import::XLSXImportThreads{});
    if (!grids) return unexpected(grids.error().description());
    return std::move(*grids);
}

std::filesystem::path OpenedFile::normalPath(const std::filesystem::path &requested) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(requested, ec);
    // The path stays as given, perhaps relative, when no absolute one can be formed. Normalising
    // works on the spelling alone: /a/b/../c becomes /a/c without links being resolved on disk.
    if (ec) file = requested;
    return file.lexically_normal();
}

const import::SheetGrid *OpenedFile::currentGrid() const {
    return selectedSheetIndex_ < sheetGrids_.size() ? &sheetGrids_[selectedSheetIndex_] : nullptr;
}

import::SheetGrid *OpenedFile::currentGridToGiveUp() {
    return selectedSheetIndex_ < sheetGrids_.size() ? &sheetGrids_[selectedSheetIndex_] : nullptr;
}

import::RowView OpenedFile::headerRow(bool hasHeaderRow) const {
    const auto *grid = currentGrid();
    if (grid == nullptr) return {};
    if (!hasHeaderRow) {
        // Finding the width visits every row, so the names are kept until the grid or its row
        // count changes. Rows of 2, 5 and 3 cells give "Column 1" to "Column 5".
        if (columnNamesGrid_ != grid || columnNamesRows_ != grid->rowCount()) {
            std::size_t width = 0;
            for (std::size_t r = 0; r < grid->rowCount(); ++r) width = std::max(width, grid->row(r).size());
            std::vector<std::string> names;
            for (std::size_t c = 0; c < width; ++c) names.push_back("Column " + std::to_string(c + 1));
            columnNames_ = import::RowBuffer(names);
            columnNamesGrid_ = grid;
            columnNamesRows_ = grid->rowCount();
        }
        return columnNames_.view();
    }
    if (headerRowIndex_ >= grid->rowCount()) return {};
    return grid->row(headerRowIndex_);
}

import::RowRange OpenedFile::dataRows(bool hasHeaderRow) const {
    const auto *grid = currentGrid();
    if (grid == nullptr) return {};
    if (!hasHeaderRow) return grid->allRows();
    if (headerRowIndex_ >= grid->rowCount()) return {};
    return grid->rowsFrom(headerRowIndex_ + 1);
}

import::RowRange OpenedFile::currentGridRows() const {
    const auto *grid = currentGrid();
    return grid == nullptr ? import::RowRange{} : grid->allRows();
}

std::optional<std::size_t> OpenedFile::sheetNamed(std::string_view name) const {
    // A full pass for the exact name comes first, so with sheets "data" and "Data" the name "Data"
    // finds the second.
    for (std::size_t i = 0; i < sheetGrids_.size(); ++i)
        if (sheetGrids_[i].sheetName() == name) return i;
    for (std::size_t i = 0; i < sheetGrids_.size(); ++i)
        if (base::equalsIgnoringCase(sheetGrids_[i].sheetName(), name)) return i;
    return std::nullopt;
}

Result<void, std::string> OpenedFile::take(ImportedFile grids, const std::string &encoding) {
    // Set before the result is checked, so a failed read records its encoding too, while the
    // previous grids stay in place.
    gridsEncoding_ = encoding;
    if (!grids) return unexpected(std::move(grids.error()));
    sheetGrids_ = std::move(*grids);
    selectedSheetIndex_ = 0;
    // New grids can lie at an old address with the same row count, which would pass for a match
    // and bring back stale column names.
    columnNamesGrid_ = nullptr;
    return {};
}

Result<void, std::string> OpenedFile::readAgain(const std::string &encoding, unsigned threads) {
    if (!sourceURL_) return {};
    return take(importFile(*sourceURL_, threads, encoding), encoding);
}

void OpenedFile::drop() {
    // The source and the encoding are kept, so readAgain still works afterwards.
    sheetGrids_.clear();
    selectedSheetIndex_ = 0;
    headerRowIndex_ = 0;
}

void OpenedFile::selectSheet(std::size_t index) {
    selectedSheetIndex_ = index;
    columnNamesGrid_ = nullptr;
}

} // namespace tv::flow
