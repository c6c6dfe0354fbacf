// Copies of a few bytes without a library call. A QFX document is tens of millions of copies of
// two to thirty bytes (a date, an amount, a payee); through memcpy each one pays a call and the
// library's size dispatch, about a quarter of the writing threads' time. Two fixed-size moves that
// overlap cover any length between one size and twice it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tv::base {

// The copy of more than 32 bytes: memcpy, out of line.
char *copyLong(char *out, const char *from, std::size_t size);

// Copies `size` bytes to `out` (the ranges must not overlap) and returns the end of the copy.
// Always inlined: with a constant size it folds to one or two moves.
[[gnu::always_inline]] inline char *copyShort(char *out, const char *from, std::size_t size) {
    if (size > 32) return copyLong(out, from, size);
    if (size >= 16) {
        char head[16];
        char tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + size - 16, 16);
        std::memcpy(out, head, 16);
        std::memcpy(out + size - 16, tail, 16);
    } else if (size >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + size - 8, &tail, 8);
    } else if (size >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + size - 4, &tail, 4);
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
