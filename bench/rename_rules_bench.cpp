// The per-keystroke work of templates, transforms and rename rules on a 100,000-row export: a payee
// template over the description, two clean-up rules on it, and three rename rules (one regex, one
// contains, one amount range). Preparation is inside the timed loop, as in a mapping run.
#include "generator.h"

#include "import/csv_importer.h"
#include "mapping/field_template.h"
#include "mapping/rename_rule.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
