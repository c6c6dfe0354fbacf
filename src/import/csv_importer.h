// CSV text files to one sheet grid: read the bytes, decode them, choose the delimiter, split.
// Nothing is trimmed, converted or dropped; a blank line is a row with no cells.
//
// Built for million-row files: the file's bytes become the grid's text arena. Decoding valid UTF-8
// keeps the buffer as it is, and splitting writes each cell back into the same buffer at or before
// the point it reads from, so an import needs about the file's size plus the cell offsets.
#pragma once

#include "base/result.h"
#include "import/sheet_grid.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv::import {

enum class CSVImportError { fileNotReadable, unreadableText, empty, unknownEncoding };

// How a large text is split: in parts cut at line breaks that are proven record starts, each on a
// thread of its own while the calling thread splits the first, and the call returns when all are
// done. The grid is exactly that of the split in order, which small texts (parts below
// `minPartBytes`) and texts where no cut can be proven always use.
struct CSVImportThreads {
    unsigned workers = 0; // 0: everything in order on the calling thread
    std::size_t minPartBytes = std::size_t{4} << 20;
    std::size_t syncWindowBytes = std::size_t{1} << 20; // bytes past a cut read to prove a record start

    // One helper per further core, at most three; none on a machine with one core.
    static CSVImportThreads automatic();
};

// The fixed user-facing text of each failure.
std::string_view description(CSVImportError error);

namespace CSVImporter {

// Exactly one grid, named after the file without its last extension ("a.b.csv" gives "a.b").
// Files of 4 GiB or more are not readable: the grid's offsets cannot address them.
[[nodiscard]] Result<std::vector<SheetGrid>, CSVImportError>
importGrids(const std::filesystem::path &file);
[[nodiscard]] Result<std::vector<SheetGrid>, CSVImportError>
importGrids(const std::filesystem::path &file, const CSVImportThreads &threads);
// The text read in the named encoding (any ICU knows: "windows-1250", "KOI8-R", "Shift_JIS"…)
// instead of the rules of decodeText; an empty name keeps those rules.
[[nodiscard]] Result<std::vector<SheetGrid>, CSVImportError>
importGrids(const std::filesystem::path &file, const CSVImportThreads &threads, std::string_view encoding);

// UTF-8 (a leading EF BB BF dropped), else Windows-1252, else ISO-8859-1. Valid UTF-8 is moved
// through without a copy.
[[nodiscard]] Result<std::string, CSVImportError> decodeText(std::string bytes);
// The bytes in the named encoding, a byte-order mark of it dropped; unknownEncoding when ICU has
// no converter of that name.
[[nodiscard]] Result<std::string, CSVImportError> decodeTextAs(std::string_view bytes, std::string_view encoding);

// Comma, semicolon or tab: the one seen most often outside quotes in the first 20 lines, ties to
// the earlier of the three, comma when none is seen.
char detectDelimiter(std::string_view text);

// Splits UTF-8 text into rows of cells (quotes, doubled quotes, CR LF / LF / CR line ends). Takes
// the text by value because the cells are written into it in place. The text must be under 4 GiB.
SheetGrid parseRows(std::string text, char delimiter, std::string sheetName = {});
SheetGrid parseRows(std::string text, char delimiter, std::string sheetName, const CSVImportThreads &threads);

} // namespace CSVImporter

} // namespace tv::import
