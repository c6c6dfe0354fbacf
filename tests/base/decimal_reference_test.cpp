// Decimal's word-sized fast paths (parsing, plain text, sums, comparison) against the rules written
// plainly on a Boost integer and an exponent, on random values around the word's limits.
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace {

using tv::base::Decimal;
using BigInt = Decimal::BigInt;

// A value as the rules see it: coefficient x 10^exponent.
struct Plain {
    // Not reduced to one form: 1 x 10^1 and 10 x 10^0 are equal values with different fields.
    // Compare through plainCompare or plainText, not field by field.
    BigInt coefficient;
    long exponent = 0;
};

// The canonical text: the coefficient's digits with the point put in, no trailing fraction
// zeros, no "-0".
std::string plainText(const Plain &value) {
    if (value.coefficient == 0) return "0";
    // The sign comes off here and goes back at the end, so that padding zeros land between it and
    // the digits.
    std::string digits = (value.coefficient < 0 ? BigInt(-value.coefficient) : value.coefficient).str();
    std::string text;
    if (value.exponent >= 0) {
        text = digits + std::string(static_cast<std::size_t>(value.exponent), '0');
    } else {
        const auto fraction = static_cast<std::size_t>(-value.exponent);
        // Pads until one digit stands before the point: 5 x 10^-3 has digits "5", gets three zeros
        // to make "0005" and is split into "0.005".
        if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
        text = digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
        while (text.back() == '0') text.pop_back();
        // 1200 x 10^-2 goes from "12.00" to "12." and then "12". The loop above stops at the
        // point, so zeros of the whole part survive.
        if (text.back() == '.') text.pop_back();
    }
    return value.coefficient < 0 ? "-" + text : text;
}

// Rewrites the value with a lower exponent without changing it: 3 x 10^2 aligned to 0 is 300 x
// 10^0. It cannot raise an exponent, so callers pass the smaller of the two.
Plain aligned(const Plain &value, long exponent) {
    Plain out = value;
    while (out.exponent > exponent) {
        out.coefficient *= 10;
        --out.exponent;
    }
    return out;
}

Plain plainSum(const Plain &a, const Plain &b) {
    // The smaller exponent keeps the sum exact: 5 x 10^1 and 25 x 10^-2 become 5000 and 25, giving
    // 5025 x 10^-2, or 50.25.
    const long exponent = std::min(a.exponent, b.exponent);
    return {aligned(a, exponent).coefficient + aligned(b, exponent).coefficient, exponent};
}

int plainCompare(const Plain &a, const Plain &b) {
    const BigInt difference = plainSum(a, {-b.coefficient, b.exponent}).coefficient;
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// The syntax: optional sign, digits with an optional point and fraction (at least one digit in
// all), optional "e" or "E" with an optional sign and digits, at most a billion.
std::optional<Plain> plainParse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    Plain value;
    bool anyDigit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value.coefficient = value.coefficient * 10 + (c - '0');
            anyDigit = true;
            // Each fraction digit joins the coefficient and lowers the exponent by one: "12.5" is
            // 125 x 10^-1.
            if (point) --value.exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        // Refuses "1e" and "1e-", where no exponent digit follows.
        if (i == text.size()) return std::nullopt;
        long written = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            // Pinned at one above the maximum, so a long run of digits cannot overflow and still
            // counts as too large. Leading zeros do no harm.
            written = std::min<long>(written * 10 + (text[i] - '0'), Decimal::kMaxWrittenExponent + 1);
        }
        if (written > Decimal::kMaxWrittenExponent) return std::nullopt;
        value.exponent += negativeExponent ? -written : written;
    }
    // Catches whatever stopped the loops early, such as the second point in "1.2.3" or the letter
    // in "1x".
    if (i != text.size()) return std::nullopt;
    if (negative) value.coefficient = -value.coefficient;
    return value;
}

// Coefficients small, near the word's limit of 2^62 on either side, and beyond 64 bits.
BigInt randomCoefficient(std::mt19937_64 &random) {
    const BigInt limit = BigInt(1) << 62;
    BigInt c;
    switch (random() % 4) {
    case 0: c = random() % 100000; break;
    // Runs from 2^62 - 50 to 2^62 + 49, so both sides of the limit are hit.
    case 1: c = limit - 50 + random() % 100; break;
    case 2: c = BigInt(random()) * random(); break;
    // Shifting by 0 to 63 bits spreads the values over all magnitudes; unshifted ones would nearly
    // all be huge.
    default: c = random() >> (random() % 64); break;
    }
    return random() % 2 == 0 ? BigInt(-c) : c;
}

Plain randomValue(std::mt19937_64 &random) {
    // Exponents run from -20 to 9, giving pure fractions as well as whole numbers with added
    // zeros.
    return {randomCoefficient(random), static_cast<long>(random() % 30) - 20};
}

TEST(DecimalReference, RandomValues_PlainTextSumsAndOrderFollowThePlainRules) {
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 random(30);
    for (int i = 0; i < 4000; ++i) {
        const Plain a = randomValue(random), b = randomValue(random);
        const Decimal x(a.coefficient, static_cast<std::int32_t>(a.exponent));
        const Decimal y(b.coefficient, static_cast<std::int32_t>(b.exponent));
        const std::string text = plainText(a);
        ASSERT_EQ(x.toPlainString(), text);
        ASSERT_EQ(x.plainLength(), text.size());
        char written[64];
        // A length of 0 is accepted as no text written; only what was written is compared.
        if (const std::size_t length = x.tryWritePlain(written, sizeof written); length > 0) {
            ASSERT_EQ(std::string_view(written, length), text);
        }
        ASSERT_EQ((x + y).toPlainString(), plainText(plainSum(a, b))) << text << " + " << plainText(b);
        // += changes its left side, so it runs on a copy and x stays intact for the comparisons
        // below.
        Decimal column = x;
        column += y;
        ASSERT_EQ(column.toPlainString(), plainText(plainSum(a, b))) << text << " += " << plainText(b);
        const int order = plainCompare(a, b);
        ASSERT_EQ(x == y, order == 0);
        ASSERT_EQ(x < y, order < 0) << text << " < " << plainText(b);
    }
}

TEST(DecimalReference, RandomTexts_ParseFollowsThePlainSyntax) {
    std::mt19937_64 random(31);
    // The pieces join into valid texts such as "7.12e-7" and broken ones such as "-.e". The long
    // 19-digit piece is 2^62, and the 11-digit one after an "e" exceeds the largest exponent
    // allowed.
    const std::string_view pieces[] = {"0", "7", "12", "99999999999", "4611686018427387904", ".", "-", "+",
                                       "e", "E", "e-", "1e3", "x", " ", "00"};
    for (int i = 0; i < 6000; ++i) {
        std::string text;
        for (std::size_t n = random() % 6; n > 0; --n) text += pieces[random() % std::size(pieces)];
        const auto expected = plainParse(text);
        const auto parsed = Decimal::parse(text);
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
        // Both sides refused the text, so there is no value to compare.
        if (!parsed) continue;
        ASSERT_EQ(parsed->toPlainString(), plainText(*expected)) << text;
        ASSERT_EQ(*parsed, Decimal(expected->coefficient, static_cast<std::int32_t>(expected->exponent))) << text;
    }
}

} // namespace
