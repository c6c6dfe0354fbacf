/*
 * Hands out blocks in whole huge pages and takes them back. Where Linux offers huge page advice, a
 * block is its own anonymous mapping trimmed to alignment; elsewhere it is an aligned heap block.
 * Both calls round the size alike, so freeing needs the byte count first asked for.
 */
#include "base/huge_page_allocator.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tv::base {

namespace {

std::size_t wholePages(std::size_t bytes) noexcept {
    return (std::max<std::size_t>(bytes, 1) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

} // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

// A mapping of its own, one huge page longer than needed, trimmed to a 2 MiB boundary at both
// ends: freeing it gives the memory straight back to the system.
void *allocateHugePages(std::size_t bytes) {
    // Leaves room for the rounding and the spare page, so neither sum below can wrap.
    if (bytes > SIZE_MAX - 3 * kHugePageBytes) throw std::bad_alloc();
    const std::size_t size = wholePages(bytes);
    void *const mapped = ::mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~std::uintptr_t{kHugePageBytes - 1};
    if (aligned > start) ::munmap(mapped, aligned - start);
    // With a 3 MiB request mapped at 5 MiB, size is 4 MiB and the mapping ends at 11 MiB; aligned
    // is 6 MiB, so 1 MiB goes at each end.
    const std::uintptr_t tail = start + size + kHugePageBytes - (aligned + size);
    if (tail > 0) ::munmap(reinterpret_cast<void *>(aligned + size), tail);
    ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void freeHugePages(void *data, std::size_t bytes) noexcept {
    if (data != nullptr) ::munmap(data, wholePages(bytes));
}

#else

void *allocateHugePages(std::size_t bytes) {
    if (bytes > SIZE_MAX - kHugePageBytes) throw std::bad_alloc();
    return ::operator new(wholePages(bytes), std::align_val_t{kHugePageBytes});
}

void freeHugePages(void *data, std::size_t) noexcept { ::operator delete(data, std::align_val_t{kHugePageBytes}); }

#endif

} // namespace tv::base
