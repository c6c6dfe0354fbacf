#include "mapping/amount_reader.h"

#include "base/text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace tv::mapping {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";       // U+00A0
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF"; // U+202F
constexpr std::string_view kMinusSign = "\xE2\x88\x92";      // U+2212

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool at(std::string_view s, std::size_t i, std::string_view what) {
    return i + what.size() <= s.size() && std::char_traits<char>::compare(s.data() + i, what.data(), what.size()) == 0;
}

// The length of a space (plain, tab, no-break, narrow no-break) at i; 0 when there is none.
std::size_t spaceAt(std::string_view s, std::size_t i) {
    if (i < s.size() && (s[i] == ' ' || s[i] == '\t')) return 1;
    if (at(s, i, kNoBreakSpace)) return kNoBreakSpace.size();
    if (at(s, i, kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
    return 0;
}

std::size_t skipSpaces(std::string_view s, std::size_t i) {
    while (const std::size_t n = spaceAt(s, i)) i += n;
    return i;
}

// The length of a minus sign ("-" or U+2212) at i; 0 when there is none.
std::size_t minusAt(std::string_view s, std::size_t i) {
    if (i < s.size() && s[i] == '-') return 1;
    return at(s, i, kMinusSign) ? kMinusSign.size() : 0;
}

// "CR" (+1) or "DR" (-1) as a word at i, letter case ignored; 0 otherwise.
int markAt(std::string_view s, std::size_t i) {
    if (i + 2 > s.size() || (s[i + 1] != 'R' && s[i + 1] != 'r')) return 0;
    if (i + 2 < s.size() && isAsciiLetter(s[i + 2])) return 0;
    if (i > 0 && isAsciiLetter(s[i - 1])) return 0;
    if (s[i] == 'C' || s[i] == 'c') return 1;
    if (s[i] == 'D' || s[i] == 'd') return -1;
    return 0;
}

// A sign written in letters of another script than Latin, with or without dots: "د.ا." (the
// Jordanian dinar), "руб.", "грн", "zł", "Kč": one to four letters, at least one of them not
// ASCII (so that a word such as "Euro" is not taken for a sign), dots after letters, nothing
// else; 0 when there is none.
std::size_t letterSignAt(std::string_view s, std::size_t i) {
    constexpr int kMostLetters = 4;
    int letters = 0;
    bool other = false;
    std::size_t j = i;
    while (j < s.size()) {
        if (s[j] == '.' && letters > 0) {
            ++j;
            continue;
        }
        std::int32_t next = std::int32_t(j);
        UChar32 c;
        U8_NEXT(s.data(), next, std::int32_t(s.size()), c);
        if (c < 0 || !u_isalpha(c)) break;
        if (++letters > kMostLetters) return 0;
        other = other || c >= 0x80;
        j = std::size_t(next);
    }
    if (!other || (i > 0 && isAsciiLetter(s[i - 1]))) return 0;
    return j - i;
}

// The length of a currency sign at i: a symbol, "US$" and the like, an ISO code (three capitals
// not followed by a letter), or a sign in letters of another script; 0 when there is none.
std::size_t currencyAt(std::string_view s, std::size_t i) {
    static constexpr std::array<std::string_view, 12> symbols{"$", "\u20AC", "\u00A3", "\u00A5", "\u20B9", "\u20BD",
                                                              "\u20B4", "\u20BA", "\u20A9", "\u20AA", "\u20AB", "\u00A2"};
    for (const std::string_view symbol : symbols)
        if (at(s, i, symbol)) return symbol.size();
    std::size_t capitals = 0;
    while (i + capitals < s.size() && capitals < 4 && isAsciiUpper(s[i + capitals])) ++capitals;
    if ((capitals == 1 || capitals == 2) && at(s, i + capitals, "$")) return capitals + 1;
    if (capitals == 3 && !(i + 3 < s.size() && isAsciiLetter(s[i + 3])) && !(i > 0 && isAsciiLetter(s[i - 1])))
        return 3;
    return letterSignAt(s, i);
}

// The length of a separator of digit groups at i that the format allows; 0 when there is none.
std::size_t groupSeparatorAt(std::string_view s, std::size_t i, const AmountFormat &format) {
    if (i >= s.size()) return 0;
    if (!format.decimalMark) return s[i] == ',' ? 1 : 0;
    const char other = *format.decimalMark == DecimalMark::comma ? '.' : ',';
    if (s[i] == other || s[i] == '\'' || s[i] == ' ') return 1;
    if (at(s, i, kNoBreakSpace)) return kNoBreakSpace.size();
    if (at(s, i, kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
    return 0;
}

// Indian grouping, read only with the decimal point set: from a comma at i, groups of two digits
// and a last group of three ("1,00,000.00", "12,34,567"). Where the groups end; 0 when they are
// not of that form.
std::size_t indianGroupsEnd(std::string_view s, std::size_t i) {
    while (i < s.size() && s[i] == ',') {
        std::size_t end = i + 1;
        while (end < s.size() && isDigit(s[end])) ++end;
        const std::size_t run = end - (i + 1);
        if (run == 3) return end < s.size() && s[end] == ',' ? 0 : end;
        if (run != 2) return 0;
        i = end;
    }
    return 0;
}

// The usual amount, "-1234.56": no exponent and at most 18 significant digits, built straight
// from its digits (an int64 coefficient and the fraction's length as exponent) instead of going
// through the general parser. Nothing for any other number.
std::optional<base::Decimal> smallAmount(std::string_view number) {
    std::int64_t coefficient = 0;
    std::int32_t exponent = 0;
    int digits = 0;
    bool fraction = false;
    for (const char c : number) {
        if (c == '.') {
            fraction = true;
        } else if (isDigit(c)) {
            // Counted before multiplying: a 19th significant digit may already pass INT64_MAX.
            if ((coefficient != 0 || c != '0') && ++digits > 18) return std::nullopt;
            coefficient = coefficient * 10 + (c - '0');
            if (fraction) --exponent;
        } else if (c != '+' && c != '-') {
            return std::nullopt; // an exponent
        }
    }
    return base::Decimal(number[0] == '-' ? -coefficient : coefficient, exponent);
}

// The number of a plain decimal text ("-1234.5", "1e3"), its plain text held to maxAmountDigits.
std::optional<base::Decimal> decimalOf(std::string_view number, bool exponent) {
    if (number.size() <= maxAmountDigits)
        if (auto small = smallAmount(number)) return small;
    auto amount = base::Decimal::parse(number);
    if (!amount) return std::nullopt; // exponent beyond what Decimal holds
    // Without an exponent the plain text has no more digits than were written.
    if (number.size() <= maxAmountDigits && !exponent) return amount;
    const std::size_t plain = amount->plainLength();
    if (plain > maxAmountDigits) {
        // Sign and point are not digits; only this rare long case spells the text out.
        if (plain > maxAmountDigits + 2) return std::nullopt;
        const std::string s = amount->toPlainString();
        if (std::size_t(std::count_if(s.begin(), s.end(), isDigit)) > maxAmountDigits) return std::nullopt;
    }
    return amount;
}

// Right-to-left and left-to-right marks (U+200E, U+200F, U+061C) that a right-to-left text puts
// around a number or a sign: no part of the amount.
bool holdsDirectionalMark(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0xD8 &&
            (at(s, i, "\xE2\x80\x8E") || at(s, i, "\xE2\x80\x8F") || at(s, i, "\xD8\x9C")))
            return true;
    return false;
}

std::string withoutDirectionalMarks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (at(s, i, "\xE2\x80\x8E") || at(s, i, "\xE2\x80\x8F")) {
            i += 3;
        } else if (at(s, i, "\xD8\x9C")) {
            i += 2;
        } else {
            out += s[i++];
        }
    }
    return out;
}

} // namespace

namespace {

// readAmount, telling in *rest whether anything it ignored follows the number.
std::optional<base::Decimal> readAmountTelling(std::string_view text, const AmountFormat &format, bool *rest) {
    if (holdsDirectionalMark(text)) return readAmountTelling(withoutDirectionalMarks(text), format, rest);
    std::string_view s = base::trim(text);
    // A spreadsheet keeps a number typed as text behind an apostrophe ("'579,68 USD").
    if (!s.empty() && s.front() == '\'') s = base::trim(s.substr(1));
    const bool legacy = !format.decimalMark;
    // Any reading option lets spaces stand between the signs and the number, and takes U+2212
    // for a minus; the default reads exactly what it always read.
    const bool loose = !legacy || format.negativeParentheses || format.negativeTrailingMinus ||
                       format.debitCreditMarks || format.currencySigns;
    const char mark = format.decimalMark == DecimalMark::comma ? ',' : '.';
    std::size_t i = 0;
    bool minus = false, signSeen = false, parenthesis = false, currency = false;
    int debitCredit = 0; // +1 CR, -1 DR

    // Before the number: a sign, an opening parenthesis, a CR/DR mark, a currency sign, in any
    // order the options allow; with options, spaces between them.
    for (;;) {
        if (loose) i = skipSpaces(s, i);
        if (!signSeen && i < s.size() && s[i] == '+') {
            signSeen = true;
            ++i;
        } else if (const std::size_t n = signSeen ? 0 : loose ? minusAt(s, i) : std::size_t(i < s.size() && s[i] == '-')) {
            signSeen = minus = true;
            i += n;
        } else if (format.negativeParentheses && !parenthesis && !signSeen && i < s.size() && s[i] == '(') {
            parenthesis = true;
            ++i;
        } else if (const int m = format.debitCreditMarks && debitCredit == 0 && !signSeen ? markAt(s, i) : 0) {
            debitCredit = m;
            i += 2;
        } else if (const std::size_t c = format.currencySigns && !currency ? currencyAt(s, i) : 0) {
            currency = true;
            i += c;
        } else {
            break;
        }
    }

    // The number: digits in groups, the decimal mark and digits, an exponent.
    std::string plain; // the number's plain text: "1234.5", "1e3"
    while (i < s.size() && isDigit(s[i])) plain += s[i++];
    // No digit before the decimal mark: "-,01", ",50", ".50".
    const bool markFirst = plain.empty() && i + 1 < s.size() && s[i] == mark && isDigit(s[i + 1]);
    if (markFirst) plain = "0";
    if (plain.empty()) return std::nullopt;
    std::string_view separator; // the group separator in use
    while (const std::size_t n = markFirst ? 0 : groupSeparatorAt(s, i, format)) {
        const std::string_view here = s.substr(i, n);
        std::size_t end = i + n;
        while (end < s.size() && isDigit(s[end])) ++end;
        const std::size_t run = end - (i + n);
        if (run == 3 && (separator.empty() || separator == here)) {
            separator = here;
            plain.append(s.substr(i + n, 3));
            i = end;
            continue;
        }
        if (run == 2 && separator.empty() && here == "," && format.decimalMark == DecimalMark::point &&
            plain.size() <= 2) {
            if (const std::size_t after = indianGroupsEnd(s, i)) {
                for (std::size_t k = i; k < after; ++k)
                    if (s[k] != ',') plain += s[k];
                separator = here;
                i = after;
                continue;
            }
        }
        if (run == 0 && spaceAt(s, i) != 0) break; // "12 USD": the number ends at the space
        return std::nullopt;                          // "1,5", "1,2345", "1 23", "1,234'567"
    }
    if (i + 1 < s.size() && s[i] == mark && isDigit(s[i + 1])) {
        plain += '.';
        ++i;
        while (i < s.size() && isDigit(s[i])) plain += s[i++];
        // A separator after the fraction: the number is written the other way round.
        if (legacy ? (i < s.size() && s[i] == ',')
                   : (i + 1 < s.size() && (s[i] == ',' || s[i] == '.' || s[i] == '\'') && isDigit(s[i + 1])))
            return std::nullopt;
    }
    bool exponent = false;
    if (mark == '.' && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            plain.append(s.substr(i, 1));
            plain.append(s.substr(i + 1, j - i - 1));
            while (j < s.size() && isDigit(s[j])) plain += s[j++];
            i = j;
            exponent = true;
        }
    }
    // Digits after a space or apostrophe: a group the format does not read ("1 234,56").
    if (const std::size_t n = i < s.size() && s[i] == '\'' ? 1 : spaceAt(s, i); n != 0 && i + n < s.size() && isDigit(s[i + n]))
        return std::nullopt;

    // After the number: a currency sign, a trailing minus, a CR/DR mark, the closing parenthesis.
    std::size_t j = skipSpaces(s, i);
    if (const std::size_t c = format.currencySigns && !currency ? currencyAt(s, j) : 0) j = skipSpaces(s, j + c);
    if (const std::size_t n = format.negativeTrailingMinus ? minusAt(s, j) : 0) {
        if (signSeen) return std::nullopt; // "-12.50-"
        signSeen = minus = true;
        j = skipSpaces(s, j + n);
    }
    if (const int m = format.debitCreditMarks && debitCredit == 0 ? markAt(s, j) : 0) {
        debitCredit = m;
        j = skipSpaces(s, j + 2);
    }
    if (parenthesis) {
        if (j >= s.size() || s[j] != ')') return std::nullopt;
        j = skipSpaces(s, j + 1);
    }
    // A minus or a CR/DR mark that no option reads would turn the amount's sign if ignored.
    if (minusAt(s, j) != 0 || markAt(s, j) != 0) return std::nullopt;
    // Anything else after the number is ignored, as it always was ("12.50 USD").
    *rest = j < s.size();

    if (debitCredit == 1 && minus) return std::nullopt; // "-12.50 CR"
    if (minus || parenthesis || debitCredit == -1) plain.insert(plain.begin(), '-');
    return decimalOf(plain, exponent);
}

} // namespace

std::optional<base::Decimal> readAmount(std::string_view text, const AmountFormat &format) {
    bool rest = false;
    return readAmountTelling(text, format, &rest);
}

std::optional<base::Decimal> readTypedAmount(std::string_view text, const AmountFormat &format) {
    bool rest = false;
    auto amount = readAmountTelling(text, format, &rest);
    if (rest) return std::nullopt;
    return amount;
}

std::optional<bool> isDebitIndicator(std::string_view text, const AmountFormat &format) {
    const std::string_view word = base::trim(text);
    const auto among = [word](const std::vector<std::string> &words) {
        return std::any_of(words.begin(), words.end(),
                           [word](const std::string &w) { return base::equalsIgnoringCase(base::trim(w), word); });
    };
    if (word.empty()) return std::nullopt;
    if (among(format.debitWords)) return true;
    if (among(format.creditWords)) return false;
    return std::nullopt;
}

std::optional<AmountFormat> suggestAmountFormat(std::span<const std::string_view> cells, const AmountFormat &current) {
    constexpr std::size_t kLooked = 1000;
    std::vector<std::string_view> looked;
    for (const std::string_view cell : cells) {
        if (looked.size() == kLooked) break;
        if (!base::isBlank(cell)) looked.push_back(cell);
    }
    const auto reads = [&looked](const AmountFormat &format) {
        return std::count_if(looked.begin(), looked.end(),
                             [&format](std::string_view cell) { return readAmount(cell, format).has_value(); });
    };
    const auto options = [](const AmountFormat &f) {
        return int(f.decimalMark.has_value()) + int(f.negativeParentheses) + int(f.negativeTrailingMinus) +
               int(f.debitCreditMarks) + int(f.currencySigns);
    };
    const auto currentReads = reads(current);
    std::optional<AmountFormat> best;
    auto bestReads = currentReads;
    const std::optional<DecimalMark> marks[] = {std::nullopt, DecimalMark::point, DecimalMark::comma};
    for (const auto &mark : marks)
        for (unsigned mask = 0; mask < 16; ++mask) {
            AmountFormat candidate = current;
            candidate.decimalMark = mark;
            candidate.negativeParentheses = (mask & 1) != 0;
            candidate.negativeTrailingMinus = (mask & 2) != 0;
            candidate.debitCreditMarks = (mask & 4) != 0;
            candidate.currencySigns = (mask & 8) != 0;
            const auto n = reads(candidate);
            if (n > bestReads || (n == bestReads && best && options(candidate) < options(*best))) {
                best = candidate;
                bestReads = n;
            }
        }
    return best;
}

} // namespace tv::mapping
