// Workbook import of one large worksheet, in order and on helper threads (the argument is the
// number of helpers; 0 reads in order on the calling thread). The workbook is the file named by
// COLVARO_XLSX_BENCH_FILE, or one of 100,000 bank rows (inline strings, numbers and dates in a
// date format) written here.
// Wall time is what the helpers buy: compare the real_time column, and run on a quiet machine.
#include "import/xlsx_importer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Measures how long importing a workbook takes with zero, one or two helper threads. The workbook
// is made at most once per process, on first use: the sheet XML is built as one string and zipped
// with the few parts that lead a reader to it. The benchmark then imports that same file in every
// iteration, so the runs differ only in their number of helpers.
std::string generatedSheet(int rows) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<dimension ref=\"A1:F" +
                      std::to_string(rows) + "\"/><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        // Row 150 gets date serial 45150, purchase number 87850, amount -150.50 and balance
        // 99850.25. The cents aren't padded, so row 5 reads -5.5. The product r * 7919 reaches
        // 791,900,000 at 100,000 rows and would overflow a 32-bit int above row 271,181.
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"1\"><v>" + std::to_string(45000 + r % 700) +
               "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>CARD PURCHASE " +
               std::to_string(r * 7919 % 100000) + " GROCERY MARKET</t></is></c><c r=\"C" + n +
               "\" t=\"inlineStr\"><is><t>REF" + n + "</t></is></c><c r=\"D" + n + "\"><v>-" +
               std::to_string(r % 977) + "." + std::to_string(r % 100) + "</v></c><c r=\"E" + n +
               "\" t=\"inlineStr\"><is><t>USD</t></is></c><c r=\"F" + n + "\"><v>" +
               std::to_string(100000 - r) + ".25</v></c></row>";
    }
    return xml + "</sheetData></worksheet>";
}

void add(zip_t *z, const char *name, const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size()));
    text.copy(copy, text.size());
    // The last argument hands the copy to libzip, which releases it with free(), hence malloc. The
    // copy is needed because libzip reads the data only at zip_close, when the caller's temporary
    // string is gone.
    zip_source_t *source = zip_source_buffer(z, copy, text.size(), 1);
    zip_file_add(z, name, source, ZIP_FL_OVERWRITE);
}

const std::filesystem::path &workbook() {
    static const std::filesystem::path path = [] {
        // A given file is used as it is, and nothing is generated.
        if (const char *given = std::getenv("COLVARO_XLSX_BENCH_FILE")) return std::filesystem::path(given);
        // The process id keeps benchmarks running side by side from writing the same file.
        const auto p = std::filesystem::temp_directory_path() /
                       ("colvaro-xlsx-bench-" + std::to_string(::getpid()) + ".xlsx");
        int error = 0;
        zip_t *z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        add(z, "_rels/.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        add(z, "xl/workbook.xml",
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
                "\"><sheets><sheet name=\"Bank\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        // Targets are relative to the xl folder. The sheet entry in the workbook names rId1, which
        // resolves here to the worksheet.
        add(z, "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>");
        // Style 1, the dates' format, shows a date (built-in 14): those cells are date serials.
        add(z, "xl/styles.xml",
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs count=\"2\">"
            "<xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>");
        add(z, "xl/worksheets/sheet1.xml", generatedSheet(100000));
        // The archive is written here, so this must come before the path is returned for reading.
        zip_close(z);
        std::atexit([] { std::filesystem::remove(workbook()); });
        return p;
    }();
    return path;
}

void BM_ImportWorkbook(benchmark::State &state) {
    tv::import::XLSXImportThreads threads;
    threads.workers = static_cast<unsigned>(state.range(0));
    // Fetched before the loop, so generating the workbook isn't timed.
    const auto &file = workbook();
    for (auto _ : state) {
        auto grids = tv::import::XLSXImporter::importGrids(file, {}, threads);
        if (!grids) {
            state.SkipWithError(grids.error().description().c_str());
            return;
        }
        // Uses the result so that the compiler can't drop the import as dead work.
        benchmark::DoNotOptimize(grids->front().cellCount());
    }
    // Counts the size of the zipped file on disk, not of the XML unpacked from it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
// Real time drives the measurement because the default CPU time covers the calling thread only and
// would miss the helpers' work.
BENCHMARK(BM_ImportWorkbook)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
