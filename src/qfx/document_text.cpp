// Amount texts that take more than the writer's fast route: rounding a plain text with more than
// two decimals, and ICU's decimal number format, which the fast route is held to.
#include "qfx/document_text.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace tv::qfx {

namespace {

const icu::number::LocalizedNumberFormatter &amountFormatter() {
    // Formatters are immutable and safe to share between threads once built.
    static const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale("en_US_POSIX"))
            .precision(icu::number::Precision::fixedFraction(2))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .grouping(UNUM_GROUPING_OFF);
    return formatter;
}

} // namespace

namespace detail {

std::string formatAmountWithICU(const base::Decimal &amount) {
    if (amount.isZero()) return "0.00"; // ICU writes a signed zero as -0.00
    // Exponent form keeps the value exact without spelling out its zeros.
    std::string text = amount.coefficient().str();
    text += 'E';
    text += std::to_string(amount.exponent());
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted =
        amountFormatter().formatDecimal(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                                        status);
    std::string out;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString result = formatted.toString(status);
        if (U_SUCCESS(status)) result.toUTF8String(out);
    }
    return out.empty() ? "0.00" : out;
}

std::string formatPlainAmount(std::string_view plain) {
    const bool negative = !plain.empty() && plain.front() == '-';
    if (negative) plain.remove_prefix(1);
    const std::size_t point = plain.find('.');
    std::string_view integer = plain.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : plain.substr(point + 1);
    if (integer.empty()) integer = "0";

    // Integer digits and exactly two fraction digits, truncated; then rounded half to even.
    std::string digits;
    digits.reserve(integer.size() + 4);
    digits.append(integer);
    digits.append(fraction.substr(0, 2));
    digits.append(fraction.size() < 2 ? 2 - fraction.size() : 0, '0');
    bool roundUp = false;
    if (fraction.size() > 2) {
        const std::string_view rest = fraction.substr(2);
        if (rest.front() > '5') {
            roundUp = true;
        } else if (rest.front() == '5') {
            const bool moreThanHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
            roundUp = moreThanHalf || (digits.back() - '0') % 2 == 1;
        }
    }
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    // Leading zeros of the integer part ("007.5") would not survive the number format either.
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    const std::size_t keepFrom =
        std::min(firstSignificant == std::string::npos ? digits.size() : firstSignificant,
                 digits.size() - 3);
    // A negative value that rounds to zero keeps its sign, as the number format writes it; a
    // zero written as "-0" does not.
    const bool valueIsZero = integer.find_first_not_of('0') == std::string_view::npos &&
                             fraction.find_first_not_of('0') == std::string_view::npos;
    std::string out;
    out.reserve(digits.size() - keepFrom + 2);
    if (negative && !valueIsZero) out += '-';
    out.append(digits, keepFrom, digits.size() - 2 - keepFrom);
    out += '.';
    out.append(digits, digits.size() - 2, 2);
    return out;
}

} // namespace detail

} // namespace tv::qfx
