/*
 * Turns a workbook file into sheet grids by running the package and sheet readers in a fixed
 * order. The two shorter importGrids overloads fill in defaults and end in the third, which opens
 * the package and finds its workbook parts. For each workbook it reads the sheet list, the date
 * styles and the shared strings before the worksheets that depend on them. The first failure is
 * turned into an XLSXImportError and returned at once.
 */
#include "import/xlsx_importer.h"

#include "import/xlsx_package.h"
#include "import/xlsx_shared_strings.h"
#include "import/xlsx_sheet_reader.h"
#include "import/xlsx_styles.h"

#include <thread>

namespace tv::import {

std::string XLSXImportError::description() const {
    switch (kind) {
    case Kind::fileNotReadable:
        return detail.empty() ? "The file is not an XLSX workbook." : detail;
    case Kind::noWorksheets:
        return "The workbook has no worksheets.";
    case Kind::partNotReadable:
        return detail.empty() ? "A part of the workbook could not be read." : detail;
    }
    return detail;
}

XLSXImportThreads XLSXImportThreads::automatic() {
    XLSXImportThreads threads;
    // hardware_concurrency may return 0 when the count is unknown; that is below 2 and so gives
    // the reading in order.
    threads.workers = std::thread::hardware_concurrency() >= 2 ? 2 : 0;
    return threads;
}

namespace XLSXImporter {

namespace {

XLSXImportError partFailure(xlsx::PartError error) {
    return {XLSXImportError::Kind::partNotReadable, std::move(error.description)};
}

} // namespace

Result<std::vector<SheetGrid>, XLSXImportError> importGrids(const std::filesystem::path &file) {
    return importGrids(file, XLSXImportLimits{}, XLSXImportThreads{});
}

Result<std::vector<SheetGrid>, XLSXImportError> importGrids(const std::filesystem::path &file,
                                                            const XLSXImportLimits &limits) {
    return importGrids(file, limits, XLSXImportThreads{});
}

Result<std::vector<SheetGrid>, XLSXImportError> importGrids(const std::filesystem::path &file,
                                                            const XLSXImportLimits &limits,
                                                            const XLSXImportThreads &threads) {
    // Filled by position, so the order must match the fields of ReadThreads: segmentBytes and
    // headBytes have the same type, and swapping them would still compile.
    const xlsx::ReadThreads reading{threads.workers, threads.segmentBytes, threads.minPartBytes,
                                    threads.headBytes};
    auto package = xlsx::Package::open(file, {limits.partBytes, limits.packageBytes});
    if (!package) {
        if (package.error() == xlsx::Package::OpenFailure::notReadable)
            return unexpected(XLSXImportError{XLSXImportError::Kind::fileNotReadable,
                                              "The file could not be opened."});
        // With an empty detail, description() falls back to its own sentence for this kind.
        return unexpected(XLSXImportError{XLSXImportError::Kind::fileNotReadable, {}});
    }
    auto workbooks = package->workbookParts();
    if (!workbooks) return unexpected(partFailure(std::move(workbooks.error())));
    if (workbooks->empty())
        return unexpected(XLSXImportError{XLSXImportError::Kind::fileNotReadable, {}});

    std::vector<SheetGrid> grids;
    // One budget goes to every readWorksheet call, across sheets and workbooks, so the limit
    // covers the whole import and not a single sheet.
    xlsx::GridBudget budget(limits.gridBytes);
    for (const auto &workbook : *workbooks) {
        // Starts anew for each workbook and is filled by readSheetList, which must therefore run
        // before readDateStyles picks the date system.
        bool date1904 = false;
        auto sheets = xlsx::readSheetList(*package, workbook, &date1904);
        if (!sheets) return unexpected(partFailure(std::move(sheets.error())));
        if (sheets->empty()) continue;
        auto styles = xlsx::readDateStyles(*package, workbook,
                                           date1904 ? DateSystem::from1904 : DateSystem::from1900);
        if (!styles) return unexpected(partFailure(std::move(styles.error())));
        auto sharedStrings = xlsx::readSharedStrings(*package, workbook, reading);
        if (!sharedStrings) return unexpected(partFailure(std::move(sharedStrings.error())));
        // Points into sharedStrings, which outlives the sheet loop; null when the read succeeded
        // without giving a table.
        const xlsx::SharedStrings *table = *sharedStrings ? &**sharedStrings : nullptr;
        for (const auto &sheet : *sheets) {
            auto grid = xlsx::readWorksheet(*package, sheet, table, *styles, budget, reading);
            if (!grid) return unexpected(partFailure(std::move(grid.error())));
            grids.push_back(std::move(*grid));
        }
    }
    // Reached when workbook parts were found but none listed a worksheet, for example a workbook
    // of chart sheets only.
    if (grids.empty()) return unexpected(XLSXImportError{XLSXImportError::Kind::noWorksheets, {}});
    return grids;
}

} // namespace XLSXImporter

} // namespace tv::import
