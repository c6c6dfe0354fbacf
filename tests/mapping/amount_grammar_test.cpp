// The amount grammar of the default format, stated plainly with a regular expression and
// Decimal::parse, against readAmount (its digit scanner and its int64 shortcut for the usual
// amount) on random texts.
#include "mapping/amount_reader.h"

#include "base/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace tv::mapping {
namespace {

const std::string kMinusSign = "\xE2\x88\x92";
const std::vector<std::string> kSpaces{" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of a space at the start of `rest`; 0 when there is none.
std::size_t spaceAtStart(std::string_view rest) {
    for (const std::string &space : kSpaces)
        if (rest.starts_with(space)) return space.size();
    return 0;
}

// An amount under the default format: an optional sign, digits with commas between thousands, a
// point and digits, an exponent; then anything but what would change the number's meaning.
// One apostrophe in front (a spreadsheet's text cell) is no part of it, and a number may start
// with its point (".50" is 0.50). Right-to-left and left-to-right marks are no part of it either.
std::optional<base::Decimal> referenceAmount(std::string_view text) {
    std::string s(text);
    for (const std::string mark : {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C"})
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.erase(at, mark.size());
    s = std::string(base::trim(s));
    if (!s.empty() && s.front() == '\'') s = std::string(base::trim(s.substr(1)));
    const std::size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (s.size() > sign + 1 && s[sign] == '.' && isDigit(s[sign + 1])) s.insert(sign, "0");
    static const std::regex number(R"(^([+-]?)([0-9]+(?:,[0-9]{3})*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)");
    std::smatch m;
    if (!std::regex_search(s, m, number)) return std::nullopt;
    const std::size_t afterDigits = std::size_t(m.position(2) + m.length(2));
    // A comma that cannot separate thousands ("1,5", "1,2345"), or one after the fraction.
    if (afterDigits < s.size() && (s[afterDigits] == ',' || isDigit(s[afterDigits]))) return std::nullopt;
    if (m[3].matched) {
        const std::size_t afterFraction = std::size_t(m.position(3) + m.length(3));
        if (afterFraction < s.size() && s[afterFraction] == ',') return std::nullopt;
    }
    std::string_view rest = std::string_view(s).substr(std::size_t(m.length(0)));
    // Digits after a space or apostrophe: a group written another way ("1 234").
    const std::size_t gap = rest.starts_with('\'') ? 1 : spaceAtStart(rest);
    if (gap != 0 && gap < rest.size() && isDigit(rest[gap])) return std::nullopt;
    while (const std::size_t n = spaceAtStart(rest)) rest.remove_prefix(n);
    // A trailing minus or CR/DR mark would turn the sign if ignored.
    if (rest.starts_with('-') || rest.starts_with(kMinusSign)) return std::nullopt;
    if (rest.size() >= 2 && (rest[1] == 'R' || rest[1] == 'r') &&
        std::string_view("CcDd").find(rest[0]) != std::string_view::npos && (rest.size() == 2 || !isLetter(rest[2])))
        return std::nullopt;

    std::string plain = m[1].str() == "-" ? "-" : "";
    for (const char c : m[2].str())
        if (c != ',') plain += c;
    plain += m[3].str() + m[4].str();
    auto amount = base::Decimal::parse(plain);
    if (!amount || amount->plainLength() > maxAmountDigits + 2) return std::nullopt;
    const std::string written = amount->toPlainString();
    if (std::size_t(std::count_if(written.begin(), written.end(), isDigit)) > maxAmountDigits) return std::nullopt;
    return amount;
}

TEST(AmountGrammar, RandomTexts_DefaultFormatAgreesWithPlainGrammar) {
    // Pieces that make numbers, near misses and the marks around them.
    const std::vector<std::string> pieces{"0", "1", "2", "5", "9", "12", "345", "999", "000", ",", ".", "-", "+",
                                          "e", "E", "'", "CR", "dr", "D", "x", "USD", "$", kMinusSign,
                                          " ", "\t", "\xC2\xA0", "\xE2\x80\xAF", "1234567890123456789", "e99",
                                          "\xE2\x80\x8F"};
    std::mt19937 random(4242);
    const AmountFormat defaults;
    std::size_t read = 0;
    for (int i = 0; i < 20'000; ++i) {
        std::string text;
        const int length = 1 + int(random() % 7);
        for (int p = 0; p < length; ++p) text += pieces[random() % pieces.size()];
        const auto fast = readAmount(text, defaults);
        const auto plain = referenceAmount(text);
        ASSERT_EQ(fast.has_value(), plain.has_value()) << "'" << text << "'";
        if (!fast) continue;
        ++read;
        EXPECT_EQ(*fast, *plain) << "'" << text << "'";
        EXPECT_EQ(fast->toPlainString(), plain->toPlainString()) << "'" << text << "'";
    }
    EXPECT_GT(read, 1000u); // the texts reach the number paths, not only the failures
}

} // namespace
} // namespace tv::mapping
