// The conversion flow on generated bank exports: openFile as the window runs it (import, profile
// matching, header detection, mapping) for 100,000 and 1,000,000 rows, with a saved profile that
// maps Date, Description and Amount and names the card number that occurs in the file; and the
// remap the window runs after every profile edit (recompute plus row statuses) for 100,000 rows;
// and the balance check an exclusion switch runs with a balance column mapped, for 1,000,000.
// The flow is read-only (nothing written to the support folder), as in the command-line tool.
// The stage benchmarks split openFile's time between its steps.
#include "generator.h"

#include "flow/conversion_flow.h"
#include "flow/header_detection.h"
#include "import/csv_importer.h"
#include "mapping/map_rows.h"
#include "store/app_state_store.h"
#include "store/profile_matcher.h"
#include "store/profile_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tv;

// A support folder holding the profile as the one used last, and the generated files; removed at
// exit.
class Workspace {
public:
    Workspace() {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("colvaro-flow-bench-" + std::to_string(random()));
        fs::create_directories(root_ / "support");
        profile_ = bench::generatedBankProfile();
        (void)store::ProfileStore(support()).save({profile_});
        store::AppState state;
        state.lastProfileID = profile_.id;
        (void)store::AppStateStore(support()).save(state);
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path support() const { return root_ / "support"; }
    const mapping::MappingProfile &profile() const { return profile_; }

    const fs::path &file(std::size_t rows) {
        auto it = files_.find(rows);
        if (it == files_.end()) {
            const fs::path path = root_ / ("bank-" + std::to_string(rows) + ".csv");
            if (!bench::writeBankCsv(path, rows)) std::abort();
            it = files_.emplace(rows, path).first;
        }
        return it->second;
    }

    std::unique_ptr<flow::ConversionFlowViewModel> makeFlow() const {
        flow::FlowServices services;
        services.clock = &clock_;
        services.persistState = false;
        return std::make_unique<flow::ConversionFlowViewModel>(support(), services);
    }

private:
    fs::path root_;
    mapping::MappingProfile profile_;
    std::map<std::size_t, fs::path> files_;
    base::FixedClock clock_{std::chrono::sys_days(std::chrono::year(2026) / 6 / 15)};
};

Workspace &workspace() {
    static Workspace w;
    return w;
}

void BM_OpenFile(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const fs::path &file = workspace().file(rows);
    auto flow = workspace().makeFlow();
    for (auto _ : state) {
        flow->openFile(file);
        benchmark::DoNotOptimize(flow->mappedRows().data());
    }
    if (flow->errorMessage() || flow->mappedRows().size() != rows || !flow->selectedProfile())
        state.SkipWithError("the open did not map every row");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}
BENCHMARK(BM_OpenFile)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_RemapAndStatuses(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    auto flow = workspace().makeFlow();
    flow->openFile(workspace().file(rows));
    for (auto _ : state) {
        flow->recomputeMappedRows();
        auto statuses = flow->rowStatuses();
        benchmark::DoNotOptimize(statuses.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}
BENCHMARK(BM_RemapAndStatuses)->Arg(100'000)->Unit(benchmark::kMillisecond);

// With the Balance column mapped, what the window adds to every exclusion switch: the check of the
// exported rows against their balances (the balances themselves are read once per mapping).
void BM_ExclusionBalanceCheck(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    auto flow = workspace().makeFlow();
    flow->openFile(workspace().file(rows));
    mapping::MappingProfile profile = workspace().profile();
    profile.columnMappings[5] = mapping::QFXField::balance;
    flow->setSelectedProfile(profile);
    if (!flow->balanceCheck() || flow->balanceCheck()->rowsNotAddingUp != 0)
        state.SkipWithError("the generated balances should add up");
    bool excluded = false;
    for (auto _ : state) {
        excluded = !excluded;
        flow->setRowExcluded(rows / 2, excluded);
        const auto found = flow->balanceCheck();
        benchmark::DoNotOptimize(found->rowsNotAddingUp);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}
BENCHMARK(BM_ExclusionBalanceCheck)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// What the window's summary asks after every exclusion switch: the preview's hints, among them the
// search of every exported payee and memo for characters the file's text cannot hold.
void BM_ExclusionHints(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    auto flow = workspace().makeFlow();
    flow->openFile(workspace().file(rows));
    bool excluded = false;
    for (auto _ : state) {
        excluded = !excluded;
        flow->setRowExcluded(rows / 2, excluded);
        const auto hints = flow->hints();
        benchmark::DoNotOptimize(hints.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}
BENCHMARK(BM_ExclusionHints)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// ---- the steps of openFile, each alone

void BM_StageImport(benchmark::State &state) {
    const fs::path &file = workspace().file(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto grids = import::CSVImporter::importGrids(file);
        benchmark::DoNotOptimize(grids->front().rowCount());
    }
}
BENCHMARK(BM_StageImport)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

struct Opened {
    import::SheetGrid grid;
    explicit Opened(std::size_t rows) : grid(std::move(import::CSVImporter::importGrids(workspace().file(rows))->front())) {}
};

void BM_StageProfileMatch(benchmark::State &state) {
    const Opened opened(static_cast<std::size_t>(state.range(0)));
    const std::vector<mapping::MappingProfile> profiles{workspace().profile()};
    for (auto _ : state) {
        auto detected = store::ProfileMatcher::detectProfile(opened.grid.allRows(), profiles, "en_US");
        benchmark::DoNotOptimize(detected);
    }
}
BENCHMARK(BM_StageProfileMatch)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_StageHeaderDetection(benchmark::State &state) {
    const Opened opened(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mapping::detectHeaderRow(opened.grid.allRows()));
}
BENCHMARK(BM_StageHeaderDetection)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_StageMapRows(benchmark::State &state) {
    const Opened opened(static_cast<std::size_t>(state.range(0)));
    const auto &profile = workspace().profile();
    const auto context = mapping::MappingContext::at(std::chrono::sys_days(std::chrono::year(2026) / 6 / 15));
    for (auto _ : state) {
        auto rows = mapping::mapRows(opened.grid.row(0), opened.grid.rowsFrom(1), profile,
                                     profile.accountSettings.currency, context);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_StageMapRows)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The remap's parts: the mapping alone (above) and the statuses alone.
void BM_StageStatuses(benchmark::State &state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    auto flow = workspace().makeFlow();
    flow->openFile(workspace().file(rows));
    for (auto _ : state) {
        auto statuses = flow->rowStatuses();
        benchmark::DoNotOptimize(statuses.size());
    }
}
BENCHMARK(BM_StageStatuses)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
