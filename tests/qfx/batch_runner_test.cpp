#include "qfx/batch_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace tv::qfx::detail {
namespace {

// Text written in pieces of many sizes, through room reserved well ahead, past the room faulted
// in at a time and past several regrowths, reads back as written; so does a batch written again
// after clear().
TEST(BatchText, KeepsWhatIsWrittenAcrossGrowthAndReuse) {
    BatchText text;
    for (int round = 0; round < 2; ++round) {
        text.clear();
        std::string expected;
        for (std::size_t i = 0; expected.size() < (std::size_t{3} << 20); ++i) {
            const std::size_t size = (i * 37 + static_cast<std::size_t>(round)) % 300;
            const std::size_t room = i % 1000 == 999 ? (std::size_t{1} << 19) : size + 16;
            char *out = text.reserve(room);
            for (std::size_t k = 0; k < size; ++k) {
                out[k] = static_cast<char>('a' + (i + k) % 26);
                expected.push_back(out[k]);
            }
            text.commit(out + size);
        }
        ASSERT_EQ(text.view().size(), expected.size());
        EXPECT_TRUE(text.view() == expected) << "round " << round;
    }
}

} // namespace
} // namespace tv::qfx::detail
