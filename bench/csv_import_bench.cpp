// CSV import of generated bank exports: the whole import from a file, and each stage on its own.
#include "generator.h"
#include "import/csv_importer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tv::import;

// One generated file per row count, written once per run and removed at exit.
struct GeneratedFiles {
    // The process id keeps two runs at the same time out of each other's folder. The folder itself
    // is made by file(), not here.
    fs::path dir = fs::temp_directory_path() / ("colvaro-csv-bench-" + std::to_string(::getpid()));
    std::map<std::size_t, fs::path> files;
    ~GeneratedFiles() {
        // With the error_code overload a failed removal is reported through the argument; an
        // exception leaving the destructor would end the program.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    const fs::path &file(std::size_t rows) {
        // operator[] inserts an empty path for a new row count, and empty stands for not yet
        // generated. Map nodes stay put on later inserts, so references handed out earlier remain
        // valid.
        auto &path = files[rows];
        if (path.empty()) {
            fs::create_directories(dir);
            path = dir / ("bank-" + std::to_string(rows) + ".csv");
            tv::bench::writeBankCsv(path, rows);
        }
        return path;
    }
};

GeneratedFiles &generated() {
    // Built on the first call and destroyed at normal program exit, which is what triggers the
    // removal.
    static GeneratedFiles files;
    return files;
}

void report(benchmark::State &state, std::size_t bytes, std::size_t rows) {
    // bytes and rows are the amounts for one iteration, so both are scaled by the iteration count;
    // kIsRate then divides the row total by the elapsed time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations() * rows),
                                                  benchmark::Counter::kIsRate);
}

// The thread count splitting the text (1: in order, as the window imports).
CSVImportThreads threadsFor(std::int64_t count) {
    CSVImportThreads threads;
    // 1 gives 0 workers and 2 gives 1. count must be at least 1, as 0 would become -1 and wrap to
    // the largest unsigned value.
    threads.workers = static_cast<unsigned>(count - 1);
    return threads;
}

void BM_ImportGrids(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const fs::path &path = generated().file(rows);
    const auto bytes = static_cast<std::size_t>(fs::file_size(path));
    const CSVImportThreads threads = threadsFor(state.range(1));
    for (auto _ : state) {
        auto grids = CSVImporter::importGrids(path, threads);
        if (!grids) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(grids);
    }
    report(state, bytes, rows);
}
// The product makes four runs, each row count with one and with two threads. Wall-clock time is
// used because the CPU time of the benchmark's own thread leaves out work done on another one.
BENCHMARK(BM_ImportGrids)
    ->ArgsProduct({{100'000, 1'000'000}, {1, 2}})
    ->ArgNames({"rows", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DecodeText_Utf8(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string source = tv::bench::generateBankCsv(rows);
    for (auto _ : state) {
        // decodeText is handed its input by move, so each pass needs a new copy of source; the
        // copy is made with the clock stopped.
        state.PauseTiming();
        std::string bytes = source;
        state.ResumeTiming();
        auto text = CSVImporter::decodeText(std::move(bytes));
        benchmark::DoNotOptimize(text);
    }
    report(state, source.size(), rows);
}
BENCHMARK(BM_DecodeText_Utf8)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same export saved in Windows-1252: validation fails at the first "É" and the bytes are
// decoded through the code page table.
void BM_DecodeText_Windows1252(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string utf8 = tv::bench::generateBankCsv(rows);
    // Built afresh rather than replaced in place: GCC 12 warns (wrongly) about replace() here.
    std::string source;
    source.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // É is the one non-ASCII character in the generated text, so no other pair needs
        // converting: C3 89 becomes C9, and the extra increment skips the second byte. At the last
        // byte compare sees a single character, which cannot equal two.
        if (utf8.compare(i, 2, "\xC3\x89") == 0) {
            source += '\xC9';
            ++i;
        } else {
            source += utf8[i];
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes = source;
        state.ResumeTiming();
        auto text = CSVImporter::decodeText(std::move(bytes));
        benchmark::DoNotOptimize(text);
    }
    report(state, source.size(), rows);
}
BENCHMARK(BM_DecodeText_Windows1252)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_DetectDelimiter(benchmark::State &state) {
    const std::string text = tv::bench::generateBankCsv(1000);
    for (auto _ : state) benchmark::DoNotOptimize(CSVImporter::detectDelimiter(text));
}
BENCHMARK(BM_DetectDelimiter);

void BM_ParseRows(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string source = tv::bench::generateBankCsv(rows);
    const CSVImportThreads threads = threadsFor(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = source;
        state.ResumeTiming();
        // The delimiter is passed in, so detecting it is not part of this time.
        auto grid = CSVImporter::parseRows(std::move(text), ',', {}, threads);
        benchmark::DoNotOptimize(grid);
    }
    report(state, source.size(), rows);
}
BENCHMARK(BM_ParseRows)
    ->ArgsProduct({{100'000, 1'000'000}, {1, 2}})
    ->ArgNames({"rows", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
