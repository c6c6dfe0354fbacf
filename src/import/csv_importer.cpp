/*
 * Reads a CSV file into one grid, trying ways to decode it in a fixed order: the encoding the
 * caller names, UTF-16 without a mark, text found to be UTF-8 while reading, mostly UTF-8 with
 * stray bytes, and last decodeText. The shorter importGrids overloads forward to the fullest one.
 * The decoded text is moved into the splitter together with the offset past a byte-order mark, so
 * the delimiter must be detected before that move. What was noticed while decoding travels beside
 * the text and is joined with the splitter's finding at the end.
 */
#include "import/csv_importer.h"

#include "import/csv_reader.h"
#include "import/csv_splitter.h"
#include "import/encoding_guess.h"
#include "import/stray_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace tv::import {

std::string_view description(CSVImportError error) {
    switch (error) {
    case CSVImportError::fileNotReadable: return "The file could not be opened.";
    case CSVImportError::unreadableText: return "The file's text encoding could not be recognised.";
    case CSVImportError::empty: return "The file has no rows.";
    case CSVImportError::unknownEncoding: return "The text encoding the profile names is not known.";
    }
    // Reached only by a value outside the enumerators, as the switch has no default.
    return "The file could not be opened.";
}

CSVImportThreads CSVImportThreads::automatic() {
    CSVImportThreads threads;
    const unsigned cores = std::thread::hardware_concurrency();
    // The test comes before the subtraction because hardware_concurrency may answer 0, and 0 - 1
    // would wrap. 8 cores give 3 workers, 2 give 1, and 1 or 0 give none.
    threads.workers = cores > 1 ? std::min(cores - 1, 3u) : 0;
    return threads;
}

namespace {

// A UTF-16 byte-order mark, which decodeText reads by.
bool isUtf16Marked(std::string_view bytes) {
    // The size test must come first: the file may hold fewer than two bytes.
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

} // namespace

namespace CSVImporter {

Result<std::vector<SheetGrid>, CSVImportError> importGrids(const std::filesystem::path &file) {
    return importGrids(file, CSVImportThreads{});
}

Result<std::vector<SheetGrid>, CSVImportError> importGrids(const std::filesystem::path &file,
                                                           const CSVImportThreads &threads) {
    return importGrids(file, threads, {});
}

Result<std::vector<SheetGrid>, CSVImportError> importGrids(const std::filesystem::path &file,
                                                           const CSVImportThreads &threads, std::string_view encoding) {
    try {
        auto read = csv::readWholeFile(file);
        if (!read) return unexpected(CSVImportError::fileNotReadable);
        std::string text;
        ReadingNotes notes;
        std::size_t begin = 0;
        std::optional<MostlyUtf8> mostlyUtf8;
        if (!encoding.empty()) {
            auto decoded = decodeTextAs(read->bytes, encoding);
            if (!decoded) return unexpected(decoded.error());
            text = std::move(*decoded);
        } else if (const auto utf16 = unmarkedUtf16(read->bytes)) {
            // Asked first: UTF-16 of Latin letters is valid UTF-8 too, a NUL after every letter.
            auto decoded = decodeTextAs(read->bytes, *utf16);
            if (!decoded) return unexpected(decoded.error());
            text = std::move(*decoded);
            notes.unmarkedUtf16 = *utf16;
        } else if (read->utf8) {
            // Checked while reading. A byte-order mark is skipped by the splitter rather than
            // erased, which would move the whole text.
            text = std::move(read->bytes);
            if (text.size() >= 3 && text.compare(0, 3, csv::kUtf8Bom) == 0) begin = 3;
        } else if (!isUtf16Marked(read->bytes) && (mostlyUtf8 = decodeMostlyUtf8(read->bytes))) {
            text = std::move(mostlyUtf8->text);
            notes.strayBytes = mostlyUtf8->stray;
            if (text.size() >= 3 && text.compare(0, 3, csv::kUtf8Bom) == 0) begin = 3;
        } else {
            // Asked before decodeText, which is given the bytes by move and leaves nothing to
            // examine.
            notes.likelyEncoding = likelyOtherEncoding(read->bytes);
            auto decoded = decodeText(std::move(read->bytes));
            if (!decoded) return unexpected(decoded.error());
            text = std::move(*decoded);
        }
        // Windows-1252 text can grow by half again when decoded; the grid still needs it under 4 GiB.
        if (text.size() >= csv::kMaxTextBytes) return unexpected(CSVImportError::fileNotReadable);
        const char delimiter = detectDelimiter(std::string_view(text).substr(begin));
        SheetGrid grid = csv::splitInPlace(std::move(text), begin, delimiter, file.stem().string(), threads);
        if (grid.rowCount() == 0) return unexpected(CSVImportError::empty);
        // Taken over first, since the next line replaces the grid's notes whole and the splitter's
        // finding would be lost.
        notes.unclosedQuoteRow = grid.readingNotes().unclosedQuoteRow;
        grid.readingNotes() = std::move(notes);
        std::vector<SheetGrid> grids;
        grids.push_back(std::move(grid));
        return grids;
    } catch (const std::bad_alloc &) {
        // A file too large for the memory at hand is one that cannot be opened, not a crash.
        return unexpected(CSVImportError::fileNotReadable);
    }
}

// Counts the three candidates in one pass, jumping over quoted stretches. The line "a,b";c;d
// counts no comma and two semicolons, so the semicolon wins.
char detectDelimiter(std::string_view text) {
    std::size_t comma = 0, semicolon = 0, tab = 0, lines = 0;
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '"': {
            // Inside quotes nothing counts until the next quote flips the flag back.
            const void *close = std::memchr(p, '"', static_cast<std::size_t>(end - p));
            // An unclosed quote ends the count, and what was seen before it decides. A doubled
            // quote closes here and opens again on the next pass, which leaves the count right.
            if (close == nullptr) p = end;
            else p = static_cast<const char *>(close) + 1;
            break;
        }
        case '\n':
            // Setting p ends the loop, as a break would only leave the switch. Line breaks inside
            // quotes were jumped over and do not count towards the 20.
            if (++lines == 20) p = end;
            break;
        case ',': ++comma; break;
        case ';': ++semicolon; break;
        case '\t': ++tab; break;
        default: break;
        }
    }
    char best = ',';
    std::size_t bestCount = comma;
    // Strictly greater, so a tie keeps the earlier one: 3 commas and 3 semicolons give the comma.
    if (semicolon > bestCount) best = ';', bestCount = semicolon;
    if (tab > bestCount) best = '\t', bestCount = tab;
    return bestCount > 0 ? best : ',';
}

SheetGrid parseRows(std::string text, char delimiter, std::string sheetName) {
    // Default threads have no workers, so the split runs in order on the calling thread.
    return csv::splitInPlace(std::move(text), 0, delimiter, std::move(sheetName), CSVImportThreads{});
}

SheetGrid parseRows(std::string text, char delimiter, std::string sheetName, const CSVImportThreads &threads) {
    return csv::splitInPlace(std::move(text), 0, delimiter, std::move(sheetName), threads);
}

} // namespace CSVImporter

} // namespace tv::import
