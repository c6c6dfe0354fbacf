// An exact base-ten number: coefficient x 10^exponent. Small coefficients stay in one word; larger
// ones move to a Boost cpp_int, so any number of digits is exact.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <compare>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tv::base {

class Decimal {
public:
    using BigInt = boost::multiprecision::cpp_int;

    Decimal() = default; // zero
    Decimal(std::int64_t coefficient, std::int32_t exponent = 0);
    Decimal(BigInt coefficient, std::int32_t exponent);

    // Plain decimal syntax: optional sign, digits with an optional "." and fraction (".5" and "12."
    // are accepted), optional exponent "e"/"E" with optional sign. ASCII digits only; no grouping,
    // no white space. Returns nothing for anything else, and for exponents outside +-1,000,000,000.
    static std::optional<Decimal> parse(std::string_view text);
    // The longest number at the start of the text, in the same syntax, and how many bytes it
    // took: "12.5 EUR" gives 12.5 and 4; "1e" gives 1 and 1. Nothing when no number starts there.
    static std::optional<std::pair<Decimal, std::size_t>> parsePrefix(std::string_view text);
    static constexpr std::int64_t kMaxWrittenExponent = 1'000'000'000;

    int sign() const; // -1, 0, 1
    bool isZero() const { return sign() == 0; }

    // Canonical plain text: "-" for negatives, "." point, no grouping, no exponent, no trailing
    // fraction zeros, no "-0": 12.5, -4.5, 3, 0.07. The text of 1e999999999 has a billion digits:
    // check plainLength() first where the value comes from outside.
    std::string toPlainString() const;
    // The same text written to `out` without an allocation, when the coefficient is small (within
    // +-2^62) and the text fits `capacity` bytes: returns its length, else 0 (take toPlainString()).
    std::size_t tryWritePlain(char *out, std::size_t capacity) const;
    // Length of toPlainString() without building it (guards against "1e999999999").
    std::size_t plainLength() const;

    // Same value, coefficient without trailing zeros (0 has exponent 0).
    Decimal normalized() const;

    BigInt coefficient() const;
    // The coefficient when it is held small, within +-2^62 (as every amount a bank file holds
    // is), without building a BigInt.
    std::optional<std::int64_t> smallCoefficient() const {
        if (!isBig()) return small();
        return std::nullopt;
    }
    std::int32_t exponent() const { return exponent_; }

    Decimal operator-() const;
    // Exact sum. Aligning exponents costs one digit per step of their difference, so a sum whose
    // operands lie more than kMaxAlignmentDigits decimal places apart (1e-999999999 + 1e999999999)
    // is refused: tryAdd gives nothing and operator+ throws std::length_error. Callers that bound
    // plainLength() of their operands never reach that limit.
    static constexpr std::uint64_t kMaxAlignmentDigits = 10'000;
    static std::optional<Decimal> tryAdd(const Decimal &a, const Decimal &b);
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b) { return a + (-b); }
    // Summing a column: same exponent, small coefficients, updated in place (inline, as a sum
    // over a million rows is mostly this); anything else through operator+.
    Decimal &operator+=(const Decimal &other) {
        std::int64_t sum = 0;
        if (!isBig() && !other.isBig() && exponent_ == other.exponent_ &&
            !__builtin_add_overflow(small(), other.small(), &sum) && fitsSmall(sum)) {
            setSmall(sum);
            return *this;
        }
        return addSlowly(other);
    }

    // Numeric comparison: 10 == 10.00.
    friend bool operator==(const Decimal &a, const Decimal &b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b) {
        const int c = compare(a, b);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }

    // The coefficient as the implementation reads it: the small value, or else the big one.
    struct CoefficientRef {
        std::optional<std::int64_t> small;
        const BigInt *big;
    };

    Decimal(const Decimal &other);
    Decimal(Decimal &&other) noexcept;
    Decimal &operator=(const Decimal &other);
    Decimal &operator=(Decimal &&other) noexcept;
    ~Decimal() { if (isBig()) delete big(); }

private:
    static int compare(const Decimal &a, const Decimal &b);
    Decimal &addSlowly(const Decimal &other);
    CoefficientRef coefficientRef() const {
        return isBig() ? CoefficientRef{std::nullopt, big()} : CoefficientRef{small(), nullptr};
    }

    // One word holds the coefficient: within +-2^62 it is the value shifted left by one (low bit
    // clear), else the address of an owned heap BigInt with the low bit set, with value
    // semantics. The word is kept as two 32-bit halves, so a Decimal is three 4-aligned words and
    // a date and an amount take two 8-byte words (a million mapped amounts are 12 MB, and a
    // mapped row 80 bytes).
    static constexpr std::int64_t kSmallLimit = std::int64_t{1} << 62;
    static bool fitsSmall(std::int64_t v) { return v >= -kSmallLimit && v < kSmallLimit; }
    std::uint64_t word() const {
        std::uint64_t w;
        std::memcpy(&w, word_, sizeof w);
        return w;
    }
    void setWord(std::uint64_t w) { std::memcpy(word_, &w, sizeof w); }
    bool isBig() const { return (word() & 1) != 0; }
    std::int64_t small() const { return static_cast<std::int64_t>(word()) >> 1; }
    BigInt *big() const { return reinterpret_cast<BigInt *>(static_cast<std::uintptr_t>(word() & ~std::uint64_t{1})); }
    void setSmall(std::int64_t v) { setWord(static_cast<std::uint64_t>(v) << 1); }
    void setBig(BigInt *v) { setWord(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v)) | 1); }

    std::uint32_t word_[2] = {0, 0};
    std::int32_t exponent_ = 0;
};

} // namespace tv::base
