// Walking mapped rows in order while rows further on are brought into the cache: at 100,000 rows
// nearly every access to a row, its texts and the tables it is looked up in misses the cache, and
// the walk would wait on each. Each row goes through stages some rows ahead of its turn: its
// MappedRow is prefetched, then the texts it points to, then `look` (which hashes it and
// prefetches the table slots it will need); on its turn `each` gets what `look` returned.
#pragma once

#include "mapping/transaction.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tv::mapping::detail {

// look(row) -> std::uint64_t; each(row, at, looked).
template <class Look, class Each> void forEachRowAhead(std::span<const MappedRow> rows, Look look, Each each) {
    constexpr std::size_t ahead = 8; // a power of two: the ring of looked-up values
    const std::size_t count = rows.size();
    std::uint64_t looked[ahead] = {};
    const auto prefetchRow = [&](std::size_t at) {
        const char *p = reinterpret_cast<const char *>(&rows[at]);
        for (std::size_t line = 0; line < sizeof(MappedRow); line += 64) __builtin_prefetch(p + line);
    };
    const auto prefetchTexts = [&](std::size_t at) {
        if (const Transaction *t = rows[at].transaction()) {
            __builtin_prefetch(t->payee.storage());
            __builtin_prefetch(t->memo.storage());
        }
    };
    for (std::size_t at = 0; at < std::min(3 * ahead, count); ++at) prefetchRow(at);
    for (std::size_t at = 0; at < std::min(2 * ahead, count); ++at) prefetchTexts(at);
    for (std::size_t at = 0; at < std::min(ahead, count); ++at) looked[at % ahead] = look(rows[at]);

    for (std::size_t at = 0; at < count; ++at) {
        const std::uint64_t mine = looked[at % ahead];
        if (at + 3 * ahead < count) prefetchRow(at + 3 * ahead);
        if (at + 2 * ahead < count) prefetchTexts(at + 2 * ahead);
        if (at + ahead < count) looked[(at + ahead) % ahead] = look(rows[at + ahead]);
        each(rows[at], at, mine);
    }
}

} // namespace tv::mapping::detail
