// The export history at scale: a history of 10 million recorded transactions for one profile, and a
// generated bank export of 1,000,000 rows.
//
// - Opening the file as the window does, without a history and with it (recognising its rows):
//   the same file again (every row recorded before), and a file of other rows on the same days
//   (nothing recognised, but every recorded row of those days read). The difference is what
//   recognition costs; the RSS counter is what the open holds beyond the rows.
// - Writing the file of new rows without a history and with it (its 1M rows recorded into the
//   10M history in one transaction).
//
// The 10M history holds one export of the first file (its real row keys) and 9M rows more: on the
// days the files cover (the worst case for reading: every recorded row of those days is read), or
// on the nine times as many days before them (an account's older years). It is built once into a temporary folder
// (about a minute, 1.3 GB) and copied for each benchmark that writes into it. Benchmarks are
// never run by ctest; COLVARO_BENCH_HISTORY_ROWS sets another size for a quick look.
#include "generator.h"

#include "flow/conversion_flow.h"
#include "store/app_state_store.h"
#include "store/export_history.h"
#include "store/profile_store.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tv;

constexpr std::size_t kFileRows = 1'000'000;

std::size_t historyRows() {
    if (const char *text = std::getenv("COLVARO_BENCH_HISTORY_ROWS")) return std::strtoull(text, nullptr, 10);
    return 10'000'000;
}

std::int64_t rssBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

class Workspace {
public:
    Workspace() {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("colvaro-history-bench-" + std::to_string(random()));
        fs::create_directories(root_ / "support");
        profile_ = bench::generatedBankProfile();
        (void)store::ProfileStore(support()).save({profile_});
        store::AppState state;
        state.lastProfileID = profile_.id;
        (void)store::AppStateStore(support()).save(state);
        if (!bench::writeBankCsv(recordedFile(), kFileRows, 1) || !bench::writeBankCsv(newFile(), kFileRows, 2))
            std::abort();
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path support() const { return root_ / "support"; }
    fs::path recordedFile() const { return root_ / "recorded.csv"; }
    fs::path newFile() const { return root_ / "new.csv"; }
    fs::path output() const { return root_ / "out.qfx"; }

    std::unique_ptr<flow::ConversionFlowViewModel> makeFlow(std::optional<fs::path> history) const {
        flow::FlowServices services;
        services.clock = &clock_;
        services.persistState = false;
        services.mappingThreads = 1; // the window's case
        services.exportHistoryFile = std::move(history);
        return std::make_unique<flow::ConversionFlowViewModel>(support(), services);
    }

    // The 10M history, built on first use: the 9M rows beside the first file's on the files' own
    // days (the worst case for reading), or on the days before them (an account's older years).
    const fs::path &history(bool older = false) {
        fs::path &built = older ? olderHistory_ : history_;
        if (built.empty()) built = build(older);
        return built;
    }
    // A copy of it to write into.
    fs::path historyCopy(bool older) {
        const fs::path copy = root_ / "copy.sqlite";
        std::error_code ignored;
        for (const char *suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix, ignored);
        fs::copy_file(history(older), copy);
        return copy;
    }

private:
    fs::path build(bool older) {
        const fs::path file = root_ / (older ? "older.sqlite" : "history.sqlite");
        std::int32_t firstDay = 0, lastDay = 0;
        {
            // The first file exported: its rows' real keys.
            auto flow = makeFlow(file);
            flow->openFile(recordedFile());
            firstDay = flow->mappedRows().front().transaction()->date.time_since_epoch().count();
            lastDay = flow->mappedRows().back().transaction()->date.time_since_epoch().count();
            if (!flow->exportQFX(output())) std::abort();
        }
        auto opened = store::ExportHistory::open(file, clock_.now());
        if (!opened.history) std::abort();
        std::mt19937_64 random(7);
        const std::size_t more = historyRows() > kFileRows ? historyRows() - kFileRows : 0;
        const std::string id = profile_.id.toString();
        for (std::size_t done = 0; done < more;) {
            const std::size_t n = std::min<std::size_t>(1'000'000, more - done);
            std::vector<store::RecordedRow> rows(n);
            for (auto &row : rows) {
                const auto span = static_cast<std::uint64_t>(lastDay - firstDay + 1);
                row.day = older ? firstDay - 1 - static_cast<std::int32_t>(random() % (9 * span))
                                : firstDay + static_cast<std::int32_t>(random() % span);
                row.key = random();
                const std::uint64_t a = random(), b = random();
                static constexpr char hex[] = "0123456789ABCDEF";
                for (std::size_t i = 0; i < 20; ++i) row.fitid[i] = hex[(i < 16 ? a >> (4 * i) : b >> (4 * (i - 16))) & 15];
                row.amount = "-12.34";
            }
            std::sort(rows.begin(), rows.end(), [](const auto &x, const auto &y) {
                return x.day != y.day ? x.day < y.day : x.key < y.key;
            });
            if (!opened.history->record(id, std::chrono::floor<std::chrono::seconds>(clock_.now()), "older.qfx",
                                        static_cast<std::int64_t>(n), rows))
                std::abort();
            done += n;
        }
        opened.history.reset(); // closed: the WAL is checkpointed into the file
        return file;
    }

    fs::path root_;
    fs::path history_;
    fs::path olderHistory_;
    mapping::MappingProfile profile_;
    base::FixedClock clock_{std::chrono::sys_days(std::chrono::year(2026) / 6 / 15)};
};

Workspace &workspace() {
    static Workspace w;
    return w;
}

enum Which : int { without = 0, sameFileAgain = 1, otherRowsSameDays = 2, sameFileOlderHistory = 3,
                   otherRowsOlderHistory = 4 };

void BM_OpenMillionRows(benchmark::State &state) {
    const auto which = static_cast<Which>(state.range(0));
    const bool other = which == otherRowsSameDays || which == otherRowsOlderHistory;
    const fs::path file = other ? workspace().newFile() : workspace().recordedFile();
    std::optional<fs::path> history;
    if (which != without) history = workspace().history(which >= sameFileOlderHistory);
    auto flow = workspace().makeFlow(history);
    std::int64_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flow = workspace().makeFlow(history);
        const std::int64_t before = rssBytes();
        state.ResumeTiming();
        flow->openFile(file);
        benchmark::DoNotOptimize(flow->mappedRows().data());
        state.PauseTiming();
        held = rssBytes() - before;
        state.ResumeTiming();
    }
    if (flow->mappedRows().size() != kFileRows) state.SkipWithError("the open did not map every row");
    // Rows of the other file can be the same as some of the first (same day, payee and amount).
    if (!other && which != without && flow->rowSummary().exportedBefore != kFileRows)
        state.SkipWithError("the same file's rows should all be recognised");
    state.counters["rss_MB"] = static_cast<double>(held) / 1e6;
    state.counters["exportedBefore"] = static_cast<double>(flow->rowSummary().exportedBefore);
}
BENCHMARK(BM_OpenMillionRows)
    ->ArgName("history")
    ->Arg(without)
    ->Arg(sameFileAgain)
    ->Arg(otherRowsSameDays)
    ->Arg(sameFileOlderHistory)
    ->Arg(otherRowsOlderHistory)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_ExportMillionRows(benchmark::State &state) {
    const bool recording = state.range(0) != 0;
    const bool older = state.range(0) == 2;
    std::int64_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<fs::path> history;
        if (recording) history = workspace().historyCopy(older);
        auto flow = workspace().makeFlow(history);
        flow->openFile(workspace().newFile());
        const std::int64_t before = rssBytes();
        state.ResumeTiming();
        if (!flow->exportQFX(workspace().output())) state.SkipWithError("the export failed");
        state.PauseTiming();
        held = rssBytes() - before;
        if (recording && flow->storeProblem()) state.SkipWithError(flow->storeProblem()->c_str());
        flow.reset();
        state.ResumeTiming();
    }
    state.counters["rss_MB"] = static_cast<double>(held) / 1e6;
}
// recording: 0 no history, 1 into the worst-case history, 2 into the one of older years.
BENCHMARK(BM_ExportMillionRows)->ArgName("recording")->Arg(0)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
