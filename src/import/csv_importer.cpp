#include "import/csv_importer.h"

#include "import/memory_advice.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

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

// Bytes past the text's end that the splitter may load (but never uses): the block scan reads
// 64 bytes at a time and the cell copy moves 16-byte blocks.
constexpr std::size_t kSlackBytes = 64;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Strict UTF-8 (Unicode table 3-7: no overlongs, no surrogates, nothing above U+10FFFF, no
// truncated sequence): the length of the longest prefix made of whole, valid characters. Runs of
// ASCII are skipped 16 bytes at a time: bank exports are mostly ASCII.
std::size_t validUtf8Prefix(std::string_view text) {
    const auto *const begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *p = begin;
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
            break;
        }
        if (static_cast<std::size_t>(end - p) < length) break;
        if (p[1] < lo || p[1] > hi) break;
        bool whole = true;
        for (std::size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80) whole = false;
        if (!whole) break;
        p += length;
    }
    return static_cast<std::size_t>(p - begin);
}

bool isStrictUtf8(std::string_view text) { return validUtf8Prefix(text) == text.size(); }

// Checks a text for strict UTF-8 as it arrives in pieces, so that each piece is checked while it
// is still in the cache.
class Utf8Checker {
public:
    // All bytes so far are [0, size) of text.
    void advance(std::string_view text) {
        if (!valid_) return;
        checked_ += validUtf8Prefix(text.substr(checked_));
        // What stopped the check is either a character cut at the end (at most three bytes,
        // completed by the next piece) or a fault.
        if (text.size() - checked_ >= 4) valid_ = false;
    }
    bool validWhole(std::string_view text) {
        advance(text);
        return valid_ && checked_ == text.size();
    }

private:
    std::size_t checked_ = 0;
    bool valid_ = true;
};

struct FileBytes {
    std::string bytes;
    bool utf8 = false; // checked: the bytes are strict UTF-8
};

// Reads every byte of a regular file. Directories, FIFOs and devices are refused: opening a FIFO
// waits for a writer forever and /dev/zero never ends. O_NONBLOCK keeps open() from waiting;
// regular files ignore it. The buffer is sized once and filled in pieces small enough to stay in
// the cache, each zeroed (std::string cannot grow without it), read into and checked for UTF-8
// before the next: one pass over memory instead of three.
// Faults in the pages of [from, to) of a fresh buffer on helper threads, so that the kernel
// zeroes them there while the calling thread fills the buffer from its start (on virtual
// machines fresh pages are a large share of an import's time). Only advice: where the system
// cannot populate pages ahead, the calling thread simply faults them in itself.
class PageFaulter {
public:
    PageFaulter(char *data, std::size_t from, std::size_t to, unsigned helpers) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        constexpr std::uintptr_t page = 4096;
        const auto base = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t begin = (base + from + page - 1) & ~(page - 1), end = (base + to) & ~(page - 1);
        if (helpers == 0 || end <= begin) return;
        const std::uintptr_t share = ((end - begin) / helpers + page - 1) & ~(page - 1);
        try {
            for (std::uintptr_t at = begin; at < end; at += share) {
                const std::uintptr_t stop = std::min(end, at + share);
                threads_.emplace_back([at, stop] { ::madvise(reinterpret_cast<void *>(at), stop - at, MADV_POPULATE_WRITE); });
            }
        } catch (...) {
            // No thread to be had: the pages are faulted in as they are filled.
        }
#else
        (void)data, (void)from, (void)to, (void)helpers;
#endif
    }
    ~PageFaulter() {
        for (auto &thread : threads_) thread.join();
    }
    PageFaulter(const PageFaulter &) = delete;
    PageFaulter &operator=(const PageFaulter &) = delete;

private:
    std::vector<std::thread> threads_;
};

std::optional<FileBytes> readWholeFile(const std::filesystem::path &file, const CSVImportThreads &threads) {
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

    constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
    FileBytes result;
    std::string &bytes = result.bytes;
    const std::size_t expected = static_cast<std::size_t>(info.st_size);
    // Room for the splitter's slack, so that it never has to move the text to a larger buffer.
    bytes.reserve(expected + kSlackBytes);
    adviseHugePages(bytes.data(), bytes.capacity());
    // Where the text will be split on several threads, those threads fault in all but the first
    // part of the buffer meanwhile.
    const bool helped = threads.workers > 0 && threads.minPartBytes > 0 && expected / threads.minPartBytes >= 2;
    const PageFaulter faulter(bytes.data(), helped ? expected / (threads.workers + 1) : expected, expected,
                              helped ? threads.workers : 0);
    Utf8Checker utf8;
    std::size_t filled = 0;
    for (;;) {
        if (filled >= expected) {
            // At the size the file had when opened: either its end, or it grew. One more read
            // tells which, into a small buffer so that the common case never regrows the text.
            char probe[64 << 10];
            const ssize_t got = ::read(fd, probe, sizeof probe);
            if (got < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (got == 0) break;
            if (filled + static_cast<std::size_t>(got) >= kMaxTextBytes) return std::nullopt;
            bytes.append(probe, static_cast<std::size_t>(got));
            filled = bytes.size();
            utf8.advance(bytes);
            continue;
        }
        const std::size_t want = std::min(kPieceBytes, expected - filled);
        bytes.resize(filled + want);
        const ssize_t got = ::read(fd, bytes.data() + filled, want);
        if (got < 0) {
            bytes.resize(filled);
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
        bytes.resize(filled);
        if (got == 0) break; // the file shrank
        utf8.advance(bytes);
    }
    result.utf8 = utf8.validWhole(bytes);
    return result;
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
    // Three bytes of slack let every character be copied as a fixed four-byte block; the
    // splitter's slack is reserved here too, so that it never moves the text.
    std::string text;
    text.reserve(size + kSlackBytes);
    text.resize(size + 3);
    char *out = text.data();
    for (const char b : bytes) {
        const auto value = static_cast<unsigned char>(b);
        std::memcpy(out, table.utf8[value].data(), 4);
        out += table.length[value];
    }
    text.resize(size);
    return text;
}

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

// Where one part of the text puts its rows: slots of the grid's offset tables sized from an
// estimate, and vectors for whatever does not fit. Rows refer to their cells by their index in
// the whole cell table (`cellBase` is the slot's first).
class TableSlot {
public:
    TableSlot(std::uint32_t *cells, std::size_t cellRoom, std::size_t cellBase, std::uint32_t *rowStarts,
              std::uint64_t *rowCells, std::size_t rowRoom)
        : cells_(cells), rowStarts_(rowStarts), rowCells_(rowCells), cellRoom_(cellRoom), cellBase_(cellBase),
          rowRoom_(rowRoom) {}

    // The splitter keeps the counts in its own variables while it runs (the cell copy's byte
    // stores would otherwise make the compiler reload them from the slot after every cell) and
    // hands them over at the end.
    std::uint32_t *cellRoomStart() const { return cells_; }
    std::uint32_t *rowStartRoom() const { return rowStarts_; }
    std::uint64_t *rowCellRoom() const { return rowCells_; }
    std::size_t cellRoom() const { return cellRoom_; }
    std::size_t rowRoom() const { return rowRoom_; }
    std::size_t cellBase() const { return cellBase_; }
    void spillCell(std::uint32_t end) { moreCells_.push_back(end); }
    void spillRow(std::uint32_t textStart, std::uint64_t cells) {
        moreRowStarts_.push_back(textStart);
        moreRowCells_.push_back(cells);
    }
    void setCounts(std::size_t cells, std::size_t rows) {
        cellCount_ = cells;
        rowCount_ = rows;
    }

    std::size_t cellCount() const { return cellCount_; }
    std::size_t rowCount() const { return rowCount_; }
    bool overflowed() const { return cellCount_ > cellRoom_ || rowCount_ > rowRoom_; }
    std::uint32_t cellAt(std::size_t i) const { return i < cellRoom_ ? cells_[i] : moreCells_[i - cellRoom_]; }
    std::uint32_t rowStartAt(std::size_t i) const { return i < rowRoom_ ? rowStarts_[i] : moreRowStarts_[i - rowRoom_]; }
    std::uint64_t rowCellsAt(std::size_t i) const { return i < rowRoom_ ? rowCells_[i] : moreRowCells_[i - rowRoom_]; }

private:
    std::uint32_t *cells_;
    std::uint32_t *rowStarts_;
    std::uint64_t *rowCells_;
    std::size_t cellRoom_, cellBase_, rowRoom_;
    std::size_t cellCount_ = 0, rowCount_ = 0;
    std::vector<std::uint32_t> moreCells_;
    std::vector<std::uint32_t> moreRowStarts_;
    std::vector<std::uint64_t> moreRowCells_;
};

// Splits [begin, end) of s, which starts a record, writing the cells into the same buffer from
// `w` on (w <= begin). Reads nothing at or past `end` except when `loadLimit` allows: the block
// scan and the cell copy load up to 64 bytes ahead, which must not touch a part another thread
// is writing. Returns the write position after the last cell.
std::size_t splitPart(char *const s, const std::size_t begin, const std::size_t end, const std::size_t loadLimit,
                      std::size_t w, const char delimiter, TableSlot &out) {
    const BlockScanner scan(delimiter);

    // The text is walked from one significant byte to the next: outside quotes those are quotes,
    // delimiters, LF and CR; inside quotes only quotes. The bytes between two of them (a run) are
    // cell text and are moved down to the write position w, which never passes the read position
    // because every significant byte is dropped or kept at most once.
    std::size_t run = begin;          // first byte of the pending run
    std::size_t cellStart = begin;    // a quote opens a cell only here
    std::size_t recordStart = begin;  // a line end here ends a line with nothing on it
    std::size_t rowText = w;          // where the current row's text starts
    bool inQuotes = false;

    std::uint32_t *const cellRoom = out.cellRoomStart();
    std::uint32_t *const rowStartRoom = out.rowStartRoom();
    std::uint64_t *const rowCellRoom = out.rowCellRoom();
    const std::size_t cellRoomSize = out.cellRoom(), rowRoomSize = out.rowRoom(), cellBase = out.cellBase();
    std::size_t cells = 0, rows = 0, rowFirstCell = 0;
    auto endCell = [&] {
        const auto end = static_cast<std::uint32_t>(w - rowText);
        if (cells < cellRoomSize) cellRoom[cells] = end;
        else out.spillCell(end);
        ++cells;
    };
    auto endRow = [&] {
        const std::uint64_t packed = packRowCells(cellBase + rowFirstCell, cells - rowFirstCell);
        if (rows < rowRoomSize) {
            rowStartRoom[rows] = static_cast<std::uint32_t>(rowText);
            rowCellRoom[rows] = packed;
        } else {
            out.spillRow(static_cast<std::uint32_t>(rowText), packed);
        }
        ++rows;
        rowFirstCell = cells;
        rowText = w;
    };

    auto copyRun = [&](std::size_t to) {
        const std::size_t length = to - run;
        // Cells are short, so a call to memmove per cell costs more than the copy. Sixteen-byte
        // blocks may run past the run's end; that is safe once the write position trails the
        // read position by 16 or more: the bytes overwritten have all been read already. The
        // first block is copied even for an empty run, which spares a branch that the mix of
        // cell lengths makes hard to predict.
        if (run - w >= 16 && run + std::max<std::size_t>(16, (length + 15) & ~std::size_t{15}) <= loadLimit) {
            std::size_t i = 0;
            do {
                char block[16];
                std::memcpy(block, s + run + i, 16);
                std::memcpy(s + w + i, block, 16);
                i += 16;
            } while (i < length);
        } else if (w != run && length != 0) {
            std::memmove(s + w, s + run, length);
        }
        w += length;
    };
    auto endRecord = [&](std::size_t lineEnd) {
        if (lineEnd != recordStart) endCell();
        endRow();
    };

    // A significant byte already consumed with the one before it (the LF of a CR LF, the second
    // quote of a doubled pair) when that one was the last of its block.
    std::uint64_t consumedNext = 0;
    for (std::size_t base = begin; base < end; base += 64) {
        BlockMasks m;
        if (base + 64 <= loadLimit) {
            m = scan(s + base);
        } else {
            char tail[64] = {};
            std::memcpy(tail, s + base, end - base);
            m = scan(tail);
        }
        const std::uint64_t valid = end - base >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (end - base)) - 1;
        const std::uint64_t quotes = m.quote & valid;
        const std::uint64_t any = (m.quote | m.delimiter | m.lf | m.cr) & valid;
        // The significant bytes still to visit in this block; recomputed only when quotes open
        // or close, which changes what is significant.
        std::uint64_t pending = (inQuotes ? quotes : any) & ~consumedNext;
        consumedNext = 0;
        while (pending != 0) {
            const unsigned i = static_cast<unsigned>(std::countr_zero(pending));
            const std::uint64_t bit = std::uint64_t{1} << i;
            const std::uint64_t after = ~((bit << 1) - 1); // bits above i (none for the last bit)
            const std::size_t p = base + i;
            pending &= pending - 1;
            // Bytes at p and after are still as in the file: every write so far ended before p.
            if (inQuotes) {
                if (p + 1 < end && s[p + 1] == '"') { // doubled: one quote stays in the cell
                    copyRun(p + 1);
                    run = p + 2;
                    pending &= ~(bit << 1);
                    if (i == 63) consumedNext = 1;
                } else {
                    copyRun(p);
                    run = p + 1;
                    inQuotes = false;
                    pending = any & after;
                }
                continue;
            }
            if (m.quote & bit) {
                // Only a quote that starts its cell opens; any other is ordinary text (unless the
                // caller made the quote the delimiter).
                if (p == cellStart) {
                    inQuotes = true;
                    run = p + 1;
                    pending = quotes & after;
                    continue;
                }
                if (delimiter != '"') continue;
            }
            copyRun(p);
            if (m.delimiter & bit) {
                endCell();
                cellStart = run = p + 1;
                continue;
            }
            std::size_t next = p + 1;
            if ((m.cr & bit) && next < end && s[next] == '\n') {
                ++next;
                pending &= ~(bit << 1);
                if (i == 63) consumedNext = 1;
            }
            endRecord(p);
            cellStart = run = recordStart = next;
        }
    }
    // An unclosed quote takes the rest of the text; unquoted text simply ends. A part other than
    // the last ends at a record start, so nothing is pending there.
    copyRun(end);
    if (end != recordStart) {
        endCell();
        endRow();
    }
    out.setCounts(cells, rows);
    return w;
}

// The splitting rules one byte at a time, for finding where a part may start: whether a line
// break ends a record depends on every quote before it.
struct RecordWalker {
    bool inQuotes = false;
    bool cellStarted = false;

    // Steps over the byte at p (and the LF of a CR LF); true when that ended a record.
    bool step(const char *s, std::size_t &p, std::size_t end, char delimiter) {
        const char c = s[p++];
        if (inQuotes) {
            if (c == '"') {
                if (p < end && s[p] == '"') ++p;
                else inQuotes = false;
            }
            return false;
        }
        if (c == '"' && !cellStarted) {
            inQuotes = cellStarted = true;
        } else if (c == delimiter) {
            cellStarted = false;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && p < end && s[p] == '\n') ++p;
            cellStarted = false;
            return true;
        } else {
            cellStarted = true;
        }
        return false;
    }
};

// A record start at or after `near`, found without reading the text from its beginning, or
// `end` when none can be proven. Just after an LF the text is either at a record start or
// inside quotes. When no quote stands before, it is the former; when the last quote before is
// close to the beginning, walking up to it tells which; otherwise both readings are followed
// until they meet at the same record start, from where they agree on everything.
std::size_t provenRecordStart(const char *s, std::size_t begin, std::size_t near, std::size_t end, char delimiter,
                              std::size_t window) {
    const void *lf = std::memchr(s + near, '\n', end - near);
    if (lf == nullptr) return end;
    const std::size_t candidate = static_cast<std::size_t>(static_cast<const char *>(lf) - s) + 1;
    if (candidate >= end) return end;
    if (std::memchr(s + begin, '"', candidate - begin) == nullptr) return candidate;
    std::size_t lastQuote = candidate - 1;
#if defined(__GLIBC__)
    lastQuote = static_cast<std::size_t>(static_cast<const char *>(memrchr(s + begin, '"', candidate - begin)) - s);
#else
    while (s[lastQuote] != '"') --lastQuote;
#endif
    if (lastQuote - begin <= window) {
        // The quote is followed by no other before the LF, so the state after it lasts.
        RecordWalker walker;
        std::size_t p = begin;
        while (p <= lastQuote) walker.step(s, p, end, delimiter);
        return walker.inQuotes ? end : candidate;
    }
    const std::size_t until = std::min(end, candidate + window);
    RecordWalker outside, inside;
    inside.inQuotes = inside.cellStarted = true;
    std::size_t atOutside = candidate, atInside = candidate;
    auto nextStart = [&](RecordWalker &walker, std::size_t &p) {
        while (p < until)
            if (walker.step(s, p, end, delimiter)) return p;
        return end;
    };
    // Each reading steps to its next record start, the one behind first, until both stand on the
    // same one.
    std::size_t a = nextStart(outside, atOutside), b = nextStart(inside, atInside);
    while (a < end && b < end) {
        if (a == b) return a;
        if (a < b) a = nextStart(outside, atOutside);
        else b = nextStart(inside, atInside);
    }
    return end;
}

// Rows and cells of [from, to) judged from a few samples of it, generously: room left unused in
// the tables is never touched, so it costs address space only.
struct TableRoom {
    std::size_t rows = 0, cells = 0;
};

TableRoom estimateRoom(const char *s, std::size_t from, std::size_t to, char delimiter) {
    constexpr std::size_t kSample = std::size_t{16} << 10;
    const std::size_t bytes = to - from;
    double rowsPerByte = 0, cellsPerByte = 0;
    const std::size_t starts[] = {from, from + bytes / 2 - std::min(bytes / 2, kSample / 2),
                                  to - std::min(bytes, kSample)};
    for (const std::size_t start : starts) {
        const std::size_t length = std::min(kSample, to - start);
        if (length == 0) continue;
        std::size_t lf = 0, cr = 0, delimiters = 0;
        for (std::size_t i = start; i < start + length; ++i) {
            lf += s[i] == '\n';
            cr += s[i] == '\r';
            delimiters += s[i] == delimiter;
        }
        const double lines = static_cast<double>(std::max(lf, cr));
        rowsPerByte = std::max(rowsPerByte, lines / static_cast<double>(length));
        cellsPerByte = std::max(cellsPerByte, (lines + static_cast<double>(delimiters)) / static_cast<double>(length));
    }
    // Line breaks inside quotes make rows look more than they are, and quoted delimiters cells.
    const double b = static_cast<double>(bytes);
    return {static_cast<std::size_t>(rowsPerByte * b * 1.1) + 1024, static_cast<std::size_t>(cellsPerByte * b * 1.25) + 4096};
}

struct Part {
    std::size_t begin = 0, end = 0;
    std::size_t cellSlot = 0, rowSlot = 0; // where the part's room starts in the tables
    TableRoom room;
    std::size_t textEnd = 0;
    std::unique_ptr<TableSlot> out;
};

// The splitter: the text from `begin` on is split in `parts` parts where record starts can be
// proven (one part on the calling thread, the others each on a thread of its own), and the
// cells are written into the same buffer: the first part's from the buffer's start, every other
// part's from its own start, so the parts never write into each other. The grid is the same for
// any number of parts.
SheetGrid splitInPlace(std::string text, std::size_t begin, char delimiter, std::string sheetName,
                       const CSVImportThreads &threads) {
    const std::size_t size = text.size();
    // The slack is zeroed bytes the block scan and the cell copy may load; cut off at the end.
    text.resize(size + kSlackBytes);
    char *const s = text.data();

    std::vector<Part> parts;
    parts.push_back(Part{begin, size, 0, 0, {}, 0, {}});
    const std::size_t bytes = size - begin;
    const std::size_t wanted =
        threads.workers == 0 || threads.minPartBytes == 0
            ? 1
            : std::min<std::size_t>(threads.workers + 1, std::max<std::size_t>(1, bytes / threads.minPartBytes));
    for (std::size_t k = 1; k < wanted; ++k) {
        const std::size_t near = begin + bytes / wanted * k;
        if (near <= parts.back().begin) continue;
        const std::size_t start = provenRecordStart(s, begin, near, size, delimiter, threads.syncWindowBytes);
        if (start >= size || start <= parts.back().begin) continue;
        parts.back().end = start;
        parts.push_back(Part{start, size, 0, 0, {}, 0, {}});
    }

    std::size_t cellRoom = 0, rowRoom = 0;
    for (auto &part : parts) {
        part.room = estimateRoom(s, part.begin, part.end, delimiter);
        // Cells are numbered in 32 bits; a part that needs more overflows into exact tables.
        part.room.cells = std::min<std::size_t>(part.room.cells, UINT32_MAX - cellRoom);
        part.cellSlot = cellRoom;
        part.rowSlot = rowRoom;
        cellRoom += part.room.cells;
        rowRoom += part.room.rows;
    }
    CellEndTable cellEnds;
    RowStartTable rowStart;
    RowCellTable rowCells;
    cellEnds.resize(cellRoom);
    rowStart.resize(rowRoom);
    rowCells.resize(rowRoom);
    for (auto &part : parts) {
        // Huge pages only where the estimate is sure to be used: a last, partly used huge page
        // would count as a whole one.
        const double sure = 0.7;
        adviseHugePages(cellEnds.data() + part.cellSlot,
                        static_cast<std::size_t>(static_cast<double>(part.room.cells) * sure) * sizeof(std::uint32_t));
        adviseHugePages(rowStart.data() + part.rowSlot,
                        static_cast<std::size_t>(static_cast<double>(part.room.rows) * sure) * sizeof(std::uint32_t));
        adviseHugePages(rowCells.data() + part.rowSlot,
                        static_cast<std::size_t>(static_cast<double>(part.room.rows) * sure) * sizeof(std::uint64_t));
        part.out = std::make_unique<TableSlot>(cellEnds.data() + part.cellSlot, part.room.cells, part.cellSlot,
                                               rowStart.data() + part.rowSlot, rowCells.data() + part.rowSlot,
                                               part.room.rows);
    }

    auto split = [&](std::size_t k) {
        Part &part = parts[k];
        const std::size_t loadLimit = k + 1 == parts.size() ? size + kSlackBytes : part.end;
        part.textEnd = splitPart(s, part.begin, part.end, loadLimit, k == 0 ? 0 : part.begin, delimiter, *part.out);
    };
    if (parts.size() == 1) {
        split(0);
    } else {
        std::vector<std::exception_ptr> failures(parts.size());
        std::vector<std::thread> helpers;
        helpers.reserve(parts.size() - 1);
        auto guarded = [&](std::size_t k) {
            try {
                split(k);
            } catch (...) {
                failures[k] = std::current_exception();
            }
        };
        try {
            for (std::size_t k = 1; k < parts.size(); ++k) helpers.emplace_back(guarded, k);
        } catch (...) {
            // No thread to be had: the parts not started run here, in order.
            for (std::size_t k = helpers.size() + 1; k < parts.size(); ++k) guarded(k);
        }
        guarded(0);
        for (auto &helper : helpers) helper.join();
        for (const auto &failure : failures)
            if (failure) std::rethrow_exception(failure);
    }

    // The cells stay where their part put them (rows find them by index, gaps between parts are
    // never read); the rows are moved down to close the gaps the estimates left. A part that
    // outgrew its room makes new tables of the exact size (a copy, but only where the text
    // changed its character).
    std::size_t cells = 0, rows = 0;
    bool overflowed = false;
    for (const auto &part : parts) {
        cells += part.out->cellCount();
        rows += part.out->rowCount();
        overflowed = overflowed || part.out->overflowed();
    }
    if (!overflowed) {
        std::size_t rowAt = 0;
        for (const auto &part : parts) {
            const TableSlot &out = *part.out;
            if (rowAt != part.rowSlot) {
                std::memmove(rowStart.data() + rowAt, out.rowStartRoom(), out.rowCount() * sizeof(std::uint32_t));
                std::memmove(rowCells.data() + rowAt, out.rowCellRoom(), out.rowCount() * sizeof(std::uint64_t));
            }
            rowAt += out.rowCount();
        }
        cellEnds.resize(parts.back().cellSlot + parts.back().out->cellCount());
        rowStart.resize(rows);
        rowCells.resize(rows);
    } else {
        if (cells > UINT32_MAX) throw std::bad_alloc();
        CellEndTable exactCells;
        RowStartTable exactStarts;
        RowCellTable exactRowCells;
        exactCells.resize(cells);
        exactStarts.resize(rows);
        exactRowCells.resize(rows);
        std::size_t cellAt = 0, rowAt = 0;
        for (const auto &part : parts) {
            const TableSlot &out = *part.out;
            for (std::size_t i = 0; i < out.cellCount(); ++i) exactCells[cellAt + i] = out.cellAt(i);
            for (std::size_t i = 0; i < out.rowCount(); ++i) {
                const std::uint64_t packed = out.rowCellsAt(i);
                const std::uint64_t first = (packed & 0xFFFFFFFFu) - out.cellBase() + cellAt;
                exactStarts[rowAt + i] = out.rowStartAt(i);
                exactRowCells[rowAt + i] = packRowCells(first, packed >> 32);
            }
            cellAt += out.cellCount();
            rowAt += out.rowCount();
        }
        cellEnds = std::move(exactCells);
        rowStart = std::move(exactStarts);
        rowCells = std::move(exactRowCells);
    }
    const std::size_t textEnd = parts.back().textEnd;
    parts.clear();
    return SheetGridBuilder::adopt(std::move(sheetName), std::move(text), textEnd, std::move(cellEnds), cells,
                                   std::move(rowStart), std::move(rowCells));
}

} // namespace

CSVImportThreads CSVImportThreads::automatic() {
    CSVImportThreads threads;
    const unsigned cores = std::thread::hardware_concurrency();
    threads.workers = cores > 1 ? std::min(cores - 1, 3u) : 0;
    return threads;
}

namespace CSVImporter {

Result<std::vector<SheetGrid>, CSVImportError> importGrids(const std::filesystem::path &file) {
    return importGrids(file, CSVImportThreads{});
}

Result<std::vector<SheetGrid>, CSVImportError> importGrids(const std::filesystem::path &file,
                                                           const CSVImportThreads &threads) {
    try {
        auto read = readWholeFile(file, threads);
        if (!read) return unexpected(CSVImportError::fileNotReadable);
        std::string text;
        std::size_t begin = 0;
        if (read->utf8) {
            // Checked while reading. A byte-order mark is skipped by the splitter rather than
            // erased, which would move the whole text.
            text = std::move(read->bytes);
            if (text.size() >= 3 && text.compare(0, 3, kUtf8Bom) == 0) begin = 3;
        } else {
            auto decoded = decodeText(std::move(read->bytes));
            if (!decoded) return unexpected(decoded.error());
            text = std::move(*decoded);
        }
        // Windows-1252 text can grow by half again when decoded; the grid still needs it under 4 GiB.
        if (text.size() >= kMaxTextBytes) return unexpected(CSVImportError::fileNotReadable);
        const char delimiter = detectDelimiter(std::string_view(text).substr(begin));
        SheetGrid grid = splitInPlace(std::move(text), begin, delimiter, file.stem().string(), threads);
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
    if (bytes.size() >= 3 && bytes.compare(0, 3, kUtf8Bom) == 0) bytes.erase(0, 3);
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
    return splitInPlace(std::move(text), 0, delimiter, std::move(sheetName), CSVImportThreads{});
}

SheetGrid parseRows(std::string text, char delimiter, std::string sheetName, const CSVImportThreads &threads) {
    return splitInPlace(std::move(text), 0, delimiter, std::move(sheetName), threads);
}

} // namespace CSVImporter

} // namespace tv::import
