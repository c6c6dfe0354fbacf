// Hostile inputs: each must end in its clear error (or a sound grid) within a bounded time and
// address space, never a crash, a hang or an allocation that takes the machine down. Big inputs are
// generated here into a temporary folder; nothing large is committed.
//
// Each import runs in a child process with an alarm and, outside sanitizer builds, a cap on its
// address space, so a hang or a runaway allocation fails the test instead of the test run.
#include "import/csv_importer.h"
#include "import/xlsx_importer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a predefined macro, Clang through __has_feature. The second
// test is nested because a preprocessor that lacks __has_feature could not parse it in the same
// condition as defined().
#define COLVARO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COLVARO_ASAN 1
#endif
#endif

namespace tv::import {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Counts real time from just before the work starts in the child. Generated files are written by
// the parent beforehand, so building them does not use up this time.
constexpr unsigned kSecondsAllowed = 60;
#ifndef COLVARO_ASAN
// 3 GiB. The cast comes before the shift because 3 << 30 does not fit a 32-bit int.
// AddressSanitizer reserves far more address space than this for its shadow memory, so its builds
// go without the cap.
constexpr rlim_t kAddressSpaceAllowed = rlim_t{3} << 30;
#endif

// Check `finished` before `text`: a child that died halfway may have left part of its report
// there. `how` stays empty when `finished` is true.
struct Outcome {
    bool finished = false; // the child returned normally within the time allowed
    std::string text;      // what the child reported
    std::string how;       // how it ended otherwise
};

// Runs `work` in a child process under the bounds above; its returned text comes back here.
Outcome runBounded(const std::function<std::string()> &work) {
    int fds[2];
    if (::pipe(fds) != 0) return {false, {}, "pipe failed"};
    // The child works on a copy of this process's memory, so `work` can read what its lambda
    // captured by reference, but nothing it changes is seen here. Only the text sent through the
    // pipe comes back.
    const pid_t pid = ::fork();
    if (pid < 0) return {false, {}, "fork failed"};
    // The child leaves this branch through _exit, not by returning. That skips the destructors and
    // exit handlers copied from the parent, and the fixture's TearDown, which would delete the
    // folder the parent still uses.
    if (pid == 0) {
        ::close(fds[0]);
#ifndef COLVARO_ASAN
        // Soft and hard limit are both set, and only in the child, so the test process itself
        // keeps its own limits.
        const rlimit cap{kAddressSpaceAllowed, kAddressSpaceAllowed};
        ::setrlimit(RLIMIT_AS, &cap);
#endif
        ::alarm(kSecondsAllowed);
        const std::string text = work();
        std::size_t sent = 0;
        // A write to a pipe may take only part of the text, so the loop goes on from `sent`. A
        // failed write ends the child with status 3, which the parent reports as "exit status 3".
        while (sent < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + sent, text.size() - sent);
            if (n <= 0) ::_exit(3);
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    Outcome outcome;
    char buffer[4096];
    // Reads to the end of the pipe, which comes once no write end is open: the parent closed its
    // own above, and the child's goes with the child, however it ends. Reading has to come before
    // waitpid, or a child with more text than the pipe holds would block in write while the parent
    // waits for it.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // Collects the child so that it does not stay a zombie, and tries again when a signal
    // interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.finished = true;
    } else if (WIFSIGNALED(status)) {
        // SIGALRM is the alarm set in the child, whose default action ends the process, so this
        // case means the time ran out. Other signals, such as a segmentation fault, are named.
        outcome.how = WTERMSIG(status) == SIGALRM ? "no answer within the time allowed"
                                                  : std::string("killed by ") + ::strsignal(WTERMSIG(status));
    } else {
        outcome.how = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return outcome;
}

// Turns the result into one short line, since only text can cross the pipe. Each grid gives its
// row count and cell count. A grid of one row and one cell also gives that cell's size in bytes,
// so a huge cell can be checked without sending it; the test for exactly one of each is what makes
// row(0)[0] valid.
std::string describe(const Result<std::vector<SheetGrid>, CSVImportError> &grids) {
    if (!grids) return "error: " + std::string(description(grids.error()));
    std::string text = "grids:";
    for (const auto &grid : *grids)
        text += " " + std::to_string(grid.rowCount()) + "x" + std::to_string(grid.cellCount());
    if (grids->size() == 1 && grids->front().rowCount() == 1 && grids->front().cellCount() == 1)
        text += " cell " + std::to_string(grids->front().row(0)[0].size());
    return text;
}

// Same form as for CSV, without the cell size. The error here is an object that words its own
// message, which lets the tests look for the part's name in it.
std::string describe(const Result<std::vector<SheetGrid>, XLSXImportError> &grids) {
    if (!grids) return "error: " + grids.error().description();
    std::string text = "grids:";
    for (const auto &grid : *grids)
        text += " " + std::to_string(grid.rowCount()) + "x" + std::to_string(grid.cellCount());
    return text;
}

// A part whose bytes are produced while libzip deflates them: a head, `fillBytes` copies of one
// filler byte, a tail. Nothing of its inflated size is ever held in memory.
struct GeneratedPart {
    // The tests fill this struct by position as {head, fillBytes, fill, tail}, so the order of the
    // fields matters.
    std::string head;
    std::uint64_t fillBytes = 0;
    char fill = ' ';
    std::string tail;
    // Next byte to hand out, counted over head, filler and tail together. It carries the progress
    // from one read call to the next.
    std::uint64_t position = 0;

    std::uint64_t size() const { return head.size() + fillBytes + tail.size(); }

    // libzip calls this with `state` set to the part given to zip_source_function. The meaning of
    // `data` and of the return value depends on the command.
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t cmd) {
        auto *part = static_cast<GeneratedPart *>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Starting over on each open lets the part be read again from its first byte.
            part->position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            char *out = static_cast<char *>(data);
            zip_uint64_t done = 0;
            // One read may span several regions. With a head of 5, 10 filler bytes and a tail of
            // 3, reads of 8 bytes give 5 head + 3 filler, then 7 filler + 1 tail, then 2 tail,
            // then 0.
            while (done < length && part->position < part->size()) {
                const std::uint64_t p = part->position;
                // With `fillBytes` 0 this equals the head's size, so the filler branch is never
                // taken and the tail follows the head directly.
                const std::uint64_t fillEnd = part->head.size() + part->fillBytes;
                std::uint64_t n;
                if (p < part->head.size()) {
                    n = std::min<std::uint64_t>(length - done, part->head.size() - p);
                    std::memcpy(out + done, part->head.data() + p, n);
                } else if (p < fillEnd) {
                    n = std::min<std::uint64_t>(length - done, fillEnd - p);
                    std::memset(out + done, part->fill, n);
                } else {
                    n = std::min<std::uint64_t>(length - done, part->size() - p);
                    std::memcpy(out + done, part->tail.data() + (p - fillEnd), n);
                }
                done += n;
                part->position += n;
            }
            // Zero, once `position` has reached size(), tells libzip that the data has ended.
            return static_cast<zip_int64_t>(done);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            // Has to equal the number of bytes the reads deliver, which holds because both use
            // size(). The valid flag marks the size as the field filled in here.
            st->size = part->size();
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return 2 * sizeof(int);
        // The part belongs to the test that declared it, so there is nothing to release.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not offered, so libzip reads the part from front to back. The -1 ends the
            // argument list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
        }
    }
};

// These constants form the smallest package the tests need. The part names here must match the
// entry names used in writeWorkbook.
const char *const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";
const char *const kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// The sheet's rId1 is looked up in the workbook's own relationships, not in the root ones, which
// use the same id for the workbook itself.
const char *const kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target is relative to the workbook's folder: worksheets/sheet1.xml below xl/ gives
// xl/worksheets/sheet1.xml, the name the expected error messages quote.
const char *const kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(</Relationships>)";
// Leaves sheetData open, so whatever a test puts between this and kSheetTail lands among the rows.
const char *const kSheetHead =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const char *const kSheetTail = "</sheetData></worksheet>";

bool addBuffer(zip_t *zip, const char *name, const std::string &bytes) {
    // libzip keeps the pointer until zip_close; the strings outlive it in writeWorkbook.
    zip_source_t *source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (source == nullptr) return false;
    // Once added, the source belongs to the archive. If adding fails it still belongs to the
    // caller, so it is freed only on this path.
    if (zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// A one-sheet workbook whose worksheet part is `sheet`.
bool writeWorkbook(const fs::path &path, GeneratedPart &sheet) {
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) return false;
    // Named strings rather than temporaries, because libzip reads them only in zip_close at the
    // end. Entry i goes with names[i].
    const std::string parts[] = {kContentTypes, kRootRels, kWorkbook, kWorkbookRels};
    const char *names[] = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                           "xl/_rels/workbook.xml.rels"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = ok && addBuffer(zip, names[i], parts[i]);
    zip_source_t *source = zip_source_function(zip, &GeneratedPart::callback, &sheet);
    const zip_int64_t index = source == nullptr ? -1 : zip_file_add(zip, "xl/worksheets/sheet1.xml", source, 0);
    // Covers both a source that could not be created and one that could not be added; only the
    // second leaves something to free.
    if (index < 0) {
        if (source != nullptr) zip_source_free(source);
        ok = false;
    } else {
        // The fastest deflate level: the filler compresses about 1000:1 at any level.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    if (!ok) {
        // Drops the archive without writing it, along with the sources already added.
        zip_discard(zip);
        return false;
    }
    // The real work happens here: libzip pulls the sheet through the callback and deflates it, so
    // `sheet` must still be alive.
    return zip_close(zip) == 0;
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // Process id and random number together keep test processes running at the same time out
        // of each other's folders.
        dir_ = fs::temp_directory_path() /
               ("colvaro-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed cleanup does not fail the
        // test.
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

std::string importXlsx(const fs::path &path) {
    return describe(XLSXImporter::importGrids(path));
}
std::string importCsv(const fs::path &path) {
    return describe(CSVImporter::importGrids(path));
}

TEST_F(HostileFiles, ZipBomb_PartInflatingToAGigabyte_RefusedAsTooLarge) {
#ifdef COLVARO_ASAN
    GTEST_SKIP() << "deflating the bomb takes a minute here; the importer's side runs in the fuzzer";
#endif
    // Valid XML all the way (white space between elements), so only the inflation bound stops it:
    // 1 GiB and 1 MiB of spaces against the default limit of 1 GiB a part.
    GeneratedPart sheet{kSheetHead, (std::uint64_t{1} << 30) + (1 << 20), ' ', kSheetTail};
    const fs::path path = dir_ / "bomb.xlsx";
    ASSERT_TRUE(writeWorkbook(path, sheet));
    // 8 MiB, a small fraction of the inflated size: confirms that the file on disk is small and
    // only its inflation is big.
    EXPECT_LT(fs::file_size(path), 8u << 20);

    const Outcome outcome = runBounded([&] { return importXlsx(path); });
    ASSERT_TRUE(outcome.finished) << outcome.how;
    EXPECT_EQ(outcome.text, "error: The worksheet xl/worksheets/sheet1.xml is too large: it inflates "
                            "to more than 1024 MiB.");
}

TEST_F(HostileFiles, ZipBomb_GigabyteOfZeros_RefusedAsDamaged) {
#ifdef COLVARO_ASAN
    GTEST_SKIP() << "deflating the bomb takes a minute here; the importer's side runs in the fuzzer";
#endif
    // A NUL byte is not allowed in XML. Head and tail lift this part just over 1 GiB as well, so
    // the test passes only if the refusal names damage rather than size.
    GeneratedPart sheet{kSheetHead, std::uint64_t{1} << 30, '\0', kSheetTail};
    const fs::path path = dir_ / "zeros.xlsx";
    ASSERT_TRUE(writeWorkbook(path, sheet));

    const Outcome outcome = runBounded([&] { return importXlsx(path); });
    ASSERT_TRUE(outcome.finished) << outcome.how;
    EXPECT_THAT(outcome.text, HasSubstr("error: The worksheet xl/worksheets/sheet1.xml is damaged"));
}

TEST_F(HostileFiles, BillionLaughs_InWorksheet_RefusedBeforeExpanding) {
    std::string doctype = R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE worksheet [<!ENTITY l0 "lol">)";
    // Each entity holds ten references to the one before: l1 is 10 times "lol", l2 is 100 times,
    // and l9 is 10^9 times, 3 GB of text from a few hundred bytes of declarations.
    for (int i = 1; i <= 9; ++i) {
        doctype += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) doctype += "&l" + std::to_string(i - 1) + ";";
        doctype += "\">";
    }
    doctype += "]>";
    // The document type has to stand between the XML declaration and the root element, so
    // kSheetHead cannot be used and the opening tags are repeated here.
    GeneratedPart sheet{doctype + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                                  R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&l9;</t></is></c></row>)",
                        0, ' ', kSheetTail};
    const fs::path path = dir_ / "laughs.xlsx";
    ASSERT_TRUE(writeWorkbook(path, sheet));

    const Outcome outcome = runBounded([&] { return importXlsx(path); });
    ASSERT_TRUE(outcome.finished) << outcome.how;
    EXPECT_THAT(outcome.text, HasSubstr("error: The worksheet xl/worksheets/sheet1.xml cannot be read"));
}

TEST_F(HostileFiles, RowTwoBillion_RefusedWithoutFillingTheRowsBefore) {
    struct Case {
        const char *name;
        std::string rows;
    };
    // 2000000000 still fits a signed 32-bit int, so it is a plausible row number. In the second
    // case only the cell reference carries it. 4294967297 is 2^32 + 1, which cut to 32 bits would
    // pass for row 1.
    const Case cases[] = {
        {"row and cell", R"(<row r="2000000000"><c r="A2000000000"><v>1</v></c></row>)"},
        {"cell only", R"(<row><c r="A2000000000"><v>1</v></c></row>)"},
        {"past 32 bits", R"(<row r="4294967297"><c r="A4294967297"><v>1</v></c></row>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A valid row 1 comes first, so accepting the far row would mean filling in all the rows
        // between.
        GeneratedPart sheet{std::string(kSheetHead) + R"(<row r="1"><c r="A1"><v>0</v></c></row>)" + c.rows,
                            0, ' ', kSheetTail};
        const fs::path path = dir_ / "far_row.xlsx";
        ASSERT_TRUE(writeWorkbook(path, sheet));
        const Outcome outcome = runBounded([&] { return importXlsx(path); });
        ASSERT_TRUE(outcome.finished) << outcome.how;
        EXPECT_THAT(outcome.text, HasSubstr("error: The worksheet xl/worksheets/sheet1.xml cannot be read: "));
    }
}

// Returns void because ASSERT_TRUE can only be used in such a function.
void writeLarge(const fs::path &path, const std::string &head, std::uint64_t fillBytes, char fill,
                const std::string &tail) {
    std::ofstream out(path, std::ios::binary);
    out << head;
    // Writing by blocks of 1 MiB keeps memory small whatever the size: 200,000,000 bytes take 190
    // full blocks and a last one of 770,560 bytes.
    const std::string block(1 << 20, fill);
    for (std::uint64_t left = fillBytes; left > 0;) {
        const std::uint64_t n = std::min<std::uint64_t>(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    out << tail;
    // Stream errors stick, so this one check also catches a write that failed earlier in the loop.
    ASSERT_TRUE(out.good());
}

TEST_F(HostileFiles, Csv_OneQuotedCellOf200MB_OneCell) {
    const fs::path path = dir_ / "big_cell.csv";
    // A doubled quote near the start makes every later byte move down by one.
    writeLarge(path, "\"x\"\"", 200'000'000, 'y', "\"\n");
    const Outcome outcome = runBounded([&] { return importCsv(path); });
    ASSERT_TRUE(outcome.finished) << outcome.how;
    // The cell is x, one quote from the doubled pair, and 200,000,000 times y: 200,000,002 bytes.
    EXPECT_EQ(outcome.text, "grids: 1x1 cell 200000002");
}

TEST_F(HostileFiles, Csv_TenMillionEmptyLines_RowsWithoutCells) {
    const fs::path path = dir_ / "empty_lines.csv";
    writeLarge(path, "", 10'000'000, '\n', "");
    const Outcome outcome = runBounded([&] { return importCsv(path); });
    ASSERT_TRUE(outcome.finished) << outcome.how;
    // Each line break ends one row without cells, and the last one does not start a further row.
    EXPECT_EQ(outcome.text, "grids: 10000000x0");
}

TEST_F(HostileFiles, NotAFile_DirectoryFifoDevice_NotReadableAtOnce) {
    fs::create_directories(dir_ / "folder.csv");
    fs::create_directories(dir_ / "folder.xlsx");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. An
    // importer that simply opened it would hang until the alarm.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.csv").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.xlsx").c_str(), 0600), 0);
    // /dev/zero never reaches an end, so reading it whole would run into the bounds. The link
    // gives it the extension of an ordinary file.
    fs::create_symlink("/dev/zero", dir_ / "zero.csv");
    fs::create_symlink("/dev/zero", dir_ / "zero.xlsx");
    for (const char *name : {"folder.csv", "pipe.csv", "zero.csv"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = runBounded([&] { return importCsv(dir_ / name); });
        ASSERT_TRUE(outcome.finished) << outcome.how;
        EXPECT_EQ(outcome.text, "error: The file could not be opened.");
    }
    for (const char *name : {"folder.xlsx", "pipe.xlsx", "zero.xlsx"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = runBounded([&] { return importXlsx(dir_ / name); });
        ASSERT_TRUE(outcome.finished) << outcome.how;
        // Only the start of the message is checked here, while the CSV loop expects the full text.
        EXPECT_THAT(outcome.text, HasSubstr("error: The file"));
    }
}

TEST_F(HostileFiles, FileGoneBetweenChoosingAndReading_NotReadable) {
    // The open panel returned a path; the file is removed before the importer reads it.
    for (const char *name : {"gone.csv", "gone.xlsx"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is removed.
        std::ofstream(path) << "a,b\n";
        fs::remove(path);
        // Called directly rather than through runBounded, as there is no file left to hang on or
        // to fill memory.
        const std::string text = fs::path(name).extension() == ".csv" ? importCsv(path) : importXlsx(path);
        EXPECT_EQ(text, "error: The file could not be opened.");
    }
}

} // namespace
} // namespace tv::import
