// Memory for large buffers that are filled soon after they are made (the grid's offset tables,
// the mapped texts' chunks, the mapped rows). On virtual machines a fault on a fresh 4 KiB page
// costs several microseconds (about 10 µs measured here): a hundred megabytes of them is a
// quarter of a second of faults alone. Such buffers are aligned to 2 MiB and asked for in
// transparent huge pages, one fault per 2 MiB, where the system offers them; elsewhere they are
// plain aligned heap blocks.
#pragma once

#include "base/default_init.h"

#include <cstddef>
#include <memory>
#include <new>

namespace tv::base {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Buffers from this size up take whole huge pages; smaller ones stay on the heap, where a huge
// page would mostly be room nobody uses.
inline constexpr std::size_t kHugeBufferThreshold = kHugePageBytes / 2;

// At least `bytes`, rounded up to whole huge pages and aligned to one. Throws std::bad_alloc.
void *allocateHugePages(std::size_t bytes);
// `bytes` as given to allocateHugePages.
void freeHugePages(void *data, std::size_t bytes) noexcept;

// A standard allocator whose blocks of kHugeBufferThreshold bytes and more come from
// allocateHugePages (a vector that grows past it moves into huge pages).
template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() noexcept = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) {
        if (n > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>())) throw std::bad_array_new_length();
        if (n * sizeof(T) >= kHugeBufferThreshold) return static_cast<T *>(allocateHugePages(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *data, std::size_t n) noexcept {
        if (n * sizeof(T) >= kHugeBufferThreshold)
            freeHugePages(data, n * sizeof(T));
        else
            std::allocator<T>().deallocate(data, n);
    }

    template <class U>
    bool operator==(const HugePageAllocator<U> &) const noexcept { return true; }
};

// The same for tables that are sized once and then filled whole (see DefaultInitConstruction).
template <class T>
struct UninitialisedHugePageAllocator : HugePageAllocator<T>, DefaultInitConstruction {
    template <class U>
    struct rebind {
        using other = UninitialisedHugePageAllocator<U>;
    };
    UninitialisedHugePageAllocator() noexcept = default;
    template <class U>
    UninitialisedHugePageAllocator(const UninitialisedHugePageAllocator<U> &) noexcept {}
};

} // namespace tv::base
