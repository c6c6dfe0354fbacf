// The shortcuts that turn a text away without the matcher, against the matcher itself on random
// patterns and texts: a pattern inside "(?:...)" means the same and takes no shortcut.
#include "mapping/icu_regex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tv::mapping {
namespace {

TEST(RegexShortcuts, RandomPatterns_AnswerAsTheMatcher) {
    // Pieces of the shapes the shortcuts read (an anchor and plain characters, "^(a|b)", digit
    // runs) and of those they must leave alone.
    const std::vector<std::string> patternPieces{"^", "(", "(?:", ")", "|", "sq", "u", "ber", "a", "9", " ", "-",
                                                 "[0-9]", "\\d", "\\s", "\\b", ".", "*", "+", "?", "{2}", "{1,3}",
                                                 "{3,}", "$", "[a9]", "\\.", "K"};
    const std::vector<std::string> textPieces{"sq", "SQ", "uber", "a", "9", "12", "345", " ", "-", "x", ".",
                                              "K", "\u212A", "\u0661\u0662", "\u00DF"};
    std::mt19937 random(90210);
    const auto pick = [&random](const std::vector<std::string> &from) { return from[random() % from.size()]; };
    std::size_t compared = 0;
    for (int p = 0; p < 1000; ++p) {
        std::string pattern = random() % 2 == 0 ? "^" : "";
        for (int i = 1 + int(random() % 6); i > 0; --i) pattern += pick(patternPieces);
        const bool caseInsensitive = random() % 2 == 0;
        auto fast = CompiledRegex::compile(pattern, caseInsensitive);
        auto plain = CompiledRegex::compile("(?:" + pattern + ")", caseInsensitive);
        // ")(" compiles only when wrapped: such patterns are not the user's.
        if (!fast || !plain) continue;
        for (int t = 0; t < 20; ++t) {
            std::string text;
            for (int i = int(random() % 6); i > 0; --i) text += pick(textPieces);
            const std::size_t gaveUpBefore = fast->gaveUp() + plain->gaveUp();
            const auto a = fast->find(text);
            const auto b = plain->find(text);
            if (fast->gaveUp() + plain->gaveUp() != gaveUpBefore) continue;
            EXPECT_EQ(a, b) << pattern << (caseInsensitive ? " (caseless)" : "") << " / " << text;
            ++compared;
        }
    }
    EXPECT_GT(compared, 5000u);
}

} // namespace
} // namespace tv::mapping
