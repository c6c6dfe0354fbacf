/*
 * Checks how raw sheet rows become transactions, error rows or rows left out by a rule. The
 * helpers map and single feed rows through mapRows with a fixed header, profile and year, and
 * errorOf reduces an outcome to a text, so one table can hold failures and successes. For each
 * row, rules that skip come first, then date, amount, currency and a mapped balance, then payee
 * and memo, then the renaming rules; the first failure is the one reported. The later tests hold
 * runs with several threads, in parts or into a reused vector to the result of a plain run.
 */
#include "mapping/map_rows.h"
#include "mapping/rename_rule.h"

#include "base/clock.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using import::RowBuffer;

// A fixed current year, so that two-digit years read the same whenever the tests run.
const MappingContext kContext{2026};

// Expects a real calendar date: the conversion to sys_days does not reject a day past the month's
// end but counts on, so 2024-02-30 would become 2024-03-01.
Day ymd(int y, unsigned m, unsigned d) {
    return Day{std::chrono::sys_days{std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m},
                                                                 std::chrono::day{d}}}};
}

// The text must parse, as the result is dereferenced unchecked.
base::Decimal dec(const char *text) { return *base::Decimal::parse(text); }

// Date, Amount, Payee, Currency, Memo.
MappingProfile basicProfile() {
    MappingProfile p;
    // Maps column index to field. The sixth column of the header, Reference, stays unmapped; tests
    // use it as a balance, as a second payee or through a template placeholder.
    p.columnMappings = {{0, QFXField::date},
                        {1, QFXField::amount},
                        {2, QFXField::payee},
                        {3, QFXField::currency},
                        {4, QFXField::memo}};
    return p;
}

// Template placeholders are looked up by these names, not by the field names: the payee column is
// called Description and the memo column Notes.
const RowBuffer kHeader{"Date", "Amount", "Description", "Currency", "Notes", "Reference"};

// The profile and the account currency have defaults, so a test names only what it changes.
std::vector<MappedRow> map(const std::vector<RowBuffer> &rows,
                           const MappingProfile &profile = basicProfile(),
                           std::string_view currency = "USD") {
    return mapRows(kHeader, rows, profile, currency, kContext);
}

// Maps one row alone, which also means that an ambiguous date is judged without any neighbours. A
// result of no row, as a blank one gives, is turned into the error "<0 rows>" so that tables can
// expect it.
MappedRow::Outcome single(const RowBuffer &row, const MappingProfile &profile = basicProfile()) {
    const auto rows = map({row}, profile);
    if (rows.size() != 1) return RowError{"<" + std::to_string(rows.size()) + " rows>"};
    return rows[0].outcome;
}

// Any outcome that is not an error gives "<transaction>", a row left out by a rule included; tests
// of skipping rules therefore look at leftOut() first.
std::string errorOf(const MappedRow::Outcome &outcome) {
    const auto *e = std::get_if<RowError>(&outcome);
    return e ? e->message : "<transaction>";
}

TEST(RowMapper, ErrorsAndTheirOrder) {
    struct Case {
        RowBuffer row;
        const char *message;
    };
    // The quoted cell text is the trimmed one, as " 13.13.2024 " shows. A row that ends before a
    // mapped column is treated like one with a blank cell there. Parentheses and a dollar sign are
    // refused under the default amount format.
    const Case cases[] = {
        {{"", "1.00", "Shop"}, "Missing or unmapped date"},
        {{" \t"}, "<0 rows>"}, // blank row: skipped, no message
        {{"2024/13/04", "1.00"}, "Could not parse date '2024/13/04'"},
        {{" 13.13.2024 ", "1.00"}, "Could not parse date '13.13.2024'"},
        {{"02/30/2024", "1.00"}, "Could not parse date '02/30/2024'"},
        {{"01/05/2024"}, "Missing or unmapped amount"},
        {{"01/05/2024", "  "}, "Missing or unmapped amount"},
        {{"01/05/2024", " (12.50) "}, "Could not parse amount '(12.50)'"},
        {{"01/05/2024", "$1,012.50"}, "Could not parse amount '$1,012.50'"},
        {{"01/05/2024", "1e999999999"}, "Could not parse amount '1e999999999'"},
        {{"01/05/2024", "1.00", "Shop", "EUR"},
         "Currency 'EUR' does not match account currency 'USD'"},
        // First failure wins: date before amount before currency.
        {{"bad", "bad", "Shop", "EUR"}, "Could not parse date 'bad'"},
        {{"bad", "1.00", "Shop", "EUR"}, "Could not parse date 'bad'"},
        {{"01/05/2024", "x", "Shop", "EUR"}, "Could not parse amount 'x'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf(single(c.row)), c.message);
    }
}

// The window words an error from its kind and values: they are the message's own pieces, a cell
// holding the message's words included.
TEST(RowMapper, ErrorsCarryTheirKindAndValues) {
    // Has separate debit and credit columns in place of one amount, which brings in two more
    // errors: both cells filled and both empty.
    MappingProfile debitCredit;
    debitCredit.columnMappings = {{0, QFXField::date}, {1, QFXField::debit}, {2, QFXField::credit}};
    MappingProfile memoTemplate = basicProfile();
    memoTemplate.fieldTemplates[QFXField::memo] = "{Nope}";
    using K = RowErrorKind;
    // The profile is held by reference. Initializing the aggregate with braces extends the life of
    // a basicProfile() temporary to that of the array; a constructor or parentheses would leave
    // the reference dangling.
    const struct {
        RowBuffer row;
        const MappingProfile &profile;
        K kind;
        // The pieces of the message, empty where the kind has fewer than two. The cell that
        // contains the message's own words shows why they are kept apart: cutting them out of the
        // finished text would yield "E" instead of the whole cell.
        const char *first, *second;
        // The value ignore means that the error concerns no particular field; only the template
        // case names one.
        QFXField field;
    } cases[] = {
        {{"", "1.00"}, basicProfile(), K::dateMissing, "", "", QFXField::ignore},
        {{"bad", "1.00"}, basicProfile(), K::dateUnreadable, "bad", "", QFXField::ignore},
        {{"01/05/2024", "-4,50x"}, basicProfile(), K::amountUnreadable, "-4,50x", "", QFXField::ignore},
        {{"01/05/2024", "1.00", "Shop", "EUR"}, basicProfile(), K::currencyMismatch, "EUR", "USD", QFXField::ignore},
        {{"01/05/2024", "1.00", "Shop", "E' does not match account currency 'R"}, basicProfile(),
         K::currencyMismatch, "E' does not match account currency 'R", "USD", QFXField::ignore},
        {{"01/05/2024", "1", "n/a"}, debitCredit, K::amountUnreadable, "n/a", "", QFXField::ignore},
        {{"01/05/2024", "1", "2"}, debitCredit, K::debitAndCreditFilled, "1", "2", QFXField::ignore},
        {{"01/05/2024", "", ""}, debitCredit, K::debitAndCreditEmpty, "", "", QFXField::ignore},
        {{"01/05/2024", "1.00", "Shop"}, memoTemplate, K::templateUnknownColumn, "Nope", "", QFXField::memo},
    };
    for (const auto &c : cases) {
        const auto outcome = single(c.row, c.profile);
        SCOPED_TRACE(errorOf(outcome));
        const auto *error = std::get_if<RowError>(&outcome);
        // Ends the test on a missing error, since the lines below dereference the pointer.
        ASSERT_NE(nullptr, error);
        EXPECT_EQ(c.kind, error->kind);
        EXPECT_EQ(c.field, error->field);
        // Wrapped in a string_view so that characters are compared and not addresses.
        EXPECT_EQ(std::string_view(c.first), error->values()[0]);
        EXPECT_EQ(std::string_view(c.second), error->values()[1]);
    }
}

// The balance cell is read only when a balance column is mapped, with the profile's amount
// format, after the currency; a blank one is a row without a balance.
TEST(RowMapper, BalanceColumn_UnreadableCellIsAnErrorOnlyWhenMapped) {
    MappingProfile withBalance = basicProfile();
    // Column 5 is the one headed Reference; mapping it to balance is the only difference from the
    // basic profile, so the same "n/a" cell is harmless in the first case and an error in the
    // second.
    withBalance.columnMappings[5] = QFXField::balance;
    MappingProfile dollars = withBalance;
    // The one amount format serves both columns, so allowing currency signs lets the balance
    // "$1,012.50" through as well.
    dollars.amountFormat.currencySigns = true;
    const struct {
        RowBuffer row;
        const MappingProfile &profile;
        const char *message;
    } cases[] = {
        {{"01/05/2024", "1.00", "Shop", "USD", "", "n/a"}, basicProfile(), "<transaction>"},
        {{"01/05/2024", "1.00", "Shop", "USD", "", "n/a"}, withBalance, "Could not parse balance 'n/a'"},
        {{"01/05/2024", "1.00", "Shop", "USD", "", " $1,012.50 "}, withBalance, "Could not parse balance '$1,012.50'"},
        {{"01/05/2024", "1.00", "Shop", "USD", "", "$1,012.50"}, dollars, "<transaction>"},
        {{"01/05/2024", "1.00", "Shop", "USD", "", "  "}, withBalance, "<transaction>"},
        {{"01/05/2024", "1.00", "Shop", "USD"}, withBalance, "<transaction>"},
        // After the amount and the currency.
        {{"01/05/2024", "1.00", "Shop", "EUR", "", "n/a"}, withBalance,
         "Currency 'EUR' does not match account currency 'USD'"},
        {{"01/05/2024", "x", "Shop", "USD", "", "n/a"}, withBalance, "Could not parse amount 'x'"},
    };
    // For a good row errorOf gives "<transaction>", so the table also proves that a blank or
    // absent balance cell is accepted.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf(single(c.row, c.profile)), c.message);
    }
}

TEST(RowMapper, GoodRows_DatesAmountsAndCurrency) {
    struct Case {
        RowBuffer row;
        Day date;
        const char *amount;
    };
    // Each row is mapped alone, so its own date settles the order: 13/04 can only be day first,
    // 04/13 only month first, and 03/04, which could be both, is read month first as March 4. A
    // comma followed by three digits groups thousands, so "1,234" is 1234. The currency cell
    // matches in any case, and a blank one is no mismatch.
    const Case cases[] = {
        {{"13/04/2024", "1,234.56"}, ymd(2024, 4, 13), "1234.56"},
        {{"04/13/2024", "-45.10"}, ymd(2024, 4, 13), "-45.1"},
        {{"2024-04-13", "12.50 USD"}, ymd(2024, 4, 13), "12.5"},
        {{"03/04/2024", "1,234"}, ymd(2024, 3, 4), "1234"},
        {{"12/5/2024", "+0.75"}, ymd(2024, 12, 5), "0.75"},
        {{"6/12/15", "1"}, ymd(2015, 6, 12), "1"}, // two-digit year: century window
        {{"1/5/2024", "1", "", "usd"}, ymd(2024, 1, 5), "1"},
        {{"1/5/2024", "1", "", "  "}, ymd(2024, 1, 5), "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        const auto outcome = single(c.row);
        const auto *t = std::get_if<Transaction>(&outcome);
        // On failure the message of the error row is printed, which tells why no transaction came
        // out.
        ASSERT_NE(t, nullptr) << errorOf(outcome);
        EXPECT_EQ(t->date, c.date);
        // Compares values, not spellings, so an expected "-45.1" matches the cell "-45.10".
        EXPECT_EQ(t->amount, dec(c.amount));
    }
}

TEST(RowMapper, ReadAmount_Table) {
    struct Case {
        const char *text;
        const char *expected; // nullptr: fails
    };
    // An exponent without digits is passed over, so "1e" is 1 and "2e+" is 2. The limit of 100
    // digits counts the number written out: 1e99 is a 1 with 99 zeros and just fits, 1e100 is one
    // digit too long; 1e-99 is a zero and 99 decimals and fits, 1e-100 does not.
    const Case cases[] = {
        {"1,234.56", "1234.56"}, {"-45.10", "-45.1"},  {"12.50 USD", "12.5"},
        {"+0.75", "0.75"},       {"12.", "12"},
        {"1e3", "1000"},         {"1E-2", "0.01"},     {"1e", "1"},
        {"2e+", "2"},            {"-0", "0"},
        {"(12.50)", nullptr},    {"$12.50", nullptr},  {".5", "0.5"}, // no digit before the point
        {"", nullptr},           {"-", nullptr},       {"CR 12", nullptr},
        // Read without a word before, these would now be wrong numbers (see amount_reader.h).
        {"12.50 CR", nullptr},   {"1.234,56", nullptr}, {" , 5 ", nullptr}, {"12.50-", nullptr},
        // Plain text capped at 100 digits.
        {"1e99", "1e99"},        {"1e100", nullptr},   {"-1e-99", "-1e-99"},
        {"1e-100", nullptr},     {"1e999999999", nullptr}, {"1e-999999999", nullptr},
        {"1e99999999999", nullptr},
        // Around the int64 coefficient: 18 significant digits, 19, leading and trailing zeros.
        {"-999999999999999999", "-999999999999999999"}, {"9999999999999999999", "9999999999999999999"},
        {"0000000000000000000012.5", "12.5"},             {"1.10000000000000000000", "1.1"},
        {"-9223372036854775808", "-9223372036854775808"}, {"-0.00", "0"},
    };
    // 99 digits before the point and one after it make exactly 100; the sign does not count.
    const std::string hundredDigits = "-1" + std::string(98, '0') + ".5";
    // About two hundred written digits that amount to 1: leading zeros and zeros at the end of the
    // fraction do not count towards the limit.
    const std::string zerosAround = "000" + std::string(98, '0') + "1." + std::string(99, '0');
    // Zeros before the point do count, as they are part of the value: a 1 and 100 zeros make 101
    // digits.
    const std::string hundredOneDigits = "1" + std::string(100, '0');
    const std::string tinyFraction = "0." + std::string(99, '0') + "1"; // 101 digits in plain text
    // Long written numbers without exponent: the digits of their plain text count, not the zeros.
    const Case written[] = {{hundredDigits.c_str(), hundredDigits.c_str()},
                            {zerosAround.c_str(), "1"},
                            {hundredOneDigits.c_str(), nullptr},
                            {tinyFraction.c_str(), nullptr}};
    // The two tables differ in length and thus in type; as spans they fit into one list. The
    // entries of the first point into the strings above, which must outlive the loop.
    for (const auto &table : {std::span<const Case>(written), std::span<const Case>(cases)})
        for (const auto &c : table) {
            SCOPED_TRACE(c.text);
            const auto amount = readAmount(c.text);
            // A null expectation means that the text must be refused, not read as zero.
            if (!c.expected) {
                EXPECT_FALSE(amount.has_value());
            } else {
                ASSERT_TRUE(amount.has_value());
                EXPECT_EQ(*amount, dec(c.expected));
            }
        }
}

TEST(RowMapper, CellText_FirstColumnInsideTheRowDecides) {
    // Column -1 lies outside every row and is passed over, so column 2 is the first that decides
    // for the payee.
    const ColumnList columns{{-1, QFXField::payee}, {2, QFXField::payee}, {5, QFXField::payee},
                             {9, QFXField::memo}};
    const RowBuffer shortRow{"a", "b", "  ", "d"};
    EXPECT_EQ(cellText(QFXField::payee, columns, shortRow), std::nullopt); // blank: no fallback
    // Six cells, so column 5 is inside the row too, yet the lower column 2 still wins and its text
    // comes back trimmed.
    const RowBuffer row{"a", "b", " Shop ", "d", "e", "Other"};
    EXPECT_EQ(cellText(QFXField::payee, columns, row), "Shop");
    EXPECT_EQ(cellText(QFXField::memo, columns, row), std::nullopt); // beyond the row
    EXPECT_EQ(cellText(QFXField::date, columns, row), std::nullopt); // not mapped
}

TEST(RowMapper, BlankRowsSkipped_IndexesKeepGaps) {
    EXPECT_TRUE(map({}).empty());
    // A row without cells and one with only white space, a line break included, are both blank.
    EXPECT_TRUE(map({RowBuffer{}, RowBuffer{" ", "\n"}}).empty());
    const auto rows = map({RowBuffer{}, RowBuffer{"1/5/2024", "1"}, RowBuffer{"", " "},
                           RowBuffer{"bad", "1"}});
    ASSERT_EQ(rows.size(), 2u);
    // The index is the position in the input, counted with the skipped rows. The position in the
    // result is therefore no way back to the sheet row; only sourceRowIndex is.
    EXPECT_EQ(rows[0].sourceRowIndex, 1u);
    EXPECT_EQ(rows[1].sourceRowIndex, 3u);
}

TEST(RowMapper, UnmappedOrOutOfRangeColumns) {
    MappingProfile noDate = basicProfile();
    noDate.columnMappings.erase(0);
    EXPECT_EQ(errorOf(single({"1/5/2024", "1"}, noDate)), "Missing or unmapped date");

    MappingProfile farDate = basicProfile();
    // Column 7 exists only in the second row, which has eight cells. Whether a mapped column is
    // there is decided row by row, so the first row fails and the second is mapped.
    farDate.columnMappings = {{7, QFXField::date}, {1, QFXField::amount}};
    const auto rows = map({RowBuffer{"x", "1", "", "", ""},
                           RowBuffer{"x", "1", "", "", "", "", "", "1/5/2024"}},
                          farDate);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(errorOf(rows[0].outcome), "Missing or unmapped date");
    EXPECT_NE(rows[1].transaction(), nullptr);

    MappingProfile ignored = basicProfile();
    // A column mapped to ignore counts as not mapped at all, so the readable date in it is not
    // used.
    ignored.columnMappings[0] = QFXField::ignore;
    EXPECT_EQ(errorOf(single({"1/5/2024", "1"}, ignored)), "Missing or unmapped date");
}

TEST(RowMapper, PayeeAndMemo_FromColumnsWithFallbacks) {
    // With neither a payee nor a memo column both texts stay empty: the memo falls back to the
    // payee, which has nothing to give.
    MappingProfile noTexts = basicProfile();
    noTexts.columnMappings.erase(2);
    noTexts.columnMappings.erase(4);
    auto outcome = single({"1/5/2024", "1", "Shop", "", "Note"}, noTexts);
    EXPECT_EQ(std::get<Transaction>(outcome).payee, "");
    EXPECT_EQ(std::get<Transaction>(outcome).memo, "");

    // The text "Note" sits in a column that is no longer mapped, so it plays no part and the memo
    // takes the trimmed payee.
    MappingProfile noMemo = basicProfile();
    noMemo.columnMappings.erase(4);
    outcome = single({"1/5/2024", "1", " Shop ", "", "Note"}, noMemo);
    EXPECT_EQ(std::get<Transaction>(outcome).memo, "Shop");

    // Blank memo cell: the memo takes the payee too.
    outcome = single({"1/5/2024", "1", "Shop", "", " "});
    EXPECT_EQ(std::get<Transaction>(outcome).memo, "Shop");

    // Two payee columns: the lower index decides, even when blank.
    MappingProfile twoPayees = basicProfile();
    // Mapping Reference to payee as well leaves two payee columns, 2 and 5. Column 2 is inside the
    // row and blank, so the payee is empty although column 5 has a text.
    twoPayees.columnMappings[5] = QFXField::payee;
    outcome = single({"1/5/2024", "1", " ", "", "", "Other"}, twoPayees);
    EXPECT_EQ(std::get<Transaction>(outcome).payee, "");
}

// Control characters in cells never reach NAME or MEMO: each run becomes one space, the same in
// the texts the preview shows, the pre-rename texts the FITIDs hash and the texts written.
TEST(RowMapper, ControlCharactersInPayeeAndMemo_EachRunBecomesASpace) {
    using namespace std::string_literals;
    // The NUL is added as a single char, because a literal holding one would be cut off there when
    // made into a string. The others are a CR LF pair, a tab, an escape, and a delete followed by
    // the two-byte UTF-8 form of U+009B.
    const std::string hostile = "Caf"s + '\0' + "e\r\nLuna\tBar\x1B[31m end\x7F\xC2\x9B!";
    // One space per run, not per character: CR LF becomes one space, and so do the delete and the
    // two-byte control before the "!". The printable rest of the escape sequence, "[31m", stays.
    const std::string spaced = "Caf e Luna Bar [31m end !";

    // Straight from the columns, the memo falling back to the payee.
    auto outcome = single({"1/5/2024", "1", hostile, "", "note\x07x"});
    EXPECT_EQ(std::get<Transaction>(outcome).payee, spaced);
    EXPECT_EQ(std::get<Transaction>(outcome).originalPayee, spaced);
    EXPECT_EQ(std::get<Transaction>(outcome).memo, "note x");
    EXPECT_EQ(std::get<Transaction>(outcome).originalMemo, "note x");
    MappingProfile noMemo = basicProfile();
    noMemo.columnMappings.erase(4);
    outcome = single({"1/5/2024", "1", hostile}, noMemo);
    EXPECT_EQ(std::get<Transaction>(outcome).memo, spaced);

    // From templates, whose literal text may hold them too.
    MappingProfile templated = basicProfile();
    templated.fieldTemplates[QFXField::payee] = "{Description}\t|{Reference}";
    templated.fieldTemplates[QFXField::memo] = "{Notes}";
    // The last literal is split because a hex escape takes all hex digits that follow: written
    // together, the 1 would become part of the escape.
    outcome = single({"1/5/2024", "1", hostile, "", "a\nb", "R\x1B" "1"}, templated);
    EXPECT_EQ(std::get<Transaction>(outcome).payee, spaced + " |R 1");
    EXPECT_EQ(std::get<Transaction>(outcome).originalMemo, "a b");

    // From a rename rule: its result is spaced, the originals stay as mapped.
    MappingProfile renamed = basicProfile();
    RenameRule rule;
    rule.id = base::Uuid::random();
    // The search ignores case, so "luna" finds "Luna" in the cell.
    rule.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::contains, "luna", ""}};
    rule.payeeTemplate = "Luna\n{Notes}";
    rule.memoTemplate = "{Description}";
    renamed.renameRules = {rule};
    // The line break in the rule's template and the escape in the Notes cell both become spaces,
    // which gives "Luna x y"; the original memo has only its own escape replaced.
    outcome = single({"1/5/2024", "1", hostile, "", "x\x1By"}, renamed);
    EXPECT_EQ(std::get<Transaction>(outcome).payee, "Luna x y");
    EXPECT_EQ(std::get<Transaction>(outcome).memo, spaced);
    EXPECT_EQ(std::get<Transaction>(outcome).originalPayee, spaced);
    EXPECT_EQ(std::get<Transaction>(outcome).originalMemo, "x y");
    // The rule's own preview shows what the mapper makes.
    const auto preview = previewRows(rule, kHeader, std::vector<RowBuffer>{{"1/5/2024", "1", hostile, "", "x\x1By"}},
                                     renamed.columnTransforms);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0].payee, "Luna x y");
    EXPECT_EQ(preview[0].memo, spaced);

    // Texts without any are kept byte for byte, other characters included.
    outcome = single({"1/5/2024", "1", "  Caf\xC3\xA9 \xC2\xA0 \xE2\x82\xAC ", "", "n"});
    // The outer spaces are trimmed, the inner ones are not. The no-break space begins with the
    // same byte as the control U+009B above but must stay, so single bytes cannot decide what a
    // control character is.
    EXPECT_EQ(std::get<Transaction>(outcome).payee, "Caf\xC3\xA9 \xC2\xA0 \xE2\x82\xAC");
}

TEST(RowMapper, Templates_RenderWithTransformsOrFailEveryGoodRow) {
    MappingProfile p = basicProfile();
    // A placeholder finds its column whatever its case and with spaces inside the braces, so "{
    // description }" means Description.
    p.fieldTemplates[QFXField::payee] = "{ description } ref {Reference}";
    // Clean-ups are kept by field and then by column, as pairs of pattern and replacement. The
    // pattern is anchored at the start, so it can only match after the cell's leading spaces are
    // gone: "  POS   Coffee Shop " gives "Coffee Shop".
    p.columnTransforms[QFXField::payee][2] = {{"^POS\\s+", ""}};
    auto outcome = single({"1/5/2024", "1", "  POS   Coffee Shop ", "", "Note", "R1"}, p);
    const auto &t = std::get<Transaction>(outcome);
    EXPECT_EQ(t.payee, "Coffee Shop ref R1");
    // The original payee is what the template made, before any rename rule, not the bare cell.
    EXPECT_EQ(t.originalPayee, "Coffee Shop ref R1");
    EXPECT_EQ(t.memo, "Note");

    // Transforms never touch a field read straight from its column.
    MappingProfile direct = basicProfile();
    direct.columnTransforms[QFXField::payee][2] = {{"^POS\\s+", ""}};
    outcome = single({"1/5/2024", "1", "POS Shop"}, direct);
    EXPECT_EQ(std::get<Transaction>(outcome).payee, "POS Shop");

    // A blank placeholder column renders empty, not an error.
    MappingProfile blankColumn = basicProfile();
    blankColumn.fieldTemplates[QFXField::payee] = "{Reference}";
    outcome = single({"1/5/2024", "1", "Shop", "", "", " "}, blankColumn);
    EXPECT_EQ(std::get<Transaction>(outcome).payee, "");

    // Both templates are broken, and the payee's error is the one reported.
    MappingProfile unknown = basicProfile();
    unknown.fieldTemplates[QFXField::payee] = "{Nope}";
    unknown.fieldTemplates[QFXField::memo] = "{}";
    // Only the first row is good enough to reach the templates; the bad date and the wrong
    // currency of the others are reported in their place.
    const auto rows = map({RowBuffer{"1/5/2024", "1"}, RowBuffer{"bad", "1"},
                           RowBuffer{"1/5/2024", "1", "", "EUR"}},
                          unknown);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(errorOf(rows[0].outcome), "Template for Payee (NAME) references unknown column 'Nope'");
    EXPECT_EQ(errorOf(rows[1].outcome), "Could not parse date 'bad'");
    EXPECT_EQ(errorOf(rows[2].outcome), "Currency 'EUR' does not match account currency 'USD'");

    MappingProfile badMemo = basicProfile();
    badMemo.fieldTemplates[QFXField::memo] = "{}";
    EXPECT_EQ(errorOf(single({"1/5/2024", "1"}, badMemo)),
              "Template for Memo (MEMO) has an empty {} placeholder");
}

// A payee or memo past the length limit is the row's error, however it is made: the limit counts
// characters, not bytes, and a rendering stops once past it (a template of many placeholders on
// long cells costs no more than the limit).
TEST(RowMapper, FieldLength_PastTheLimitIsTheRowsErrorNamingTheField) {
    MappingContext context = kContext;
    // A limit of six keeps the examples short: "ab" and "cde" joined by the hyphen make exactly
    // six characters, "cdef" makes seven.
    context.limits.fieldCharacters = 6;
    // Does what single does, but with the lowered limit, which the shared context must not carry
    // into other tests.
    const auto outcomeOf = [&](const RowBuffer &row, const MappingProfile &profile) {
        const auto rows = mapRows(kHeader, std::vector<RowBuffer>{row}, profile, "USD", context);
        return rows.size() == 1 ? rows[0].outcome : MappedRow::Outcome{RowError{"<no row>"}};
    };
    MappingProfile templated = basicProfile();
    templated.fieldTemplates[QFXField::payee] = "{Description}-{Reference}";
    MappingProfile manyPlaceholders = basicProfile();
    // If each placeholder were rendered, the 18 characters of the long description would add up to
    // 9000; the limit is passed within the first one.
    for (int i = 0; i < 500; ++i) manyPlaceholders.fieldTemplates[QFXField::payee] += "{Description}";
    MappingProfile memoTemplate = basicProfile();
    // The cell "Note" has four characters and would fit, but twice it makes eight: the limit
    // applies to the rendered text, not to the cells.
    memoTemplate.fieldTemplates[QFXField::memo] = "{Notes}{Notes}";
    MappingProfile literal = basicProfile();
    literal.fieldTemplates[QFXField::payee] = std::string(100'000, 'x');
    const std::string payeeTooLong = "Payee (NAME) is longer than 6 characters";
    const std::string memoTooLong = "Memo (MEMO) is longer than 6 characters";
    const struct {
        const char *name;
        RowBuffer row;
        const MappingProfile &profile;
        std::string error; // empty: a transaction
    } cases[] = {
        {"column text at the limit", {"1/5/2024", "1", "Shop12", "", "Note"}, basicProfile(), ""},
        {"column text past it", {"1/5/2024", "1", "Shop123", "", "Note"}, basicProfile(), payeeTooLong},
        {"six two-byte letters are six characters", {"1/5/2024", "1", "éééééé"}, basicProfile(), ""},
        {"rendered at the limit", {"1/5/2024", "1", "ab", "", "", "cde"}, templated, ""},
        {"rendered past it", {"1/5/2024", "1", "ab", "", "", "cdef"}, templated, payeeTooLong},
        {"many placeholders", {"1/5/2024", "1", "a long description"}, manyPlaceholders, payeeTooLong},
        {"a long literal", {"1/5/2024", "1", "Shop"}, literal, payeeTooLong},
        {"memo column", {"1/5/2024", "1", "Shop", "", "Notes123"}, basicProfile(), memoTooLong},
        {"memo template", {"1/5/2024", "1", "Shop", "", "Note"}, memoTemplate, memoTooLong},
        {"the date decides first", {"bad", "1", "Shop123"}, basicProfile(), "Could not parse date 'bad'"},
    };
    // An empty expected error is translated into the "<transaction>" that errorOf gives for a good
    // row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = outcomeOf(c.row, c.profile);
        EXPECT_EQ(errorOf(outcome), c.error.empty() ? "<transaction>" : c.error);
    }

    // A rename rule's text is held to the same limit.
    MappingProfile renamed = basicProfile();
    RenameRule rule;
    rule.id = base::Uuid::random();
    rule.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::contains, "shop", ""}};
    // Renders "Shop Shop", nine characters, although the payee read from the column fits. The
    // message then says that the text came from the rename rules.
    rule.payeeTemplate = "Shop {Description}";
    renamed.renameRules = {rule};
    EXPECT_EQ(errorOf(outcomeOf({"1/5/2024", "1", "Shop"}, renamed)), payeeTooLong + " after rename rules");
    // The rule does not match "Gas", so its template is not held against this row.
    EXPECT_EQ(errorOf(outcomeOf({"1/5/2024", "1", "Gas"}, renamed)), "<transaction>");
}

// A profile past the counts a mapping run allows gives every row the same message, before any
// of its rules is prepared.
TEST(RowMapper, ProfilePastItsCounts_EveryRowIsAnError) {
    MappingContext context = kContext;
    // The limits are lowered to small numbers, so that a few rules are enough to pass them.
    context.limits.renameRules = 2;
    context.limits.conditionsPerRule = 2;
    context.limits.cleanups = 3;
    RenameRule rule;
    rule.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::contains, "x", ""}};
    MappingProfile threeRules = basicProfile();
    threeRules.renameRules = {rule, rule, rule};
    MappingProfile manyConditions = basicProfile();
    RenameRule wide = rule;
    // Adds copies of the first condition until there are three. The profile below puts this rule
    // second, and the message counts rules from one, hence "Rename rule 2".
    wide.conditions.resize(3, rule.conditions[0]);
    manyConditions.renameRules = {rule, wide};
    MappingProfile manyCleanups = basicProfile();
    // Two clean-ups here and two for the memo: neither field passes the limit of 3 alone, but they
    // are counted together and make 4.
    manyCleanups.columnTransforms[QFXField::payee][2] = {{"a", ""}, {"b", ""}};
    manyCleanups.columnTransforms[QFXField::memo][4] = {{"c", ""}, {"d", ""}};
    // Reaches the limits for rules and clean-ups without passing them; a count equal to its limit
    // is allowed.
    MappingProfile atTheCounts = basicProfile();
    atTheCounts.renameRules = {rule, rule};
    atTheCounts.columnTransforms[QFXField::payee][2] = {{"a", ""}, {"b", ""}, {"c", ""}};
    const struct {
        const char *name;
        const MappingProfile &profile;
        std::string error;
    } cases[] = {
        {"rules", threeRules, "The profile has 3 rename rules; at most 2 are allowed."},
        {"conditions", manyConditions, "Rename rule 2 has 3 conditions; at most 2 are allowed."},
        {"clean-ups of all fields together", manyCleanups, "The profile has 4 clean-up rules; at most 3 are allowed."},
        {"at the counts", atTheCounts, "<transaction>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = mapRows(kHeader, std::vector<RowBuffer>{{"1/5/2024", "1", "Shop"}, {"bad", "x"}},
                                  c.profile, "USD", context);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(errorOf(rows[0].outcome), c.error);
        // With the profile refused, even the row "bad", "x" carries the profile's message and not
        // one about its date. At the counts that row has its ordinary date error, so it is not
        // compared.
        if (c.error != "<transaction>") {
            EXPECT_EQ(errorOf(rows[1].outcome), c.error);
        }
    }
}

TEST(RowMapper, RenameRules_RewriteAfterOriginalsAreKept) {
    MappingProfile p = basicProfile();
    RenameRule memoOnly;
    memoOnly.id = base::Uuid::random();
    memoOnly.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::contains,
                            "coffee", ""}};
    // No payee template is set, so this rule leaves the payee as it is.
    memoOnly.memoTemplate = "Coffee run";
    RenameRule payeeRule;
    payeeRule.id = base::Uuid::random();
    // The bounds are given with the larger one first and still enclose 20, so their order does not
    // matter; 500 lies outside.
    payeeRule.conditions = {{base::Uuid::random(), 1, "Amount", RenameOperator::amountBetween,
                             "100", "-50"}};
    payeeRule.payeeTemplate = "Big {Description}";
    p.renameRules = {memoOnly, payeeRule};

    const auto rows = map({RowBuffer{"1/5/2024", "3.50", "BLUE COFFEE", "", "card"},
                           RowBuffer{"1/5/2024", "20", "Shop", "", "card"},
                           RowBuffer{"1/5/2024", "500", "Shop", "", "card"}},
                          p);
    ASSERT_EQ(rows.size(), 3u);
    const auto &a = *rows[0].transaction();
    // The amount 3.50 is within the second rule's bounds too, but the first matching rule ends the
    // search, so the payee does not become "Big BLUE COFFEE".
    EXPECT_EQ(a.payee, "BLUE COFFEE");
    EXPECT_EQ(a.originalPayee, "BLUE COFFEE");
    EXPECT_EQ(a.memo, "Coffee run");
    EXPECT_EQ(a.originalMemo, "card");
    const auto &b = *rows[1].transaction();
    EXPECT_EQ(b.payee, "Big Shop");
    EXPECT_EQ(b.originalPayee, "Shop");
    EXPECT_EQ(b.memo, "card");
    EXPECT_EQ(rows[2].transaction()->payee, "Shop");
    // A text no rule changed is its original's storage, not a copy: a million rows keep one
    // block per text.
    EXPECT_TRUE(a.payee.sharesWith(a.originalPayee));
    // Sharing is checked per text: the second rule replaced the payee of this row, yet its
    // untouched memo still shares storage with the original.
    EXPECT_TRUE(b.memo.sharesWith(b.originalMemo));
}

// Balance lines and rows without an amount are left out by rules that skip: before anything is
// read, so they never become error rows; the first matching rule still decides.
TEST(RowMapper, SkipRules_LeaveRowsOutBeforeTheyAreRead) {
    MappingProfile p = basicProfile();
    RenameRule saldo;
    saldo.id = base::Uuid::random();
    saldo.name = "Balance lines";
    saldo.skip = true;
    saldo.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::startsWith, "saldo", ""}};
    // The copy takes over skip = true, which makes this a skipping rule as well; id, name and
    // conditions are replaced below.
    RenameRule noAmount = saldo;
    noAmount.id = base::Uuid::random();
    noAmount.name = "No amount";
    noAmount.conditions = {{base::Uuid::random(), 1, "Amount", RenameOperator::isEmpty, "", ""}};
    RenameRule coffee;
    coffee.id = base::Uuid::random();
    coffee.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::contains, "coffee", ""}};
    coffee.payeeTemplate = "Coffee";
    // The order decides: the renaming rule stands before the two that skip, which matters for the
    // fourth row.
    p.renameRules = {coffee, saldo, noAmount};

    // The first row would fail on its date if it were read. The fourth has no amount and matches
    // all three rules.
    const auto rows = map({RowBuffer{"Saldo contabile 31/12/2017", "26.851,95", "Saldo contabile", "", ""},
                           RowBuffer{"1/5/2024", "", "Pending", "", ""},
                           RowBuffer{"1/5/2024", "-3.50", "BLUE COFFEE", "", ""},
                           RowBuffer{"1/5/2024", "", "Saldo coffee", "", ""},
                           RowBuffer{"1/6/2024", "-9.00", "Books", "", ""}},
                          p);
    ASSERT_EQ(rows.size(), 5u);
    // Ends the test before the pointer is used in case the row was read after all.
    ASSERT_NE(rows[0].leftOut(), nullptr);
    EXPECT_EQ(rows[0].leftOut()->ruleName, "Balance lines");
    // The outcome carries the id of the rule next to its name, so rules that share a name can
    // still be told apart.
    EXPECT_EQ(rows[0].leftOut()->ruleID, saldo.id);
    ASSERT_NE(rows[1].leftOut(), nullptr);
    EXPECT_EQ(rows[1].leftOut()->ruleName, "No amount");
    EXPECT_EQ(rows[2].transaction()->payee, "Coffee");
    // The renaming rule comes first and matches: the row is read, and has no amount.
    EXPECT_EQ(errorOf(rows[3].outcome), "Missing or unmapped amount");
    EXPECT_EQ(rows[4].transaction()->payee, "Books");
}

// A rule's texts are remembered per rule: a constant one is stored once and shared by the rows it
// renames, and one that differs from row to row is each row's own, however rules alternate.
TEST(RowMapper, RenameRules_ConstantTextsSharedAndEveryRowGetsItsOwn) {
    MappingProfile p = basicProfile();
    RenameRule constant;
    constant.id = base::Uuid::random();
    constant.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::startsWith, "uber", ""}};
    // Both templates are plain text without placeholders, so each matching row gets the same
    // result.
    constant.payeeTemplate = "Ride";
    constant.memoTemplate = "Trip";
    RenameRule varying;
    varying.id = base::Uuid::random();
    varying.conditions = {{base::Uuid::random(), 2, "Description", RenameOperator::contains, "shop", ""}};
    varying.payeeTemplate = "Shop {Notes}";
    p.renameRules = {constant, varying};

    // The rules take turns, and "Shop b" comes up twice before "Shop d". A remembered text that
    // was handed out without comparing it with the row's own would show in the fifth row.
    const std::vector<RowBuffer> input{
        {"1/5/2024", "1", "UBER 1", "", "a"}, {"1/5/2024", "2", "SHOP", "", "b"},
        {"1/5/2024", "3", "UBER 2", "", "c"}, {"1/5/2024", "4", "SHOP", "", "b"},
        {"1/5/2024", "5", "SHOP", "", "d"},   {"1/5/2024", "6", "UBER 3", "", "e"},
    };
    const auto rows = map(input, p);
    ASSERT_EQ(rows.size(), input.size());
    const char *const payees[] = {"Ride", "Shop b", "Ride", "Shop b", "Shop d", "Ride"};
    // The varying rule has no memo template, so its rows keep the memo of their Notes cell.
    const char *const memos[] = {"Trip", "b", "Trip", "b", "d", "Trip"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].transaction()->payee, payees[i]);
        EXPECT_EQ(rows[i].transaction()->memo, memos[i]);
    }
    // Rows of the other rule lie between these two, so what is remembered for one rule must
    // survive the use of another.
    EXPECT_TRUE(rows[0].transaction()->payee.sharesWith(rows[5].transaction()->payee));
    EXPECT_TRUE(rows[0].transaction()->memo.sharesWith(rows[2].transaction()->memo));
}

TEST(RowMapper, EveryRunGivesFreshIds_SameOutcomes) {
    const std::vector<RowBuffer> rows{RowBuffer{"1/5/2024", "1", "A"}, RowBuffer{"x", "1"},
                                      RowBuffer{"1/5/2024", "1", "A"}};
    const auto first = map(rows);
    const auto second = map(rows);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    std::set<base::Uuid> ids;
    for (std::size_t i = 0; i < 3; ++i) {
        // The outcome does not include the row's id, so two runs can be equal here although their
        // ids differ.
        EXPECT_EQ(first[i].outcome, second[i].outcome);
        EXPECT_EQ(first[i].sourceRowIndex, second[i].sourceRowIndex);
        ids.insert(first[i].id);
        ids.insert(second[i].id);
    }
    // Two runs of three rows each: no id is repeated between the runs, nor between the two rows
    // with the same content.
    EXPECT_EQ(ids.size(), 6u);
}

TEST(RowMapper, SeveralThreads_SameOutputAsOne) {
    std::vector<RowBuffer> rows;
    // An odd number of rows, which two threads cannot share evenly. Blank rows give no output, so
    // a thread's position in the result is not known from its position in the input.
    for (int i = 0; i < 35'001; ++i) {
        const std::string n = std::to_string(i);
        // Blank and bad rows are mixed in throughout, and each good row has its own amount and
        // payee, so a row that ended up in the wrong place would not compare equal.
        if (i % 7 == 0) rows.push_back(RowBuffer{" ", ""});
        else if (i % 5 == 0) rows.push_back(RowBuffer{"bad " + n, "1"});
        else rows.push_back(RowBuffer{"1/" + std::to_string(1 + i % 28) + "/2024", n + ".5", "P" + n});
    }
    // This variable hides the helper function of the same name for the rest of the test.
    const auto single = mapRows(kHeader, rows, basicProfile(), "USD", kContext);
    for (const unsigned threads : {2u, 3u}) {
        MappingContext context = kContext;
        context.threads = threads;
        const auto parallel = mapRows(kHeader, rows, basicProfile(), "USD", context);
        ASSERT_EQ(single.size(), parallel.size()) << threads;
        std::set<base::Uuid> ids;
        for (std::size_t i = 0; i < single.size(); ++i) {
            ASSERT_EQ(single[i].sourceRowIndex, parallel[i].sourceRowIndex) << threads;
            ASSERT_EQ(single[i].outcome, parallel[i].outcome) << threads;
            ids.insert(parallel[i].id);
        }
        // Ids made by different threads must not repeat either.
        EXPECT_EQ(ids.size(), parallel.size()) << threads;
    }
}

// Mapping part by part (the sheet going as it is mapped): the same rows as without parts, and
// the parts reported in order, each starting where the one before ended, the last at the end.
TEST(RowMapper, MapRowsInParts_SameRowsAndPartsReportedInOrder) {
    std::vector<RowBuffer> rows;
    // Row 0 is blank, like every eleventh one, so the first part starts with a row that gives no
    // output.
    for (int i = 0; i < 150'003; ++i) {
        const std::string n = std::to_string(i);
        if (i % 11 == 0) rows.push_back(RowBuffer{"", ""});
        else rows.push_back(RowBuffer{"1/" + std::to_string(1 + i % 28) + "/2024", n, "P" + n});
    }
    const auto whole = mapRows(kHeader, rows, basicProfile(), "USD", kContext);
    for (const unsigned threads : {1u, 2u, 3u}) {
        MappingContext context = kContext;
        context.threads = threads;
        // Pairs of first and last, where last is one past the end of the part.
        std::vector<std::pair<std::size_t, std::size_t>> reported;
        std::vector<MappedRow> parts;
        // Appends without a lock, which works only as long as the calls do not overlap, with
        // several threads too.
        mapRowsInto(parts, kHeader, rows, basicProfile(), "USD", context,
                    [&](std::size_t first, std::size_t last) { reported.emplace_back(first, last); });
        ASSERT_EQ(parts.size(), whole.size()) << threads;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(parts[i].sourceRowIndex, whole[i].sourceRowIndex) << threads;
            ASSERT_EQ(parts[i].outcome, whole[i].outcome) << threads;
        }
        ASSERT_FALSE(reported.empty());
        std::size_t next = 0;
        // Each part must start where the previous one ended and must not be empty. Ending at
        // rows.size() then proves that the input is covered once without gaps; the positions count
        // input rows, blank ones included.
        for (const auto &[first, last] : reported) {
            EXPECT_EQ(first, next) << threads;
            EXPECT_GT(last, first) << threads;
            next = last;
        }
        EXPECT_EQ(next, rows.size()) << threads;
    }
}

// A remap writes into the previous run's vector: whatever it held (more rows, fewer, errors,
// gaps left by blank rows) must not show through.
TEST(RowMapper, MapRowsInto_ReusedVector_SameAsFresh) {
    std::vector<RowBuffer> rows;
    for (int i = 0; i < 25'000; ++i) {
        const std::string n = std::to_string(i);
        if (i % 9 == 0) rows.push_back(RowBuffer{"", ""});
        else if (i % 4 == 0) rows.push_back(RowBuffer{"bad " + n, "1"});
        else rows.push_back(RowBuffer{"1/2/2024", n, "Payee " + n});
    }
    MappingContext context = kContext;
    context.threads = 2;
    std::vector<MappedRow> reused;
    // The run with 0 rows must leave the vector empty, and the 7 rows after it must not bring back
    // anything from before.
    const std::size_t counts[] = {25'000, 24'001, 23'002, 30, 0, 7}; // shrinking counts reuse the memory
    for (const std::size_t count : counts) {
        // Takes rows from the end, so each count starts at another row (0, 999, 1998 and so on)
        // and slot i has to take a different row than in the run before. An index into the part
        // starts at 0 again.
        const std::vector<RowBuffer> part(rows.end() - std::ptrdiff_t(count), rows.end());
        mapRowsInto(reused, kHeader, part, basicProfile(), "USD", context);
        const auto fresh = mapRows(kHeader, part, basicProfile(), "USD", context);
        ASSERT_EQ(reused.size(), fresh.size()) << count;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            ASSERT_EQ(reused[i].sourceRowIndex, fresh[i].sourceRowIndex) << count;
            ASSERT_EQ(reused[i].outcome, fresh[i].outcome) << count;
        }
    }
}

// The order of ambiguous dates is decided once for the column: day first when some dates can only
// be day first and none only month first; otherwise month first, row by row.
TEST(RowMapper, AmbiguousDates_OneOrderForTheWholeColumn) {
    // Rows without a transaction give an empty entry, so a date that could not be read shows up as
    // a difference in the list.
    const auto datesOf = [](const std::vector<RowBuffer> &rows) {
        std::vector<std::optional<Day>> days;
        for (const auto &row : map(rows)) {
            const auto *t = row.transaction();
            days.push_back(t ? std::optional<Day>(t->date) : std::nullopt);
        }
        return days;
    };
    // 25/03 can only be day first and no date is only month first, so the whole column is read day
    // first: 05/03 is March 5.
    const std::vector<RowBuffer> dayFirst{{"05/03/2021", "1"}, {"25/03/2021", "2"}, {"06/03/2021", "3"}};
    EXPECT_EQ(datesOf(dayFirst), (std::vector<std::optional<Day>>{ymd(2021, 3, 5), ymd(2021, 3, 25), ymd(2021, 3, 6)}));
    // Nothing here settles the order, so month first applies and the same 05/03 becomes May 3.
    const std::vector<RowBuffer> undecided{{"05/03/2021", "1"}, {"06/03/2021", "2"}};
    EXPECT_EQ(datesOf(undecided), (std::vector<std::optional<Day>>{ymd(2021, 5, 3), ymd(2021, 6, 3)}));
    // One date fits only day first and another only month first, so month first applies. Being
    // read row by row, 25/03 still gives March 25 and is no error.
    const std::vector<RowBuffer> mixed{{"05/03/2021", "1"}, {"25/03/2021", "2"}, {"03/26/2021", "3"}};
    EXPECT_EQ(datesOf(mixed), (std::vector<std::optional<Day>>{ymd(2021, 5, 3), ymd(2021, 3, 25), ymd(2021, 3, 26)}));
    // A profile that names the order keeps it whatever the column holds.
    MappingProfile monthFirst = basicProfile();
    // A fixed order takes away that second try: 25/03 has no month 25, so the row becomes an
    // error.
    monthFirst.dateFormat.order = DateOrder::monthFirst;
    const auto rows = map(dayFirst, monthFirst);
    ASSERT_NE(rows[0].transaction(), nullptr);
    EXPECT_EQ(rows[0].transaction()->date, ymd(2021, 5, 3));
    EXPECT_EQ(errorOf(rows[1].outcome), "Could not parse date '25/03/2021'");
}

// The mapper reuses the previous row's date result for the same date text: runs of one date,
// a bad date repeated, a date padded differently and errors in between must read as each row
// alone does.
TEST(RowMapper, RepeatedDateTexts_ReadAsEachRowAlone) {
    const std::vector<RowBuffer> rows{
        RowBuffer{"03/04/2024", "1", "A"},  RowBuffer{"03/04/2024", "2", "B"},
        RowBuffer{" 03/04/2024 ", "3", "C"}, RowBuffer{"03/04/2024", "x", "D"},
        RowBuffer{"03/04/2024", "4", "E"},  RowBuffer{"04/13/2024", "5", "F"},
        RowBuffer{"04/13/2024", "6", "G"},  RowBuffer{"31/02/2024", "7", "H"},
        RowBuffer{"31/02/2024", "8", "I"},  RowBuffer{"", "9", "J"},
        RowBuffer{"03/04/2024", "10", "K"}, RowBuffer{"3/4/2024", "11", "L"}};
    const auto mapped = map(rows);
    ASSERT_EQ(mapped.size(), rows.size());
    // Comparing with rows mapped alone works because both read month first: 04/13 settles it for
    // the column, and 03/04 alone falls back to it. Without the 04/13 rows, a date that fits only
    // day first would turn the column around and break the comparison.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(mapped[i].outcome, single(rows[i])) << i;
    // No row here is blank, so positions in the result match those in the input.
    EXPECT_EQ(errorOf(mapped[8].outcome), "Could not parse date '31/02/2024'");
    EXPECT_EQ(std::get<Transaction>(mapped[6].outcome).date, ymd(2024, 4, 13));
}

// A workbook's rows: date, amount, payee; cells whose text starts with "#" hold date serials of
// `system` (the "#" is dropped).
import::SheetGrid workbookRows(const std::vector<std::vector<std::string>> &rows,
                               import::DateSystem system = import::DateSystem::from1900) {
    import::SheetGridBuilder b;
    // The mark is set right after its cell is appended and takes no position, so it belongs to the
    // cell added last; a row must be closed before the next one begins.
    for (const auto &row : rows) {
        for (const auto &cell : row) {
            const bool serial = cell.starts_with('#');
            b.appendCell(serial ? cell.substr(1) : cell);
            if (serial) b.markDateSerial(system);
        }
        b.endRow();
    }
    return std::move(b).finish("Sheet1");
}

TEST(RowMapper, DateSerialCells_GiveTheirDayToTheDateFieldOnly) {
    using import::DateSystem;
    struct Case {
        std::vector<std::string> row;
        DateSystem system;
        Day date;
        const char *amount;
        const char *payee;
    };
    // The same day has the serial 45225 in one system and 43763 in the other, 1462 less. The
    // fraction .77 is a time of day and is cut off: rounding would give October 27.
    const Case cases[] = {
        {{"#45225", "-12.5", "Shop"}, DateSystem::from1900, ymd(2023, 10, 26), "-12.5", "Shop"},
        {{"#45225.77083333334", "1", "Shop"}, DateSystem::from1900, ymd(2023, 10, 26), "1", "Shop"},
        {{"#43763", "1", "Shop"}, DateSystem::from1904, ymd(2023, 10, 26), "1", "Shop"},
        {{"#61", "1", "Shop"}, DateSystem::from1900, ymd(1900, 3, 1), "1", "Shop"},
        // A serial that is no number (no spreadsheet writes one) is read as a text.
        {{"#10/26/2023", "1", "Shop"}, DateSystem::from1900, ymd(2023, 10, 26), "1", "Shop"},
        // Serials only for the date: an amount or payee keeps its stored text.
        {{"#45225", "#45225", "#45226"}, DateSystem::from1900, ymd(2023, 10, 26), "45225", "45226"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row[0]);
        const auto grid = workbookRows({c.row}, c.system);
        const auto mapped = mapRows(kHeader, grid.allRows(), basicProfile(), "USD", kContext);
        ASSERT_EQ(mapped.size(), 1u);
        const auto *t = std::get_if<Transaction>(&mapped[0].outcome);
        ASSERT_NE(t, nullptr) << errorOf(mapped[0].outcome);
        EXPECT_EQ(t->date, c.date);
        EXPECT_EQ(t->amount, dec(c.amount));
        EXPECT_EQ(t->payee, c.payee);
    }
}

TEST(RowMapper, DateSerialCells_WithoutADayAreErrorRows) {
    // The smallest and largest serials are tried from outside: 0 and -3 lie below the first day,
    // and 2958465 is 9999-12-31, so 2958466 is one too many. The last four rows alternate the same
    // text with and without the mark, so a date result reused by text alone would be wrong.
    const auto grid = workbookRows({{"#60", "1"}, {"#0", "1"}, {"#-3", "1"}, {"#2958466", "1"}, {"45225", "1"},
                                    {"#45225", "1"}, {"45225", "1"}, {"#45225", "1"}});
    const auto mapped = mapRows(kHeader, grid.allRows(), basicProfile(), "USD", kContext);
    ASSERT_EQ(mapped.size(), 8u);
    EXPECT_EQ(errorOf(mapped[0].outcome), "Could not parse date '60'"); // the fictitious 1900-02-29
    EXPECT_EQ(errorOf(mapped[1].outcome), "Could not parse date '0'");
    EXPECT_EQ(errorOf(mapped[2].outcome), "Could not parse date '-3'");
    EXPECT_EQ(errorOf(mapped[3].outcome), "Could not parse date '2958466'"); // past 9999-12-31
    // The same text as a number in a cell without a date format stays unreadable, also right
    // after (and before) the same text as a date serial.
    EXPECT_EQ(errorOf(mapped[4].outcome), "Could not parse date '45225'");
    EXPECT_EQ(std::get<Transaction>(mapped[5].outcome).date, ymd(2023, 10, 26));
    EXPECT_EQ(errorOf(mapped[6].outcome), "Could not parse date '45225'");
    EXPECT_EQ(std::get<Transaction>(mapped[7].outcome).date, ymd(2023, 10, 26));
}

TEST(RowMapper, ContextFromClock_PlacesTwoDigitYears) {
    using namespace std::chrono;
    // The year is taken far from the present, so a window built on the machine's own clock would
    // give other results.
    const base::FixedClock clock(sys_days{year{2090} / 1 / 1});
    const auto context = MappingContext::from(clock);
    EXPECT_EQ(context.currentYear, 2090);
    // Together the three dates fix the window at 2010 to 2109, from 80 years before 2090 to 19
    // after it: 10 is still 2010, and 09 is already 2109.
    EXPECT_EQ(parseDate("6/12/15", context), ymd(2015, 6, 12));
    EXPECT_EQ(parseDate("6/12/09", context), ymd(2109, 6, 12));
    EXPECT_EQ(parseDate("6/12/10", context), ymd(2010, 6, 12));
}

} // namespace
} // namespace tv::mapping
