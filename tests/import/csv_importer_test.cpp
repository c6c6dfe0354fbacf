/*
 * Checks CSV reading step by step: splitting text into rows, choosing a delimiter, decoding bytes
 * to UTF-8, and then the import of whole files, which runs these steps together. Tables of small
 * cases pin the rules, and a plain splitter kept here gives the expected rows for random and large
 * texts. The file tests share a fixture that writes byte strings into a temporary folder and hands
 * the path to the importer. Besides the cells, they check the reading notes, which say how a
 * doubtful file was understood.
 */
#include "import/csv_importer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tv::import {
namespace {

using Rows = std::vector<std::vector<std::string>>;
namespace fs = std::filesystem;

// Takes the text by value because the splitter works in place in the buffer it is given. Callers
// that pass an lvalue keep their own text unchanged, which the comparisons with referenceSplit
// rely on.
Rows split(std::string text, char delimiter = ',') {
    return CSVImporter::parseRows(std::move(text), delimiter).toVectors();
}

TEST(CSVImporter, ParseRows_Cases) {
    struct Case {
        const char *name;
        std::string text;
        char delimiter;
        Rows rows;
    };
    // A row with no cells, {}, is a different result from a row with one empty cell, {""}. A line
    // break ends a row and does not start one: "\n\r\n\r" holds three breaks (LF, CR LF, CR) and
    // gives three rows without cells, while "a,b\n" gives one row.
    const Case cases[] = {
        {"empty text", "", ',', {}},
        {"final LF adds no row", "a,b\n", ',', {{"a", "b"}}},
        {"second LF adds a row with no cells", "a,b\n\n", ',', {{"a", "b"}, {}}},
        {"leading LF is a row with no cells", "\na", ',', {{}, {"a"}}},
        {"only line breaks", "\n\r\n\r", ',', {{}, {}, {}}},
        {"trailing delimiter gives an empty cell", "a,b,", ',', {{"a", "b", ""}}},
        {"lone delimiter gives two empty cells", ",", ',', {{"", ""}}},
        {"quoted delimiter and CR LF kept", "\"x,\r\ny\",z\r\n", ',', {{"x,\r\ny", "z"}}},
        {"doubled quote", "\"say \"\"hi\"\"\"", ',', {{"say \"hi\""}}},
        {"empty quoted cell", "\"\",a", ',', {{"", "a"}}},
        {"quote inside unquoted cell", "ab\"c,d", ',', {{"ab\"c", "d"}}},
        {"text after closing quote joins the cell", "\"x\"y,z", ',', {{"xy", "z"}}},
        {"quote after closing quote is ordinary", "\"x\"y\"z", ',', {{"xy\"z"}}},
        {"space before quote makes it ordinary", " \"a,b\"", ',', {{" \"a", "b\""}}},
        {"unclosed quote takes the rest", "a,\"b\nc,d", ',', {{"a", "b\nc,d"}}},
        {"quote as the last character closes", "a,\"b\"", ',', {{"a", "b"}}},
        {"lone quote", "\"", ',', {{""}}},
        {"CR LF, LF and CR split the same", "a\r\nb\nc\rd", ',', {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"CR CR is a blank row", "a\r\rb", ',', {{"a"}, {}, {"b"}}},
        {"white space kept, short rows kept", " a , b\nc\n", ',', {{" a ", " b"}, {"c"}}},
        {"other delimiters are ordinary", "a;b\tc,d", ';', {{"a", "b\tc,d"}}},
        {"tab delimiter", "a\tb\t\n", '\t', {{"a", "b", ""}}},
        {"NUL bytes stay in cells", std::string("a\0b,\"\0\"", 7), ',', {{std::string("a\0b", 3), std::string(1, '\0')}}},
        {"multi-byte text", "Caf\xC3\xA9,\"\xE2\x82\xAC 5\"", ',', {{"Caf\xC3\xA9", "\xE2\x82\xAC 5"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.text, c.delimiter), c.rows);
    }
}

// The row whose quote took the rest of the text, for the preview's hint.
TEST(CSVImporter, ParseRows_UnclosedQuoteRow) {
    struct Case {
        const char *name;
        std::string text;
        std::optional<std::size_t> row;
    };
    // Rows are counted from zero. In "h\n\"x\"\"" the two final quotes are a doubled quote inside
    // the cell, so nothing closes it and row 1 is reported. A quote inside a cell that began
    // without one opens nothing, so it gives no row.
    const Case cases[] = {
        {"closed quotes", "a,\"b\nc\"\nd,e\n", std::nullopt},
        {"quote closed by the last character", "a,\"b\"", std::nullopt},
        {"quote inside an unquoted cell", "a,b\"c\nd,e\n", std::nullopt},
        {"unclosed in the second row", "h,i\na,\"b\nc,d\ne,f\n", 1},
        {"unclosed in the first row", "\"h,i\na,b", 0},
        {"a doubled quote left open", "h\n\"x\"\"", 1},
        {"lone quote", "\"", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSVImporter::parseRows(c.text, ',').readingNotes().unclosedQuoteRow, c.row);
    }
}

TEST(CSVImporter, DetectDelimiter_Cases) {
    // Nineteen comma lines and then fifty lines with three semicolons. Within the first 20 lines
    // that makes 19 commas against 3 semicolons, so comma wins; counting the whole text would give
    // 150 semicolons and the opposite answer.
    std::string lateSemicolons;
    for (int i = 0; i < 19; ++i) lateSemicolons += "a,b\n";
    for (int i = 0; i < 50; ++i) lateSemicolons += "a;b;c;d\n";
    struct Case {
        const char *name;
        std::string text;
        char delimiter;
    };
    // The most frequent candidate outside quotes wins, and ties go to comma first, then semicolon,
    // then tab. In "\"a\"\"b;c;d\",e" the doubled quote leaves and re-enters the quoted state, so
    // both semicolons stay uncounted and the single comma decides.
    const Case cases[] = {
        {"empty text", "", ','},
        {"no candidate", "abc\ndef", ','},
        {"semicolons only", "a;b\nc;d", ';'},
        {"tabs win by count", "a\tb\tc,d", '\t'},
        {"tie goes to comma", "a,b;c", ','},
        {"tie semicolon and tab goes to semicolon", "a;b\tc", ';'},
        {"quoted semicolons not counted", "\"a;b;c\",d", ','},
        {"doubled quote flips twice", "\"a\"\"b;c;d\",e", ','},
        {"only the first 20 lines count", lateSemicolons, ','},
        {"lone CR does not end a line", "a,b\rc;d\rc;d", ';'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSVImporter::detectDelimiter(c.text), c.delimiter);
    }
}

TEST(CSVImporter, DecodeText_Cases) {
    struct Case {
        const char *name;
        std::string bytes;
        std::string text;
    };
    // Bytes that are not valid UTF-8 are read here as Windows-1252, one character per byte: ED A0
    // 80 becomes U+00ED, U+00A0 and the euro sign. Texts containing NUL carry an explicit length,
    // since building a string from a bare literal would stop at the first zero. Some literals are
    // split in two because a hex escape swallows following hex digits, as in "\xBF" "a".
    const Case cases[] = {
        {"empty", "", ""},
        {"BOM dropped", "\xEF\xBB\xBF" "a,b", "a,b"},
        {"only the first BOM dropped", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"valid UTF-8 kept", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"0x80 is the euro sign", "\x80" "5", "\xE2\x82\xAC" "5"},
        {"Latin-1 letters", "Caf\xE9;M\xFCller", "Caf\xC3\xA9;M\xC3\xBC" "ller"},
        {"BOM then invalid UTF-8", "\xEF\xBB\xBF\xE9", "\xC3\xA9"},
        {"unassigned 0x81 becomes a C1 control", "\x81", "\xC2\x81"},
        {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"truncated sequence is not UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        {"above U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"NUL bytes pass", std::string("a\0b", 3), std::string("a\0b", 3)},
        // UTF-16 with its byte-order mark, little and big endian: letters, a euro sign, an emoji.
        {"UTF-16LE", std::string("\xFF\xFE" "a\0,\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\n\0", 16),
         "a,\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n"},
        {"UTF-16BE", std::string("\xFE\xFF" "\0a\0,\0\xE9\x20\xAC\xD8\x3D\xDE\x00\0\n", 16),
         "a,\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n"},
        {"UTF-16LE, an odd byte left", std::string("\xFF\xFE" "a\0b", 5), "a\xEF\xBF\xBD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = CSVImporter::decodeText(c.bytes);
        // ASSERT leaves the test at once, so the dereference below is not reached without a value.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
}

TEST(CSVImporter, DecodeText_ValidUtf8_KeepsTheBuffer) {
    // One mebibyte is far too long for a string's internal storage, so the characters live on the
    // heap and a move carries their address along. An unchanged address at the end shows that
    // valid UTF-8 is handed back without a copy. A short text could change its address merely by
    // being moved.
    std::string bytes(1 << 20, 'x');
    const char *data = bytes.data();
    const auto text = CSVImporter::decodeText(std::move(bytes));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->data(), data);
}

// The messages are pinned word for word, so rewording one means changing it here too.
TEST(CSVImporter, Description_FixedTexts) {
    EXPECT_EQ(description(CSVImportError::fileNotReadable), "The file could not be opened.");
    EXPECT_EQ(description(CSVImportError::unreadableText), "The file's text encoding could not be recognised.");
    EXPECT_EQ(description(CSVImportError::empty), "The file has no rows.");
}

// The rules written out one byte at a time, as a reference for the in-place splitter.
Rows referenceSplit(const std::string &text, char delimiter) {
    Rows rows;
    std::vector<std::string> row;
    std::string cell;
    // cellStarted decides whether a quote opens a quoted cell or is an ordinary character.
    // rowStarted tells a blank line, which gives a row without cells, from a row whose last cell
    // is empty: after "a," no cell has started but the row has, so an empty second cell is still
    // added.
    bool inQuotes = false, cellStarted = false, rowStarted = false;
    // Ends a row at a line break. The last cell has no delimiter after it, so it is pushed here.
    // The flags must be cleared as well, or the next blank line would come out as a row with one
    // empty cell.
    auto endRecord = [&] {
        if (rowStarted) {
            row.push_back(cell);
            rows.push_back(row);
        } else {
            rows.emplace_back();
        }
        cell.clear();
        row.clear();
        cellStarted = rowStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hasNext = i + 1 < text.size();
        if (inQuotes) {
            if (c != '"') {
                cell += c;
            } else if (hasNext && text[i + 1] == '"') {
                cell += '"';
                // Skips the second quote of the pair, which would otherwise be taken as the
                // closing one.
                ++i;
            } else {
                // cellStarted stays true after the closing quote, so later characters join the
                // same cell and a further quote is ordinary: "x"y"z gives xy"z.
                inQuotes = false;
            }
            // Keeps delimiters and line breaks inside quotes away from the tests below, so they
            // stay part of the cell.
            continue;
        }
        if (c == '"' && !cellStarted) {
            inQuotes = cellStarted = rowStarted = true;
        } else if (c == delimiter) {
            row.push_back(cell);
            cell.clear();
            cellStarted = false;
            rowStarted = true;
        } else if (c == '\n') {
            endRecord();
        } else if (c == '\r') {
            // CR LF counts as one break. Without the skip, the LF would end a second, blank row.
            if (hasNext && text[i + 1] == '\n') ++i;
            endRecord();
        } else {
            cell += c;
            cellStarted = rowStarted = true;
        }
    }
    // Adds a last row that has no line break after it, including one whose quote was never closed.
    // After a final line break rowStarted is false, so no extra row appears.
    if (rowStarted) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// Random texts over the significant characters catch slips of the in-place copying and of the
// 16-byte scanning (cells of every length around the block size).
TEST(CSVImporter, ParseRows_MatchesByteByByteReference) {
    // The 20-letter piece is longer than a 16-byte block, and joining it with short pieces puts
    // quotes and delimiters at varying offsets within the blocks. Single quotes next to doubled
    // ones also produce runs of odd length.
    const std::vector<std::string> pieces = {"a", "bcdefghijklmnopqrstu", ",", ";", "\"", "\"\"", "\r",
                                             "\n", "\r\n", " ", "\xC3\xA9", std::string(1, '\0')};
    // The seed is fixed and the numbers are reduced with % instead of a library distribution, so
    // the same texts come up on each run and a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        // Both separators are among the pieces, so whichever is not the delimiter in this round
        // must pass through as ordinary text.
        const char delimiter = round % 2 == 0 ? ',' : ';';
        SCOPED_TRACE(text);
        // Stops at the first difference, so the trace shows one failing text and not thousands.
        ASSERT_EQ(split(text, delimiter), referenceSplit(text, delimiter));
    }
}

TEST(CSVImporter, ParseRows_ManyRows_MatchesReference) {
    // Past the point where the offset tables are sized from the first rows.
    std::string text;
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        text += std::to_string(i) + ",\"n, " + std::to_string(random() % 1000) + "\"";
        // Now and then a third cell with a line break inside its quotes, so that rows and lines of
        // the text do not match one to one.
        if (i % 97 == 0) text += ",\"two\nlines\"";
        text += i % 5 == 0 ? "\r\n" : "\n";
        // Follows a row that has already ended in CR LF, so it adds a row without cells: 20 of
        // them among the 20000 others.
        if (i % 1000 == 0) text += "\n";
    }
    EXPECT_EQ(split(text), referenceSplit(text, ','));
}

// Gives each test a folder that is created before it and removed after it. The process id in the
// folder's name keeps test processes running at the same time out of each other's files.
class CSVImporterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("colvaro-csv-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Passing an error code keeps these calls from throwing. The change of permissions fails
        // whenever a test wrote no locked.csv, and that must not count as a test failure.
        std::error_code ignored;
        fs::permissions(dir_ / "locked.csv", fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }
    fs::path write(const std::string &name, const std::string &bytes) {
        const fs::path path = dir_ / name;
        // Binary mode keeps CR LF and NUL bytes as given. The temporary stream closes at the end
        // of the statement, so the file is complete before its path is returned. A name used again
        // replaces the earlier content.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

TEST_F(CSVImporterFiles, ImportGrids_Failures) {
    struct Case {
        const char *name;
        fs::path path;
        CSVImportError error;
    };
    // The files are written while the table is built, so they exist before the loop starts. A file
    // with nothing but a byte-order mark counts as empty because decoding drops the mark and
    // leaves no text.
    const Case cases[] = {
        {"empty file", write("empty.csv", ""), CSVImportError::empty},
        {"BOM only", write("bom.csv", "\xEF\xBB\xBF"), CSVImportError::empty},
        {"missing file", dir_ / "missing.csv", CSVImportError::fileNotReadable},
        {"directory", dir_, CSVImportError::fileNotReadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto grids = CSVImporter::importGrids(c.path);
        ASSERT_FALSE(grids.has_value());
        EXPECT_EQ(grids.error(), c.error);
    }
}

TEST_F(CSVImporterFiles, ImportGrids_NoPermission_NotReadable) {
    const fs::path path = write("locked.csv", "a,b\n");
    fs::permissions(path, fs::perms::none);
    // A superuser can open the file despite its permissions, and then the refusal under test
    // cannot happen.
    if (std::ifstream(path).good()) GTEST_SKIP() << "running with rights that ignore file permissions";
    const auto grids = CSVImporter::importGrids(path);
    ASSERT_FALSE(grids.has_value());
    EXPECT_EQ(grids.error(), CSVImportError::fileNotReadable);
}

TEST_F(CSVImporterFiles, ImportGrids_OneGridNamedAfterTheFile) {
    struct Case {
        const char *file;
        const char *sheetName;
    };
    // Just the last extension is dropped: "a.b.csv" gives "a.b", and a name without a dot is kept
    // whole.
    const Case cases[] = {{"May 2024.csv", "May 2024"}, {"a.b.csv", "a.b"}, {"plain", "plain"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The content has a byte-order mark and semicolons, so the expected cells also show that
        // decoding and delimiter detection ran before the split.
        const auto grids = CSVImporter::importGrids(write(c.file, "\xEF\xBB\xBF" "x;y\n1;2"));
        ASSERT_TRUE(grids.has_value());
        ASSERT_EQ(grids->size(), 1u);
        EXPECT_EQ(grids->front().sheetName(), c.sheetName);
        EXPECT_EQ(grids->front().toVectors(), (Rows{{"x", "y"}, {"1", "2"}}));
    }
}

TEST_F(CSVImporterFiles, ImportGrids_Windows1252File) {
    // The byte 0x80 is not valid UTF-8 here, and with no UTF-8 letters in the file the text is
    // read as Windows-1252, where it is the euro sign. Two semicolons outnumber one comma, so
    // "12,50" stays in one cell.
    const auto grids = CSVImporter::importGrids(write("cp1252.csv", "Date;Montant\n01/02/2024;\x80 12,50\n"));
    ASSERT_TRUE(grids.has_value());
    EXPECT_EQ(grids->front().toVectors(), (Rows{{"Date", "Montant"}, {"01/02/2024", "\xE2\x82\xAC 12,50"}}));
}

// A text read as Windows-1252 that the charset detector takes for another code page is noted;
// Western and Unicode texts, and texts read in an encoding the caller named, are not.
TEST_F(CSVImporterFiles, ImportGrids_LikelyEncodingNoted) {
    struct Case {
        const char *file;
        const char *encoding; // as named to the importer; empty for the usual rules
        const char *noted;
    };
    // The Polish file appears twice: read by the usual rules it gets a note, and read in the
    // encoding the caller names it gets none.
    const Case cases[] = {
        {"polish_windows1250.csv", "", "windows-1250"},
        {"russian_windows1251.csv", "", "windows-1251"},
        {"french_windows1252.csv", "", ""},
        {"polish_windows1250.csv", "windows-1250", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto grids = CSVImporter::importGrids(fs::path(COLVARO_FIXTURES) / "import" / c.file,
                                                    CSVImportThreads{}, c.encoding);
        ASSERT_TRUE(grids.has_value());
        EXPECT_EQ(grids->front().readingNotes().likelyEncoding, c.noted);
    }
    const auto utf8 = CSVImporter::importGrids(write("utf8.csv", "Date,Text\n01/02/2024,Caf\xC3\xA9\n"));
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(utf8->front().readingNotes().likelyEncoding, "");
}

// A UTF-8 file with a few bytes that are not UTF-8 keeps its UTF-8 letters ("café" never becomes
// "cafÃ©"): only the stray bytes are read as Windows-1252, and the note says where the first is.
// A file in a single-byte code page is read in it as before, with no such note.
TEST_F(CSVImporterFiles, ImportGrids_StrayBytesInUtf8_ReadAloneAndNoted) {
    struct Case {
        const char *name;
        std::string bytes;
        Rows rows;
        std::optional<StrayBytes> stray;
    };
    const Case cases[] = {
        {"one stray é among UTF-8 letters", "D,T\ncaf\xC3\xA9,1\ncaf\xE9,2\nCr\xC3\xA8me,3\n",
         {{"D", "T"}, {"caf\xC3\xA9", "1"}, {"caf\xC3\xA9", "2"}, {"Cr\xC3\xA8me", "3"}}, StrayBytes{1, 15, 3}},
        {"a character cut at the end", "D,T\n\xC3\xA9\xC3\xA9,\xE2\x82",
         {{"D", "T"}, {"\xC3\xA9\xC3\xA9", "\xC3\xA2\xE2\x80\x9A"}}, StrayBytes{2, 9, 2}},
        {"with its byte-order mark", "\xEF\xBB\xBF" "D\n\xC3\xA9\x80\n", {{"D"}, {"\xC3\xA9\xE2\x82\xAC"}},
         StrayBytes{1, 7, 2}},
        {"Windows-1252 throughout", "D,T\ncaf\xE9,1\nna\xEFve,2\n",
         {{"D", "T"}, {"caf\xC3\xA9", "1"}, {"na\xC3\xAFve", "2"}}, std::nullopt},
        {"more stray bytes than UTF-8 letters", "D\n\xC3\xA9\n\xE9\n\xE8\n", {{"D"}, {"\xC3\x83\xC2\xA9"}, {"\xC3\xA9"}, {"\xC3\xA8"}},
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto grids = CSVImporter::importGrids(write("stray.csv", c.bytes));
        ASSERT_TRUE(grids.has_value());
        EXPECT_EQ(grids->front().toVectors(), c.rows);
        EXPECT_EQ(grids->front().readingNotes().strayBytes, c.stray);
    }
}

// UTF-16 without a byte-order mark, told by which byte of each pair is zero, is read as UTF-16
// and noted; a text with a NUL here and there is not taken for it.
TEST_F(CSVImporterFiles, ImportGrids_Utf16WithoutByteOrderMark_ReadByItsZeros) {
    // The letters U+0141 and U+017A have no zero byte in either order, so the text also shows that
    // the zeros need not appear in every pair for the encoding to be recognised.
    const std::u16string text = u"Date,Payee\n01/02/2024,Caf\u00e9 \u0141\u00f3d\u017a\n";
    std::string le, be;
    for (const char16_t unit : text) {
        // Low byte first for little endian, high byte first for big endian: U+0141 becomes 41 01
        // in one string and 01 41 in the other.
        le += static_cast<char>(unit & 0xFF), le += static_cast<char>(unit >> 8);
        be += static_cast<char>(unit >> 8), be += static_cast<char>(unit & 0xFF);
    }
    const Rows rows{{"Date", "Payee"}, {"01/02/2024", "Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA"}};
    for (const auto &[bytes, noted] : {std::pair{le, "UTF-16LE"}, std::pair{be, "UTF-16BE"}}) {
        SCOPED_TRACE(noted);
        const auto grids = CSVImporter::importGrids(write("utf16.csv", bytes));
        ASSERT_TRUE(grids.has_value());
        EXPECT_EQ(grids->front().toVectors(), rows);
        EXPECT_EQ(grids->front().readingNotes().unmarkedUtf16, noted);
    }
    // One zero among 12 bytes. The length is given because the literal would otherwise end at that
    // zero, in the middle of the second row.
    const auto nul = CSVImporter::importGrids(write("nul.csv", std::string("a,b\n1,\0\n2,3\n", 12)));
    ASSERT_TRUE(nul.has_value());
    EXPECT_EQ(nul->front().readingNotes().unmarkedUtf16, "");
    EXPECT_EQ(nul->front().rowCount(), 3u);
}

TEST_F(CSVImporterFiles, ImportGrids_OnlyLineBreaks_RowsWithNoCells) {
    // Three line breaks, so three rows. Unlike a file without text, this one imports successfully
    // although it has no cells.
    const auto grids = CSVImporter::importGrids(write("breaks.csv", "\r\n\r\n\n"));
    ASSERT_TRUE(grids.has_value());
    EXPECT_EQ(grids->front().rowCount(), 3u);
    EXPECT_EQ(grids->front().cellCount(), 0u);
}

TEST_F(CSVImporterFiles, ImportGrids_HugeUnclosedQuotedCell_OneCell) {
    // Eight bytes of header row and the opening quote: the 9 bytes subtracted in the size check
    // below.
    std::string bytes = "head,er\n\"";
    const std::string chunk = "line, with \"\"quotes\"\" and\r\n";
    while (bytes.size() < 50u << 20) bytes += chunk;
    const auto grids = CSVImporter::importGrids(write("unclosed.csv", bytes));
    ASSERT_TRUE(grids.has_value());
    const SheetGrid &grid = grids->front();
    ASSERT_EQ(grid.rowCount(), 2u);
    // The commas and line breaks after the opening quote must not have split anything.
    ASSERT_EQ(grid.row(1).size(), 1u);
    const std::string_view cell = grid.row(1)[0];
    // A chunk is 27 bytes in the file and 25 in the cell, since its two doubled quotes shrink to
    // single ones. The division gives the number of chunks written, 1941808, so the cell holds
    // 48545200 bytes.
    EXPECT_EQ(cell.size(), (bytes.size() - 9) / chunk.size() * (chunk.size() - 2)); // doubled quotes halve
    EXPECT_EQ(cell.substr(0, 24), "line, with \"quotes\" and\r");
}

TEST_F(CSVImporterFiles, ImportGrids_NulBytesStayInCells) {
    // Three of the eight bytes are zero, at offsets 1, 5 and 6, so they fall on both sides of the
    // byte pairs; the text is split as it stands and not read as UTF-16.
    const auto grids = CSVImporter::importGrids(write("nul.csv", std::string("a\0,b\n\0\0\n", 8)));
    ASSERT_TRUE(grids.has_value());
    EXPECT_EQ(grids->front().toVectors(),
              (Rows{{std::string("a\0", 2), "b"}, {std::string("\0\0", 2)}}));
}

} // namespace
} // namespace tv::import
