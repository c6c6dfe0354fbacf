// CSV import from raw bytes: decode, choose the delimiter, split. Checks as it goes that splitting
// follows the rules written plainly (csv::splitPlainly), never invents text (the cells together
// are never longer than the text split), that a grid written back as CSV (every cell quoted)
// reads back as the same rows, and that splitting in small parts on several threads gives the
// same grid as splitting in order, also when the bytes come from a file.
// Links: tv_import
#include "import/csv_importer.h"
#include "import/csv_plain_split.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace tv::import;

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::size_t textBytes(const SheetGrid &grid) {
    std::size_t total = 0;
    for (std::size_t r = 0; r < grid.rowCount(); ++r)
        for (std::string_view cell : grid.row(r)) total += cell.size();
    return total;
}

std::string writeCsv(const SheetGrid &grid, char delimiter) {
    std::string out;
    for (std::size_t r = 0; r < grid.rowCount(); ++r) {
        const RowView row = grid.row(r);
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += delimiter;
            out += '"';
            for (char ch : row[c]) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
        out += '\n';
    }
    return out;
}

void splitAndCheck(const std::string &text, char delimiter) {
    const SheetGrid grid = CSVImporter::parseRows(text, delimiter, "fuzz");
    check(textBytes(grid) <= text.size(), "cells longer than the text they came from");
    check(grid.toVectors() == csv::splitPlainly(text, delimiter), "split otherwise than the plain rules");
    CSVImportThreads threads;
    threads.workers = 3;
    threads.minPartBytes = 1 + text.size() % 61;
    threads.syncWindowBytes = 1 + text.size() % 97;
    check(CSVImporter::parseRows(text, delimiter, "fuzz", threads) == grid, "parts split differently");
    check(grid.rowCount() <= text.size() + 1, "more rows than line breaks");
    const SheetGrid again = CSVImporter::parseRows(writeCsv(grid, delimiter), delimiter, "fuzz");
    check(again.rowCount() == grid.rowCount(), "rows lost when written back and read again");
    check(again == grid, "cells changed when written back and read again");
}

// The file's import on threads (split in parts) gives what its import in order gives: the same
// grid, or the same refusal.
void importAndCheck(const std::string &bytes) {
    struct TempFile {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("csv_import_fuzz-" + std::to_string(::getpid()) + ".csv");
        ~TempFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const TempFile temp;
    const std::filesystem::path &file = temp.path;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return;
    }
    CSVImportThreads threads;
    threads.workers = 1;
    threads.minPartBytes = 1 + bytes.size() % 29;
    const auto inOrder = CSVImporter::importGrids(file);
    const auto onThreads = CSVImporter::importGrids(file, threads);
    check(inOrder.has_value() == onThreads.has_value(), "a file imported on threads imported differently");
    if (inOrder) check(inOrder->front() == onThreads->front(), "a file imported on threads gave another grid");
    else check(inOrder.error() == onThreads.error(), "a file imported on threads refused differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char *>(data), size);
    importAndCheck(bytes);
    auto text = CSVImporter::decodeText(bytes);
    if (!text) return 0;
    check(text->size() <= size * 3, "decoded text more than three times the bytes");
    const char delimiter = CSVImporter::detectDelimiter(*text);
    check(delimiter == ',' || delimiter == ';' || delimiter == '\t', "unknown delimiter");
    splitAndCheck(*text, delimiter);
    // The raw bytes too, with another delimiter: splitting must hold up on any bytes.
    splitAndCheck(bytes, delimiter == ',' ? ';' : ',');
    return 0;
}
