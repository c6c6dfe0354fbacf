/*
 * Exercises Decimal, a coefficient times a power of ten, through parsing, plain text, comparison,
 * addition, negation and normalization. Most tests walk a table of texts, turn them into values
 * and compare the result as plain text or by numeric equality. The cases crowd around the edges of
 * the small coefficient range at 2^62, the 64-bit range at 2^63 and the exponent limit, because
 * the representation or the arithmetic can change there. Texts too long to write out are compared
 * by value or by length instead.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using tv::base::Decimal;

namespace {

// Parses a text the test expects to be valid. A failure is recorded with the text and the test
// goes on with zero, because the fatal ASSERT macros can't be used in a function that returns a
// value.
Decimal dec(std::string_view text) {
    auto value = Decimal::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Decimal());
}

} // namespace

TEST(Decimal, Parse_ValidTexts_GivePlainText) {
    struct Case {
        std::string_view text;
        std::string_view plain;
    };
    const std::vector<Case> cases = {
        {"0", "0"},
        {"-0", "0"},
        {"+0.000", "0"},
        {"-0e5", "0"},
        {"12.5", "12.5"},
        {"12.50", "12.5"},
        {"-4.5", "-4.5"},
        {"+3", "3"},
        {"3.000", "3"},
        {"0.07", "0.07"},
        {"007.0700", "7.07"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"12.", "12"},
        {"1200", "1200"},
        {"1.2e3", "1200"},
        {"1.2E+3", "1200"},
        {"12e-4", "0.0012"},
        {"1.e2", "100"},
        {"-1234.56", "-1234.56"},
        {"1e0", "1"},
        {"5e-0", "5"},
        {"0.000000000000000000000000001", "0.000000000000000000000000001"},
        {"4611686018427387903", "4611686018427387903"}, // 2^62 - 1: the largest small coefficient
        {"4611686018427387904", "4611686018427387904"},
        {"-4611686018427387904", "-4611686018427387904"},
        {"-4611686018427387905", "-4611686018427387905"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9223372036854775808"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"123456789012345678901234567890.123456789", "123456789012345678901234567890.123456789"},
        {"-0.000000000000000000000000000000000000000000000000010",
         "-0.00000000000000000000000000000000000000000000000001"},
        {"100000000000000000000000000000000000000e-30", "100000000"},
        {"0000000000000000000000000000000000000001.5", "1.5"},
        {"1e1000000000", ""}, // exponent at the limit: checked by length only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto value = Decimal::parse(c.text);
        ASSERT_TRUE(value.has_value());
        // An empty expected text skips the block: writing out 1e1000000000 would take
        // 1,000,000,001 characters.
        if (!c.plain.empty()) {
            EXPECT_EQ(value->toPlainString(), c.plain);
            EXPECT_EQ(value->plainLength(), c.plain.size());
            // Written in place exactly when the coefficient is within +-2^62 and the room suffices.
            const Decimal::BigInt coefficient = value->coefficient();
            // The range is lopsided, as in two's complement: -4611686018427387904 still counts as
            // small, while 4611686018427387904 does not.
            const Decimal::BigInt limit = Decimal::BigInt(1) << 62;
            const bool small = coefficient >= -limit && coefficient < limit;
            std::array<char, 128> out;
            const std::size_t written = value->tryWritePlain(out.data(), c.plain.size());
            // A return of 0 means nothing was written, so the view is empty and the uninitialised
            // array is not read.
            EXPECT_EQ(std::string_view(out.data(), written), small ? c.plain : "");
            // One character too few must be refused outright, not cut short. For a one-digit text
            // such as "7" this offers no room at all.
            EXPECT_EQ(value->tryWritePlain(out.data(), c.plain.size() - 1), 0u);
        }
    }
}

TEST(Decimal, Parse_InvalidTexts_GiveNothing) {
    // A number needs at least one digit before any exponent, and an exponent needs digits of its
    // own. Digits outside ASCII are refused. The last three texts go one past the exponent limit
    // in each direction, then to an exponent too large for 64 bits.
    for (std::string_view text :
         {"", "-", "+", ".", "-.", "e5", ".e5", "1..2", "1.2.3", "1,000", "1 000", " 1", "1 ", "--1",
          "+-1", "1e", "1e+", "1e-", "1e5.5", "0x10", "1f", "١٢", "１", "NaN", "inf",
          "1e1000000001", "1e-1000000001", "1e99999999999999999999"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(Decimal::parse(text).has_value());
    }
}

TEST(Decimal, ParsePrefix_TakesLongestNumber) {
    struct Case {
        std::string_view text;
        std::string_view plain;
        std::size_t consumed;
    };
    // An "e" without digits after it is left unread, so "1e+x" yields 1 with one character
    // consumed. In "-3.e2x" the exponent is complete: -3 times 10^2 is -300, and five characters
    // are used.
    const std::vector<Case> cases = {
        {"12.5 EUR", "12.5", 4}, {"1e", "1", 1},       {"1e+x", "1", 1},   {"-3.e2x", "-300", 5},
        {"7", "7", 1},           {"12.34.56", "12.34", 5}, {".5.", "0.5", 2}, {"+1,5", "1", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto result = Decimal::parsePrefix(c.text);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->first.toPlainString(), c.plain);
        EXPECT_EQ(result->second, c.consumed);
    }
    // A complete exponent beyond the limit makes the whole call fail; "1e2000000000" does not fall
    // back to the prefix "1".
    for (std::string_view text : {"", "$12", "(12)", ".", "-", "e3", "1e2000000000"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(Decimal::parsePrefix(text).has_value());
    }
}

TEST(Decimal, PlainLength_HugeExponents_ComputedWithoutBuildingText) {
    // A one followed by 999,999,999 zeros has 1,000,000,000 digits, and the minus sign on the next
    // line adds one more.
    EXPECT_EQ(dec("1e999999999").plainLength(), 1'000'000'000u);
    EXPECT_EQ(dec("-1e999999999").plainLength(), 1'000'000'001u);
    EXPECT_EQ(dec("1e-999999999").plainLength(), 1'000'000'001u); // "0." + 999999998 zeros + "1"
    // The negative exponent cancels the trailing zeros: 1000e-3 is 1, so the length is 1. Below,
    // 10^29 times 10^-2 is 10^27, which has 28 digits and no point.
    EXPECT_EQ(dec("1000e-3").plainLength(), 1u);
    EXPECT_EQ(Decimal(Decimal::BigInt("100000000000000000000000000000"), -2).plainLength(), 28u);
}

TEST(Decimal, Constructors_HoldGivenValue) {
    // The arguments are coefficient and exponent, so -125 and -2 mean -125 times 10^-2. A zero
    // coefficient prints as "0" whatever its exponent.
    EXPECT_EQ(Decimal(-125, -2).toPlainString(), "-1.25");
    EXPECT_EQ(Decimal(5, 3).toPlainString(), "5000");
    EXPECT_EQ(Decimal(0, -7).toPlainString(), "0");
    EXPECT_EQ(Decimal(Decimal::BigInt("-123456789012345678901234567890"), -10).toPlainString(),
              "-12345678901234567890.123456789");
    EXPECT_EQ(Decimal(Decimal::BigInt(42), 0).coefficient(), 42);
}

// Values small and big (on the heap) copied, moved and assigned over each other in every
// combination keep their own value; a moved-from value is zero.
TEST(Decimal, CopiesMovesAndAssignments_KeepValues) {
    const std::vector<std::string> texts = {"-1.25", "0", "123456789012345678901234567890.5", "-9e40"};
    for (const auto &from : texts) {
        // Each text is also assigned onto an equal one, giving 16 pairs, so every kind of old
        // content gets replaced by every kind of new content.
        for (const auto &onto : texts) {
            SCOPED_TRACE(from + " onto " + onto);
            // Never assigned to or moved from, so it stays the reference for the checks below.
            const Decimal source = dec(from);
            Decimal copied = dec(onto);
            copied = source;
            EXPECT_EQ(copied.toPlainString(), source.toPlainString());
            Decimal moved = dec(onto);
            Decimal donor = dec(from);
            moved = std::move(donor);
            EXPECT_EQ(moved.toPlainString(), source.toPlainString());
            EXPECT_TRUE(donor.isZero()); // NOLINT(bugprone-use-after-move): a moved-from value is zero
            // The copy must be made before the next line moves the value away.
            Decimal constructed(moved);
            Decimal taken(std::move(moved));
            EXPECT_EQ(constructed, source);
            EXPECT_EQ(taken, source);
            // The reference makes both sides of the two assignments the same object without the
            // compiler warning about it. The value must survive self-copy and self-move alike.
            Decimal &self = copied;
            copied = self;
            copied = std::move(self);
            EXPECT_EQ(copied, source);
        }
    }
}

TEST(Decimal, Comparison_IsNumeric) {
    struct Case {
        std::string_view a;
        std::string_view b;
        int expected;
    };
    // Expected is the sign of a minus b. Equal numbers may have different coefficients and
    // exponents, as 1e999999999 and 10e999999998 do. Bringing 1e999999999 and 1e-999999999 to a
    // common exponent would take about two billion digits, so such pairs also show that comparing
    // doesn't depend on that.
    const std::vector<Case> cases = {
        {"10", "10.00", 0},
        {"-0", "0", 0},
        {"0e-5", "0e7", 0},
        {"1e2", "100", 0},
        {"1.5", "1.50000000000000000000000000000", 0},
        {"1", "2", -1},
        {"-1", "-2", 1},
        {"-1", "1", -1},
        {"0", "-0.0001", 1},
        {"0.1", "0.09", 1},
        {"99.99", "100", -1},
        {"-99.99", "-100", 1},
        {"9223372036854775807", "9223372036854775808", -1},
        {"-9223372036854775808", "-9223372036854775809", 1},
        {"123456789012345678901234567890", "123456789012345678901234567890.000", 0},
        {"123456789012345678901234567890", "123456789012345678901234567891e-0", -1},
        {"1e999999999", "1e-999999999", 1},
        {"-1e999999999", "1e-999999999", -1},
        {"-1e999999999", "-1e-999999999", -1},
        {"1e999999999", "10e999999998", 0},
        {"12345678901234567890e-20", "0.1234567890123456789", 0},
        {"9e18", "9000000000000000000.0000001", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        const Decimal a = dec(c.a);
        const Decimal b = dec(c.b);
        EXPECT_EQ(a == b, c.expected == 0);
        EXPECT_EQ(a < b, c.expected < 0);
        EXPECT_EQ(a > b, c.expected > 0);
        // Swapping the operands must give the mirrored answer.
        EXPECT_EQ(b < a, c.expected > 0);
    }
}

TEST(Decimal, Addition_IsExact) {
    struct Case {
        std::string_view a;
        std::string_view b;
        std::string_view sum;
    };
    // Carries are tested on the coefficient, not just on whole numbers: 46116860184273879.03 has
    // the coefficient 4611686018427387903, so adding 0.01 takes it to 2^62. Likewise
    // 92233720368547758.07 plus 0.01 goes past the largest signed 64-bit integer.
    const std::vector<Case> cases = {
        {"0.1", "0.2", "0.3"},
        {"12.5", "-4.5", "8"},
        {"-4.5", "4.5", "0"},
        {"1", "0.001", "1.001"},
        {"1e3", "1e-3", "1000.001"},
        {"-1234.56", "-0.44", "-1235"},
        {"4611686018427387903", "1", "4611686018427387904"},
        {"-4611686018427387904", "-1", "-4611686018427387905"},
        {"4611686018427387904", "-1", "4611686018427387903"},
        {"46116860184273879.03", "0.01", "46116860184273879.04"},
        {"9223372036854775807", "1", "9223372036854775808"},
        {"-9223372036854775808", "-1", "-9223372036854775809"},
        {"9223372036854775808", "-1", "9223372036854775807"},
        {"92233720368547758.07", "0.01", "92233720368547758.08"},
        {"9223372036854775807", "0.1", "9223372036854775807.1"},
        {"123456789012345678901234567890", "0.000000000000000000001",
         "123456789012345678901234567890.000000000000000000001"},
        {"1e30", "-1e30", "0"},
        {"0", "1e999999999", ""},
        {"1e-999999999", "0", ""},
        {"1e40", "1e-40",
         "10000000000000000000000000000000000000000.0000000000000000000000000000000000000001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + std::string(c.b));
        const Decimal a = dec(c.a);
        const Decimal b = dec(c.b);
        const Decimal sum = a + b;
        EXPECT_EQ(sum, b + a);
        // An empty sum marks a result too long to spell out. One operand is zero in those cases,
        // so the sum must equal the other, however far apart the exponents are.
        if (!c.sum.empty())
            EXPECT_EQ(sum.toPlainString(), c.sum);
        else
            EXPECT_EQ(sum, a.isZero() ? b : a);
        // Subtracting again must give back the first operand exactly, which would fail if the
        // addition had dropped any digit.
        EXPECT_EQ(sum - b, a);
    }
}

TEST(Decimal, Addition_ExponentsTooFarApart_IsRefusedNotAttempted) {
    const Decimal huge = dec("1e999999999");
    const Decimal tiny = dec("1e-999999999");
    // An exact sum would need about two billion digits. tryAdd reports this with an empty result,
    // while the operator has no such way out and throws.
    EXPECT_FALSE(Decimal::tryAdd(huge, tiny).has_value());
    EXPECT_THROW((void)(huge + tiny), std::length_error);
    const auto within = Decimal::tryAdd(dec("1e5000"), dec("1e-5000"));
    ASSERT_TRUE(within.has_value());
    // 5001 digits before the point, the point itself and 5000 after it make 10,002 characters.
    EXPECT_EQ(within->plainLength(), 10'002u);
}

TEST(Decimal, Sum_ManyAmounts_StaysExact) {
    Decimal total;
    // 0.01 has no exact binary form, so a double would drift over a thousand additions.
    for (int i = 0; i < 1000; ++i) total += dec("0.01");
    EXPECT_EQ(total.toPlainString(), "10");
    Decimal big = dec("9223372036854775807");
    // Three additions make four times 2^63 - 1, which is 36893488147419103228 and well beyond 64
    // bits. Adding the negative must then cancel to exactly zero.
    for (int i = 0; i < 3; ++i) big += dec("9223372036854775807");
    EXPECT_EQ(big.toPlainString(), "36893488147419103228");
    big += dec("-36893488147419103228");
    EXPECT_TRUE(big.isZero());
    // Summed in place up to the largest small coefficient, then past it and back.
    Decimal edge = dec("4611686018427387902");
    edge += dec("1");
    EXPECT_EQ(edge.toPlainString(), "4611686018427387903");
    edge += dec("1");
    EXPECT_EQ(edge.toPlainString(), "4611686018427387904");
    edge += dec("-2");
    EXPECT_EQ(edge, dec("4611686018427387902"));
    // Equality alone wouldn't show how the value is held. A coefficient here proves that the sum
    // became small again after passing 2^62 - 1.
    EXPECT_EQ(edge.smallCoefficient(), std::optional<std::int64_t>(4611686018427387902));
}

TEST(Decimal, Negation_FlipsSignIncludingInt64Minimum) {
    // The negation of -2^63 has no signed 64-bit form, so negating it in that type would overflow.
    // The next two lines do the same at 2^62, where only the negative number is a small
    // coefficient.
    EXPECT_EQ((-dec("-9223372036854775808")).toPlainString(), "9223372036854775808");
    EXPECT_EQ((-dec("-4611686018427387904")).toPlainString(), "4611686018427387904");
    EXPECT_EQ(-dec("4611686018427387904"), dec("-4611686018427387904"));
    EXPECT_EQ((-dec("4.5")).toPlainString(), "-4.5");
    EXPECT_EQ((-dec("0")).toPlainString(), "0");
    EXPECT_EQ(-(-dec("123456789012345678901234567890")), dec("123456789012345678901234567890"));
}

TEST(Decimal, Sign_ReportsDirection) {
    EXPECT_EQ(dec("-0.01").sign(), -1);
    // There is no negative zero: the minus sign in the text is dropped.
    EXPECT_EQ(dec("-0.00").sign(), 0);
    EXPECT_EQ(dec("1e-20").sign(), 1);
    EXPECT_EQ(dec("-123456789012345678901234567890").sign(), -1);
}

TEST(Decimal, Normalized_StripsTrailingZeros) {
    struct Case {
        std::string_view text;
        std::string_view coefficient;
        std::int32_t exponent;
    };
    // Trailing zeros move from the coefficient into the exponent: 12.50 becomes 125 times 10^-1,
    // and 1200 becomes 12 times 10^2. Zero has no last nonzero digit to stop at, so its exponent
    // is fixed at 0.
    const std::vector<Case> cases = {
        {"12.50", "125", -1},
        {"1200", "12", 2},
        {"-0.000", "0", 0},
        {"-7", "-7", 0},
        {"100000000000000000000000000000000000000", "1", 38},
        {"123456789012345678901234567890000.00", "12345678901234567890123456789", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const Decimal n = dec(c.text).normalized();
        EXPECT_EQ(n.coefficient().str(), c.coefficient);
        EXPECT_EQ(n.exponent(), c.exponent);
        // Only the representation may change, never the number.
        EXPECT_EQ(n, dec(c.text));
    }
}

// Big coefficients take their lengths from bit counts, not from text: check the powers of ten
// where the digit count changes, and trailing zeros on both sides of the point.
TEST(Decimal, PlainLength_BigValues_MatchesPlainText) {
    std::vector<std::string> texts;
    // Each count n gives 10^n, then n nines, the same nines negated with ".5", and 10^-(n+1). The
    // first two are neighbours with n + 1 and n digits, so a length estimated from bits that is
    // off by one shows up here.
    for (int digits : {19, 20, 38, 39, 40, 64, 65, 300}) {
        texts.push_back("1" + std::string(static_cast<std::size_t>(digits), '0'));
        texts.push_back(std::string(static_cast<std::size_t>(digits), '9'));
        texts.push_back("-" + std::string(static_cast<std::size_t>(digits), '9') + ".5");
        texts.push_back("0." + std::string(static_cast<std::size_t>(digits), '0') + "1");
    }
    texts.push_back("100000000000000000000000000.0001000");
    texts.push_back("123456789012345678901234567890000000.000000");
    texts.push_back("-123456789012345678901234567890e-40");
    texts.push_back("123456789012345678901234567890e40");
    for (const auto &text : texts) {
        SCOPED_TRACE(text);
        const Decimal value = dec(text);
        EXPECT_EQ(value.plainLength(), value.toPlainString().size());
        // Parsing the plain text must restore the value; a failed parse is an empty optional and
        // compares unequal.
        EXPECT_EQ(Decimal::parse(value.toPlainString()), value);
        EXPECT_EQ(value.normalized(), value);
    }
    // The loop only compares the class with itself, so these two fix the actual text: zeros after
    // the last decimal go, while zeros before the point stay.
    EXPECT_EQ(dec("100000000000000000000000000.0001000").toPlainString(),
              "100000000000000000000000000.0001");
    EXPECT_EQ(dec("123456789012345678901234567890000000.000000").toPlainString(),
              "123456789012345678901234567890000000");
}
