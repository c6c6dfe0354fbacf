#include "base/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace tv::base {
namespace {

TEST(HugePages, BlocksAreAlignedAndWritableToTheirLastByte) {
    for (const std::size_t bytes : {std::size_t{1}, kHugePageBytes - 1, kHugePageBytes, kHugePageBytes + 1, 5 * kHugePageBytes}) {
        auto *data = static_cast<unsigned char *>(allocateHugePages(bytes));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % kHugePageBytes, 0u) << bytes;
        std::memset(data, 0xA5, bytes);
        EXPECT_EQ(data[bytes - 1], 0xA5);
        freeHugePages(data, bytes);
    }
}

TEST(HugePages, AnImpossibleSizeIsBadAlloc) {
    EXPECT_THROW((void)allocateHugePages(SIZE_MAX - 1), std::bad_alloc);
}

// A vector that grows from heap blocks into huge-page blocks and shrinks back keeps its values.
TEST(HugePages, VectorGrowsAcrossTheThresholdAndBack) {
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> values;
    const std::size_t count = 3 * kHugeBufferThreshold / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < count; ++i) values.push_back(i);
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> copy(values);
    EXPECT_EQ(copy.size(), count);
    EXPECT_EQ(std::accumulate(copy.begin(), copy.end(), std::uint64_t{0}), count * (count - 1) / 2);
    copy.resize(10);
    copy.shrink_to_fit();
    EXPECT_EQ(copy.back(), 9u);
    EXPECT_THROW(values.reserve(values.max_size() + 1), std::length_error);
}

// A table sized once in huge pages, then filled: its numbers hold what was written, and a type with
// a constructor is still constructed (only plain numbers are left uninitialised).
TEST(HugePages, UninitialisedTableHoldsWhatIsWritten) {
    std::vector<std::uint32_t, UninitialisedHugePageAllocator<std::uint32_t>> table;
    const std::size_t count = 3 * kHugePageBytes / sizeof(std::uint32_t) + 5;
    table.resize(count);
    for (std::size_t i = 0; i < count; ++i) table[i] = static_cast<std::uint32_t>(i * 7);
    EXPECT_EQ(table[count - 1], (count - 1) * 7);
    table.resize(2 * count);
    EXPECT_EQ(table[count - 1], (count - 1) * 7) << "growing keeps the numbers written";

    struct Counted {
        int value = 42;
    };
    std::vector<Counted, UninitialisedHugePageAllocator<Counted>> constructed(kHugePageBytes / sizeof(Counted));
    EXPECT_EQ(constructed.back().value, 42);
}

} // namespace
} // namespace tv::base
