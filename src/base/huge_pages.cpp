/*
 * Rounds the buffer's start up and its end down to 2 MiB, so memory of its neighbours is left out;
 * elsewhere than Linux it does nothing.
 */
#include "base/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tv::base {

void adviseHugePages([[maybe_unused]] void *data, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = kHugePageBytes;
    // From 4 MiB up, one whole huge page fits wherever the buffer starts.
    if (bytes < 2 * huge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace tv::base
