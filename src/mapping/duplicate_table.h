// The duplicate rule's fast form: rows are hashed field by field and compared exactly on equal
// hashes, without spelling RowDiagnostics::duplicateKey out; two rows are duplicates exactly when
// their duplicate key texts are equal (tests compare the two on random rows).
#pragma once

#include "mapping/transaction.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tv::mapping::detail {

// Equal duplicate keys: same day, numerically equal amounts (their plain texts are canonical),
// and equal "payee|memo" texts.
bool sameKey(const Transaction &a, const Transaction &b);

// Duplicate keys with the row that first had them. The keys are never spelled out: each
// transaction is hashed field by field and compared exactly only on equal hashes. Sized for the
// number of rows at a load of at most one half; it never grows. Slots are small (hash and row
// position) so that the table of 100,000 rows stays within the core's cache.
class DuplicateTable {
public:
    explicit DuplicateTable(std::span<const MappedRow> rows);

    // The key's hash, consistent with equal keys (numerically equal amounts, "payee|memo" joined).
    std::uint64_t hash(const Transaction &t);

    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask()]); }

    // The first row number of the key of rows[at] when an earlier row had it; otherwise nothing,
    // and the key is remembered as rows[at]'s.
    std::optional<std::size_t> resolve(std::uint64_t hash, std::size_t at, const Transaction &t) {
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            Slot &slot = slots_[i];
            if (slot.row == 0) {
                slot = Slot{hash, std::uint32_t(at + 1)};
                return std::nullopt;
            }
            if (slot.hash == hash) {
                const MappedRow &first = rows_[slot.row - 1];
                if (sameKey(*first.transaction(), t)) return first.sourceRowIndex + 1;
            }
        }
    }

private:
    std::size_t mask() const { return slots_.size() - 1; }

    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t row = 0; // position in rows + 1; 0: free
    };

    std::span<const MappedRow> rows_;
    std::vector<Slot> slots_;
    std::string joined_; // "payee|memo", kept across rows
};

} // namespace tv::mapping::detail
