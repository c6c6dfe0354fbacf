/*
 * Tests how checkBalances reads a statement's running balance and how BalanceColumn reads one
 * balance cell. The table tests write a statement as a list of Line values; statement() turns them
 * into rows, excluded ids and balances, and check() passes all three to checkBalances. Rows and
 * balances are matched by position, so their order must stay the same throughout. One set of cases
 * checks the closing balance, another the rows whose balance does not follow from the one before,
 * and a third test cuts the balances short.
 */
#include "mapping/balance_check.h"

#include "mapping/row_mapper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using base::Decimal;
using base::Uuid;

// One data row of a statement: its day of March 2024, its amount (none: an error row), its
// balance cell (none: blank) and whether the user excluded it.
struct Line {
    unsigned day;
    // Any text other than null must parse as a Decimal, because statement() dereferences the
    // parsed value unchecked.
    const char *amount;
    // The defaults let a case leave out the tail: {2, "-5"} is an included row with a blank
    // balance.
    const char *balance = nullptr;
    bool excluded = false;
};

// The three arguments of checkBalances. balances[i] belongs to rows[i], while excluded refers to
// rows by id.
struct Statement {
    std::vector<MappedRow> rows;
    RowDiagnostics::ExcludedIDs excluded;
    RowBalances balances;
};

// With year and month fixed, the day number alone decides which row of a case is later.
Day march(unsigned d) { return Day{std::chrono::sys_days{std::chrono::year{2024} / 3 / d}}; }

Statement statement(const std::vector<Line> &lines) {
    Statement s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        // Each row starts as an error and becomes a transaction only if the line has an amount, so
        // a null amount leaves the RowError in place.
        MappedRow row{Uuid::random(), i, RowError{"Could not parse date 'x'"}};
        if (line.amount != nullptr)
            row.outcome = Transaction{march(line.day), *Decimal::parse(line.amount), "Shop", "", "Shop", ""};
        // Ids are random, so the exclusion has to be recorded here, before row is moved from.
        if (line.excluded) s.excluded.insert(row.id);
        s.rows.push_back(std::move(row));
        // Pushed for blank cells and error rows too; skipping one would shift the later balances
        // onto the wrong rows.
        s.balances.push_back(line.balance ? Decimal::parse(line.balance) : std::nullopt);
    }
    return s;
}

// Rows are built one to one from the lines, so a row index in the result is also an index into the
// case's list.
BalanceCheck check(const std::vector<Line> &lines) {
    const Statement s = statement(lines);
    return checkBalances(s.rows, s.excluded, s.balances);
}

TEST(BalanceCheck, Closing_TheLatestDatedExportedRowWithABalance) {
    struct Case {
        const char *name;
        std::vector<Line> lines;
        std::optional<LedgerBalance> closing;
    };
    // Where two rows share the last day, the direction of the listing breaks the tie: 89 closes
    // both same-day cases, as the lower row when oldest come first and as the upper one when
    // newest do. The date outranks position, so a row of 4 March listed before one of 2 March
    // still closes.
    const Case cases[] = {
        {"oldest first", {{1, "-5", "95"}, {2, "-5", "90"}, {3, "10", "100"}}, LedgerBalance{Decimal(100), march(3)}},
        {"newest first", {{3, "10", "100"}, {2, "-5", "90"}, {1, "-5", "95"}}, LedgerBalance{Decimal(100), march(3)}},
        {"same last day, oldest first: the later row",
         {{1, "-5", "95"}, {3, "-5", "90"}, {3, "-1", "89"}}, LedgerBalance{Decimal(89), march(3)}},
        {"same last day, newest first: the upper row",
         {{3, "-1", "89"}, {3, "-5", "90"}, {1, "-5", "95"}}, LedgerBalance{Decimal(89), march(3)}},
        {"a late posting out of order", {{1, "-5", "95"}, {4, "-5", "90"}, {2, "-1", "89"}},
         LedgerBalance{Decimal(90), march(4)}},
        {"latest row without a balance", {{1, "-5", "95"}, {2, "-5", "90"}, {3, "10"}},
         LedgerBalance{Decimal(90), march(2)}},
        {"latest row excluded", {{1, "-5", "95"}, {2, "-5", "90"}, {3, "10", "100", true}},
         LedgerBalance{Decimal(90), march(2)}},
        {"latest row an error", {{1, "-5", "95"}, {2, "-5", "90"}, {3, nullptr, "100"}},
         LedgerBalance{Decimal(90), march(2)}},
        {"no balances", {{1, "-5"}, {2, "-5"}}, std::nullopt},
        {"every row excluded", {{1, "-5", "95", true}}, std::nullopt},
        {"no rows", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c.lines).closing, c.closing);
    }
}

TEST(BalanceCheck, RowsNotAddingUp_InTheOrderTheStatementRuns) {
    struct Case {
        const char *name;
        std::vector<Line> lines;
        // The first row with a balance has no predecessor to compare with, so three balances give
        // 2.
        std::size_t compared;
        std::size_t notAddingUp;
        // Smallest index in the listed order, excluded and error rows included; empty when
        // everything adds up.
        std::optional<std::size_t> first;
    };
    // A balance should equal the previous one plus the amounts since. A missed row breaks one
    // step: 95 - 5 is not 85, but 85 + 10 is 95. A wrong cell breaks two: 95 - 5 is not 91, and 91
    // + 10 is not 100. In the preview case the sums run upwards from the bottom row: 95 + 1 is not
    // 99 (index 1) and 99 + 1 is not 101 (index 0), so first is 0.
    const Case cases[] = {
        {"adds up, oldest first", {{1, "-5", "95"}, {2, "-5.50", "89.5"}, {3, "10.5", "100.00"}}, 2, 0, {}},
        {"adds up, newest first", {{3, "10.5", "100.00"}, {2, "-5.50", "89.5"}, {1, "-5", "95"}}, 2, 0, {}},
        {"same day, newest first", {{2, "-1", "89"}, {2, "-5", "90"}, {1, "-5", "95"}}, 2, 0, {}},
        {"wrong sign on every amount", {{1, "5", "95"}, {2, "5", "90"}, {3, "-10", "100"}}, 2, 2, 1},
        {"a missed row counts once", {{1, "-5", "95"}, {2, "-5", "85"}, {3, "10", "95"}}, 2, 1, 1},
        {"a wrong balance cell: that row and the next", {{1, "-5", "95"}, {2, "-5", "91"}, {3, "10", "100"}}, 2, 2, 1},
        {"rows without a balance add their amount", {{1, "-5", "95"}, {2, "-5"}, {2, "-2"}, {3, "10", "98"}}, 1, 0, {}},
        {"an excluded row is not in the statement", {{1, "-5", "95"}, {2, "-5", "90", true}, {3, "10", "100"}}, 1, 1, 2},
        {"an error row is not in the statement", {{1, "-5", "95"}, {2, nullptr, "90"}, {3, "10", "100"}}, 1, 1, 2},
        {"first as the preview lists rows, newest first",
         {{4, "1", "101"}, {3, "1", "99"}, {2, "-5", "95"}, {1, "-5", "100"}}, 3, 2, 0},
        {"one balance: nothing to compare", {{1, "-5"}, {2, "-5", "90"}}, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BalanceCheck found = check(c.lines);
        EXPECT_EQ(found.rowsCompared, c.compared);
        EXPECT_EQ(found.rowsNotAddingUp, c.notAddingUp);
        EXPECT_EQ(found.firstNotAddingUp, c.first);
    }
}

TEST(BalanceCheck, RowsPastTheBalancesHaveNone) {
    Statement s = statement({{1, "-5", "95"}, {2, "-5", "90"}});
    // Drops the second row's 90 but keeps the row, so the closing balance falls back to 95 on 1
    // March.
    s.balances.resize(1);
    const BalanceCheck found = checkBalances(s.rows, s.excluded, s.balances);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(found.closing, (LedgerBalance{Decimal(95), march(1)}));
    EXPECT_EQ(found.rowsCompared, 0u);
}

// Balances read from the rows as the mapper finds cells, with the profile's amount format; the
// sign flip of card exports that list purchases as positive applies to the balance too.
TEST(BalanceColumn, ReadsTheCellWithTheProfilesAmountFormat) {
    MappingProfile profile;
    profile.columnMappings = {{0, QFXField::date}, {1, QFXField::amount}, {2, QFXField::balance}};
    EXPECT_FALSE(BalanceColumn(MappingProfile{}).isMapped());
    const struct {
        import::RowBuffer row;
        bool currencySigns;
        bool flipSign;
        std::optional<Decimal> balance;
    } cases[] = {
        {{"03/01/2024", "-5", " 1,036.47 "}, false, false, Decimal(103647, -2)},
        {{"03/01/2024", "-5", "$1,036.47"}, false, false, std::nullopt},
        {{"03/01/2024", "-5", "$1,036.47"}, true, false, Decimal(103647, -2)},
        {{"03/01/2024", "5", "115.40"}, false, true, Decimal(-11540, -2)},
        {{"03/01/2024", "5", "0.00"}, false, true, Decimal(0)},
        {{"03/01/2024", "5", " "}, false, false, std::nullopt},
        {{"03/01/2024", "5"}, false, false, std::nullopt},
    };
    for (const auto &c : cases) {
        // The short row has no third cell, so its size is checked before indexing.
        SCOPED_TRACE(std::string(c.row.view().size() > 2 ? c.row.view()[2] : "<short>"));
        // The profile is shared by all cases, so both flags are set on each pass, before the
        // column is built from it; otherwise one case's setting would carry over to the next.
        profile.amountFormat.currencySigns = c.currencySigns;
        profile.amountFormat.flipSign = c.flipSign;
        const BalanceColumn column(profile);
        EXPECT_TRUE(column.isMapped());
        EXPECT_EQ(column.balanceOf(c.row), c.balance);
    }
}

} // namespace
} // namespace tv::mapping
