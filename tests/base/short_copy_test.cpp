#include "base/short_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace tv::base {
namespace {

// Every length through each of the fixed-move ranges and past them: the copy is exact and nothing
// before or after it is touched, wherever the source and the destination sit.
TEST(ShortCopy, CopiesExactlyTheBytesAskedFor) {
    std::string source(80, '\0');
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 50);
    for (std::size_t size = 0; size <= 70; ++size) {
        for (const std::size_t offset : {0u, 1u, 7u}) {
            SCOPED_TRACE(testing::Message() << size << " bytes at offset " << offset);
            std::string target(100, '#');
            char *const end = copyShort(target.data() + 5, source.data() + offset, size);
            EXPECT_EQ(end, target.data() + 5 + size);
            EXPECT_EQ(target.substr(5, size), source.substr(offset, size));
            EXPECT_EQ(target.substr(0, 5), "#####");
            EXPECT_EQ(target.substr(5 + size), std::string(95 - size, '#'));
        }
    }
    char one = 'x';
    EXPECT_EQ(copyShort(&one, nullptr, 0), &one) << "nothing to copy reads nothing";
}

} // namespace
} // namespace tv::base
