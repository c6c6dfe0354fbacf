// Account-identifier search and card-number suggestions over a generated million-row bank export,
// as run on every file open and every export check. Ten profiles of three identifiers each.
#include "generator.h"
#include "import/csv_importer.h"
#include "store/profile_matcher.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace tv;
using mapping::MappingProfile;

constexpr std::string_view locale = "en_US";

const import::SheetGrid &grid(std::size_t rows) {
    static std::size_t cachedRows = 0;
    static import::SheetGrid cached;
    if (cachedRows != rows) {
        cached = import::CSVImporter::parseRows(bench::generateBankCsv(rows, 1), ',', "bank");
        cachedRows = rows;
    }
    return cached;
}

// Identifiers as users enter them: last digits, masked account numbers, a bank's name. None occurs
// in the generated file unless `withCard`, which gives the fourth profile the generated card
// number, so that one profile is detected.
std::vector<MappingProfile> tenProfiles(bool withCard) {
    std::vector<MappingProfile> profiles;
    for (int p = 0; p < 10; ++p) {
        MappingProfile profile;
        std::array<std::uint8_t, 16> id{};
        id[15] = std::uint8_t(p + 1);
        profile.id = base::Uuid(id);
        profile.name = "Account " + std::to_string(p + 1);
        profile.identifiers = {"XXXX" + std::to_string(9000 + p * 37), "Acct 00" + std::to_string(48213 + p),
                                "Zephyr Credit Union " + std::to_string(p)};
        profiles.push_back(std::move(profile));
    }
    if (withCard) profiles[3].identifiers[1] = std::string(bench::kGeneratedCardNumber);
    return profiles;
}

void BM_DetectProfile(benchmark::State &state) {
    const auto &g = grid(std::size_t(state.range(0)));
    const auto profiles = tenProfiles(state.range(1) != 0);
    for (auto _ : state) {
        auto detected = store::ProfileMatcher::detectProfile(g, profiles, locale);
        benchmark::DoNotOptimize(detected);
        state.counters["detected"] = detected ? 1 : 0;
    }
}
BENCHMARK(BM_DetectProfile)
    ->ArgsProduct({{1'000'000}, {0, 1}})
    ->ArgNames({"rows", "card"})
    ->Unit(benchmark::kMillisecond);

void BM_Verdict(benchmark::State &state) {
    const auto &g = grid(std::size_t(state.range(0)));
    const auto profiles = tenProfiles(state.range(1) != 0);
    for (auto _ : state) {
        auto verdict = store::ProfileMatcher::verdict(g, &profiles[0], profiles, locale);
        benchmark::DoNotOptimize(verdict);
    }
}
BENCHMARK(BM_Verdict)->ArgsProduct({{1'000'000}, {0, 1}})->ArgNames({"rows", "card"})->Unit(benchmark::kMillisecond);

void BM_CardNumberSuggestions(benchmark::State &state) {
    const auto &g = grid(std::size_t(state.range(0)));
    for (auto _ : state) {
        auto suggestions = store::ProfileMatcher::cardNumberSuggestions(g);
        benchmark::DoNotOptimize(suggestions);
        state.counters["suggestions"] = double(suggestions.size());
    }
}
BENCHMARK(BM_CardNumberSuggestions)->Arg(1'000'000)->ArgName("rows")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
