// CSV import of generated bank exports: the whole import from a file, and each stage on its own.
#include "generator.h"
#include "import/csv_importer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tv::import;

// One generated file per row count, written once per run and removed at exit.
struct GeneratedFiles {
    fs::path dir = fs::temp_directory_path() / ("colvaro-csv-bench-" + std::to_string(::getpid()));
    std::map<std::size_t, fs::path> files;
    ~GeneratedFiles() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    const fs::path &file(std::size_t rows) {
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
    static GeneratedFiles files;
    return files;
}

void report(benchmark::State &state, std::size_t bytes, std::size_t rows) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations() * rows),
                                                  benchmark::Counter::kIsRate);
}

void BM_ImportGrids(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const fs::path &path = generated().file(rows);
    const auto bytes = static_cast<std::size_t>(fs::file_size(path));
    for (auto _ : state) {
        auto grids = CSVImporter::importGrids(path);
        if (!grids) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(grids);
    }
    report(state, bytes, rows);
}
BENCHMARK(BM_ImportGrids)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeText_Utf8(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string source = tv::bench::generateBankCsv(rows);
    for (auto _ : state) {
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
    std::string source = tv::bench::generateBankCsv(rows);
    for (auto at = source.find("\xC3\x89"); at != std::string::npos; at = source.find("\xC3\x89", at))
        source.replace(at, 2, "\xC9");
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
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = source;
        state.ResumeTiming();
        auto grid = CSVImporter::parseRows(std::move(text), ',');
        benchmark::DoNotOptimize(grid);
    }
    report(state, source.size(), rows);
}
BENCHMARK(BM_ParseRows)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
