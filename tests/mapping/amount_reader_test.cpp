// Amounts as banks write them, read under each format: the value, or no value where reading on
// would export a wrong number.
#include "mapping/amount_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::mapping {
namespace {

AmountFormat withMark(std::optional<DecimalMark> mark) {
    AmountFormat f;
    f.decimalMark = mark;
    return f;
}

AmountFormat negatives(std::optional<DecimalMark> mark = std::nullopt) {
    AmountFormat f = withMark(mark);
    f.negativeParentheses = f.negativeTrailingMinus = f.debitCreditMarks = true;
    return f;
}

AmountFormat currency(std::optional<DecimalMark> mark = std::nullopt) {
    AmountFormat f = withMark(mark);
    f.currencySigns = true;
    return f;
}

AmountFormat everything(std::optional<DecimalMark> mark) {
    AmountFormat f = negatives(mark);
    f.currencySigns = true;
    return f;
}

const AmountFormat kDefault;
const AmountFormat kPoint = withMark(DecimalMark::point);
const AmountFormat kComma = withMark(DecimalMark::comma);

struct Case {
    std::string text;
    const AmountFormat *format;
    const char *expected; // nullptr: no value
};

TEST(ReadAmount, TextsUnderEachFormat) {
    const AmountFormat neg = negatives(), negComma = negatives(DecimalMark::comma), cur = currency(),
                       curComma = currency(DecimalMark::comma), all = everything(DecimalMark::point),
                       allComma = everything(DecimalMark::comma);
    const std::string nbsp = "\u00A0", narrow = "\u202F", minus = "\u2212";
    const Case cases[] = {
        // Without options: as always, and refusals where reading on would be wrong.
        {"1,234.56", &kDefault, "1234.56"},
        {"1234", &kDefault, "1234"},
        {"1,234,567", &kDefault, "1234567"},
        {"1234,567", &kDefault, "1234567"}, // a comma before three digits still separates thousands
        {"12.50 USD", &kDefault, "12.5"},
        {"12.50 Credit", &kDefault, "12.5"}, // a word, not the mark
        {"-98,76", &kDefault, nullptr},
        {"1,5", &kDefault, nullptr},
        {"1.234,56", &kDefault, nullptr},
        {"1,2345", &kDefault, nullptr},
        {"12,", &kDefault, nullptr},
        {"12.50-", &kDefault, nullptr},
        {"12.50 -", &kDefault, nullptr},
        {"12.50 DR", &kDefault, nullptr},
        {"12.50cr", &kDefault, nullptr},
        {"1 234,56", &kDefault, nullptr},
        {"1" + nbsp + "234", &kDefault, nullptr},
        {"11'373.94", &kDefault, nullptr},
        {minus + "12.50", &kDefault, nullptr},
        {"(12.50)", &kDefault, nullptr},
        {"$12.50", &kDefault, nullptr},
        // Decimal comma.
        {"-98,76", &kComma, "-98.76"},
        {"1.234,56", &kComma, "1234.56"},
        {"1 234,56", &kComma, "1234.56"},
        {"1" + nbsp + "234" + nbsp + "567,5", &kComma, "1234567.5"},
        {"1" + narrow + "234,5", &kComma, "1234.5"},
        {"1'234,5", &kComma, "1234.5"},
        {"1.234", &kComma, "1234"},
        {"12,5 EUR", &kComma, "12.5"},
        {"1.5", &kComma, nullptr},          // a point that cannot separate thousands
        {"1,234.56", &kComma, nullptr},     // written the other way round
        {"1.234 567,5", &kComma, nullptr},  // two kinds of separator
        {minus + "4,20", &kComma, "-4.2"},
        {"1e3", &kComma, "1"},              // no exponent with a decimal comma; the rest ignored
        // Decimal point, chosen: spaces and apostrophes separate groups too.
        {"11'373.94", &kPoint, "11373.94"},
        {"1 234 567.8", &kPoint, "1234567.8"},
        {"1,234.56", &kPoint, "1234.56"},
        {"1.234,56", &kPoint, nullptr},
        {"12 USD", &kPoint, "12"},
        {"1 23", &kPoint, nullptr},
        {"1e3", &kPoint, "1000"},
        // Negative forms.
        {"(12.50)", &neg, "-12.5"},
        {"( 12.50 )", &neg, "-12.5"},
        {"12.50-", &neg, "-12.5"},
        {"12.50 " + minus, &neg, "-12.5"},
        {"12.50 DR", &neg, "-12.5"},
        {"12.50dr", &neg, "-12.5"},
        {"DR 12.50", &neg, "-12.5"},
        {"12.50 CR", &neg, "12.5"},
        {"Cr 12.50", &neg, "12.5"},
        {"-12.50 DR", &neg, "-12.5"},
        {"-12.50 CR", &neg, nullptr},
        {"-12.50-", &neg, nullptr},
        {"(12.50", &neg, nullptr},
        {"12,50-", &negComma, "-12.5"},
        {"(1.234,50)", &negComma, "-1234.5"},
        // Currency signs.
        {"$1,036.47", &cur, "1036.47"},
        {"-$7,971.39", &cur, "-7971.39"},
        {"$-7.39", &cur, "-7.39"},
        {"US$ 12", &cur, "12"},
        {"EUR 12.50", &cur, "12.5"},
        {"12,50 \u20AC", &curComma, "12.5"},
        {"12,50\u00A0\u20AC", &curComma, "12.5"},
        {"\u00A3" "3.20", &cur, "3.2"},
        {"12.50 USD", &cur, "12.5"},
        {"$(12.50)", &all, "-12.5"},
        {"($12.50)", &all, "-12.5"},
        {"12,50 \u20AC DR", &allComma, "-12.5"},
        {"(1 234,50 \u20AC)", &allComma, "-1234.5"},
        {"USD12", &cur, "12"},
        {"Euro 12", &cur, nullptr}, // not a sign the option knows
        // No digit before the mark.
        {"-,01", &kComma, "-0.01"},
        {",50", &kComma, "0.5"},
        {".50", &kPoint, "0.5"},
        {".50", &kDefault, "0.5"},
        {"-.5", &kDefault, "-0.5"},
        {"(,50)", &negComma, "-0.5"},
        {".50", &kComma, nullptr},  // the point groups thousands there
        {",50", &kDefault, nullptr},
        {".", &kDefault, nullptr},
        // A spreadsheet's text cell keeps one apostrophe in front.
        {"'579,68 USD", &kComma, "579.68"},
        {"'12.50", &kDefault, "12.5"},
        {"' 12.50", &kDefault, "12.5"},
        {"''12.50", &kDefault, nullptr},
        // Indian grouping with the decimal point set: groups of two, a last group of three.
        {"1,00,000.00", &kPoint, "100000"},
        {"12,34,567.5", &kPoint, "1234567.5"},
        {"1,00,00,000", &kPoint, "10000000"},
        {"1,00,000.00", &kDefault, nullptr}, // not without the mark set
        {"1,00,000.00", &kComma, nullptr},
        {"1,00.00", &kPoint, nullptr},       // no last group of three: 100.00 or a typo?
        {"123,45,678", &kPoint, nullptr},
        {"1,00,000,000", &kPoint, nullptr},
        {"1,23,4567", &kPoint, nullptr},
        // Signs in letters of another script, and the marks a right-to-left text puts around them.
        {"د.ا.‏4.750", &cur, "4.75"},        // د.ا.‏4.750, as a Jordanian account writes it
        {"‏-د.ا.‏4.750", &cur, "-4.75"},
        {"4.750 د.ا.", &cur, "4.75"},
        {"JOD 4.750", &cur, "4.75"},
        {"руб. 1 234,50", &curComma, "1234.5"}, // руб.
        {"грн 12,50", &curComma, "12.5"},         // грн
        {"zł 12,50", &curComma, "12.5"},                    // zł
        {"‎12.50‎", &kDefault, "12.5"},
        {"د.ا.‏4.750", &kPoint, nullptr}, // a sign only with the currency option
        {"продажа 12.50", &cur, nullptr}, // a word of five letters is no sign
        // Bounds: tiny and huge values, the 100-digit limit under every format.
        {"0,000000000000000000000001", &kComma, "0.000000000000000000000001"},
        {"-0,00", &kComma, "0"},
        {"(0.00)", &neg, "0"},
        {"999999999999999999999999.99", &all, "999999999999999999999999.99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto amount = readAmount(c.text, *c.format);
        if (c.expected == nullptr) {
            EXPECT_FALSE(amount.has_value()) << amount->toPlainString();
        } else {
            ASSERT_TRUE(amount.has_value());
            EXPECT_EQ(*amount, *base::Decimal::parse(c.expected));
        }
    }

    const std::string hundred = std::string(99, '9') + ".5";  // 100 digits
    const std::string hundredOne = std::string(100, '9') + ".5";
    for (const AmountFormat *format : {&kDefault, &kPoint, &neg, &cur, &all}) {
        EXPECT_TRUE(readAmount(hundred, *format).has_value());
        EXPECT_FALSE(readAmount(hundredOne, *format).has_value());
        EXPECT_FALSE(readAmount("(" + hundredOne + ")", *format).has_value());
    }
    const std::string hundredComma = std::string(99, '9') + ",5";
    const std::string hundredOneComma = std::string(100, '9') + ",5";
    EXPECT_TRUE(readAmount(hundredComma, kComma).has_value());
    EXPECT_FALSE(readAmount(hundredOneComma, kComma).has_value());
}

TEST(ReadAmount, IndicatorWordsIgnoreCaseAndSpaces) {
    AmountFormat f;
    EXPECT_EQ(isDebitIndicator(" debit ", f), true);
    EXPECT_EQ(isDebitIndicator("DR", f), true);
    EXPECT_EQ(isDebitIndicator("c", f), false);
    EXPECT_EQ(isDebitIndicator("Credit", f), false);
    EXPECT_EQ(isDebitIndicator("Withdrawal", f), std::nullopt);
    EXPECT_EQ(isDebitIndicator("", f), std::nullopt);
    f.debitWords = {"Af"};
    f.creditWords = {"Bij"};
    EXPECT_EQ(isDebitIndicator("af", f), true);
    EXPECT_EQ(isDebitIndicator("BIJ", f), false);
    EXPECT_EQ(isDebitIndicator("D", f), std::nullopt);
}

TEST(SuggestAmountFormat, TheFewestOptionsThatReadTheMostCells) {
    struct Suggestion {
        std::vector<std::string_view> cells;
        std::optional<AmountFormat> expected;
    };
    AmountFormat parentheses;
    parentheses.negativeParentheses = true;
    AmountFormat dollars = currency();
    dollars.negativeParentheses = true;
    const Suggestion cases[] = {
        {{"-98,76", "1.234,56", "12,00", ""}, kComma},
        {{"-98.76", "1,234.56", "12.00"}, std::nullopt}, // read already
        {{"12.00", "(3.00)", "4.50"}, parentheses},
        {{"$12.00", "($3.00)", "$4.50"}, dollars},
        {{"11'373.94", "1'000.00"}, kPoint},
        {{"abc", "n/a"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Suggestion &c : cases) {
        SCOPED_TRACE(c.cells.empty() ? std::string("(none)") : std::string(c.cells.front()));
        EXPECT_EQ(suggestAmountFormat(c.cells, kDefault), c.expected);
    }
    // The sign flip and the indicator words stay as they were.
    AmountFormat flipped;
    flipped.flipSign = true;
    flipped.debitWords = {"Af"};
    const std::vector<std::string_view> comma{"-98,76"};
    const auto suggested = suggestAmountFormat(comma, flipped);
    ASSERT_TRUE(suggested);
    EXPECT_TRUE(suggested->flipSign);
    EXPECT_EQ(suggested->debitWords, std::vector<std::string>{"Af"});
    EXPECT_EQ(suggested->decimalMark, DecimalMark::comma);
}

} // namespace
} // namespace tv::mapping
