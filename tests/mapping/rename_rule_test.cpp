/*
 * Checks rename rules: conditions that test the cells of a row, and templates that write a new
 * payee and memo from it. The tests go from the inside out, first one condition against one row,
 * then a list of rules where the first match decides, then the messages for faulty conditions and
 * templates, the preview of a rule over many rows, and last the prepared form of a rule list. Two
 * helpers build conditions and rules, giving them random ids, so expected results take the id from
 * the rule itself.
 */
#include "mapping/rename_rule.h"

#include "base/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using base::Decimal;
using import::RowBuffer;

// The column counts from zero. An empty headerName means there is no name to compare, so
// conditionIssues then reports no differing header. The upper value matters to amountBetween alone
// in these tests.
RenameCondition condition(int column, RenameOperator op, std::string value, std::string upper = {},
                          std::string headerName = {}) {
    RenameCondition c;
    c.id = Uuid::random();
    c.columnIndex = column;
    c.headerName = std::move(headerName);
    c.op = op;
    c.value = std::move(value);
    c.upperValue = std::move(upper);
    return c;
}

// All rules share one name, so a result is tied to its rule by the random id; two rules with equal
// templates would still be told apart. Without a memo template the rule gives no memo.
RenameRule rule(std::vector<RenameCondition> conditions, std::string payee, std::string memo = {}) {
    RenameRule r;
    r.id = Uuid::random();
    r.name = "rule";
    r.conditions = std::move(conditions);
    r.payeeTemplate = std::move(payee);
    r.memoTemplate = std::move(memo);
    return r;
}

TEST(RenameConditionMatches, Table) {
    using Op = RenameOperator;
    // The closing "!" keeps "(a+)+$" from matching, while 64 letters can be split into groups in
    // 2^63 ways. A backtracking matcher that tried them all would not come back, so the search has
    // to give up, and giving up counts as no match.
    const std::string runaway = std::string(64, 'a') + "!";
    // Several rows guard rules that are easy to break. Bounds may come in either order, as 100 and
    // -50 do, and the sign counts, so -15 is not between 10 and 20. A cell is trimmed but a
    // pattern is not, so " atm" finds nothing in "  ATM  ". A blank value matches nothing, not
    // even a blank cell. Text that is no number makes an amount condition fail instead of counting
    // as zero, as "abc" against "0" shows.
    const struct {
        std::string name;
        RenameCondition condition;
        std::vector<std::string> row;
        bool matches;
    } cases[] = {
        {"contains", condition(1, Op::contains, "coffee"), {"", "Blue COFFEE Shop"}, true},
        {"startsWith", condition(1, Op::startsWith, "blue"), {"", "Blue COFFEE Shop"}, true},
        {"equals", condition(1, Op::equals, "blue coffee shop"), {"", "Blue COFFEE Shop"}, true},
        {"equals is whole text", condition(1, Op::equals, "Blue"), {"", "Blue COFFEE Shop"}, false},
        {"startsWith at start only", condition(1, Op::startsWith, "shop"), {"", "Blue COFFEE Shop"}, false},
        {"value and cell trimmed", condition(1, Op::equals, " blue "), {"", "\t BLUE \n"}, true},
        {"contains missing", condition(1, Op::contains, "tea"), {"", "Blue COFFEE Shop"}, false},
        {"blank value contains", condition(0, Op::contains, "  "), {"anything"}, false},
        {"blank value equals", condition(0, Op::equals, "  "), {"  "}, false},
        {"blank value regex", condition(0, Op::regex, "  "), {"anything"}, false},
        {"full case folding", condition(0, Op::contains, "STRASSE"), {"Hauptstraße 5"}, true},
        {"non-ASCII letters", condition(0, Op::startsWith, "café"), {"CAFÉ NOIR"}, true},
        {"accents not folded", condition(0, Op::contains, "cafe"), {"CAFÉ NOIR"}, false},
        {"ASCII needle in non-ASCII cell", condition(0, Op::contains, "noir"), {"CAFÉ NOIR"}, true},
        {"Kelvin sign folds to k", condition(0, Op::equals, "\u212Aiosk"), {"KIOSK"}, true},
        {"regex case-insensitive", condition(0, Op::regex, "^atm\\b"), {"ATM WITHDRAWAL 12"}, true},
        {"regex word boundary", condition(0, Op::regex, "^atm\\b"), {"ATMS"}, false},
        {"regex anywhere", condition(0, Op::regex, "w[a-z]+al"), {"ATM WITHDRAWAL"}, true},
        {"regex non-ASCII caseless", condition(0, Op::regex, "^über"), {"ÜBERWEISUNG"}, true},
        {"regex value untrimmed", condition(0, Op::regex, " atm"), {"  ATM  "}, false},
        {"regex cell trimmed", condition(0, Op::regex, "^atm$"), {"  ATM  "}, true},
        {"regex look-behind", condition(0, Op::regex, "(?<=card )1234"), {"Card 1234"}, true},
        {"regex uncompilable", condition(0, Op::regex, "("), {"("}, false},
        {"regex runaway", condition(0, Op::regex, "(a+)+$"), {runaway}, false},
        {"between low", condition(0, Op::amountBetween, "100", "-50"), {"-50"}, true},
        {"between zero", condition(0, Op::amountBetween, "100", "-50"), {"0"}, true},
        {"between high", condition(0, Op::amountBetween, "100", "-50"), {"100.00"}, true},
        {"between above", condition(0, Op::amountBetween, "100", "-50"), {"100.01"}, false},
        {"between symbol", condition(0, Op::amountBetween, "100", "-50"), {"$20"}, false},
        {"between signed", condition(0, Op::amountBetween, "10", "20"), {"-15"}, false},
        {"between bad upper", condition(0, Op::amountBetween, "10", "x"), {"10"}, false},
        {"equals grouped", condition(0, Op::amountEquals, "1,000"), {"1000.00"}, true},
        {"equals bad grouping", condition(0, Op::amountEquals, "1,000"), {"1,0000"}, false},
        {"equals bad value", condition(0, Op::amountEquals, "abc"), {"0"}, false},
        {"equals ignores upper", condition(0, Op::amountEquals, "5", "x"), {" 5.0 "}, true},
        {"column past row", condition(9, Op::contains, "a"), {"a", "a", "a", "a", "a"}, false},
        {"negative column", condition(-1, Op::contains, "a"), {"a"}, false},
        {"blank cell", condition(0, Op::regex, ".*"), {" \t "}, false},
        {"empty row", condition(0, Op::contains, "a"), {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matches(c.condition, RowBuffer(c.row)), c.matches);
    }
}

// "contains" on ASCII cells agrees with a plain search of the lower-cased cell, wherever the needle
// stands (the search looks at eight bytes at a time), for needles starting with a letter or not,
// in texts full of near misses in both cases.
TEST(RenameConditionMatches, ContainsAgreesWithPlainSearch) {
    // Thirteen characters, four of them an s in one case or the other, so beginnings of the
    // needles are frequent. The space also puts blanks at the ends of some cells, which brings
    // trimming into play.
    const std::string alphabet = "sStTaA. 9bBsS";
    // A fixed seed gives the same cells on every run, so a failure can be repeated. The sequence
    // runs on through all needles: adding one, or changing the number of trials, changes the cells
    // of those after it.
    std::uint32_t seed = 12345;
    // Relies on unsigned arithmetic wrapping at 2^32, which is well defined.
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Needles must be in lower case, because the plain search below lowers the cell and not the
    // needle.
    for (const std::string needle : {"starbucks", "st", "s", "sta", ".s", "9b", "ts.", "tatata"}) {
        for (int trial = 0; trial < 400; ++trial) {
            std::string cell;
            // Gives 1 to 40 characters, so a cell can be blank but not empty.
            const std::size_t length = 1 + next() % 40;
            for (std::size_t i = 0; i < length; ++i) cell += alphabet[next() % alphabet.size()];
            // The alphabet has no r, u, c or k, so "starbucks" could not turn up by chance; every
            // fifth trial plants it, 80 times for each needle. The + 1 lets it stand at the very
            // end too.
            if (trial % 5 == 0) cell.insert(next() % (cell.size() + 1), "StArBuCkS");
            std::string lowered = cell;
            // std::tolower needs a value that fits unsigned char, hence the inner cast.
            for (char &c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string trimmed(base::trim(lowered));
            SCOPED_TRACE(needle + " in '" + cell + "'");
            // The expected answer follows the rules of the table above: the cell is trimmed, and a
            // blank one does not match.
            EXPECT_EQ(matches(condition(0, RenameOperator::contains, needle), RowBuffer({cell})),
                      !trimmed.empty() && trimmed.find(needle) != std::string::npos);
        }
    }
}

TEST(FirstMatch, FirstMatchingRuleDecides) {
    const RowBuffer header{"Date", "Amount", "Description"};
    // The blanks around the description matter. The payee transform is anchored with "^POS", so it
    // can take effect only if the cell is trimmed before it is transformed.
    const RowBuffer row{"01/02/2024", "-12.50", "  POS 123 Coffee Shop "};
    const auto coffee = condition(2, RenameOperator::contains, "coffee");
    // Both fields read column 2 but change it differently: for the payee it becomes "Coffee Shop",
    // for the memo "POS 123 Coffee Store". A placeholder therefore gives a text that depends on
    // the template it stands in.
    const FieldTransforms transforms{{QFXField::payee, {{2, {{"^POS \\d+ ", ""}}}}},
                                     {QFXField::memo, {{2, {{"Shop", "Store"}}}}}};

    const auto first = rule({coffee}, "Cafe {Description}", "{description}");
    const auto second = rule({coffee}, "Second");
    // Both rules match, and the order of the list decides. "{description}" finds the column
    // "Description", so names in placeholders ignore case.
    EXPECT_EQ(firstMatch({first, second}, header, row, transforms),
              (RenameResult{first.id, "Cafe Coffee Shop", "POS 123 Coffee Store"}));

    // Conditions test the untransformed cell: the "POS" prefix is still there.
    const auto pos = rule({condition(2, RenameOperator::startsWith, "pos 123")}, "{Description}");
    // The same cell is thus read in two ways: raw for the condition, with "POS 123 " removed for
    // the template.
    EXPECT_EQ(firstMatch({pos}, header, row, transforms), (RenameResult{pos.id, "Coffee Shop", {}}));

    // Blank templates: a result without texts, and later rules are not tried.
    const auto blank = rule({coffee}, "  ", "");
    EXPECT_EQ(firstMatch({blank, second}, header, row, transforms), (RenameResult{blank.id, {}, {}}));

    // No conditions, a failing condition or an invalid template: the rule is passed over.
    const auto noConditions = rule({}, "None");
    // The first condition holds and the second does not, since -12.50 is not 12.50: all conditions
    // of a rule must hold.
    const auto failing = rule({coffee, condition(1, RenameOperator::amountEquals, "12.50")}, "Fail");
    const auto unknownColumn = rule({coffee}, "{Nope}");
    // The payee template is fine, but one invalid template rules out the whole rule; its good half
    // is not used.
    const auto badMemo = rule({coffee}, "Fine", "{");
    EXPECT_EQ(firstMatch({noConditions, failing, unknownColumn, badMemo, second}, header, row, transforms),
              (RenameResult{second.id, "Second", {}}));

    // A rendered empty text is still present.
    const auto emptyCell = rule({coffee}, "{Date}");
    // The Date cell is blank and so the payee is "", which differs from the missing text that a
    // blank template gives.
    EXPECT_EQ(firstMatch({emptyCell}, header, RowBuffer{"  ", "", "coffee"}, {}),
              (RenameResult{emptyCell.id, "", {}}));

    EXPECT_EQ(firstMatch({failing}, header, row, transforms), std::nullopt);
    EXPECT_EQ(firstMatch({}, header, row, transforms), std::nullopt);
}

TEST(ConditionIssues, Messages) {
    using Op = RenameOperator;
    // Padded and in capitals, to show that header names are compared trimmed and without regard to
    // case, and are quoted trimmed in the messages.
    const RowBuffer header{"Date", "Amount", "  DESCRIPTION ", "Details"};
    // Messages count conditions and columns from 1 while columnIndex counts from 0, so index 9 is
    // reported as column 10. For 2147483647 the sum no longer fits a 32-bit int and has to be
    // formed in a wider type. A column outside the file gives just that message, without a second
    // one about its name, and issues with the column come before those with the amounts.
    const struct {
        std::string name;
        std::vector<RenameCondition> conditions;
        std::vector<std::string> issues;
    } cases[] = {
        {"no conditions", {}, {"Add at least one condition."}},
        {"all good",
         {condition(2, Op::contains, "x", "", "Description"), condition(1, Op::amountEquals, "1,000"),
          condition(0, Op::regex, "^\\d+$", "", "")},
         {}},
        {"header differs",
         {condition(0, Op::contains, "x"), condition(3, Op::contains, "x", "", "Description")},
         {"Condition 2: column 4 is 'Details' here, not 'Description'."}},
        {"header quoted trimmed", {condition(2, Op::contains, "x", "", " Memo ")},
         {"Condition 1: column 3 is 'DESCRIPTION' here, not 'Memo'."}},
        {"column missing", {condition(9, Op::contains, "x", "", "Description")},
         {"Condition 1: column 10 is not in this file."}},
        {"negative column", {condition(-1, Op::contains, "x")}, {"Condition 1: column 0 is not in this file."}},
        {"blank value", {condition(0, Op::startsWith, "  ")}, {"Condition 1: value is empty."}},
        {"invalid regex", {condition(0, Op::regex, "(")}, {"Condition 1: invalid regular expression."}},
        {"blank regex", {condition(0, Op::regex, "")}, {"Condition 1: value is empty."}},
        {"amount bounds",
         {condition(1, Op::amountBetween, "$5", "(7)")},
         {"Condition 1: amount is missing or not a number.",
          "Condition 1: upper amount is missing or not a number."}},
        {"upper only", {condition(1, Op::amountBetween, "5", "")},
         {"Condition 1: upper amount is missing or not a number."}},
        {"amountEquals ignores upper", {condition(1, Op::amountEquals, "5", "x")}, {}},
        {"three messages, column first",
         {condition(7, Op::amountBetween, "", "", "Amount")},
         {"Condition 1: column 8 is not in this file.", "Condition 1: amount is missing or not a number.",
          "Condition 1: upper amount is missing or not a number."}},
        {"largest index", {condition(2147483647, Op::contains, "x")},
         {"Condition 1: column 2147483648 is not in this file."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conditionIssues(rule(c.conditions, ""), header), c.issues);
    }
}

// Issues come with the payee first and the memo second, and a blank template is not an issue.
TEST(TemplateIssues, InvalidTemplatesWithFullStop) {
    const RowBuffer header{"Date", "Description"};
    const auto any = condition(1, RenameOperator::contains, "x");
    EXPECT_EQ(templateIssues(rule({any}, "", "{}"), header),
              std::vector<std::string>{"Template for Memo (MEMO) has an empty {} placeholder."});
    EXPECT_EQ(templateIssues(rule({any}, "{Nope}", "{Description"), header),
              (std::vector<std::string>{"Template for Payee (NAME) references unknown column 'Nope'.",
                                        "Template for Memo (MEMO) has mismatched { } braces."}));
    // Blanks inside the braces and the case of the name do not matter, so this placeholder finds
    // "Description".
    EXPECT_EQ(templateIssues(rule({any}, "  ", "{ description }"), header), std::vector<std::string>{});
}

TEST(PreviewRows, SkipsBlankRowsAndKeepsIndexes) {
    const RowBuffer header{"Date", "Description"};
    // Rows 1 and 2 are left out of the preview, one with nothing but white space and one without
    // cells.
    const std::vector<RowBuffer> rows{
        RowBuffer{"d1", " Coffee Bar "}, RowBuffer{" ", "\t"}, RowBuffer{},
        RowBuffer{"d2", "Tea House"},    RowBuffer{"d3", "COFFEE"},
    };
    const FieldTransforms transforms{{QFXField::payee, {{1, {{" Bar", ""}}}}}};
    const auto coffee = rule({condition(1, RenameOperator::contains, "coffee")}, "{Description}!", "Memo");

    // The ids are positions in the rows passed in, so they jump from 0 to 3 over the skipped ones.
    // The cells are shown as they are in the file, while the payee is trimmed and transformed: "
    // Coffee Bar " loses " Bar" and gives "Coffee!".
    const std::vector<RenameRulePreviewRow> expected{
        {0, {"d1", " Coffee Bar "}, true, "Coffee!", "Memo"},
        {3, {"d2", "Tea House"}, false, {}, {}},
        {4, {"d3", "COFFEE"}, true, "COFFEE!", "Memo"},
    };
    EXPECT_EQ(previewRows(coffee, header, rows, transforms), expected);

    const import::SheetGrid grid("s", {{"Date", "Description"}, {"d1", " Coffee Bar "}, {}, {"d3", "COFFEE"}});
    const auto fromGrid = previewRows(coffee, header, grid.rowsFrom(1), transforms);
    ASSERT_EQ(fromGrid.size(), 2u);
    // Ids count from the first row handed over, not from the top of the grid: grid row 3, passed
    // from row 1 on, has id 2.
    EXPECT_EQ(fromGrid[1].id, 2u);
    EXPECT_EQ(fromGrid[1].payee, "COFFEE!");

    // An invalid template shows every row as not matching.
    for (const auto &preview : previewRows(rule(coffee.conditions, "{Nope}"), header, rows, transforms))
        EXPECT_FALSE(preview.matches);
}

// Prepared rules must answer as the plain function does, whatever rows they have seen before.
TEST(PreparedRenameRules, SameResultsRowAfterRow) {
    const RowBuffer header{"Date", "Amount", "Description"};
    const std::vector<RenameRule> rules{
        rule({condition(2, RenameOperator::regex, "^(pos|atm)\\b")}, "Card {Description}"),
        rule({condition(2, RenameOperator::contains, "straße")}, "Street"),
        rule({condition(1, RenameOperator::amountBetween, "-10", "10")}, "", "Small"),
    };
    // Rows 0 and 4 also lie within -10 to 10, so they would match the third rule if the first did
    // not come before it. Row 1 matches "straße" because ß folds to ss.
    const std::vector<RowBuffer> rows{
        RowBuffer{"d", "-5", "POS Bäckerei"}, RowBuffer{"d", "50", "HAUPTSTRASSE 1"},
        RowBuffer{"d", "5", "Other"},         RowBuffer{"d", "500", "Other"},
        RowBuffer{"d", "5", "atm 9"},
    };
    PreparedRenameRules prepared(rules, header, {});
    // The second round asks the same object again about the same rows, so anything it keeps
    // between calls must not change an answer.
    for (int round = 0; round < 2; ++round)
        for (const auto &row : rows) EXPECT_EQ(prepared.firstMatch(row), firstMatch(rules, header, row, {}));
    // Comparing the two forms would not notice both being wrong in the same way, so some results
    // are also checked against fixed values.
    EXPECT_EQ(prepared.firstMatch(rows[1])->payee, "Street");
    EXPECT_EQ(prepared.firstMatch(rows[2])->memo, "Small");
    EXPECT_EQ(prepared.firstMatch(rows[3]), std::nullopt);
    // A default-constructed object holds no rules and can still be asked; it finds no match.
    EXPECT_TRUE(PreparedRenameRules().empty());
    EXPECT_EQ(PreparedRenameRules().firstMatch(rows[0]), std::nullopt);
}

} // namespace
} // namespace tv::mapping
