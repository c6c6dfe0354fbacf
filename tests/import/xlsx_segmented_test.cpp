// Worksheets read in segments on helper threads must give exactly what the reading in order gives:
// the same grids, or the same failure with the same text. Segment and head sizes are shrunk to a
// few bytes so that every fixture is cut in many places, including inside comments, CDATA
// sections and processing instructions that hold a "<row" text.
#include "import/xlsx_importer.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tv::import {
namespace {

namespace fs = std::filesystem;

// The main namespace marks workbook, worksheet and shared-string elements. The second string does
// two jobs: it is the namespace behind r:id in the workbook, and with a suffix such as
// "/worksheet" it is a relationship type. The third is for the .rels parts.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// Owns a directory in the system's temporary folder and removes it with its contents on
// destruction. The process id in the name keeps test processes that run at the same time out of
// each other's files.
class ScratchFolder {
public:
    ScratchFolder() {
        path_ = fs::temp_directory_path() / ("colvaro-xlsx-segments-" + std::to_string(::getpid()));
        // An existing directory is no error here, so a folder left behind by a process that had
        // the same id is simply reused.
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The overload with an error code reports failure without throwing a filesystem error,
        // which must not leave a destructor. A folder that cannot be removed does not fail the
        // tests.
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// The folder is made on the first call and removed when the program ends. The tests in this
// process share it, so writing a file name again replaces the earlier workbook.
const fs::path &scratch() {
    static const ScratchFolder folder;
    return folder.path();
}

// Adds one part to the open archive. The ASSERT macros return from this function alone, so after a
// failure here the caller still carries on.
void addPart(zip_t *z, const std::string &name, const std::string &text) {
    // libzip reads a buffer source when the archive is closed, after the caller's string may be
    // gone, so it gets its own copy. The last argument of zip_source_buffer hands it over to be
    // released with free, hence malloc and not new. The extra byte keeps the request above zero
    // for an empty text.
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    text.copy(copy, text.size());
    zip_source_t *source = zip_source_buffer(z, copy, text.size(), 1);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(z, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
}

// A workbook with one worksheet of this XML and, when given, a shared-string table.
fs::path writeWorkbook(const std::string &name, const std::string &sheetXml,
                       const std::string &sharedStringsXml = {}) {
    const fs::path path = scratch() / name;
    int error = 0;
    // Truncating discards the parts of an older file of this name. Without it, random.xlsx could
    // carry a shared-string table over from one round to the next.
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // ASSERT macros need a void function, so a failed open is recorded with EXPECT and the path is
    // returned by hand.
    EXPECT_NE(z, nullptr);
    if (z == nullptr) return path;
    addPart(z, "_rels/.rels",
            "<Relationships xmlns=\"" + kPackageRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    addPart(z, "xl/workbook.xml",
            "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The id rId1 here is the one the sheet element names in xl/workbook.xml. The rId1 in
    // _rels/.rels is a separate entry, since ids count per .rels part.
    std::string rels = "<Relationships xmlns=\"" + kPackageRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // An empty table text leaves out both the part and its relationship, so the workbook has no
    // table at all, which is not the same as having an empty one.
    if (!sharedStringsXml.empty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        addPart(z, "xl/sharedStrings.xml", sharedStringsXml);
    }
    addPart(z, "xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    addPart(z, "xl/worksheets/sheet1.xml", sheetXml);
    // The parts are compressed and written to disk here. Before this call there is nothing
    // complete for the importer to read.
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// Wraps the rows in a complete worksheet. The prefix is given with its colon: "x:" goes in front
// of the element names as it is, and loses its last character for the declaration xmlns:x. An
// empty prefix declares the default namespace.
std::string worksheet(const std::string &sheetData, const std::string &prefix = "") {
    const std::string ns = prefix.empty() ? "xmlns" : "xmlns:" + prefix.substr(0, prefix.size() - 1);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + prefix + "worksheet " + ns +
           "=\"" + kMain + "\"><" + prefix + "dimension ref=\"A1:C9\"/><" + prefix + "sheetData>" + sheetData +
           "</" + prefix + "sheetData></" + prefix + "worksheet>";
}

// Settings for a split reading. The minimum part size is zero because the worksheets written here
// are mostly a few hundred bytes long and should not fall below a threshold.
XLSXImportThreads segments(unsigned workers, std::size_t segmentBytes, std::size_t headBytes) {
    XLSXImportThreads threads;
    threads.workers = workers;
    threads.segmentBytes = segmentBytes;
    threads.headBytes = headBytes;
    threads.minPartBytes = 0;
    return threads;
}

// Reads the file in order and in segments; true when both agree (a test failure says how not).
bool sameBothWays(const fs::path &file, const XLSXImportThreads &threads, const XLSXImportLimits &limits = {}) {
    // Default thread settings give the reading in order, which serves as the reference. Both
    // readings get the same limits, so a limit has to strike both in the same way.
    const auto ordered = XLSXImporter::importGrids(file, limits, XLSXImportThreads{});
    const auto split = XLSXImporter::importGrids(file, limits, threads);
    const std::string how = file.filename().string() + " with " + std::to_string(threads.workers) +
                            " helpers, segments of " + std::to_string(threads.segmentBytes) + " bytes, heads of " +
                            std::to_string(threads.headBytes);
    if (ordered.has_value() != split.has_value()) {
        ADD_FAILURE() << how << ": in order "
                      << (ordered ? "succeeds" : "fails: " + ordered.error().description())
                      << ", in segments " << (split ? "succeeds" : "fails: " + split.error().description());
        return false;
    }
    // When both fail, the whole errors are compared, so the same kind of failure with another text
    // still counts as a difference.
    if (!ordered) {
        EXPECT_EQ(split.error(), ordered.error()) << how;
        return split.error() == ordered.error();
    }
    EXPECT_EQ(split->size(), ordered->size()) << how;
    // The loop below indexes both results by the ordered one's size, so unequal counts have to
    // leave here.
    if (split->size() != ordered->size()) return false;
    for (std::size_t i = 0; i < ordered->size(); ++i) {
        EXPECT_EQ((*split)[i].sheetName(), (*ordered)[i].sheetName()) << how;
        EXPECT_EQ((*split)[i].toVectors(), (*ordered)[i].toVectors()) << how << ", sheet " << i;
        if ((*split)[i] != (*ordered)[i]) return false;
    }
    return true;
}

// Every cut the sizes allow: segments of 1 byte up to the whole part, heads from a few bytes to
// more than any tag.
void expectSameAtEveryCut(const fs::path &file, const XLSXImportLimits &limits = {}) {
    // Segment sizes run 1, 2, 3 up to 64, then 101, 138 and so on to 397: 73 sizes for each of
    // three head sizes, or 219 comparisons per file. The first disagreement ends the run, so one
    // fault does not flood the log.
    for (const std::size_t head : {8u, 24u, 200u}) {
        for (std::size_t segment = 1; segment <= 400; segment += segment < 64 ? 1 : 37) {
            if (!sameBothWays(file, segments(2, segment, head), limits)) return;
        }
    }
    // The loops above use two helpers; these two calls add a single helper and three.
    sameBothWays(file, segments(1, 16, 64), limits);
    sameBothWays(file, segments(3, 5, 64), limits);
}

TEST(XLSXSegmentedTest, EveryFixture_GivesWhatTheOrderedReadingGives) {
    std::size_t files = 0;
    for (const auto &entry : fs::directory_iterator(fs::path(COLVARO_FIXTURES) / "xlsx")) {
        if (entry.path().extension() != ".xlsx") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        // This is the compressed size and says little about the sheet inside. last_cell.xlsx is
        // tiny yet unfolds to a million rows, so the condition below has to name it.
        const auto size = fs::file_size(entry.path());
        // Large fixtures (a million rows) get a few cuts only; the rest every cut.
        if (size > 64 * 1024 || entry.path().filename() == "last_cell.xlsx") {
            for (const std::size_t segment : {std::size_t{1} << 10, std::size_t{1} << 16}) {
                sameBothWays(entry.path(), segments(2, segment, 64));
            }
            continue;
        }
        // Sizes go 1, 3, 7, 15 up to 2047, eleven in all. Being odd, they put the cuts at shifting
        // offsets instead of on powers of two.
        for (std::size_t segment = 1; segment <= 2048; segment = segment * 2 + 1) {
            for (const std::size_t head : {8u, 100u}) sameBothWays(entry.path(), segments(2, segment, head));
        }
    }
    // Guards against an empty fixture folder, with which the loop would compare nothing and the
    // test would still pass.
    EXPECT_GT(files, 10u);
}

TEST(XLSXSegmentedTest, RowTextInCommentsCdataAndInstructions_IsNoCut) {
    // These cases check agreement, not particular cell values. In attribute.xlsx the second row
    // holds a bare < inside an attribute value, which XML forbids, so there a matching failure is
    // as good as a matching grid.
    const std::vector<std::pair<std::string, std::string>> sheets = {
        {"comment.xlsx", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><!-- <row r=\"7\"><c r=\"A7\">"
                                   "<v>fake</v></c></row> --><row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
                                   "<!--<row r=\"9\">--><row><c><v>3</v></c></row>")},
        {"cdata.xlsx",
         worksheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[x\n<row r=\"5\"><c r=\"A5\"><v>no</v>"
                   "</c></row>\n]]></v></c></row><row r=\"3\"><c r=\"C3\"><v><![CDATA[<row>]]></v></c></row>")},
        {"instruction.xlsx", worksheet("<?keep <row r=\"4\"?><row r=\"2\"><c r=\"A2\"><v>a</v></c></row>"
                                       "<?pi\n<row r=\"8\">?><row><c r=\"A3\"><v>b</v></c></row>")},
        {"attribute.xlsx", worksheet("<row r=\"1\" note=\"a &lt;row r=&quot;6&quot;&gt; b\"><c r=\"A1\">"
                                     "<v>1</v></c></row><row r=\"2\" x='<row r=\"3\">'><c><v>2</v></c></row>")},
        {"inline.xlsx", worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>text &lt;row r=\"5\"&gt;"
                                  "</t></is></c></row><row><c t=\"inlineStr\"><is><r><t xml:space=\"preserve\"> "
                                  "<![CDATA[<row r=\"2\">]]> </t></r></is></c></row>")},
        {"prefixed.xlsx", worksheet("<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row><!-- <x:row> -->"
                                    "<x:row><x:c><x:v>2</x:v></x:c></x:row><x:row r=\"5\"/>",
                                    "x:")},
        // A row at the wrong depth, and one after sheetData closed: no cut may start there.
        {"nested.xlsx",
         "<worksheet><sheetData><row r=\"1\"><c><v>1</v></c></row><extra><row r=\"4\"><c><v>x</v></c></row>"
         "</extra><row r=\"2\"><c><v>2</v></c></row></sheetData><row r=\"3\"/></worksheet>"},
        // Another sheetData after the first, written with a prefix the cuts cannot guess.
        {"two_sheet_data.xlsx",
         "<worksheet xmlns:y=\"" + kMain + "\"><sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData>"
         "<y:sheetData><row r=\"2\"><c><v>2</v></c></row><row><c><v>3</v></c></row></y:sheetData></worksheet>"},
        // Unusual root name: every cut is a wrong guess.
        {"other_root.xlsx", "<sheet><sheetData><row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c>"
                            "</row><row><c><v>3</v></c></row></sheetData></sheet>"},
    };
    for (const auto &[name, xml] : sheets) {
        SCOPED_TRACE(name);
        expectSameAtEveryCut(writeWorkbook(name, xml));
    }
}

TEST(XLSXSegmentedTest, OutOfOrderDuplicateAndUnnumberedRows_AreFixedUpAcrossSegments) {
    std::string rows;
    // Rows without numbers after numbered ones, going back, repeating, row 0, gaps.
    rows += "<row r=\"3\"><c r=\"C3\"><v>c3</v></c><c r=\"A3\"><v>a3</v></c></row>";
    // The labels tell where the rows belong: without a number, the row after 3 is row 4 and the
    // next is row 5. A segment that begins at one of them does not contain the number to count
    // from, so its rows can be placed only once the earlier segments are known.
    rows += "<row><c><v>r4</v></c></row><row><c r=\"B5\"><v>r5</v></c></row>";
    // The numbering jumps back to 2, and the unnumbered row after it counts on from there, so it
    // comes to row 3, which was already filled above.
    rows += "<row r=\"2\"><c><v>back</v></c></row><row><c><v>after back</v></c></row>";
    rows += "<row r=\"0\"><c><v>zero</v></c></row><row><c><v>after zero</v></c></row>";
    // An empty row 9, a second row 4 that brings column D to a row already read, and a jump to 12
    // that leaves rows between without cells.
    rows += "<row r=\"9\"/><row r=\"4\"><c r=\"D4\"><v>again</v></c></row><row r=\"12\"><c><v>z</v></c></row>";
    expectSameAtEveryCut(writeWorkbook("rows.xlsx", worksheet(rows)));

    // Shared strings and inline strings in the same rows.
    const std::string sst = "<sst xmlns=\"" + kMain + "\"><si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si></sst>";
    // Index 1 joins two runs into "one" and index 0 is "zero". Index 7 lies past the two entries,
    // so that cell keeps its stored text, "7".
    expectSameAtEveryCut(writeWorkbook(
        "shared.xlsx",
        worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row><row>"
                  "<c t=\"s\"><v>7</v></c><c t=\"inlineStr\"><is><t>in</t></is></c></row>"),
        sst));
}

// Pending rows a bank hides: the grid keeps them, and the reading notes name them (from 0),
// read in order or in segments, with and without row numbers.
TEST(XLSXSegmentedTest, HiddenRows_AreNotedWhicheverWayTheSheetIsRead) {
    // Row numbers in the file count from 1 and the notes from 0. Hidden are row 2, the unnumbered
    // row after it, which is row 3, and row 9, giving 1, 2 and 8. Row 7 says hidden="0" and is not
    // noted; row 9 is noted although it has no cells.
    std::string rows = "<row r=\"1\"><c><v>head</v></c></row>";
    rows += "<row r=\"2\" hidden=\"1\"><c><v>pending</v></c></row>";
    rows += "<row hidden=\"true\"><c><v>pending too</v></c></row>";
    rows += "<row r=\"5\"><c><v>shown</v></c></row>";
    rows += "<row r=\"7\" hidden=\"0\"><c><v>shown too</v></c></row>";
    rows += "<row r=\"9\" hidden=\"1\"/>";
    const fs::path file = writeWorkbook("hidden.xlsx", worksheet(rows));
    const std::vector<std::size_t> expected{1, 2, 8};
    // Checked against fixed values and not through sameBothWays, which would also pass if both
    // readings missed the hidden rows.
    for (const XLSXImportThreads &threads : {XLSXImportThreads{}, segments(2, 7, 24), segments(3, 40, 200)}) {
        const auto grids = XLSXImporter::importGrids(file, {}, threads);
        ASSERT_TRUE(grids.has_value());
        EXPECT_EQ(grids->front().readingNotes().hiddenRows, expected);
        EXPECT_EQ(grids->front().row(1)[0], "pending");
    }
}

TEST(XLSXSegmentedTest, SharedStringTablesInSegments_GiveTheSameEntries) {
    // Twelve cells, A1 to L1, ask for the entries 0 to 11, so an entry lost, doubled or moved at a
    // cut shows up as a changed cell.
    std::string cells;
    for (int i = 0; i < 12; ++i)
        cells += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
    const std::string sheet = worksheet("<row r=\"1\">" + cells + "</row>");
    // Six real entries, with "<si>" texts in a comment, in CDATA and in an instruction that must
    // not count as entries. The first table holds the list twice, which matches the twelve cells;
    // with the shorter tables the higher indexes point past the end.
    const std::string items = "<si><t>a</t></si><!-- <si><t>fake</t></si> --><si><r><t xml:space=\"preserve\"> b </t></r>"
                              "<r><rPr/><t>c</t></r><rPh><t>ph</t></rPh></si><si><t><![CDATA[<si>]]>\n<![CDATA[<si>x]]></t></si>"
                              "<?p <si>?><si><t> trimmed </t></si><si/><si><t>_x0041_</t></si>";
    // The last two tables compare failures instead of grids: one has a t element that is not
    // closed, the other declares a document type.
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"sst_plain.xlsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"" + kMain + "\">" + items + items + "</sst>"},
        {"sst_prefixed.xlsx", "<x:sst xmlns:x=\"" + kMain + "\"><x:si><x:t>p</x:t></x:si>\n<x:si><x:t>q</x:t></x:si><x:si>"
                              "<x:r><x:t>r</x:t></x:r></x:si></x:sst>"},
        // xml:space on the root applies to every entry: no segment may lose it.
        {"sst_preserve.xlsx", "<sst xml:space=\"preserve\">" + items + "</sst>"},
        {"sst_other_root.xlsx", "<table>" + items + "</table>"},
        {"sst_broken.xlsx", "<sst>" + items + "<si><t>open</si></sst>"},
        {"sst_doctype.xlsx", "<!DOCTYPE sst><sst>" + items + "</sst>"},
    };
    for (const auto &[name, table] : tables) {
        SCOPED_TRACE(name);
        expectSameAtEveryCut(writeWorkbook(name, sheet, table));
    }
}

TEST(XLSXSegmentedTest, FailuresInLaterSegments_ReportWhatTheOrderedReadingReports) {
    // Two sound rows come ahead of the fault in most cases below, so with small segments the fault
    // lies in a later segment than the first.
    const std::string good = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
    // In rows_past_limit.xlsx the numbered row is 1048575, the next is 1048576, the last one
    // allowed, and the one after that is too many; a segment holding just the unnumbered rows
    // cannot tell. In column_past_limit.xlsx the cell after XFD3 has no reference and would be
    // column 16385.
    const std::vector<std::pair<std::string, std::string>> sheets = {
        {"malformed.xlsx", worksheet(good + "<row r=\"3\"><c r=\"A3\"><v>3</c></row>" + good)},
        {"bad_reference.xlsx", worksheet(good + "<row r=\"3\"><c r=\"3A\"><v>3</v></c></row>")},
        {"bad_row_number.xlsx", worksheet(good + "<row r=\"x\"/>")},
        {"unclosed.xlsx", "<worksheet><sheetData>" + good},
        {"junk_after.xlsx", worksheet(good) + "<row r=\"4\"/>"},
        {"close_mismatch.xlsx", "<worksheet><sheetData>" + good + "</x:sheetData></worksheet>"},
        {"doctype.xlsx", "<!DOCTYPE worksheet [<!ENTITY e \"x\">]><worksheet><sheetData>" + good +
                             "<row><c><v>&e;</v></c></row></sheetData></worksheet>"},
        {"undefined_entity.xlsx", worksheet(good + "<row r=\"3\"><c><v>&nope;</v></c></row>")},
        // Unnumbered rows that run past the last row only once the earlier segments are counted.
        {"rows_past_limit.xlsx",
         worksheet("<row r=\"1048575\"/><row><c><v>x</v></c></row><row/><row/>")},
        {"column_past_limit.xlsx", worksheet(good + "<row r=\"3\"><c r=\"XFD3\"><v>1</v></c><c><v>2</v></c></row>")},
        // Not UTF-8: read in order, the declared encoding honoured.
        {"latin1.xlsx", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData>" + good +
                            "<row r=\"3\"><c><v>caf\xE9</v></c></row></sheetData></worksheet>"},
    };
    for (const auto &[name, xml] : sheets) {
        SCOPED_TRACE(name);
        expectSameAtEveryCut(writeWorkbook(name, xml));
    }
}

TEST(XLSXSegmentedTest, LimitsHoldInSegments) {
    // Sixty rows numbered 3, 6, 9 up to 180, each with one cell in column B that refers to the
    // same 300-character string. The skipped numbers leave two empty rows before each filled one.
    std::string rows;
    for (int r = 1; r <= 60; ++r)
        rows += "<row r=\"" + std::to_string(r * 3) + "\"><c r=\"B" + std::to_string(r * 3) + "\" t=\"s\"><v>0</v></c></row>";
    const std::string sst = "<sst><si><t>" + std::string(300, 'w') + "</t></si></sst>";
    const auto file = writeWorkbook("budget.xlsx", worksheet(rows), sst);
    // Reading the workbook under the default limits first shows that the file itself is sound, so
    // a failure below comes from the budget.
    const auto whole = XLSXImporter::importGrids(file, {}, XLSXImportThreads{});
    ASSERT_TRUE(whole.has_value());
    // Budgets around what the grid takes: some fit, some fail in the middle of the rows.
    for (std::uint64_t grid = 17000; grid <= 23000; grid += 250) {
        XLSXImportLimits limits;
        limits.gridBytes = grid;
        for (const std::size_t segment : {1u, 40u, 200u, 1000u})
            sameBothWays(file, segments(2, segment, 64), limits);
    }
    // The part read twice (a cut on a wrong guess) counts once against the package limit.
    const auto other = writeWorkbook("package.xlsx", "<sheet><sheetData>" + rows + "</sheetData></sheet>", sst);
    // The worksheet part is 2,906 bytes and the string table 327, together 3,233, so the lowest
    // limit cannot hold both. Counting the worksheet twice would make 6,139, more than the highest
    // limit, and the split reading would fail throughout the range.
    XLSXImportLimits limits;
    for (std::uint64_t package = 3000; package <= 6000; package += 100) {
        limits.packageBytes = package;
        sameBothWays(other, segments(2, 64, 64), limits);
    }
}

// Random worksheets built from the pieces above, well-formed or slightly broken, read at random
// cuts.
std::string randomSheet(std::mt19937 &random) {
    // Gives a number from 0 to n - 1, so n must be above zero. Each call advances the shared
    // generator, so adding or moving a call changes everything drawn after it.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string prefix = pick(4) == 0 ? "x:" : "";
    std::string data;
    const int rows = pick(30);
    for (int r = 0; r < rows; ++r) {
        // Three rows in twelve get something in front: a comment or an instruction holding a false
        // row tag, or plain white space.
        switch (pick(12)) {
        case 0: data += "<!-- <" + prefix + "row r=\"" + std::to_string(pick(50)) + "\"> -->"; break;
        case 1: data += "<?p <" + prefix + "row?>"; break;
        case 2: data += "\n  "; break;
        default: break;
        }
        data += "<" + prefix + "row";
        // A third of the rows have no number. Of the others, one in five gets 0 to 3, which often
        // goes back or hits row 0; the rest get r + 1 to r + 3, so for r = 4 that is 5, 6 or 7,
        // with gaps and repeats.
        if (pick(3) != 0) data += " r=\"" + std::to_string(pick(5) == 0 ? pick(4) : r + 1 + pick(3)) + "\"";
        if (pick(5) == 0) {
            data += "/>";
            continue;
        }
        data += ">";
        const int cells = pick(5);
        for (int c = 0; c < cells; ++c) {
            data += "<" + prefix + "c";
            // The column is drawn from A to F for each cell separately, so columns repeat and go
            // backwards. The row digit is 1 whatever the row's own number is.
            if (pick(3) != 0) data += " r=\"" + std::string(1, static_cast<char>('A' + pick(6))) + "1\"";
            const int kind = pick(5);
            if (kind == 0) data += " t=\"s\"";
            if (kind == 1) data += " t=\"inlineStr\"";
            data += ">";
            if (kind == 1) {
                data += "<" + prefix + "is><" + prefix + "t>in " + std::to_string(c) + "</" + prefix + "t></" + prefix + "is>";
            } else {
                data += "<" + prefix + "v>";
                // In a shared-string cell this text in front of the digits makes the value
                // something other than an integer index.
                if (pick(6) == 0) data += "<![CDATA[<" + prefix + "row r=\"2\">]]>";
                // Indexes run from 0 to 3 while the table used with these sheets has two entries,
                // so 2 and 3 lie past its end.
                data += std::to_string(kind == 0 ? pick(4) : pick(1000));
                data += "</" + prefix + "v>";
            }
            data += "</" + prefix + "c>";
        }
        data += "</" + prefix + "row>";
    }
    std::string xml = worksheet(data, prefix);
    // One sheet in eight loses a byte and one in ten gains an undefined entity, at any offset. The
    // damage may hit a tag or fall harmlessly into a comment, so both failures and successes get
    // compared.
    if (pick(8) == 0 && !xml.empty()) xml.erase(static_cast<std::size_t>(pick(static_cast<int>(xml.size()))), 1);
    if (pick(10) == 0) xml.insert(static_cast<std::size_t>(pick(static_cast<int>(xml.size()))), "&bad;");
    return xml;
}

TEST(XLSXSegmentedTest, RandomWorksheets_GiveWhatTheOrderedReadingGives) {
    // The fixed seed makes repeated runs of the same build draw the same worksheets and cuts, so
    // the number reported on failure leads back to the same sheet.
    std::mt19937 random(20261216);
    const std::string sst = "<sst><si><t>s0</t></si><si><t>s1</t></si></sst>";
    for (int i = 0; i < 300; ++i) {
        // Rounds with an odd number have no table, so their shared-string cells are read without
        // one. The file is overwritten each round.
        const auto file = writeWorkbook("random.xlsx", randomSheet(random), i % 2 == 0 ? sst : std::string());
        XLSXImportLimits limits;
        // Every seventh round gets a grid budget of 200 to 2,199 bytes, so that limits are also
        // met in random layouts.
        if (i % 7 == 0) limits.gridBytes = 200 + random() % 2000;
        const auto threads = segments(1 + random() % 3, 1 + random() % 300, 8 + random() % 120);
        if (!sameBothWays(file, threads, limits)) {
            ADD_FAILURE() << "worksheet " << i;
            break;
        }
    }
}

} // namespace
} // namespace tv::import
