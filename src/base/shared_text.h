// An immutable UTF-8 text that copies share: one pointer wide, one heap block per distinct text.
// A mapped row often carries the same text four times (payee and memo, each before and after the
// rename rules); with std::string that was four allocations and 128 bytes of handles per row.
// Copies may be made and dropped on different threads (the count is atomic); the text itself is
// never written after construction.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tv::base {

class SharedText {
public:
    SharedText() noexcept = default; // empty, no allocation
    SharedText(std::string_view text);
    SharedText(const std::string &text) : SharedText(std::string_view(text)) {}
    SharedText(const char *text) : SharedText(std::string_view(text)) {}

    SharedText(const SharedText &other) noexcept : block_(other.block_) {
        if (block_ != nullptr) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedText(SharedText &&other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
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

    void swap(SharedText &other) noexcept { std::swap(block_, other.block_); }

    std::string_view view() const noexcept {
        return block_ == nullptr ? std::string_view() : std::string_view(block_->chars(), block_->size);
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    const char *data() const noexcept { return view().data(); }
    std::size_t size() const noexcept { return block_ == nullptr ? 0 : block_->size; }
    bool empty() const noexcept { return size() == 0; }
    const char *begin() const noexcept { return view().data(); }
    const char *end() const noexcept { return view().data() + size(); }

    // Where the text's storage starts, without reading it (nothing for an empty text): for
    // prefetching ahead of a pass over many rows.
    const void *storage() const noexcept { return block_; }

    // Whether both share one block (a copy of the other, or both empty).
    bool sharesWith(const SharedText &other) const noexcept { return block_ == other.block_; }

    friend bool operator==(const SharedText &a, const SharedText &b) noexcept {
        return a.block_ == b.block_ || a.view() == b.view();
    }
    friend bool operator==(const SharedText &a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedText &a, const std::string &b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedText &a, const char *b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const SharedText &a, const SharedText &b) noexcept {
        return a.view() <=> b.view();
    }

private:
    struct Block {
        std::atomic<std::size_t> refs;
        std::size_t size;
        char *chars() noexcept { return reinterpret_cast<char *>(this + 1); }
    };

    void release() noexcept;

    Block *block_ = nullptr;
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
