// The repeat counts of FITID base texts within one day, for the writer's fast route to the FITID
// rule (fitid_rule.h).
#pragma once

#include "mapping/bytes_hash.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv::qfx::detail {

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
