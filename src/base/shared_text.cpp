/*
 * Keeps immutable-size text behind one tagged word, bits_: zero is empty, kOwnBlock marks a
 * counted block of its own, and anything else points at a small header inside an arena chunk. An
 * arena packs texts one after another, and each holds a count on its chunk. The chunk goes when
 * the last holder lets go, so texts may outlive their arena.
 */
#include "base/shared_text.h"

#include "base/huge_page_allocator.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

namespace tv::base {

namespace {

using Count = std::atomic<std::size_t>;
constexpr std::size_t kAlign = 4;

// A chunk starts with its count of holders (the arena and every text made in it) and its size.
struct ChunkHeader {
    Count count;
    std::size_t bytes;
};

std::size_t roundUp(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// The count starts at one, for the arena itself. The size is kept in the header because
// dropChunk() must choose the same way of freeing as was used here.
char *newChunk(std::size_t bytes) {
    void *memory = bytes >= kHugeBufferThreshold ? allocateHugePages(bytes) : ::operator new(bytes);
    ::new (memory) ChunkHeader{{1}, bytes};
    return static_cast<char *>(memory);
}

void dropChunk(char *chunk) noexcept {
    auto *header = reinterpret_cast<ChunkHeader *>(chunk);
    // fetch_sub gives the count before the drop, so 1 means the last holder. The acquire-release
    // order makes the other holders' earlier accesses happen before the memory is freed.
    if (header->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::size_t bytes = header->bytes;
        header->~ChunkHeader();
        if (bytes >= kHugeBufferThreshold)
            freeHugePages(chunk, bytes);
        else
            ::operator delete(chunk);
    }
}

} // namespace

SharedText::SharedText(std::string_view text) {
    if (text.empty()) return;
    void *memory = ::operator new(sizeof(Block) + text.size());
    auto *block = ::new (memory) Block{{1}, text.size()};
    std::memcpy(reinterpret_cast<char *>(block + 1), text.data(), text.size());
    bits_ = reinterpret_cast<std::uintptr_t>(block) | kOwnBlock;
}

void SharedText::release() noexcept {
    if (bits_ == 0) return;
    if (bits_ & kOwnBlock) {
        auto *block = reinterpret_cast<Block *>(bits_ & ~kOwnBlock);
        if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            block->~Block();
            ::operator delete(block);
        }
    } else {
        auto *text = reinterpret_cast<ArenaText *>(bits_);
        // The header holds its own distance from the chunk's start, so a text finds the count to
        // drop without a second pointer.
        dropChunk(reinterpret_cast<char *>(text) - text->offset());
    }
    bits_ = 0;
}

SharedText::Arena::~Arena() {
    if (chunk_ != nullptr) dropChunk(chunk_);
}

SharedText SharedText::Arena::make(std::string_view text) {
    // Every arena text's offset and size fit its header word, and headers stay 4-aligned.
    static_assert(kLargestArenaText < (std::size_t{1} << ArenaText::kSizeBits));
    // Offsets are stored in units of kAlign, which lets the bits left beside the size reach four
    // times as far.
    static_assert(kChunkBytes / kAlign <= (std::size_t{1} << (32 - ArenaText::kSizeBits)));
    static_assert(kFirstChunkBytes <= kChunkBytes && kChunkBytes >= kHugeBufferThreshold);
    static_assert(offsetof(ChunkHeader, count) == 0 && sizeof(ChunkHeader) % kAlign == 0 &&
                  alignof(ArenaText) <= kAlign && sizeof(ArenaText) == 4);
    if (text.empty()) return {};
    if (text.size() > kLargestArenaText) return SharedText(text);
    // A 5-byte text takes 4 + 5 = 9 bytes, rounded up to 12, so the next header is aligned again.
    const std::size_t need = roundUp(sizeof(ArenaText) + text.size());
    if (chunk_ == nullptr || used_ + need > chunkBytes_) {
        // Let go of the full chunk before asking for the next, and forget it at once: should the
        // allocation throw, the destructor must not drop it a second time.
        const std::size_t bytes = chunk_ == nullptr && chunkBytes_ == 0 ? kFirstChunkBytes : kChunkBytes;
        if (chunk_ != nullptr) dropChunk(std::exchange(chunk_, nullptr));
        chunk_ = newChunk(bytes);
        chunkBytes_ = bytes;
        used_ = roundUp(sizeof(ChunkHeader));
    }
    char *at = chunk_ + used_;
    auto *header = ::new (at) ArenaText{static_cast<std::uint32_t>(used_ / kAlign) << ArenaText::kSizeBits |
                                        static_cast<std::uint32_t>(text.size())};
    std::memcpy(reinterpret_cast<char *>(header + 1), text.data(), text.size());
    used_ += need;
    // Relaxed is enough: the arena's own hold keeps the count above zero meanwhile.
    reinterpret_cast<ChunkHeader *>(chunk_)->count.fetch_add(1, std::memory_order_relaxed);
    return SharedText(reinterpret_cast<std::uintptr_t>(header));
}

std::ostream &operator<<(std::ostream &out, const SharedText &text) { return out << text.view(); }

} // namespace tv::base
