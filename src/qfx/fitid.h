// Transaction identifiers (FITIDs): SHA-256 of "day|amount|originalPayee|originalMemo|n", where n
// counts earlier transactions with the same base text ("amount|originalPayee|originalMemo"); the
// first 10 digest bytes in upper-case hexadecimal. The key and the occurrence count are computed
// for every transaction, so they are inline here; the hash is in fitid.cpp, beside libcrypto.
#pragma once

#include "base/short_copy.h"
#include "mapping/bytes_hash.h"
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

// Counts repeats of base texts. The base text itself is compared, not the fields it joins: a
// payee "a|b" with memo "c" and a payee "a" with memo "b|c" give one base text, and repeat each
// other. Equal base texts share their day, and a stable sort by date keeps input order within a
// day, so walking the transactions day by day in stable date order gives every key the
// occurrence number a walk in input order would, while the table holds one day's keys only: it
// stays in cache, and its keys live in one arena instead of a million allocations.
class DayOccurrences {
public:
    // How many times the key was added since the last clear(); then adds it once more.
    std::uint64_t countAndAdd(std::string_view key) {
        const std::uint64_t hash = mapping::detail::bytesHash(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (slot.count == 0) {
                slot = Slot{hash, arena_.size(), key.size(), 1};
                arena_.append(key);
                used_.push_back(i);
                if (used_.size() * 2 > slots_.size()) grow();
                return 0;
            }
            if (slot.hash == hash && slot.length == key.size() &&
                arena_.compare(slot.offset, slot.length, key) == 0) {
                return slot.count++;
            }
        }
    }

    void clear() {
        for (const std::size_t i : used_) slots_[i].count = 0;
        used_.clear();
        arena_.clear();
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        std::uint64_t count = 0; // 0: empty
    };

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t &index : used_) {
            const Slot &slot = old[index];
            std::size_t i = slot.hash & mask;
            while (slots_[i].count != 0) i = (i + 1) & mask;
            slots_[i] = slot;
            index = i;
        }
    }

    std::vector<Slot> slots_ = std::vector<Slot>(64);
    std::vector<std::size_t> used_;
    std::string arena_;
};

} // namespace tv::qfx::detail
