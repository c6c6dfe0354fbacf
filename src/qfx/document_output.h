// Where the document goes as it is written: one string, or a sink that takes it in pieces.
#pragma once

#include "qfx/qfx_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tv::qfx::detail {

// The document as one string: the form tests and small callers use.
class StringOutput {
public:
    explicit StringOutput(std::size_t estimate) { text_.reserve(estimate); }
    void append(std::string_view text) { text_.append(text); }
    void append(char c) { text_ += c; }
    bool stopped() const { return false; }
    bool finish() { return true; }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

inline bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The document in pieces of at most `pieceBytes`, cut where no UTF-8 sequence is split. A text
// longer than the room left goes in parts, so even a huge payee never makes the buffer grow.
class PieceOutput {
public:
    PieceOutput(const DocumentSink &sink, std::size_t pieceBytes)
        : sink_(sink), limit_(std::max<std::size_t>(1, pieceBytes)),
          capacity_(std::min(limit_, kLargestBuffer) + kRoom),
          buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

    void append(std::string_view text) {
        if (passesWhole(text)) {
            // A batch of transactions: sent as it is, after what the buffer holds. Copying it into
            // the buffer first would be one more pass over nearly the whole document.
            if (used_ > 0) emit(true);
            if (!stopped_ && !sink_(text)) stopped_ = true;
            return;
        }
        while (!stopped_ && !text.empty()) {
            const std::size_t size = std::min(text.size(), capacity_ - used_);
            std::memcpy(buffer_.get() + used_, text.data(), size);
            used_ += size;
            text.remove_prefix(size);
            if (used_ > limit_ || used_ == capacity_) emit(false);
        }
    }
    void append(char c) { append(std::string_view(&c, 1)); }
    bool stopped() const { return stopped_; }
    bool finish() {
        if (!stopped_) emit(true);
        return !stopped_;
    }

private:
    // Beyond this the limit still holds for pieces, but the buffer stays this size.
    static constexpr std::size_t kLargestBuffer = std::size_t{1} << 24;
    static constexpr std::size_t kRoom = 4096;

    // A text that can be a piece of its own: at least half the limit, so that pieces stay large
    // (a document the limit covers is still one piece), within the limit, and whole characters.
    // Then what the buffer holds ends where a character starts, and may be sent whole before it.
    bool passesWhole(std::string_view text) const {
        return !stopped_ && text.size() >= limit_ / 2 && text.size() <= limit_ && !text.empty() &&
               !isContinuationByte(text.front()) && static_cast<unsigned char>(text.back()) < 0x80;
    }

    // Sends the pieces the buffer holds (all of it at the end). Before the end a piece is sent
    // only when the byte after it is in the buffer and does not continue a character, so a
    // character that arrives in parts is never cut.
    void emit(bool all);

    const DocumentSink &sink_;
    std::size_t limit_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool stopped_ = false;
};

} // namespace tv::qfx::detail
