// Where a row's amount comes from: the amount column read with the profile's format, signed by an
// indicator column; or separate debit and credit columns; then the profile's sign flip. Rename
// rules' amount conditions read their cells with the same format.
#include "mapping/rename_rule.h"
#include "mapping/amount_options.h"
#include "mapping/map_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using import::RowBuffer;

// Maps small tables with mapRows and checks the signed amount or the error text that comes out.
// Most cases go through mapOne, which maps a single row and hands the outcome to outcomeText, so
// amounts and errors can share one column of expected strings. The tests build a profile and often
// change it between expectations, so later lines depend on the mappings and format set above them.
// The last test also calls the rename conditions directly before sending a rule through the
// mapper.
const MappingContext kContext{2026};

// Amounts and messages both become plain strings. Expected amounts are therefore written without
// trailing zeros: a cell of "25.00" is compared as "25".
std::string outcomeText(const MappedRow::Outcome &outcome) {
    if (const auto *t = std::get_if<Transaction>(&outcome)) return t->amount.toPlainString();
    return std::get<RowError>(outcome).message;
}

// The placeholder keeps a wrong number of rows from being indexed; it matches no expected string,
// so the comparison fails with readable text.
std::string mapOne(const MappingProfile &profile, const RowBuffer &header, const RowBuffer &row) {
    const auto rows = mapRows(header, std::vector<RowBuffer>{row}, profile, "USD", kContext);
    return rows.size() == 1 ? outcomeText(rows[0].outcome) : "<no row>";
}

TEST(AmountColumns, DebitAndCredit) {
    const RowBuffer header{"Date", "Payee", "Withdrawal", "Deposit"};
    MappingProfile p;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::debit}, {3, QFXField::credit}};
    // Needed for the cells with a dollar sign, which the default format refuses.
    p.amountFormat.currencySigns = true;
    struct Case {
        const char *debit;
        const char *credit;
        const char *expected;
    };
    // Zero and blank are different: two zeros give the amount 0, two blanks are an error. A blank
    // beside a filled cell is ignored, and a cell that cannot be read is quoted in the message as
    // written.
    const Case cases[] = {
        {"$103.00", "", "-103"},
        {"", "$20.00", "20"},
        {"-57.27", "", "-57.27"}, // a debit with its own minus is still money out
        {"0.00", "20.00", "20"},  // a zero on the other side counts as empty
        {"12.00", "0.00", "-12"},
        {"0.00", "0.00", "0"},
        {"12.00", "3.00", "Debit '12.00' and credit '3.00' are both filled"},
        {"", "", "Debit and credit are both empty"},
        {"12,00", "", "Could not parse amount '12,00'"},
        {"", "abc", "Could not parse amount 'abc'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.debit) + " | " + c.credit);
        EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", c.debit, c.credit}), c.expected);
    }
    // Only a debit column: a blank cell has nothing to read.
    p.columnMappings.erase(3);
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", "4.00", ""}), "-4");
    // The message is the same as with both columns, although only the debit column is mapped now.
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", "", ""}), "Debit and credit are both empty");
    // With an amount column as well, the amount column is read.
    p.columnMappings[3] = QFXField::amount;
    // Column 3 now holds the amount. The filled debit cell neither causes a "both filled" error
    // nor makes the 7.00 negative.
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", "4.00", "7.00"}), "7");
}

// The indicator alone decides the sign, and a minus in the amount cell is dropped: "-12,50" gives
// 12.5 with C and -12.5 with Debit, the same as "12,50" would.
TEST(AmountColumns, IndicatorColumnSignsTheAmount) {
    const RowBuffer header{"Date", "Payee", "Amount", "Kind"};
    MappingProfile p;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}, {3, QFXField::debitCreditIndicator}};
    p.amountFormat.decimalMark = DecimalMark::comma;
    struct Case {
        const char *amount;
        const char *kind;
        const char *expected;
    };
    const Case cases[] = {
        {"12,50", "D", "-12.5"},         {"12,50", "credit", "12.5"},
        {"-12,50", "C", "12.5"},         {"-12,50", "Debit", "-12.5"},
        {"1.234,00", " dr ", "-1234"},   {"12,50", "X", "Unknown debit/credit indicator 'X'"},
        {"12,50", "", "Missing debit/credit indicator"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.kind);
        EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", c.amount, c.kind}), c.expected);
    }
    // A profile's own words replace the built-in ones instead of adding to them, so D is unknown
    // afterwards. Letter case is still ignored: "af" matches "Af".
    p.amountFormat.debitWords = {"Af"};
    p.amountFormat.creditWords = {"Bij"};
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", "3,00", "af"}), "-3");
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", "3,00", "D"}), "Unknown debit/credit indicator 'D'");
}

// A card export's BillingAmountSign: "CR" for a credit, nothing for a charge.
TEST(AmountColumns, EmptyIndicatorMeansWhatTheProfileSays) {
    const RowBuffer header{"Date", "Payee", "Amount", "BillingAmountSign"};
    MappingProfile p;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}, {3, QFXField::debitCreditIndicator}};
    struct Case {
        EmptyIndicator meaning;
        const char *kind;
        const char *expected;
    };
    // The setting decides only for a blank cell, and spaces alone count as blank. A known word
    // keeps its own meaning, so CR stays a credit where blank means debit.
    const Case cases[] = {
        {EmptyIndicator::error, "", "Missing debit/credit indicator"},
        {EmptyIndicator::debit, "", "-25"},
        {EmptyIndicator::debit, "  ", "-25"},
        {EmptyIndicator::debit, "CR", "25"},
        {EmptyIndicator::credit, "", "25"},
        {EmptyIndicator::credit, "D", "-25"},
        {EmptyIndicator::debit, "X", "Unknown debit/credit indicator 'X'"}, // a word that is none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(toCode(c.meaning)) + " '" + c.kind + "'");
        p.amountFormat.emptyIndicator = c.meaning;
        EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Shop", "25.00", c.kind}), c.expected);
    }
}

TEST(AmountColumns, FlipSignTurnsEveryAmount) {
    const RowBuffer header{"Date", "Payee", "Amount", "Out", "In"};
    MappingProfile p;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    p.amountFormat.flipSign = true;
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Card", "36.33", "", ""}), "-36.33");
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Refund", "-5", "", ""}), "5");
    // Turning zero must not leave a minus sign: the text is "0", not "-0".
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Zero", "0.00", "", ""}), "0");
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {3, QFXField::debit}, {4, QFXField::credit}};
    // The flip comes after the debit has been signed: 4.00 becomes -4, then 4.
    EXPECT_EQ(mapOne(p, header, {"01/05/2024", "Card", "", "4.00", ""}), "4");
}

TEST(AmountColumns, RenameAmountConditionsReadCellsWithTheFormat) {
    const RowBuffer header{"Date", "Payee", "Amount"};
    AmountFormat comma;
    comma.decimalMark = DecimalMark::comma;
    comma.negativeTrailingMinus = true;
    // The bounds are text in the profile's format, like the cells. With a decimal comma they span
    // -10 to -1, so "4,20-" is inside as -4.2 and "4,20" is outside as a positive amount.
    RenameCondition between{Uuid::random(), 2, "Amount", RenameOperator::amountBetween, "-10,00", "-1"};
    RenameCondition equals{Uuid::random(), 2, "Amount", RenameOperator::amountEquals, "1.234,5", ""};
    struct Case {
        const RenameCondition *condition;
        const char *cell;
        const AmountFormat *format;
        bool matches;
    };
    const AmountFormat plain;
    // "1234.5" fails under the comma format because a point there separates thousands and needs
    // three digits after it.
    const Case cases[] = {
        {&between, "4,20-", &comma, true},  {&between, "-4,20", &comma, true}, {&between, "4,20", &comma, false},
        {&between, "-4,20", &plain, false}, // refused by the default reading, so no match
        {&equals, "1.234,50", &comma, true}, {&equals, "1 234,5", &comma, true}, {&equals, "1234.5", &comma, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(matches(*c.condition, RowBuffer{"01/05/2024", "Shop", c.cell}, *c.format), c.matches);
    }
    // The values typed into a condition read with the format too.
    RenameRule rule{Uuid::random(), "r", {between}, "Small", ""};
    EXPECT_TRUE(conditionIssues(rule, header, comma).empty());
    // Under the default format the comma in "-10,00" is not followed by three digits, so that
    // bound is no number. The message counts conditions from 1.
    EXPECT_EQ(conditionIssues(rule, header, plain),
              std::vector<std::string>{"Condition 1: amount is missing or not a number."});

    // Through the row mapper, with the profile's format.
    MappingProfile p;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    p.amountFormat = comma;
    p.renameRules = {rule};
    const auto rows = mapRows(header, std::vector<RowBuffer>{{"01/05/2024", "Shop", "4,20-"}}, p, "USD", kContext);
    ASSERT_EQ(rows.size(), 1u);
    // An error row has no transaction, so stop here before the pointer is followed below.
    ASSERT_NE(rows[0].transaction(), nullptr);
    // "Shop" is renamed only if the condition read "4,20-" as -4.2, which shows that the mapper
    // hands the profile's format to the rules.
    EXPECT_EQ(rows[0].transaction()->payee.view(), "Small");
    EXPECT_EQ(rows[0].transaction()->amount.toPlainString(), "-4.2");
}

} // namespace
} // namespace tv::mapping
