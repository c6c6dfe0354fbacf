// Large import buffers are filled once from start to end. Where the system offers transparent huge
// pages, asking for them cuts the page faults of a 100 MB buffer from ~25,000 to ~50, which on
// virtual machines is a large share of the whole import's time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tv::import {

inline void adviseHugePages([[maybe_unused]] void *data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    if (bytes < 2 * huge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    // Only advice: a refusal changes nothing but speed.
    if (end > begin) ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace tv::import
