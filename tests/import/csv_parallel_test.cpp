// Splitting on several threads must give exactly the grid of the split in order, whatever the
// text does around the cuts.
#include "import/csv_importer.h"
#include "store/temp_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tv::import {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

Rows inOrder(const std::string &text, char delimiter) {
    return CSVImporter::parseRows(text, delimiter).toVectors();
}

// Parts of a few dozen bytes, so that short texts are cut many times.
CSVImportThreads manyParts(unsigned workers, std::size_t partBytes, std::size_t window = 1 << 20) {
    CSVImportThreads threads;
    threads.workers = workers;
    threads.minPartBytes = partBytes;
    threads.syncWindowBytes = window;
    return threads;
}

Rows inParts(const std::string &text, char delimiter, const CSVImportThreads &threads) {
    return CSVImporter::parseRows(text, delimiter, {}, threads).toVectors();
}

std::string repeat(const std::string &piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(CSVParallel, TrickyTexts_SameGridForAnyThreadCount) {
    struct Case {
        const char *name;
        std::string text;
        char delimiter = ',';
    };
    const std::string row = "01/02/2024,\"SHOP, TOWN\",12.50\n";
    const Case cases[] = {
        {"plain rows", repeat(row, 60)},
        {"no quotes at all", repeat("a,b,c\n", 200)},
        {"quoted header only", "\"Date\",\"Text\"\n" + repeat("1,x\n", 300)},
        {"quoted line breaks everywhere", repeat("1,\"two\nlines\",\"cr\rand\r\nlf\"\n", 80)},
        {"one quoted cell over many lines", "a,\"" + repeat("x,y\nz\n", 200) + "\",b\nc\n" + repeat(row, 20)},
        {"unclosed quote takes the rest", repeat(row, 20) + "q,\"" + repeat("x,y\n", 200)},
        {"doubled quotes", repeat("\"say \"\"hi\"\"\",\"\"\"\",\"\"\n", 100)},
        {"literal quotes in unquoted cells", repeat("ab\"c,d\"\ne,\"x\"y\"z\n", 100)},
        {"CR only", repeat("a,\"b\rc\",d\r", 150)},
        {"CR LF", repeat("a,\"b\r\nc\",d\r\n", 150)},
        {"blank lines", repeat("a,b\n\n\r\n\r", 150)},
        {"lines of quotes", repeat("\"\n\"\"\n\"\n", 200)},
        {"semicolons", repeat("a;\"b;c\";d\n", 150), ';'},
        {"tabs", repeat("a\t\"b\tc\"\td\n", 150), '\t'},
        {"ends without a line break", repeat(row, 40) + "last,\"cell\""},
        {"text after closing quotes", repeat("\"x\"y,\"a\nb\"c\n", 120)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Rows expected = inOrder(c.text, c.delimiter);
        const auto expectedQuote = CSVImporter::parseRows(c.text, c.delimiter).readingNotes().unclosedQuoteRow;
        for (const unsigned workers : {1u, 3u})
            for (const std::size_t partBytes : {std::size_t{7}, std::size_t{64}, std::size_t{301}})
                for (const std::size_t window : {std::size_t{16}, std::size_t{1} << 20}) {
                    SCOPED_TRACE(testing::Message() << workers << " workers, parts " << partBytes << ", window "
                                                    << window);
                    const auto threads = manyParts(workers, partBytes, window);
                    ASSERT_EQ(inParts(c.text, c.delimiter, threads), expected);
                    ASSERT_EQ(CSVImporter::parseRows(c.text, c.delimiter, {}, threads).readingNotes().unclosedQuoteRow,
                              expectedQuote);
                }
    }
}

// A cut may land anywhere: between CR and LF, on a doubled quote, inside a quoted cell, on the
// 64-byte blocks the splitter scans. Random texts of a few hundred bytes cut in up to 8 parts.
TEST(CSVParallel, RandomTexts_SameGridForAnyThreadCount) {
    const std::vector<std::string> pieces = {"a",  "bcdefghijklmnopqrstu", ",",    ";",     "\"", "\"\"",
                                             "\r", "\n",                   "\r\n", "\n\"",  " ",  "\xC3\xA9",
                                             "x,\"y\nz\",w\n"};
    std::mt19937 random(2024);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 300);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        const char delimiter = round % 3 == 0 ? ';' : ',';
        const Rows expected = inOrder(text, delimiter);
        const auto threads = manyParts(1 + static_cast<unsigned>(random() % 7), 1 + random() % 200,
                                       random() % 2 == 0 ? 1 + random() % 64 : std::size_t{1} << 20);
        SCOPED_TRACE(text);
        ASSERT_EQ(inParts(text, delimiter, threads), expected);
    }
}

// The offset tables are sized from samples at a part's start, middle and end; rows far denser
// between the samples overflow that room and must still come out whole, in order.
TEST(CSVParallel, DensityChangesBetweenSamples_RowsKept) {
    // Sparse lines where the samples of one part (0 to 200 KB) or of two parts (0 to 200 KB,
    // 200 to 400 KB) fall, empty rows of two bytes in between.
    std::string text;
    auto fillTo = [&](std::size_t kb, bool dense) {
        while (text.size() < kb * 1000) text += dense ? ",\n" : std::string(200, 'x') + "\n";
    };
    for (const auto &[kb, dense] : {std::pair{30, false}, {80, true}, {120, false}, {170, true}, {230, false},
                                    {280, true}, {320, false}, {370, true}, {400, false}})
        fillTo(static_cast<std::size_t>(kb), dense);
    Rows expected;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
        expected.push_back(text[at] == ',' ? std::vector<std::string>{"", ""}
                                           : std::vector<std::string>{std::string(200, 'x')});
    EXPECT_EQ(inOrder(text, ','), expected);
    EXPECT_EQ(inParts(text, ',', manyParts(1, 100000)), expected);
    EXPECT_EQ(inParts(text, ',', manyParts(3, 50000)), expected);
}

TEST(CSVParallelFiles, ImportGrids_BomAndWindows1252_SameGridForAnyThreadCount) {
    const store::testing::TempFolder folder;
    const std::string body = repeat("1,\"Caf\xC3\xA9, Lyon\",\"a\r\nb\"\r\n", 400);
    const std::string latin = repeat("1;\"Caf\xE9; \x80\";x\r", 400);
    for (const auto &[name, bytes] : {std::pair<std::string, std::string>{"bom.csv", "\xEF\xBB\xBF" + body},
                                      {"cp1252.csv", latin},
                                      {"plain.csv", body}}) {
        SCOPED_TRACE(name);
        const fs::path path = folder.path() / name;
        store::testing::writeFile(path, bytes);
        const auto single = CSVImporter::importGrids(path);
        ASSERT_TRUE(single.has_value());
        for (const unsigned workers : {1u, 3u}) {
            const auto split = CSVImporter::importGrids(path, manyParts(workers, 100));
            ASSERT_TRUE(split.has_value());
            EXPECT_TRUE(split->front() == single->front());
        }
    }
}

// A file split across threads gets the UTF-8 verdict of the file read on one: a character at
// the file's middle, and a fault on either side of it or at it, must give the verdict of the
// check in one piece (a file that is not UTF-8 is read as Windows-1252).
TEST(CSVParallelFiles, ImportGrids_CharacterAtTheMiddle_SameVerdictAsInOnePiece) {
    const store::testing::TempFolder folder;
    struct Piece {
        const char *name;
        std::string bytes;
    };
    const Piece pieces[] = {
        {"two bytes", "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x92\xB6"},
        {"lone continuation byte", "\x80"},
        {"four continuation bytes", "\x80\x80\x80\x80"},
        {"cut three-byte character", "\xE2\x82"},
        {"surrogate", "\xED\xA0\x80"},
    };
    const std::string filler = repeat("1,abc,2\n", 40);
    const fs::path path = folder.path() / "middle.csv";
    const auto sameAsInOnePiece = [&](const std::string &bytes) {
        store::testing::writeFile(path, bytes);
        const auto single = CSVImporter::importGrids(path);
        const auto split = CSVImporter::importGrids(path, manyParts(1, 64));
        ASSERT_TRUE(single.has_value());
        ASSERT_TRUE(split.has_value());
        EXPECT_TRUE(split->front() == single->front());
    };
    for (const auto &piece : pieces) {
        SCOPED_TRACE(piece.name);
        const std::string head = filler + "x" + piece.bytes + "y\n";
        const std::size_t at = filler.size() + 1;
        // The file's middle from 4 bytes before the piece to 4 bytes after its start.
        for (std::size_t middle = at - 4; middle <= at + 4; ++middle) {
            SCOPED_TRACE(testing::Message() << "middle at piece + " << static_cast<long>(middle - at));
            sameAsInOnePiece(head + std::string(2 * middle - head.size() - 1, 'z') + "\n");
        }
    }
    // A fault far from the middle, in either half, with a valid character cut by the middle.
    std::string valid = filler + "\xC3\xA9" + filler;
    valid.insert(valid.size() / 2 - 1, "\xE2\x82\xAC");
    for (const std::size_t fault : {std::size_t{10}, valid.size() - 10}) {
        SCOPED_TRACE(testing::Message() << "fault at " << fault);
        std::string bytes = valid;
        bytes.insert(fault, "\xFF");
        sameAsInOnePiece(bytes);
    }
    sameAsInOnePiece(valid);
}

} // namespace
} // namespace tv::import
