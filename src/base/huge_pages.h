// Advice on pages of buffers already made: huge pages for a buffer's whole 2 MiB pages, and
// faulting in a range at once ahead of writing it. Only advice: where the system refuses, the
// pages fault in as they are written.
#pragma once

#include "base/huge_page_allocator.h"

#include <algorithm>
#include <cstddef>

namespace tv::base {

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes). Only advice: a
// refusal changes nothing but speed.
void adviseHugePages(void *data, std::size_t bytes) noexcept;

// Faults in the pages holding [data, data + bytes) in one system call, for a buffer about to
// be written there: on virtual machines a fault on a fresh 4 KiB page costs about 12 µs, a page
// faulted in this way under 1 µs (huge pages where they were asked for). The contents are left
// as they are. Only advice: where it is refused, the pages fault in as they are written.
void populatePages(void *data, std::size_t bytes) noexcept;

// Ranges shorter than this are left to fault in as they are written: a few faults cost less than
// the system call.
inline constexpr std::size_t kLeastPopulatedBytes = std::size_t{32} << 10;

// For a buffer of `capacity` elements filled from its start: faults in its room from `ready`
// (where the room faulted in so far ends) to `needed` or `window` elements further, within the
// capacity, and returns the new end, to be passed back next time. A short range is left as it is.
template <class T>
std::size_t populateAhead(T *data, std::size_t ready, std::size_t needed, std::size_t capacity,
                          std::size_t window) noexcept {
    const std::size_t end = std::min(capacity, std::max(needed, ready + window));
    if (end > ready && (end - ready) * sizeof(T) >= kLeastPopulatedBytes)
        populatePages(data + ready, (end - ready) * sizeof(T));
    return std::max(end, ready);
}

} // namespace tv::base
