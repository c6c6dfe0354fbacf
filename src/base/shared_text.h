// An immutable UTF-8 text that copies share: one pointer wide, no allocation of its own when made
// by an Arena. A mapped row often carries the same text four times (payee and memo, each before
// and after the rename rules); with std::string that was four allocations and 128 bytes of
// handles per row.
// Copies may be made and dropped on different threads (the counts are atomic); the text itself is
// never written after construction.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tv::base {

class SharedText {
public:
    class Arena;

    SharedText() noexcept = default; // empty, no allocation
    SharedText(std::string_view text); // a block of its own
    SharedText(const std::string &text) : SharedText(std::string_view(text)) {}
    SharedText(const char *text) : SharedText(std::string_view(text)) {}

    SharedText(const SharedText &other) noexcept : bits_(other.bits_) {
        if (bits_ != 0) counter()->fetch_add(1, std::memory_order_relaxed);
    }
    SharedText(SharedText &&other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    SharedText &operator=(const SharedText &other) noexcept {
        SharedText copy(other);
        swap(copy);
        return *this;
    }
    SharedText &operator=(SharedText &&other) noexcept {
        SharedText taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~SharedText() { release(); }

    void swap(SharedText &other) noexcept { std::swap(bits_, other.bits_); }

    std::string_view view() const noexcept {
        if (bits_ == 0) return {};
        if (bits_ & kOwnBlock) {
            const auto *block = reinterpret_cast<const Block *>(bits_ & ~kOwnBlock);
            return {reinterpret_cast<const char *>(block + 1), block->size};
        }
        const auto *text = reinterpret_cast<const ArenaText *>(bits_);
        return {reinterpret_cast<const char *>(text + 1), text->size()};
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    const char *data() const noexcept { return view().data(); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return bits_ == 0; }
    const char *begin() const noexcept { return data(); }
    const char *end() const noexcept { return data() + size(); }

    // Where the text's storage starts, without reading it (nothing for an empty text): for
    // prefetching ahead of a pass over many rows.
    const void *storage() const noexcept { return reinterpret_cast<const void *>(bits_ & ~kOwnBlock); }

    // Whether both share one storage (a copy of the other, or both empty).
    bool sharesWith(const SharedText &other) const noexcept { return bits_ == other.bits_; }

    friend bool operator==(const SharedText &a, const SharedText &b) noexcept {
        return a.bits_ == b.bits_ || a.view() == b.view();
    }
    friend bool operator==(const SharedText &a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedText &a, const std::string &b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedText &a, const char *b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const SharedText &a, const SharedText &b) noexcept {
        return a.view() <=> b.view();
    }

private:
    // A text with a block of its own: its count, then its bytes.
    struct Block {
        std::atomic<std::size_t> refs;
        std::size_t size;
    };
    // A text inside an arena chunk: one 32-bit word for where the chunk starts and the text's
    // size, then its bytes. The chunk's one count covers all its texts, so a chunk lives until the
    // last copy of any of its texts is gone. Headers are 4-aligned: a million short texts take
    // 4 bytes of header and 2 of padding each on average, where 8 and 8-alignment took 12.
    struct ArenaText {
        static constexpr unsigned kSizeBits = 13;
        std::uint32_t word; // (bytes from the chunk's count to this header) / 4, then the size
        std::uint32_t size() const noexcept { return word & ((1u << kSizeBits) - 1); }
        std::size_t offset() const noexcept { return std::size_t{word >> kSizeBits} * 4; }
    };
    static constexpr std::uintptr_t kOwnBlock = 1; // tag in the low bit; headers are 4-aligned

    explicit SharedText(std::uintptr_t bits) noexcept : bits_(bits) {}
    std::atomic<std::size_t> *counter() const noexcept {
        if (bits_ & kOwnBlock) return &reinterpret_cast<Block *>(bits_ & ~kOwnBlock)->refs;
        auto *text = reinterpret_cast<ArenaText *>(bits_);
        return reinterpret_cast<std::atomic<std::size_t> *>(reinterpret_cast<char *>(text) - text->offset());
    }
    void release() noexcept;

    std::uintptr_t bits_ = 0;
};

// Makes texts side by side in chunks instead of one heap block each: a mapping run makes a million
// short texts, and a heap block costs more time and twice the room. The first chunk is a quarter
// megabyte; an arena that fills it goes on in chunks of 2 MiB in huge pages (a million rows' texts
// in 4 KiB pages were 13,000 page faults). One arena per thread; the texts outlive it.
class SharedText::Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena();

    SharedText make(std::string_view text);

    static constexpr std::size_t kFirstChunkBytes = 256 * 1024;
    static constexpr std::size_t kChunkBytes = 2 * 1024 * 1024;
    // Longer texts get a block of their own, so that a chunk never ends mostly empty.
    static constexpr std::size_t kLargestArenaText = kFirstChunkBytes / 64;

private:
    char *chunk_ = nullptr; // starts with the chunk's count and size; the arena holds one count itself
    std::size_t used_ = 0;
    std::size_t chunkBytes_ = 0;
};

std::ostream &operator<<(std::ostream &out, const SharedText &text);

inline std::string operator+(const std::string &a, const SharedText &b) {
    std::string out;
    out.reserve(a.size() + b.size());
    return out.append(a).append(b.view());
}
inline std::string operator+(const SharedText &a, const std::string &b) {
    std::string out;
    out.reserve(a.size() + b.size());
    return out.append(a.view()).append(b);
}

} // namespace tv::base

template <> struct std::hash<tv::base::SharedText> {
    std::size_t operator()(const tv::base::SharedText &text) const noexcept {
        return std::hash<std::string_view>()(text.view());
    }
};
