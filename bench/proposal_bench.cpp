// The mapping proposed for a file no profile fits, against reading that file: the proposal looks at
// a sample of rows for the columns' roles and at every amount and date cell for the formats, and
// should cost a small part of the open (under a tenth).
#include "generator.h"

#include "base/clock.h"
#include "flow/conversion_flow.h"
#include "flow/proposal_session.h"
#include "import/csv_importer.h"
#include "mapping/proposal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace tv;

namespace {

const fs::path &bankFile(std::size_t rows) {
    static std::map<std::size_t, fs::path> files;
    auto it = files.find(rows);
    if (it == files.end()) {
        const fs::path path = fs::temp_directory_path() / ("colvaro-proposal-bench-" + std::to_string(rows) + ".csv");
        if (!bench::writeBankCsv(path, rows)) std::abort();
        it = files.emplace(rows, path).first;
    }
    return it->second;
}

void BM_OpenForProposal(benchmark::State &state) {
    const fs::path &file = bankFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto grids = import::CSVImporter::importGrids(file);
        benchmark::DoNotOptimize(grids);
    }
}
BENCHMARK(BM_OpenForProposal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_Proposal(benchmark::State &state) {
    const auto grids = import::CSVImporter::importGrids(bankFile(static_cast<std::size_t>(state.range(0))));
    mapping::ProposalInput input;
    input.rows = grids->front().allRows();
    input.currentYear = 2026;
    for (auto _ : state) {
        auto proposal = mapping::proposeMapping(input);
        benchmark::DoNotOptimize(proposal);
    }
}
BENCHMARK(BM_Proposal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A first open as the command line's --guess makes it: the file read, the proposal made the working
// profile, the rows mapped with it. What the proposal's share is measured against.
void BM_FirstOpenWithProposal(benchmark::State &state) {
    const fs::path &file = bankFile(static_cast<std::size_t>(state.range(0)));
    const fs::path support = fs::temp_directory_path() / "colvaro-proposal-bench-support";
    const base::FixedClock clock{std::chrono::sys_days(std::chrono::year(2026) / 6 / 15)};
    for (auto _ : state) {
        flow::FlowServices services;
        services.clock = &clock;
        services.persistState = false;
        flow::ConversionFlowViewModel flow(support, services);
        flow.openFile(file);
        auto proposal = flow::adoptProposal(flow, mapping::MappingProfile::blank());
        benchmark::DoNotOptimize(proposal);
        benchmark::DoNotOptimize(flow.mappedRows().size());
    }
}
BENCHMARK(BM_FirstOpenWithProposal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
