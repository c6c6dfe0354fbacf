// The per-keystroke work of templates, transforms and rename rules on a 100,000-row export: a payee
// template over the description, two clean-up rules on it, and three rename rules (one regex, one
// contains, one amount range). Preparation is inside the timed loop, as in a mapping run.
#include "generator.h"

#include "import/csv_importer.h"
#include "mapping/field_template.h"
#include "mapping/map_rows.h"
#include "mapping/rename_rule.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace tv::mapping;

// Only the range rule in this benchmark passes `upper`; the regex and contains rules leave
// upperValue empty.
RenameCondition condition(int column, RenameOperator op, std::string value, std::string upper = {}) {
    RenameCondition c;
    c.columnIndex = column;
    c.op = op;
    c.value = std::move(value);
    c.upperValue = std::move(upper);
    return c;
}

RenameRule rule(std::vector<RenameCondition> conditions, std::string payee, std::string memo = {}) {
    RenameRule r;
    r.conditions = std::move(conditions);
    r.payeeTemplate = std::move(payee);
    r.memoTemplate = std::move(memo);
    return r;
}

// The grid, the compiled template and the rule definitions are built once before timing. The three
// Prepared objects are built anew in each iteration, so their set-up cost is part of the result.
void BM_TemplatesTransformsRenameRules(benchmark::State &state) {
    const auto rowCount = static_cast<std::size_t>(state.range(0));
    const tv::import::SheetGrid grid = tv::import::CSVImporter::parseRows(
        tv::bench::generateBankCsv(rowCount), ',', "bench");
    const tv::import::RowView header = grid.row(0);
    const auto rows = grid.rowsFrom(1);

    // The order of the two patterns matters. "POS PURCHASE CARD 1234 SHELL OIL #5678 TX" first
    // loses its prefix, then everything from " #5678", leaving "SHELL OIL". The other way round,
    // the second pattern would match at " 1234" and leave only "POS PURCHASE CARD".
    const FieldTransforms transforms{
        {QFXField::payee,
         {{1, {{"^POS PURCHASE CARD [0-9]+ ", ""}, {"\\s+#?[0-9]{3,}.*$", ""}}}}}};
    const std::vector<RenameRule> rules{
        rule({condition(1, RenameOperator::regex, "^(sq|uber)\\b")}, "Ride or coffee"),
        rule({condition(1, RenameOperator::contains, "starbucks")}, "Starbucks", "{Description}"),
        rule({condition(3, RenameOperator::amountBetween, "-10", "-1")}, "", "Small purchase"),
    };
    const auto compiled = compile("{Description} {Reference}", QFXField::payee, header);
    // std::get throws std::bad_variant_access if the template did not compile. `valid` refers into
    // `compiled`, which must therefore outlive the loop.
    const auto &valid = std::get<ValidTemplate>(compiled);

    std::size_t renamed = 0;
    std::string payee;
    for (auto _ : state) {
        PreparedTemplate payeeTemplate(valid);
        PreparedTransforms payeeTransforms(transforms.at(QFXField::payee));
        PreparedRenameRules renameRules(rules, header, transforms);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto row = rows[i];
            // One string serves all rows, emptied before each, so the loop does not construct a
            // new one per row.
            payee.clear();
            payeeTemplate.renderInto(row, payeeTransforms, payee);
            benchmark::DoNotOptimize(payee.data());
            if (renameRules.firstMatch(row)) ++renamed;
        }
    }
    // The count runs on over all iterations, so it is divided by them: 60,000 matches in 2
    // iterations give 30,000 per run.
    state.counters["renamed/run"] =
        static_cast<double>(renamed) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rowCount));
}
BENCHMARK(BM_TemplatesTransformsRenameRules)->Arg(100000)->Unit(benchmark::kMillisecond);

// A profile at the edge of what it may hold (WorkLimits: 1,000 rename rules, 1,000 clean-ups) and
// past it: `count` rename rules (or clean-ups of the payee column) that match no row, so every row
// is tested against every one of them, as the window's preview does on each keystroke. Kind 0: "contains"; 1: an unanchored regex; 2: an amount range;
// 3: clean-ups of the description inside the payee template.
void BM_ProfileAtTheLimit(benchmark::State &state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto kind = state.range(1);
    const tv::import::SheetGrid grid = tv::import::CSVImporter::parseRows(
        tv::bench::generateBankCsv(100'000), ',', "bench");
    MappingProfile profile = tv::bench::generatedBankProfile();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        switch (kind) {
        case 0: profile.renameRules.push_back(rule({condition(1, RenameOperator::contains, "NO SUCH SHOP " + n)}, "x")); break;
        case 1: profile.renameRules.push_back(rule({condition(1, RenameOperator::regex, "shop-" + n + "[0-9]+$")}, "x")); break;
        case 2: profile.renameRules.push_back(rule({condition(3, RenameOperator::amountBetween, "100000" + n, "200000" + n)}, "x")); break;
        default: profile.columnTransforms[QFXField::payee][1].push_back({"NO SUCH SHOP " + n + "$", ""}); break;
        }
    }
    if (kind == 3) profile.fieldTemplates[QFXField::payee] = "{Description}";
    // Past the default counts a run refuses the profile; raised here to see what they bound.
    MappingContext context{2026};
    context.limits.renameRules = std::max(context.limits.renameRules, count);
    context.limits.cleanups = std::max(context.limits.cleanups, count);
    std::vector<MappedRow> mapped;
    for (auto _ : state) {
        mapRowsInto(mapped, grid.row(0), grid.rowsFrom(1), profile, "USD", context);
        benchmark::DoNotOptimize(mapped.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 100'000));
}
BENCHMARK(BM_ProfileAtTheLimit)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2, 3}})
    ->ArgNames({"rules", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
