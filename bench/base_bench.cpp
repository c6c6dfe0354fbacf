// Hot paths of the base helpers: the mapper parses one amount and makes one id per row; the flow
// sums every included amount.
#include "base/decimal.h"
#include "base/text.h"
#include "base/uuid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using tv::base::Decimal;
using tv::base::Uuid;

// Bank-like amounts: two decimals, mostly debits, magnitudes up to a few thousand.
std::vector<std::string> amounts(std::size_t count) {
    std::vector<std::string> out;
    out.reserve(count);
    std::uint64_t state = 42;
    for (std::size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^64, so the sequence is the same on each run and
        // timings compare like with like. The draws below shift right first because the low bits
        // of such a generator repeat after short periods.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The remainder lies in 0 to 499,999 cents, so the largest magnitude is 4999.99.
        const auto cents = static_cast<long long>((state >> 33) % 500'000);
        char text[32];
        // Seven in eight amounts get the minus sign, since a remainder of 0 to 7 is false only at
        // 0. The padding keeps two decimals: 8407 cents splits into 84 and 7 and prints as 84.07,
        // not 84.7.
        std::snprintf(text, sizeof text, "%s%lld.%02lld", (state >> 20) % 8 ? "-" : "", cents / 100,
                      cents % 100);
        out.emplace_back(text);
    }
    return out;
}

void DecimalParseAndSum(benchmark::State &state) {
    const auto texts = amounts(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Decimal total;
        for (const auto &text : texts) total += *Decimal::parse(text);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DecimalParseAndSum)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void DecimalPlainText(benchmark::State &state) {
    const auto texts = amounts(static_cast<std::size_t>(state.range(0)));
    std::vector<Decimal> values;
    // Parsing happens before the timed loop, so the result covers formatting alone.
    for (const auto &text : texts) values.push_back(*Decimal::parse(text));
    for (auto _ : state) {
        std::size_t length = 0;
        // The summed lengths give the loop a result to keep, so the formatting cannot be dropped
        // as dead work.
        for (const auto &value : values) length += value.toPlainString().size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DecimalPlainText)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void UuidRandom(benchmark::State &state) {
    for (auto _ : state) {
        for (std::int64_t i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(Uuid::random());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UuidRandom)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void CharacterCountMixed(benchmark::State &state) {
    // The third text is split after \x9F because a hex escape takes in all the hex digits that
    // follow, and the letter e would join it.
    const std::vector<std::string> texts = {"4111111111111111", "Caf\xC3\xA9 M\xC3\xBCller 12345",
                                            "Stra\xC3\x9F" "e 7", "PAYROLL ACME CORP"};
    for (auto _ : state) {
        std::size_t total = 0;
        for (std::int64_t i = 0; i < state.range(0); ++i)
            total += tv::base::characterCount(texts[static_cast<std::size_t>(i) % texts.size()]);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CharacterCountMixed)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
