/*
 * Implements exact decimal arithmetic on values of the form coefficient times 10^exponent. A
 * coefficient within the small limit sits in the object itself; a larger one is a BigInt on the
 * heap that the object owns. Text goes through scanNumber, which splits it up, and build, which
 * checks the exponent and picks the int64 or the big path. Addition and comparison first try to
 * scale to the smaller exponent in int64 and turn to BigInt when that overflows. Exponents can be
 * huge, so sums and comparisons bound the gap before they align big values.
 */
#include "base/decimal.h"


#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tv::base {

static_assert(sizeof(Decimal) == 12 && alignof(Decimal) == 4, "a Decimal is three 4-aligned words");

namespace {

using BigInt = Decimal::BigInt;
using Coefficient = Decimal::CoefficientRef;

// The index is the power. 10^18 is the last that fits an int64, so the table's size also serves
// scaleSmall as its limit.
constexpr std::array<std::int64_t, 19> kPow10 = {
    1LL,
    10LL,
    100LL,
    1'000LL,
    10'000LL,
    100'000LL,
    1'000'000LL,
    10'000'000LL,
    100'000'000LL,
    1'000'000'000LL,
    10'000'000'000LL,
    100'000'000'000LL,
    1'000'000'000'000LL,
    10'000'000'000'000LL,
    100'000'000'000'000LL,
    1'000'000'000'000'000LL,
    10'000'000'000'000'000LL,
    100'000'000'000'000'000LL,
    1'000'000'000'000'000'000LL,
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::uint64_t magnitude(std::int64_t v) {
    // Unsigned negation keeps INT64_MIN defined.
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The result has n + 1 digits, so callers must bound n before they come here; an exponent taken
// straight from a number could ask for a billion or more.
BigInt pow10Big(std::uint64_t n) {
    return boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(n));
}

BigInt toBig(const Coefficient &c) {
    if (const auto small = c.small) return BigInt(*small);
    return *c.big;
}

// Boost's decimal text conversion is quadratic and slow (seconds at 100,000 digits), so lengths
// of big coefficients come from their bit length: d digits with 10^(d-1) <= m < 10^d.
std::size_t digitCount(const BigInt &m) {
    // msb() needs a non-zero argument, which holds because zero always fits the small form.
    const auto bits = boost::multiprecision::msb(m) + 1;
    const double estimate = static_cast<double>(bits - 1) * 0.30102999566398119521;
    // Starts at or below the true count, whatever the rounding of the estimate.
    auto digits = static_cast<std::size_t>(std::max(1.0, std::floor(estimate) - 1.0));
    // power stays equal to 10^digits, so the loop ends at the first count with m below it. For
    // 10^20 the top bit is 66, the estimate 19.87 and the start 18; three rounds bring it to 21.
    BigInt power = pow10Big(digits);
    while (m >= power) {
        ++digits;
        power *= 10;
    }
    return digits;
}

std::size_t digitCount(const Coefficient &c) {
    if (const auto small = c.small) {
        std::uint64_t m = magnitude(*small);
        std::size_t digits = 1;
        while (m >= 10) {
            m /= 10;
            ++digits;
        }
        return digits;
    }
    return digitCount(BigInt(boost::multiprecision::abs(*c.big)));
}

// Trailing decimal zeros of a non-zero coefficient. Parsed big coefficients carry none and sums
// add at most kMaxAlignmentDigits, so the loop stays short.
std::size_t trailingZeros(const Coefficient &c) {
    if (const auto small = c.small) {
        std::int64_t v = *small;
        std::size_t zeros = 0;
        while (v != 0 && v % 10 == 0) {
            v /= 10;
            ++zeros;
        }
        return zeros;
    }
    BigInt m = boost::multiprecision::abs(*c.big);
    if (boost::multiprecision::bit_test(m, 0)) return 0;
    std::size_t zeros = 0;
    BigInt quotient;
    BigInt remainder;
    const BigInt ten(10);
    for (;;) {
        boost::multiprecision::divide_qr(m, ten, quotient, remainder);
        if (!remainder.is_zero()) return zeros;
        m.swap(quotient);
        ++zeros;
    }
}

// Decimal digits of |c|: the int64 case writes into the caller's buffer, so the hot path
// allocates nothing; the big case needs a string.
std::string_view absDigits(const Coefficient &c, std::array<char, 24> &buffer,
                           std::string &bigText) {
    // The returned view points into buffer or bigText, so the caller must keep both alive while
    // using it. 24 bytes hold the 20 digits of the largest magnitude.
    if (const auto small = c.small) {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          magnitude(*small));
        return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
    }
    bigText = BigInt(boost::multiprecision::abs(*c.big)).str();
    return bigText;
}

// Length of the plain text of a number whose magnitude has `digits` significant digits (no
// trailing zeros) times 10^exponent.
std::size_t plainLengthOf(bool negative, std::size_t digits, std::int64_t exponent) {
    std::size_t length = negative ? 1 : 0;
    if (exponent >= 0) return length + digits + static_cast<std::size_t>(exponent);
    const auto fraction = static_cast<std::size_t>(-exponent);
    // For 5 times 10^-3 the fraction is 3 and there is one digit: 2 + 3 = 5 characters, "0.005".
    // For 125 times 10^-1 the last line gives 3 + 1 = 4, "12.5".
    if (fraction >= digits) return length + 2 + fraction; // "0." then zeros and digits
    return length + digits + 1;
}

struct Scan {
    std::size_t end = 0;           // bytes consumed; 0 when no number starts the text
    bool negative = false;
    std::string_view integerPart;  // digits before the point
    std::string_view fractionPart; // digits after the point
    std::int64_t writtenExponent = 0;
    bool exponentInRange = true;
    // The digits as one number, leading zeros skipped, while they fit 19 digits (always an uint64);
    // the big path re-reads the digits.
    std::uint64_t smallValue = 0;
    // Counts on past 19, which is how build learns that smallValue stopped growing and no longer
    // holds the number.
    std::size_t significantDigits = 0;
};

inline void takeDigit(Scan &scan, char c) {
    if (scan.significantDigits == 0 && c == '0') return;
    if (++scan.significantDigits <= 19)
        scan.smallValue = scan.smallValue * 10 + static_cast<std::uint64_t>(c - '0');
}

// [+-]? (digits ("." digits*)? | "." digits) ([eE] [+-]? digits)?
Scan scanNumber(std::string_view text) {
    Scan scan;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        scan.negative = text[i] == '-';
        ++i;
    }
    const std::size_t integerStart = i;
    while (i < text.size() && isDigit(text[i])) takeDigit(scan, text[i++]);
    scan.integerPart = text.substr(integerStart, i - integerStart);
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = i + 1;
        std::size_t j = fractionStart;
        while (j < text.size() && isDigit(text[j])) takeDigit(scan, text[j++]);
        if (scan.integerPart.empty() && j == fractionStart) return Scan{}; // "." alone
        scan.fractionPart = text.substr(fractionStart, j - fractionStart);
        i = j;
    } else if (scan.integerPart.empty()) {
        return Scan{};
    }
    // This end stands if no valid exponent follows: "12em" ends at 2, so parsePrefix can return 12
    // and leave "em".
    scan.end = i;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        const std::size_t digitsStart = j;
        std::int64_t value = 0;
        while (j < text.size() && isDigit(text[j])) {
            // Growth stops once the limit is passed, so a long run of exponent digits cannot
            // overflow; the digits are still consumed and the flag below records the excess.
            if (value <= Decimal::kMaxWrittenExponent) value = value * 10 + (text[j] - '0');
            ++j;
        }
        if (j > digitsStart) { // an "e" without digits is not part of the number
            scan.end = j;
            scan.exponentInRange = value <= Decimal::kMaxWrittenExponent;
            scan.writtenExponent = exponentNegative ? -value : value;
        }
    }
    return scan;
}

std::optional<Decimal> build(const Scan &scan) {
    if (scan.end == 0 || !scan.exponentInRange) return std::nullopt;
    // Each fraction digit moves the point one place: "1.50e3" has digits 150 and exponent 3 - 2 =
    // 1, which is 1500.
    const std::int64_t exponent =
        scan.writtenExponent - static_cast<std::int64_t>(scan.fractionPart.size());
    if (exponent < std::numeric_limits<std::int32_t>::min() ||
        exponent > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    const auto e = static_cast<std::int32_t>(exponent);

    if (scan.significantDigits <= 19) {
        constexpr auto maxPositive =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (scan.smallValue <= maxPositive) {
            const auto v = static_cast<std::int64_t>(scan.smallValue);
            return Decimal(scan.negative ? -v : v, e);
        }
        // The magnitude 2^63 has no positive int64, so negating after the conversion would not
        // work for it.
        if (scan.negative && scan.smallValue == maxPositive + 1)
            return Decimal(std::numeric_limits<std::int64_t>::min(), e);
    }

    // Trailing zeros of a long digit run go into the exponent, so big coefficients carry none and
    // their lengths stay cheap to compute.
    std::string_view integerPart = scan.integerPart;
    std::string_view fractionPart = scan.fractionPart;
    std::int32_t bigExponent = e;
    const auto stripZeros = [&bigExponent](std::string_view &part) {
        while (!part.empty() && part.back() == '0' &&
               bigExponent < std::numeric_limits<std::int32_t>::max()) {
            part.remove_suffix(1);
            ++bigExponent;
        }
    };
    stripZeros(fractionPart);
    // Zeros at the end of the integer part are trailing only when no fraction digits remain; in
    // "100.5" they hold a place.
    if (fractionPart.empty()) stripZeros(integerPart);
    BigInt value;
    std::uint64_t chunk = 0;
    int chunkDigits = 0;
    for (std::string_view part : {integerPart, fractionPart})
        for (char c : part) {
            chunk = chunk * 10 + static_cast<std::uint64_t>(c - '0');
            // Eighteen digits are gathered in a machine word before the BigInt is touched, so long
            // input costs one big multiplication per chunk rather than per digit.
            if (++chunkDigits == 18) {
                value *= kPow10[18];
                value += chunk;
                chunk = 0;
                chunkDigits = 0;
            }
        }
    if (chunkDigits > 0) {
        value *= kPow10[static_cast<std::size_t>(chunkDigits)];
        value += chunk;
    }
    if (scan.negative) value = -value;
    return Decimal(std::move(value), bigExponent);
}

// Multiplies by 10^gap where the product stays in an int64.
bool scaleSmall(std::int64_t value, std::int64_t gap, std::int64_t &out) {
    if (gap < 0 || gap >= static_cast<std::int64_t>(kPow10.size())) return false;
    // out is meaningless when this returns false, so callers must not read it. With gap 18, a
    // value of 9 still fits and 10 does not.
    return !__builtin_mul_overflow(value, kPow10[static_cast<std::size_t>(gap)], &out);
}

} // namespace

Decimal::Decimal(std::int64_t coefficient, std::int32_t exponent) : exponent_(exponent) {
    if (fitsSmall(coefficient)) setSmall(coefficient);
    else setBig(new BigInt(coefficient));
}

// Values that fit the small form are always held in it, so the fast paths see every small value
// and equal values have one form.
Decimal::Decimal(BigInt coefficient, std::int32_t exponent) : exponent_(exponent) {
    if (coefficient >= -kSmallLimit && coefficient < kSmallLimit)
        setSmall(coefficient.convert_to<std::int64_t>());
    else
        setBig(new BigInt(std::move(coefficient)));
}

Decimal::Decimal(const Decimal &other) : exponent_(other.exponent_) {
    // Each object owns its BigInt, so a copy needs one of its own; sharing the pointer would lead
    // to a second delete.
    if (other.isBig()) setBig(new BigInt(*other.big()));
    else setWord(other.word());
}

Decimal::Decimal(Decimal &&other) noexcept : exponent_(other.exponent_) {
    setWord(other.word());
    // The source gives up the pointer and must not delete it later. It keeps its exponent but no
    // longer its coefficient.
    other.setWord(0);
}

Decimal &Decimal::operator=(const Decimal &other) {
    // The copy is made before anything is released, so a failed allocation leaves this value as it
    // was.
    if (this != &other) *this = Decimal(other);
    return *this;
}

Decimal &Decimal::operator=(Decimal &&other) noexcept {
    // Without this test, self-assignment would delete the BigInt and then take the dangling
    // pointer back.
    if (this == &other) return *this;
    if (isBig()) delete big();
    exponent_ = other.exponent_;
    setWord(other.word());
    other.setWord(0);
    return *this;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    const Scan scan = scanNumber(text);
    // Spaces or trailing characters fail here. Empty text passes with 0 equal to 0 and is turned
    // down by build instead.
    if (scan.end != text.size()) return std::nullopt;
    return build(scan);
}

std::optional<std::pair<Decimal, std::size_t>> Decimal::parsePrefix(std::string_view text) {
    const Scan scan = scanNumber(text);
    // "12.5 USD" gives 12.5 and length 4. An exponent out of range fails the whole call rather
    // than falling back to the digits before the "e".
    auto value = build(scan);
    if (!value) return std::nullopt;
    return std::pair<Decimal, std::size_t>{std::move(*value), scan.end};
}

int Decimal::sign() const {
    if (const auto small = coefficientRef().small)
        return (*small > 0) - (*small < 0);
    return big()->sign();
}

std::size_t Decimal::tryWritePlain(char *out, std::size_t capacity) const {
    const auto small = coefficientRef().small;
    // 0 means that nothing was written: the number is big or too long for the buffer. No
    // terminating null is added on success.
    if (!small || capacity == 0) return 0;
    if (*small == 0) {
        out[0] = '0';
        return 1;
    }
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude(*small));
    std::size_t digits = static_cast<std::size_t>(result.ptr - buffer.data());
    // A 64-bit magnitude has at most 20 digits; saying so lets the compiler see every copy below
    // stays inside the buffer.
    if (digits > 20) return 0;
    // 64 bits, because stripping zeros can push the exponent past INT32_MAX, and negating
    // INT32_MIN needs the room too.
    std::int64_t exponent = exponent_;
    while (digits > 1 && buffer[digits - 1] == '0') {
        --digits;
        ++exponent;
    }
    const bool negative = *small < 0;
    const std::size_t length = plainLengthOf(negative, digits, exponent);
    // The length is checked before the first byte goes out, as the copies below do no checks of
    // their own.
    if (length > capacity) return 0;
    char *at = out;
    if (negative) *at++ = '-';
    if (exponent >= 0) {
        at = std::copy_n(buffer.data(), digits, at);
        at = std::fill_n(at, static_cast<std::size_t>(exponent), '0');
    } else {
        const auto fraction = static_cast<std::size_t>(-exponent);
        if (fraction >= digits) {
            *at++ = '0';
            *at++ = '.';
            at = std::fill_n(at, fraction - digits, '0');
            at = std::copy_n(buffer.data(), digits, at);
        } else {
            // 1250 times 10^-2 is stripped to 125 and -1, so point is 3 - 1 = 2 and the text
            // "12.5".
            const std::size_t point = digits - fraction; // digits before the point
            at = std::copy_n(buffer.data(), point, at);
            *at++ = '.';
            at = std::copy_n(buffer.data() + point, digits - point, at);
        }
    }
    return static_cast<std::size_t>(at - out);
}

std::string Decimal::toPlainString() const {
    if (isZero()) return "0";
    std::array<char, 64> text;
    if (const std::size_t length = tryWritePlain(text.data(), text.size()); length != 0)
        return std::string(text.data(), length);
    std::array<char, 24> buffer;
    std::string bigText;
    std::string_view digits = absDigits(coefficientRef(), buffer, bigText);
    std::int64_t exponent = exponent_;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    const bool negative = sign() < 0;
    std::string out;
    // A positive exponent is written out as zeros, so the text can run to a billion characters or
    // more; plainLength tells the size without building it.
    out.reserve(plainLengthOf(negative, digits.size(), exponent));
    if (negative) out += '-';
    if (exponent >= 0) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent), '0');
    } else {
        const auto fraction = static_cast<std::size_t>(-exponent);
        if (fraction >= digits.size()) {
            out += "0.";
            out.append(fraction - digits.size(), '0');
            out += digits;
        } else {
            out += digits.substr(0, digits.size() - fraction);
            out += '.';
            out += digits.substr(digits.size() - fraction);
        }
    }
    return out;
}

std::size_t Decimal::plainLength() const {
    if (isZero()) return 1;
    const std::size_t zeros = trailingZeros(coefficientRef());
    // 1200 times 10^-1 has 4 digits, 2 of them trailing zeros: 2 digits and exponent 1 give 3, the
    // length of "120".
    return plainLengthOf(sign() < 0, digitCount(coefficientRef()) - zeros,
                         static_cast<std::int64_t>(exponent_) + static_cast<std::int64_t>(zeros));
}

Decimal Decimal::normalized() const {
    // Zero loses its exponent, so 0.00 and 0 come out alike.
    if (isZero()) return Decimal();
    constexpr auto maxExponent = std::numeric_limits<std::int32_t>::max();
    if (const auto small = coefficientRef().small) {
        std::int64_t c = *small;
        std::int32_t e = exponent_;
        while (c % 10 == 0 && e < maxExponent) {
            c /= 10;
            ++e;
        }
        return Decimal(c, e);
    }
    const std::size_t zeros = trailingZeros(coefficientRef());
    // At most this many zeros can move into the exponent: at 2147483640 there is room for 7, and
    // further zeros stay in the coefficient.
    const auto room = static_cast<std::size_t>(maxExponent - static_cast<std::int64_t>(exponent_));
    const std::size_t strip = std::min(zeros, room);
    if (strip == 0) return *this;
    return Decimal(BigInt(*big() / pow10Big(strip)),
                   static_cast<std::int32_t>(exponent_ + static_cast<std::int64_t>(strip)));
}

Decimal::BigInt Decimal::coefficient() const { return toBig(coefficientRef()); }

Decimal Decimal::operator-() const {
    if (const auto small = coefficientRef().small) return Decimal(-*small, exponent_); // within +-2^62
    // Negating 2^62 gives a value that fits the small form; the constructor sees to that change.
    return Decimal(BigInt(-*big()), exponent_);
}

std::optional<Decimal> Decimal::tryAdd(const Decimal &a, const Decimal &b) {
    // Zero needs no alignment: 0 + 1e999999999 stays cheap.
    if (a.isZero()) return b;
    if (b.isZero()) return a;

    // The smaller exponent keeps the sum exact, since scaling is then always a multiplication: 1.5
    // + 0.25 becomes 150 + 25 at exponent -2.
    const std::int32_t exponent = std::min(a.exponent_, b.exponent_);
    const std::int64_t gapA = static_cast<std::int64_t>(a.exponent_) - exponent;
    const std::int64_t gapB = static_cast<std::int64_t>(b.exponent_) - exponent;

    const auto smallA = a.coefficientRef().small;
    const auto smallB = b.coefficientRef().small;
    if (smallA && smallB) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int64_t sum = 0;
        if (scaleSmall(*smallA, gapA, x) && scaleSmall(*smallB, gapB, y) &&
            !__builtin_add_overflow(x, y, &sum))
            return Decimal(sum, exponent);
    }

    // At least one gap is 0 and the other is the number of zeros to append, so this limit bounds
    // the memory and time of the big path.
    if (static_cast<std::uint64_t>(std::max(gapA, gapB)) > kMaxAlignmentDigits)
        return std::nullopt;
    BigInt x = toBig(a.coefficientRef());
    BigInt y = toBig(b.coefficientRef());
    if (gapA > 0) x *= pow10Big(static_cast<std::uint64_t>(gapA));
    if (gapB > 0) y *= pow10Big(static_cast<std::uint64_t>(gapB));
    return Decimal(BigInt(x + y), exponent);
}

// The sum is complete before the move, so adding a value to itself works and a throw leaves it
// unchanged.
Decimal &Decimal::addSlowly(const Decimal &other) { return *this = *this + other; }

Decimal operator+(const Decimal &a, const Decimal &b) {
    const auto x = a.coefficientRef().small;
    const auto y = b.coefficientRef().small;
    std::int64_t sum = 0;
    if (x && y && a.exponent_ == b.exponent_ && !__builtin_add_overflow(*x, *y, &sum))
        return Decimal(sum, a.exponent_);
    if (auto exact = Decimal::tryAdd(a, b)) return std::move(*exact);
    throw std::length_error("decimal sum needs more than Decimal::kMaxAlignmentDigits digits");
}

int Decimal::compare(const Decimal &a, const Decimal &b) {
    // Two amounts of a bank file: small coefficients, one scaled to the other's exponent.
    if (!a.isBig() && !b.isBig()) {
        const std::int32_t exponent = std::min(a.exponent_, b.exponent_);
        std::int64_t x = 0;
        std::int64_t y = 0;
        // Failing to scale decides nothing; zero against a far exponent, for example, is settled
        // by the signs below.
        if (scaleSmall(a.small(), static_cast<std::int64_t>(a.exponent_) - exponent, x) &&
            scaleSmall(b.small(), static_cast<std::int64_t>(b.exponent_) - exponent, y))
            return (x > y) - (x < y);
    }

    const int signA = a.sign();
    const int signB = b.sign();
    if (signA != signB) return signA < signB ? -1 : 1;
    if (signA == 0) return 0;

    const std::int32_t exponent = std::min(a.exponent_, b.exponent_);
    const std::int64_t gapA = static_cast<std::int64_t>(a.exponent_) - exponent;
    const std::int64_t gapB = static_cast<std::int64_t>(b.exponent_) - exponent;

    // Same sign, both non-zero (and not both small within reach of each other: see above). The
    // position of the leading digit decides unless it is equal; then the exponents differ by no
    // more than the digit counts, so aligning stays small.
    const std::size_t digitsA = digitCount(a.coefficientRef());
    const std::size_t digitsB = digitCount(b.coefficientRef());
    const std::int64_t leadA = static_cast<std::int64_t>(digitsA) + a.exponent_;
    const std::int64_t leadB = static_cast<std::int64_t>(digitsB) + b.exponent_;
    // A magnitude with lead n lies from 10^(n-1) up to, but not including, 10^n. 999 has lead 3
    // and 1000 has 4, so 999 is less; for -999 and -1000 the sign turns that round.
    if (leadA != leadB) return (leadA < leadB ? -1 : 1) * signA;

    BigInt x = toBig(a.coefficientRef());
    BigInt y = toBig(b.coefficientRef());
    if (gapA > 0) x *= pow10Big(static_cast<std::uint64_t>(gapA));
    if (gapB > 0) y *= pow10Big(static_cast<std::uint64_t>(gapB));
    // The coefficients carry their signs, so this needs no correction for negative numbers.
    return (x > y) - (x < y);
}

} // namespace tv::base
