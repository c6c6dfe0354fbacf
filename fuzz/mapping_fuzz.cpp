// Templates, column transforms, rename rules and row mapping over a random profile and a random
// grid. Patterns are drawn from a small alphabet that includes backtracking traps ("(a+)+$",
// "(a|aa)*b", look-behind), and cells from texts that spring them, so that every run must stay
// bounded whatever the user types.
// Links: tv_mapping
#include "mapping/field_template.h"
#include "mapping/icu_regex.h"
#include "mapping/rename_rule.h"
#include "mapping/map_rows.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tv;
using namespace tv::mapping;
using import::RowBuffer;

namespace {

// Aborts rather than using assert, so the checks also hold in release builds and libFuzzer keeps
// the input as a crash.
void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Pieces are joined without regard to syntax, so a "(" or a lone backslash may lack its partner.
// Users of these patterns must expect a failed compile.
constexpr const char *kPatternPieces[] = {
    "a", "b", "(", ")", "+", "*", "?", "|", "$", "^", ".", "\\d", "[0-9]", "[a-z]", "{2}", "{1,}",
    "(a+)+", "(a|aa)*", "(.*)*", "(?<=a)", "(?<!b)", "(?i)", "\\", "\\b", "\\s+", "é", "[", "]",
    "{", "}", "(?:", "\\1", "x*y*z*", "-", ",", "{3,}", "{0,2}", "++", "[^0-9]", "[]0-9]", "\\x{31}",
    "\\Q1\\E", "#",
};
constexpr const char *kCellPieces[] = {
    "a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "b", " ", "12/31/2024", "2024-02-29", "31/12/24",
    "-1,234.56", "1e5", "1e999999999", ".5", "USD", "", "\n", "\"", "{", "}", "é", "Straße", "x",
    "0", "00000000000000000000000000000000000000000001", "2/30/2023", "\xff", "123", "1a2", "\u0663",
};
constexpr const char *kHeaderNames[] = {
    "Date", "Amount", "Payee", "Memo", "Currency", " date ", "AMOUNT", "", "{Payee}", "a", "Straße",
};
constexpr const char *kTemplatePieces[] = {
    "{Payee}", "{Memo}", "{ date }", "{}", "{", "}", " - ", "{Nope}", "{a}", "{STRASSE}", "x", "{{",
};

// Joins 0 to most pieces, repeats allowed, so the result may be empty. N comes from the array's
// type, which keeps the index in range when pieces are added. Once the input is used up the
// provider returns the lower bound: count 0, empty text.
template <std::size_t N> std::string pick(FuzzedDataProvider &in, const char *const (&pieces)[N], std::size_t most) {
    std::string out;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, most);
    for (std::size_t i = 0; i < count; ++i) out += pieces[in.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
    return out;
}

QFXField field(FuzzedDataProvider &in) { return allQFXFields[in.ConsumeIntegralInRange<std::size_t>(0, allQFXFields.size() - 1)]; }

// Keys run from -1 to 5 whatever the grid's width, so rules may name a column that is not there. A
// key drawn twice gets its rules appended: three draws of column 2 with two rules each leave six.
ColumnTransforms transforms(FuzzedDataProvider &in) {
    ColumnTransforms out;
    const int columns = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < columns; ++i) {
        auto &rules = out[in.ConsumeIntegralInRange(-1, 5)];
        const int count = in.ConsumeIntegralInRange(0, 2);
        for (int r = 0; r < count; ++r)
            rules.push_back({pick(in, kPatternPieces, 6), pick(in, kCellPieces, 2)});
    }
    return out;
}

// Column numbers run from -1 to columns inclusive, one step outside the header at both ends: with
// 3 columns, -1 and 3 name no cell. A key drawn again replaces the earlier mapping or transforms.
MappingProfile profile(FuzzedDataProvider &in, int columns) {
    MappingProfile p;
    for (int c = 0; c < columns; ++c)
        if (in.ConsumeBool()) p.columnMappings[in.ConsumeIntegralInRange(-1, columns)] = field(in);
    p.accountSettings.currency = in.ConsumeBool() ? "USD" : pick(in, kCellPieces, 2);
    const int transformFields = in.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < transformFields; ++i) p.columnTransforms[field(in)] = transforms(in);
    if (in.ConsumeBool()) p.fieldTemplates[QFXField::payee] = pick(in, kTemplatePieces, 4);
    if (in.ConsumeBool()) p.fieldTemplates[QFXField::memo] = pick(in, kTemplatePieces, 4);
    const int rules = in.ConsumeIntegralInRange(0, 3);
    for (int r = 0; r < rules; ++r) {
        RenameRule rule;
        const int conditions = in.ConsumeIntegralInRange(0, 3);
        for (int c = 0; c < conditions; ++c) {
            RenameCondition condition;
            condition.columnIndex = in.ConsumeIntegralInRange(-1, columns);
            condition.headerName = pick(in, kHeaderNames, 1);
            condition.op = allRenameOperators[in.ConsumeIntegralInRange<std::size_t>(0, allRenameOperators.size() - 1)];
            // Chosen without looking at op, so a regex condition may hold plain cell text and the
            // other operators may hold pattern text.
            condition.value = in.ConsumeBool() ? pick(in, kPatternPieces, 6) : pick(in, kCellPieces, 3);
            condition.upperValue = pick(in, kCellPieces, 2);
            rule.conditions.push_back(std::move(condition));
        }
        rule.payeeTemplate = pick(in, kTemplatePieces, 3);
        rule.memoTemplate = pick(in, kTemplatePieces, 3);
        p.renameRules.push_back(std::move(rule));
    }
    return p;
}

} // namespace

// The order of the draws is the input's format: adding, dropping or moving one changes what saved
// inputs mean from there on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int columns = in.ConsumeIntegralInRange(0, 6);
    std::vector<std::string> header;
    for (int c = 0; c < columns; ++c) header.push_back(pick(in, kHeaderNames, 1));
    const RowBuffer headerRow(header);
    MappingProfile p = profile(in, columns);

    std::vector<RowBuffer> rows;
    const int rowCount = in.ConsumeIntegralInRange(0, 8);
    for (int r = 0; r < rowCount; ++r) {
        std::vector<std::string> cells;
        // A row may be empty, shorter than the header or one cell longer: under 3 header cells it
        // has 0 to 4.
        const int n = in.ConsumeIntegralInRange(0, columns + 1);
        for (int c = 0; c < n; ++c)
            cells.push_back(in.ConsumeBool() ? pick(in, kCellPieces, 3) : in.ConsumeRandomLengthString(64));
        rows.emplace_back(cells);
    }

    // Templates on their own: compile against the header, render each row.
    const std::string typed = in.ConsumeBool() ? pick(in, kTemplatePieces, 5) : in.ConsumeRandomLengthString(32);
    const auto compiled = compile(typed, QFXField::payee, headerRow);
    if (const auto *valid = std::get_if<ValidTemplate>(&compiled)) {
        check(bracesBalanced(typed), "a template with unbalanced braces compiled");
        // operator[] adds an empty payee entry when the profile has none, so p can change here,
        // before the copy below and the mapping run read it.
        const ColumnTransforms &fieldTransforms = p.columnTransforms[QFXField::payee];
        PreparedTransforms prepared(fieldTransforms);
        for (const auto &row : rows) (void)render(*valid, row.view(), prepared);
    }
    if (const auto *invalid = std::get_if<InvalidTemplate>(&compiled))
        check(!invalid->message.empty(), "an invalid template without a message");

    // Rename rules: editor messages and the live preview of each rule.
    FieldTransforms fieldTransforms(p.columnTransforms.begin(), p.columnTransforms.end());
    for (const auto &rule : p.renameRules) {
        (void)conditionIssues(rule, headerRow);
        (void)templateIssues(rule, headerRow);
        const auto preview = previewRows(rule, headerRow.view(), rows, fieldTransforms);
        check(preview.size() <= rows.size(), "preview with more rows than given");
    }
    for (const auto &row : rows) (void)firstMatch(p.renameRules, headerRow, row.view(), fieldTransforms);

    // The shortcuts of patterns anchored by a literal start or by "^(alternatives)" reject texts
    // without the matcher; wrapped in "(?:...)" a pattern means the same and takes no shortcut, so
    // both must answer alike on every cell neither gave up on (their budgets count different steps).
    std::vector<std::string> patterns;
    for (const auto &[field, columns] : p.columnTransforms)
        for (const auto &[column, rules] : columns)
            for (const auto &rule : rules) patterns.push_back(rule.pattern);
    for (const auto &rule : p.renameRules)
        for (const auto &condition : rule.conditions)
            if (condition.op == RenameOperator::regex) patterns.push_back(condition.value);
    for (const std::string &pattern : patterns) {
        // The length in bytes picks the case mode without spending input: "a" (1 byte) is matched
        // case-sensitively, "\d" (2 bytes) without regard to case.
        const bool caseInsensitive = pattern.size() % 2 == 0;
        auto fast = CompiledRegex::compile(pattern, caseInsensitive);
        auto plain = CompiledRegex::compile("(?:" + pattern + ")", caseInsensitive);
        auto fresh = CompiledRegex::compile(pattern, caseInsensitive, RegexMemo::always);
        // Wrapping can make a broken pattern valid: ")(" fails alone, but "(?:)()" compiles. Such
        // a pair cannot be compared, so both must have compiled. fresh and alone use the same text
        // and flag as fast, so its test stands for them too.
        if (!fast || !plain) continue;
        for (const auto &row : rows)
            for (const std::string_view cell : row.view()) {
                // gaveUp() is a running count, so only its change tells about this cell: 2 + 1
                // before and 3 after means both gave an answer, 4 means one gave up and the
                // results are not compared.
                const std::size_t gaveUpBefore = fast->gaveUp() + plain->gaveUp();
                const auto a = fast->find(cell);
                const auto b = plain->find(cell);
                if (fast->gaveUp() + plain->gaveUp() == gaveUpBefore)
                    check(a == b, "an anchored shortcut disagrees with the matcher");
                // Whether a pattern gives up on a cell depends on the cell alone, not on what the
                // matcher saw before.
                const std::size_t freshBefore = fresh->gaveUp();
                // alone is new for each cell, so its count is 1 exactly when this cell made it
                // give up. fresh has seen earlier cells and is judged by the step from
                // freshBefore, which must be read before its find. Results are compared even when
                // both gave up.
                auto alone = CompiledRegex::compile(pattern, caseInsensitive);
                check(alone->find(cell) == fresh->find(cell), "a match depends on the cells asked before");
                check((alone->gaveUp() == 1) == (fresh->gaveUp() == freshBefore + 1),
                      "giving up depends on the cells asked before");
            }
    }

    // The whole mapping run.
    MappingContext context;
    // A fixed year keeps a saved input giving the same result whenever it is run.
    context.currentYear = 2026;
    RegexGiveUps giveUps;
    context.giveUps = &giveUps;
    const auto mapped = mapRows(headerRow.view(), rows, p, p.accountSettings.currency, context);

    // The same rows on three threads, each row a part claimed by whichever thread is free: every
    // outcome, and the count of cells each pattern gave up on, as on one thread.
    if (!rows.empty()) {
        // One slot per row, sized beforehand: each part writes only its own slot, so the threads
        // need no lock. A slot left empty is a row without an outcome.
        std::vector<std::optional<MappedRow::Outcome>> outcomes(rows.size());
        RegexGiveUps threadedGiveUps;
        MappingContext threaded = context;
        // The copied context still points at giveUps; without its own counter this run would add
        // to the counts it is compared with.
        threaded.giveUps = &threadedGiveUps;
        // There are as many parts as rows, so the part number is the row number and the callback
        // ignores its last two arguments.
        detail::mapInParts(rows.size(), rows.size(), 3, headerRow.view(), p, p.accountSettings.currency, threaded,
                           [&](RowMapper &mapper, std::size_t part, std::size_t, std::size_t) {
                               outcomes[part] = mapper.outcome(rows[part].view());
                           });
        // next walks mapped while i walks the rows, since a row without an outcome has no entry
        // there. If row 1 of 3 has none, mapped must hold source rows 0 and 2, and next ends at 2.
        std::size_t next = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!outcomes[i]) continue;
            check(next < mapped.size() && mapped[next].sourceRowIndex == i, "threads map other rows");
            check(mapped[next].outcome == *outcomes[i], "threads map a row differently");
            ++next;
        }
        // The loop finds rows missing from mapped; this finds entries left over in it.
        check(next == mapped.size(), "threads map fewer rows");
        check(threadedGiveUps == giveUps, "threads give up on other cells");
    }
    check(mapped.size() <= rows.size(), "more mapped rows than data rows");
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        check(mapped[i].sourceRowIndex < rows.size(), "source row index out of range");
        if (i > 0) check(mapped[i - 1].sourceRowIndex < mapped[i].sourceRowIndex, "rows out of order");
        if (const auto *error = mapped[i].error()) check(!error->message.empty(), "an error without a message");
    }
    return 0;
}
