/*
 * Hands memory back to the kernel in whole pages, so that data sharing a page at either edge
 * survives.
 */
#include "import/page_release.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tv::import {

void releasePages([[maybe_unused]] const void *begin, [[maybe_unused]] const void *end) noexcept {
#if defined(__linux__)
    constexpr std::uintptr_t page = 4096;
    // Rounding inwards turns 0x1800 to 0x4800 into 0x2000 to 0x4000.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
#endif
}

} // namespace tv::import
