// Copies of a few bytes without a library call. A QFX document is tens of millions of copies of
// two to thirty bytes (a date, an amount, a payee); through memcpy each one pays a call and the
// library's size dispatch, about a quarter of the writing threads' time. Two fixed-size moves that
// overlap cover any length between one size and twice it.
#pragma once

#include <cstddef>
#include <cstring>

namespace tv::base {

// The copy of more than 32 bytes: memcpy, out of line.
char *copyLong(char *out, const char *from, std::size_t size);

namespace detail {

// A block of N bytes moved as one value.
template <std::size_t N>
struct Bytes {
    char bytes[N];
};

// Copies `size` bytes, N <= size <= 2N, as the first and the last N bytes (they may overlap).
template <std::size_t N>
[[gnu::always_inline]] inline void copyEnds(char *out, const char *from, std::size_t size) {
    Bytes<N> head;
    Bytes<N> tail;
    std::memcpy(&head, from, N);
    std::memcpy(&tail, from + size - N, N);
    std::memcpy(out, &head, N);
    std::memcpy(out + size - N, &tail, N);
}

} // namespace detail

// Copies `size` bytes to `out` (the ranges must not overlap) and returns the end of the copy.
// Always inlined: with a constant size it folds to one or two moves.
[[gnu::always_inline]] inline char *copyShort(char *out, const char *from, std::size_t size) {
    if (size > 32) return copyLong(out, from, size);
    if (size >= 16) {
        detail::copyEnds<16>(out, from, size);
    } else if (size >= 8) {
        detail::copyEnds<8>(out, from, size);
    } else if (size >= 4) {
        detail::copyEnds<4>(out, from, size);
    } else if (size > 0) {
        // One to three bytes: the first, the middle and the last cover them all.
        const char first = from[0];
        const char middle = from[size / 2];
        const char last = from[size - 1];
        out[0] = first;
        out[size / 2] = middle;
        out[size - 1] = last;
    }
    return out + size;
}

} // namespace tv::base
