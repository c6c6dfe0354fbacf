// ICU running out of memory while the mapping prepares or uses its patterns and date formats is
// thrown as std::bad_alloc. Taken for an invalid pattern, no match or an unreadable date, it would
// change the rows of one mapping thread alone.
#include "mapping/date_parser.h"
#include "mapping/icu_regex.h"

#include "support/failing_icu_allocations.h"

#include <gtest/gtest.h>

#include <new>

namespace tv::mapping {
namespace {

using test::FailingIcuAllocations;

TEST(IcuOutOfMemory, Patterns_ThrowInsteadOfFailingToCompileOrMatch) {
    const std::string_view text = "caf\xC3\xA9 aa"; // matched as UTF-8 in place
    auto regex = CompiledRegex::compile("a+$");
    ASSERT_TRUE(regex.has_value());
    {
        const FailingIcuAllocations failing(FailingIcuAllocations::Where::thisThread);
        EXPECT_THROW((void)CompiledRegex::compile("(x+)y"), std::bad_alloc);
        EXPECT_THROW((void)regex->find(text), std::bad_alloc);
        EXPECT_TRUE(FailingIcuAllocations::anyFailed());
    }
    // Nothing wrong was remembered for the text; a pattern that is wrong stays a value.
    EXPECT_EQ(regex->find(text), (RegexMatch{6, 8}));
    EXPECT_FALSE(CompiledRegex::compile("(x").has_value());
}

TEST(IcuOutOfMemory, DateFormats_ThrowInsteadOfReadingNoDate) {
    const DateFormat pattern{std::nullopt, "d MMM yyyy", "de"};
    ASSERT_EQ(DateParser(2026, pattern).parse("5 M\xC3\xA4rz 2024"), civilDay(2024, 3, 5));
    {
        const FailingIcuAllocations failing(FailingIcuAllocations::Where::thisThread);
        EXPECT_THROW(IcuDateParser{2026}, std::bad_alloc);
        EXPECT_THROW((DateParser{2026, pattern}), std::bad_alloc);
    }
    EXPECT_EQ(DateParser(2026, pattern).parse("5 M\xC3\xA4rz 2024"), civilDay(2024, 3, 5));
}

} // namespace
} // namespace tv::mapping
