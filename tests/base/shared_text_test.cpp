#include "base/shared_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tv::base {
namespace {

TEST(SharedText, HoldsItsTextAndComparesByValue) {
    const std::string source = "WHOLE FOODS MARKET";
    SharedText text(source);
    EXPECT_EQ(text.view(), source);
    EXPECT_EQ(text.size(), source.size());
    EXPECT_EQ(text, "WHOLE FOODS MARKET");
    EXPECT_EQ(text, source);
    EXPECT_EQ(text, std::string_view(source));
    EXPECT_EQ(text, SharedText("WHOLE FOODS MARKET")); // separate blocks, equal texts
    EXPECT_NE(text, "WHOLE FOODS");
    EXPECT_LT(SharedText("a"), SharedText("b"));
    EXPECT_EQ(std::string("x") + SharedText("y"), "xy");
    std::ostringstream out;
    out << text;
    EXPECT_EQ(out.str(), source);
    EXPECT_EQ(std::hash<SharedText>()(text), std::hash<std::string_view>()(source));
}

TEST(SharedText, TextWithNulBytesKeepsThemAll) {
    const std::string source("a\0b", 3);
    EXPECT_EQ(SharedText(source).size(), 3u);
    EXPECT_EQ(SharedText(source).view(), source);
}

TEST(SharedText, EmptyTextsHoldNoStorage) {
    for (const SharedText &empty : {SharedText(), SharedText(""), SharedText(std::string())}) {
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.storage(), nullptr);
        EXPECT_EQ(empty, "");
    }
}

TEST(SharedText, CopiesShareAndOutliveTheOriginal) {
    SharedText copy;
    {
        SharedText original("Coffee");
        copy = original;
        EXPECT_TRUE(copy.sharesWith(original));
        SharedText moved(std::move(original));
        EXPECT_TRUE(moved.sharesWith(copy));
        const SharedText &same = copy;
        copy = same; // self-assignment keeps the text
    }
    EXPECT_EQ(copy, "Coffee");
    copy = SharedText("Tea");
    EXPECT_EQ(copy, "Tea");
}

TEST(SharedText, CopiesMadeAndDroppedOnManyThreads) {
    const SharedText text("shared across threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&text] {
            for (int i = 0; i < 10'000; ++i) {
                SharedText copy = text;
                std::vector<SharedText> more(3, copy);
                ASSERT_EQ(more.back(), "shared across threads");
            }
        });
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(text, "shared across threads");
}

TEST(SharedText, WorksAsASetKey) {
    std::unordered_set<SharedText> set{SharedText("a"), SharedText("b")};
    EXPECT_EQ(set.count(SharedText("a")), 1u);
    EXPECT_EQ(set.count(SharedText("c")), 0u);
}

// Arena texts fill chunk after chunk; each chunk must live exactly as long as any copy of one of
// its texts (run under the address sanitizer, a chunk freed early or never shows).
TEST(SharedText, ArenaTextsOutliveTheArenaAndTheirNeighbours) {
    std::vector<SharedText> kept;
    std::vector<std::string> expected;
    {
        SharedText::Arena arena;
        std::vector<SharedText> all;
        for (int i = 0; i < 250'000; ++i) { // the first chunk, then four of 2 MiB
            std::string text = "payee " + std::to_string(i) + std::string(std::size_t(i % 37), 'x');
            all.push_back(arena.make(text));
            ASSERT_EQ(all.back(), text);
            if (i % 4999 == 0) {
                kept.push_back(all.back());
                expected.push_back(text);
            }
        }
        EXPECT_TRUE(arena.make("").empty());
        // The largest text an arena holds (its size fills the header's size bits), then one
        // byte more, which gets a block of its own.
        for (const std::size_t size : {SharedText::Arena::kLargestArenaText, SharedText::Arena::kLargestArenaText + 1}) {
            const std::string large(size, 'L');
            kept.push_back(arena.make(large));
            expected.push_back(large);
        }
    }
    ASSERT_EQ(kept.size(), expected.size());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], expected[i]);
}

TEST(SharedText, ArenaTextsCopiedAndDroppedOnOtherThreads) {
    std::vector<SharedText> texts;
    {
        SharedText::Arena arena;
        for (int i = 0; i < 5'000; ++i) texts.push_back(arena.make("text " + std::to_string(i)));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&texts, t] {
            for (std::size_t i = std::size_t(t); i < texts.size(); i += 4) {
                std::vector<SharedText> copies(5, texts[i]);
                ASSERT_EQ(copies.back(), "text " + std::to_string(i));
            }
        });
    for (auto &thread : threads) thread.join();
    // The last copies go on another thread than the one that made them.
    std::thread([moved = std::move(texts)]() mutable { moved.clear(); }).join();
}

} // namespace
} // namespace tv::base
