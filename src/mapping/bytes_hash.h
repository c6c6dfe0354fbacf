// A fast hash of short byte strings for the mapping engine's own tables (regex result memo,
// duplicate keys). Those tables always confirm a hash hit by comparing the texts, so only the
// spread matters; std::hash spends several times longer on the 20-60 byte texts of bank cells.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tv::mapping::detail {

inline std::uint64_t mix64(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

// Eight bytes at a time; the last word overlaps the one before it and texts under eight bytes
// are read as two overlapping halves, so there is no byte loop.
inline std::uint64_t bytesHash(std::string_view s) {
    auto load64 = [](const char *p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    auto load32 = [](const char *p) {
        std::uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return std::uint64_t{w};
    };
    const char *p = s.data();
    const std::size_t n = s.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (n * 0xFF51AFD7ED558CCDULL);
    auto step = [&h](std::uint64_t w) {
        h ^= w * 0xC4CEB9FE1A85EC53ULL;
        h = ((h << 31) | (h >> 33)) * 0x9E3779B97F4A7C15ULL;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) step(load64(p + i));
        step(load64(p + n - 8));
    } else if (n >= 4) {
        step(load32(p) << 32 | load32(p + n - 4));
    } else if (n > 0) {
        step(std::uint64_t{static_cast<unsigned char>(p[0])} << 16 |
             std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
             static_cast<unsigned char>(p[n - 1]));
    }
    return mix64(h);
}

} // namespace tv::mapping::detail
