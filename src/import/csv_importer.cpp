#include "import/csv_importer.h"

#include "import/memory_advice.h"

#include <unicode/ucnv.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv::import {

std::string_view description(CSVImportError error) {
    switch (error) {
    case CSVImportError::fileNotReadable: return "The file could not be opened.";
    case CSVImportError::unreadableText: return "The file's text encoding could not be recognised.";
    case CSVImportError::empty: return "The file has no rows.";
    }
    return "The file could not be opened.";
}

namespace {

// Row texts are addressed with 32-bit offsets, so nothing of this size or more is split.
constexpr std::uint64_t kMaxTextBytes = std::uint64_t{1} << 32;

// Reads every byte of a regular file in one piece. Directories, FIFOs and devices are refused:
// opening a FIFO waits for a writer forever and /dev/zero never ends. O_NONBLOCK keeps open()
// from waiting; regular files ignore it.
std::optional<std::string> readWholeFile(const std::filesystem::path &file) {
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) >= kMaxTextBytes) return std::nullopt;

    std::string bytes;
    const std::size_t expected = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : std::size_t{64} << 10;
    bytes.reserve(expected);
    adviseHugePages(bytes.data(), bytes.capacity());
    bytes.resize(expected);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // Full: either the expected end, or the file grew / has no known size. One more
            // read tells which.
            char probe[64 << 10];
            const ssize_t got = ::read(fd, probe, sizeof probe);
            if (got < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (got == 0) break;
            if (bytes.size() + static_cast<std::size_t>(got) >= kMaxTextBytes) return std::nullopt;
            bytes.append(probe, static_cast<std::size_t>(got));
            filled = bytes.size();
            bytes.resize(std::min<std::uint64_t>(kMaxTextBytes, bytes.size() * 2));
            continue;
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

// Strict UTF-8 (Unicode table 3-7: no overlongs, no surrogates, nothing above U+10FFFF, no
// truncated sequence). Runs of ASCII are skipped 16 bytes at a time: bank exports are mostly ASCII.
bool isStrictUtf8(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    while (p < end) {
        while (end - p >= 16) {
            std::uint64_t a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + 8, 8);
            if ((a | b) & high) break;
            p += 16;
        }
        if (p == end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t length;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) < length) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (std::size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += length;
    }
    return true;
}

// A single-byte code page as UTF-8 for each byte value, taken from ICU once. A byte ICU cannot
// map makes the whole decoding attempt fail.
struct ByteTable {
    bool available = false;
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> length{}; // 0: the byte has no mapping
};

std::size_t appendUtf8(char *out, std::uint32_t cp) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

ByteTable loadByteTable(const char *converterName) {
    ByteTable table;
    UErrorCode status = U_ZERO_ERROR;
    // "windows-1252" is an ambiguous alias in ICU and always answers a warning: only a failure counts.
    UConverter *converter = ucnv_open(converterName, &status);
    if (U_FAILURE(status) || converter == nullptr) return table;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return table;
    }
    for (unsigned value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        UChar unit[4];
        status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter);
        const int32_t count = ucnv_toUChars(converter, unit, 4, &byte, 1, &status);
        if (U_FAILURE(status) || count != 1 || (unit[0] >= 0xD800 && unit[0] <= 0xDFFF)) continue;
        table.length[value] = static_cast<std::uint8_t>(appendUtf8(table.utf8[value].data(), unit[0]));
    }
    ucnv_close(converter);
    table.available = true;
    return table;
}

const ByteTable &windows1252() {
    static const ByteTable table = loadByteTable("windows-1252");
    return table;
}

const ByteTable &latin1() {
    static const ByteTable table = loadByteTable("ISO-8859-1");
    return table;
}

std::optional<std::string> decodeSingleByte(std::string_view bytes, const ByteTable &table) {
    if (!table.available) return std::nullopt;
    std::size_t size = 0;
    for (const char b : bytes) {
        const std::size_t n = table.length[static_cast<unsigned char>(b)];
        if (n == 0) return std::nullopt;
        size += n;
    }
    // Three bytes of slack let every character be copied as a fixed four-byte block.
    std::string text(size + 3, '\0');
    char *out = text.data();
    for (const char b : bytes) {
        const auto value = static_cast<unsigned char>(b);
        std::memcpy(out, table.utf8[value].data(), 4);
        out += table.length[value];
    }
    text.resize(size);
    return text;
}

// The first delimiter, CR or LF in [p, end), or end. Quotes matter only at the start of a cell,
// which the caller checks, so they are not looked for here.
class SpecialFinder {
public:
    explicit SpecialFinder(char delimiter) : delimiter_(delimiter) {
        special_[static_cast<unsigned char>(delimiter)] = true;
        special_['\n'] = special_['\r'] = true;
    }

    const char *operator()(const char *p, const char *end) const {
#if defined(__SSE2__)
        const __m128i d = _mm_set1_epi8(delimiter_), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
        while (end - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, d), _mm_cmpeq_epi8(x, lf)),
                                             _mm_cmpeq_epi8(x, cr));
            const int mask = _mm_movemask_epi8(hit);
            if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
            p += 16;
        }
#else
        if constexpr (std::endian::native == std::endian::little) {
            // Eight bytes at a time: a zero byte in (word ^ pattern) marks a match. Borrows can only
            // flag bytes above a real match, so the lowest flagged byte is exact.
            constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
            const std::uint64_t d = ones * static_cast<unsigned char>(delimiter_), lf = ones * '\n',
                                cr = ones * '\r';
            auto zeroes = [&](std::uint64_t v) { return (v - ones) & ~v & high; };
            while (end - p >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                const std::uint64_t hit = zeroes(w ^ d) | zeroes(w ^ lf) | zeroes(w ^ cr);
                if (hit != 0) return p + std::countr_zero(hit) / 8;
                p += 8;
            }
        }
#endif
        while (p < end && !special_[static_cast<unsigned char>(*p)]) ++p;
        return p;
    }

private:
    char delimiter_;
    std::array<bool, 256> special_{};
};

} // namespace

namespace CSVImporter {

Result<std::vector<SheetGrid>, CSVImportError> importGrids(const std::filesystem::path &file) {
    try {
        auto bytes = readWholeFile(file);
        if (!bytes) return unexpected(CSVImportError::fileNotReadable);
        auto text = decodeText(std::move(*bytes));
        if (!text) return unexpected(text.error());
        // Windows-1252 text can grow by half again when decoded; the grid still needs it under 4 GiB.
        if (text->size() >= kMaxTextBytes) return unexpected(CSVImportError::fileNotReadable);
        const char delimiter = detectDelimiter(*text);
        SheetGrid grid = parseRows(std::move(*text), delimiter, file.stem().string());
        if (grid.rowCount() == 0) return unexpected(CSVImportError::empty);
        std::vector<SheetGrid> grids;
        grids.push_back(std::move(grid));
        return grids;
    } catch (const std::bad_alloc &) {
        // A file too large for the memory at hand is one that cannot be opened, not a crash.
        return unexpected(CSVImportError::fileNotReadable);
    }
}

Result<std::string, CSVImportError> decodeText(std::string bytes) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    if (isStrictUtf8(bytes)) return Result<std::string, CSVImportError>(std::move(bytes));
    if (auto text = decodeSingleByte(bytes, windows1252())) return std::move(*text);
    if (auto text = decodeSingleByte(bytes, latin1())) return std::move(*text);
    return unexpected(CSVImportError::unreadableText);
}

char detectDelimiter(std::string_view text) {
    std::size_t comma = 0, semicolon = 0, tab = 0, lines = 0;
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '"': {
            // Inside quotes nothing counts until the next quote flips the flag back.
            const void *close = std::memchr(p, '"', static_cast<std::size_t>(end - p));
            if (close == nullptr) p = end;
            else p = static_cast<const char *>(close) + 1;
            break;
        }
        case '\n':
            if (++lines == 20) p = end;
            break;
        case ',': ++comma; break;
        case ';': ++semicolon; break;
        case '\t': ++tab; break;
        default: break;
        }
    }
    char best = ',';
    std::size_t bestCount = comma;
    if (semicolon > bestCount) best = ';', bestCount = semicolon;
    if (tab > bestCount) best = '\t', bestCount = tab;
    return bestCount > 0 ? best : ',';
}

SheetGrid parseRows(std::string text, char delimiter, std::string sheetName) {
    const std::size_t size = text.size();
    SheetGridBuilder builder(std::move(text));
    char *const s = builder.text().data();
    const SpecialFinder findSpecial(delimiter);

    // Cells are moved down to the write position; it never passes the read position because every
    // byte written was read first (a closing or doubled quote only ever drops bytes).
    std::size_t r = 0, w = 0;
    bool rowStarted = false;
    bool reserved = false;
    auto copyDown = [&](std::size_t from, std::size_t length) {
        if (w == from || length == 0) {
            w += length;
            return;
        }
        // Cells are short, so a call to memmove per cell costs more than the copy. Sixteen-byte
        // blocks may run past the cell's end; that is safe once the write position trails the
        // read position by 16 or more: the bytes overwritten have all been read already.
        if (from - w >= 16 && length <= 64 && from + ((length + 15) & ~std::size_t{15}) <= size) {
            for (std::size_t i = 0; i < length; i += 16) {
                char block[16];
                std::memcpy(block, s + from + i, 16);
                std::memcpy(s + w + i, block, 16);
            }
        } else {
            std::memmove(s + w, s + from, length);
        }
        w += length;
    };
    auto endRecord = [&] {
        if (rowStarted) builder.endCellAt(w);
        builder.endRow();
        rowStarted = false;
        // Size the offset tables once from the first rows, instead of doubling them all the way
        // to a million rows (which would briefly hold old and new tables together).
        if (!reserved && builder.rowCount() == 4096 && size > r * 2) {
            reserved = true;
            const double scale = static_cast<double>(size) / static_cast<double>(r) * 1.05;
            builder.reserve(static_cast<std::size_t>(static_cast<double>(builder.rowCount()) * scale) + 64,
                            static_cast<std::size_t>(static_cast<double>(builder.cellCount()) * scale) + 64);
        }
    };

    while (r < size) {
        // At the start of a cell.
        if (s[r] == '"') {
            rowStarted = true;
            ++r;
            for (;;) {
                const void *q = std::memchr(s + r, '"', size - r);
                if (q == nullptr) { // never closed: the rest of the text is this cell
                    copyDown(r, size - r);
                    r = size;
                    break;
                }
                const std::size_t quote = static_cast<std::size_t>(static_cast<const char *>(q) - s);
                copyDown(r, quote - r);
                if (quote + 1 < size && s[quote + 1] == '"') {
                    s[w++] = '"';
                    r = quote + 2;
                    continue;
                }
                r = quote + 1;
                break;
            }
        }
        // Unquoted text, or what follows a closing quote: it belongs to the same cell.
        const std::size_t stop = static_cast<std::size_t>(findSpecial(s + r, s + size) - s);
        if (stop != r) {
            rowStarted = true;
            copyDown(r, stop - r);
            r = stop;
        }
        if (r == size) break;
        const char c = s[r++];
        if (c == delimiter) {
            builder.endCellAt(w);
            rowStarted = true;
        } else {
            if (c == '\r' && r < size && s[r] == '\n') ++r;
            endRecord();
        }
    }
    if (rowStarted) {
        builder.endCellAt(w);
        builder.endRow();
    }
    return std::move(builder).finish(std::move(sheetName), w);
}

} // namespace CSVImporter

} // namespace tv::import
