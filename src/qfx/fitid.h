// The FITID key of a transaction, "day|amount|originalPayee|originalMemo|n", written straight into
// a buffer, and its hash: the writer's route to the rule in fitid_rule.h. The key is written for
// every transaction, so it is inline here; the hash is in fitid.cpp, beside libcrypto.
#pragma once

#include "base/short_copy.h"
#include "mapping/transaction.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv::qfx::detail {

using Fitid = std::array<char, 20>;

// The base text "amount|originalPayee|originalMemo" that repeats are counted on, and the room it
// needs: the plan counts on it and the key contains it, so both write it here.
inline std::size_t baseTextBound(const mapping::Transaction &transaction, std::string_view plainAmount) {
    return plainAmount.size() + transaction.originalPayee.size() + transaction.originalMemo.size() + 2;
}

inline char *writeBaseText(char *out, const mapping::Transaction &transaction, std::string_view plainAmount) {
    out = base::copyShort(out, plainAmount.data(), plainAmount.size());
    *out++ = '|';
    out = base::copyShort(out, transaction.originalPayee.data(), transaction.originalPayee.size());
    *out++ = '|';
    return base::copyShort(out, transaction.originalMemo.data(), transaction.originalMemo.size());
}

// Room the key "day|base text|occurrence" needs.
inline std::size_t fitidKeyBound(std::string_view day, const mapping::Transaction &transaction,
                                 std::string_view plainAmount) {
    constexpr std::size_t occurrenceDigits = std::numeric_limits<std::uint32_t>::digits10 + 1;
    return day.size() + baseTextBound(transaction, plainAmount) + 2 + occurrenceDigits;
}

// SHA-256 of one key at a time, the first 10 digest bytes in upper-case hexadecimal.
class Sha256 {
public:
    Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;
    ~Sha256();

    // Throws std::runtime_error only when libcrypto cannot hash at all.
    Fitid fitid(std::string_view key);

    struct Context; // the EVP route's reused context, where the low-level calls are missing

private:
    std::unique_ptr<Context> context_;
};

} // namespace tv::qfx::detail
