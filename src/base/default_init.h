// For tables that are sized once and then filled whole: an allocator given this construction makes
// resize() leave new numbers uninitialised instead of zero-filling them, so that a large table is
// neither zeroed nor faulted in by the thread that sizes it.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace tv::base {

// Mixed into an allocator: construction without arguments (what resize() asks for) default-
// initialises, which leaves numbers as they are; every other construction is the usual one.
struct DefaultInitConstruction {
    template <class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

} // namespace tv::base
