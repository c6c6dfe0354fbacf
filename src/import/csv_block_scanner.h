// Finding the bytes that matter to the CSV splitter 64 at a time, with SSE2 where the processor
// has it: the splitter then visits only quotes, delimiters and line breaks instead of every byte,
// which splits a bank export in half to two thirds of the time a byte-by-byte scan takes.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv::import::csv {

// Where the bytes that matter to the splitter stand in a block of 64: bit i is byte i.
struct BlockMasks {
    std::uint64_t quote = 0, delimiter = 0, lf = 0, cr = 0;
};

class BlockScanner {
public:
    explicit BlockScanner(char delimiter) : delimiter_(delimiter) {}

    // Reads exactly 64 bytes from p.
    BlockMasks operator()(const char *p) const {
        BlockMasks m;
#if defined(__SSE2__)
        const __m128i q = _mm_set1_epi8('"'), d = _mm_set1_epi8(delimiter_), lf = _mm_set1_epi8('\n'),
                      cr = _mm_set1_epi8('\r');
        for (unsigned k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            const auto bits = [&](__m128i v) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, v))))
                       << (16 * k);
            };
            m.quote |= bits(q);
            m.delimiter |= bits(d);
            m.lf |= bits(lf);
            m.cr |= bits(cr);
        }
#else
        for (unsigned i = 0; i < 64; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            const char c = p[i];
            if (c == '"') m.quote |= bit;
            if (c == delimiter_) m.delimiter |= bit;
            if (c == '\n') m.lf |= bit;
            if (c == '\r') m.cr |= bit;
        }
#endif
        return m;
    }

private:
    char delimiter_;
};

} // namespace tv::import::csv
