// The remap the window runs on every keystroke in a template or rule field: 100,000 generated rows
// mapped with a payee template, two clean-up rules and three rename rules (regex, contains, amount
// range), then the row statuses. The stage benchmarks split the per-row cost.
#include "generator.h"

#include "base/uuid.h"
#include "import/csv_importer.h"
#include "mapping/date_parser.h"
#include "mapping/field_template.h"
#include "mapping/rename_rule.h"
#include "mapping/row_diagnostics.h"
#include "mapping/map_rows.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tv::mapping;

// upper is for amountBetween, the one operator here with two bounds; for the others it stays
// empty.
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
    r.id = tv::base::Uuid::random();
    r.conditions = std::move(conditions);
    r.payeeTemplate = std::move(payee);
    r.memoTemplate = std::move(memo);
    return r;
}

// Date,Description,Reference,Amount,Currency,Balance
MappingProfile benchProfile() {
    MappingProfile p;
    p.columnMappings = {{0, QFXField::date},   {1, QFXField::payee},    {2, QFXField::memo},
                        {3, QFXField::amount}, {4, QFXField::currency}, {5, QFXField::ignore}};
    // The names in braces are header cells of the generated file, so they have to follow
    // kBankCsvHeader if that changes.
    p.fieldTemplates[QFXField::payee] = "{Description} {Reference}";
    // Clean-up patterns for column 1, the description. The first turns "POS PURCHASE CARD
    // 4111111111111111 STARBUCKS STORE 01234" into "STARBUCKS STORE 01234", the second cuts that
    // to "STARBUCKS STORE". The other way round, the second would cut at the card number and leave
    // just "POS PURCHASE CARD".
    p.columnTransforms[QFXField::payee] = {
        {1, {{"^POS PURCHASE CARD [0-9]+ ", ""}, {"\\s+#?[0-9]{3,}.*$", ""}}}};
    // The texts to match are in lower case while the generated payees are in upper case, so the
    // first two rules hit only if matching ignores case. Starbucks debits run from 3.25 to 9.80
    // and so also lie in the third rule's range, which makes the order of the rules matter.
    p.renameRules = {
        rule({condition(1, RenameOperator::regex, "^(sq|uber)\\b")}, "Ride or coffee"),
        rule({condition(1, RenameOperator::contains, "starbucks")}, "Starbucks", "{Description}"),
        rule({condition(3, RenameOperator::amountBetween, "-10", "-1")}, "", "Small purchase"),
    };
    return p;
}

// Parsed input shared by the benchmarks below. Members are initialised in the order they are
// declared, and header and rows are both taken from grid, so grid has to stay first. rows starts
// at row 1, which keeps the header line out of the mapping.
struct Fixture {
    tv::import::SheetGrid grid;
    tv::import::RowView header;
    tv::import::RowRange rows;
    MappingProfile profile = benchProfile();

    explicit Fixture(std::size_t count)
        : grid(tv::import::CSVImporter::parseRows(tv::bench::generateBankCsv(count), ',', "bench")),
          header(grid.row(0)), rows(grid.rowsFrom(1)) {}
};

const Fixture &fixture() {
    // Built once, by whichever benchmark asks first. The benchmarks fetch it before their timed
    // loop, so generating and parsing the file does not count towards a result. It is const
    // because they share it.
    static const Fixture f(100'000);
    return f;
}

void perRow(benchmark::State &state, std::size_t rows) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}

void BM_RemapAndStatuses(benchmark::State &state) {
    const Fixture &f = fixture();
    const MappingContext context{2026};
    std::size_t errors = 0;
    for (auto _ : state) {
        const auto mapped = mapRows(f.header, f.rows, f.profile, "USD", context);
        const auto statuses = RowDiagnostics::statuses(mapped, {});
        // Each pass maps the same input, so the value kept from the last one stands for the run.
        // Shown as a counter, it reveals a change that makes rows fail, which could otherwise pass
        // for a change in speed. The summary is part of the timed work.
        errors = RowDiagnostics::summary(statuses).errors;
        benchmark::DoNotOptimize(statuses);
    }
    state.counters["errors"] = double(errors);
    perRow(state, f.rows.size());
}
BENCHMARK(BM_RemapAndStatuses)->Unit(benchmark::kMillisecond);

// Every amount option on: the generated amounts ("-84.17", "-1,850.00") read the same, through
// the longer path.
MappingProfile withAmountOptions(MappingProfile profile) {
    profile.amountFormat.decimalMark = tv::mapping::DecimalMark::point;
    profile.amountFormat.negativeParentheses = true;
    profile.amountFormat.negativeTrailingMinus = true;
    profile.amountFormat.debitCreditMarks = true;
    profile.amountFormat.currencySigns = true;
    return profile;
}

void BM_RemapAndStatusesWithAmountOptions(benchmark::State &state) {
    const Fixture &f = fixture();
    const MappingProfile profile = withAmountOptions(f.profile);
    const MappingContext context{2026};
    std::size_t errors = 0;
    for (auto _ : state) {
        const auto mapped = mapRows(f.header, f.rows, profile, "USD", context);
        const auto statuses = RowDiagnostics::statuses(mapped, {});
        errors = RowDiagnostics::summary(statuses).errors;
        benchmark::DoNotOptimize(statuses);
    }
    state.counters["errors"] = double(errors);
    perRow(state, f.rows.size());
}
BENCHMARK(BM_RemapAndStatusesWithAmountOptions)->Unit(benchmark::kMillisecond);

void BM_RemapAndStatusesTwoThreads(benchmark::State &state) {
    const Fixture &f = fixture();
    MappingContext context{2026};
    context.threads = 2;
    for (auto _ : state) {
        const auto mapped = mapRows(f.header, f.rows, f.profile, "USD", context);
        const auto statuses = RowDiagnostics::statuses(mapped, {});
        benchmark::DoNotOptimize(statuses);
    }
    perRow(state, f.rows.size());
}
// Measured in wall-clock time, since the CPU time of the calling thread would not include what a
// second thread does.
BENCHMARK(BM_RemapAndStatusesTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemapOnly(benchmark::State &state) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        auto mapped = mapRows(f.header, f.rows, f.profile, "USD", MappingContext{2026});
        benchmark::DoNotOptimize(mapped);
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_RemapOnly)->Unit(benchmark::kMillisecond);

void BM_StageStatuses(benchmark::State &state) {
    const Fixture &f = fixture();
    // Mapped once ahead of the loop, so the time is that of the statuses alone.
    const auto mapped = mapRows(f.header, f.rows, f.profile, "USD", MappingContext{2026});
    for (auto _ : state) {
        auto statuses = RowDiagnostics::statuses(mapped, {});
        benchmark::DoNotOptimize(statuses);
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_StageStatuses)->Unit(benchmark::kMillisecond);

void BM_StageBlankCheckAndCells(benchmark::State &state) {
    const Fixture &f = fixture();
    // The column list is made once for the run; the loop pays for the blank check and the lookups,
    // not for building the list.
    const ColumnList columns = columnList(f.profile);
    for (auto _ : state) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            const auto row = f.rows[i];
            if (rowIsBlank(row)) continue;
            // has_value() adds 0 or 1, which ties n to the outcome of each lookup. The payee is
            // not read here, since it goes through a template and has its own benchmark below.
            n += cellText(QFXField::date, columns, row).has_value();
            n += cellText(QFXField::amount, columns, row).has_value();
            n += cellText(QFXField::currency, columns, row).has_value();
            n += cellText(QFXField::memo, columns, row).has_value();
        }
        benchmark::DoNotOptimize(n);
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_StageBlankCheckAndCells)->Unit(benchmark::kMillisecond);

// Runs the same loop over column 0 for any type whose parse() result has has_value(), so the times
// of the two date parsers compare directly. The parser is built by the caller, outside the timed
// loop.
template <class Parser> void parseAllDates(benchmark::State &state, const Parser &parser) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < f.rows.size(); ++i) n += parser.parse(f.rows[i][0]).has_value();
        benchmark::DoNotOptimize(n);
    }
    perRow(state, f.rows.size());
}

void BM_StageDates(benchmark::State &state) { parseAllDates(state, DateParser(2026)); }
BENCHMARK(BM_StageDates)->Unit(benchmark::kMillisecond);

void BM_StageDatesIcuOnly(benchmark::State &state) { parseAllDates(state, IcuDateParser(2026)); }
BENCHMARK(BM_StageDatesIcuOnly)->Unit(benchmark::kMillisecond);

void BM_StageAmounts(benchmark::State &state) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        std::size_t n = 0;
        // Column 3 is Amount, a mix of plain values such as -84.17 and values with a thousands
        // comma such as -1,850.00.
        for (std::size_t i = 0; i < f.rows.size(); ++i) n += readAmount(f.rows[i][3]).has_value();
        benchmark::DoNotOptimize(n);
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_StageAmounts)->Unit(benchmark::kMillisecond);

void BM_StageAmountsWithOptions(benchmark::State &state) {
    const Fixture &f = fixture();
    const auto format = withAmountOptions(f.profile).amountFormat;
    for (auto _ : state) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < f.rows.size(); ++i) n += readAmount(f.rows[i][3], format).has_value();
        benchmark::DoNotOptimize(n);
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_StageAmountsWithOptions)->Unit(benchmark::kMillisecond);

void BM_StagePayeeTemplate(benchmark::State &state) {
    const Fixture &f = fixture();
    // at() throws if the profile has no payee template, and std::get below throws if the template
    // did not compile, for instance after a column was renamed. Either way the benchmark stops
    // instead of timing nothing.
    const auto compiled = compile(f.profile.fieldTemplates.at(QFXField::payee), QFXField::payee, f.header);
    std::string out;
    for (auto _ : state) {
        // Prepared anew on each pass, so this set-up is timed too, but spread over 100,000 rows.
        PreparedTemplate prepared(std::get<ValidTemplate>(compiled));
        PreparedTransforms transforms(f.profile.columnTransforms.at(QFXField::payee));
        std::size_t n = 0;
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            // Emptied rather than replaced, so the string can go on using the memory it already
            // has.
            out.clear();
            prepared.renderInto(f.rows[i], transforms, out);
            n += out.size();
        }
        benchmark::DoNotOptimize(n);
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_StagePayeeTemplate)->Unit(benchmark::kMillisecond);

void BM_StageRenameRules(benchmark::State &state) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        // Preparing the rules belongs to the timed work, once per pass over the rows.
        PreparedRenameRules rules(f.profile.renameRules, f.header, f.profile.columnTransforms);
        std::size_t n = 0;
        for (std::size_t i = 0; i < f.rows.size(); ++i) n += rules.firstMatch(f.rows[i]).has_value();
        benchmark::DoNotOptimize(n);
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_StageRenameRules)->Unit(benchmark::kMillisecond);

// What every mapping thread pays before its first row: column list, templates, regex and date
// parsers.
void BM_MapperSetup(benchmark::State &state) {
    // No row rate is reported, because a pass builds one mapper and maps nothing; hence also the
    // microseconds.
    const Fixture &f = fixture();
    for (auto _ : state) {
        RowMapper mapper(f.header, f.profile, "USD", MappingContext{2026});
        benchmark::DoNotOptimize(mapper);
    }
}
BENCHMARK(BM_MapperSetup)->Unit(benchmark::kMicrosecond);

void BM_StageUuids(benchmark::State &state) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            // One id per row, the same number the mapper needs, so this can be set against the
            // time of BM_RemapOnly.
            auto id = tv::base::Uuid::random();
            benchmark::DoNotOptimize(id);
        }
    }
    perRow(state, f.rows.size());
}
BENCHMARK(BM_StageUuids)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
