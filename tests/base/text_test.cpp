#include "base/text.h"

#include "support/failing_icu_allocations.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace tv::base;

TEST(Text, Trim_RemovesUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        // Views into string literals, which live as long as the program, so the table owns no
        // text.
        std::string_view text;
        std::string_view trimmed;
    };
    // A literal is split in two where a hex digit follows an escape: the escape takes every hex
    // digit after it, so \xA0 followed directly by 12 would be read as one number too large for a
    // char.
    const std::vector<Case> cases = {
        {"", ""},
        {"   ", ""},
        {"abc", "abc"},
        {"  a b  ", "a b"},
        {"\t\r\n\v\fx\r\n", "x"},
        {"\xC2\xA0" "12,50\xC2\xA0", "12,50"},            // no-break space
        {"\xE2\x80\x83x\xE3\x80\x80", "x"},               // em space, ideographic space
        {"\xE2\x80\xA8x\xE2\x80\xA9", "x"},               // line and paragraph separators
        {"\xC2\x85x\xC2\x85", "x"},                       // next line
        {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"}, // zero width space is not White_Space
        {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},               // BOM is not White_Space
        {" caf\xC3\xA9 ", "caf\xC3\xA9"},
        {" \xFF ", "\xFF"},                               // ill-formed bytes stay
        {" \xC2", "\xC2"},                                // truncated sequence stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(trim(c.text), c.trimmed);
        // Blank must mean the same as trimming to nothing: three spaces are blank, a lone zero
        // width space would not be.
        EXPECT_EQ(isBlank(c.text), c.trimmed.empty());
    }
}

TEST(Text, FoldCase_UsesFullCaseFolding) {
    EXPECT_EQ(foldCase("Hello World"), "hello world");
    EXPECT_EQ(foldCase("STRASSE"), "strasse");
    // Sharp s folds to two letters, which a mapping of one character to one character could not
    // do.
    EXPECT_EQ(foldCase("Stra\xC3\x9F" "e"), "strasse");
    EXPECT_EQ(foldCase("CAF\xC3\x89"), "caf\xC3\xA9");
    // Three bytes become one here, so an offset into folded text cannot be used in the original.
    EXPECT_EQ(foldCase("\xE2\x84\xAA"), "k"); // Kelvin sign
    EXPECT_EQ(foldCase(""), "");
}

TEST(Text, CaselessComparisons) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
        bool contains;
        bool startsWith;
    };
    // An empty second text is contained in and starts every text, but equals only another empty
    // one. Accents count: é matches É and not E. Both forms of small sigma fold to the same
    // letter, which makes the last row equal.
    const std::vector<Case> cases = {
        {"Amazon", "AMAZON", true, true, true},
        {"Amazon Marketplace", "amazon", false, true, true},
        {"Pay AMAZON", "amazon", false, true, false},
        {"STRASSE", "stra\xC3\x9F" "e", true, true, true},
        {"Hauptstra\xC3\x9F" "e 5", "STRASSE", false, true, false},
        {"Stra\xC3\x9F" "e", "STR", false, true, true},
        {"Caf\xC3\xA9", "CAFE", false, false, false},
        {"Caf\xC3\xA9", "CAF\xC3\x89", true, true, true},
        {"\xE2\x84\xAA" "elvin", "kelvin", true, true, true},
        {"abc", "", false, true, true},
        {"", "", true, true, true},
        {"ab", "abc", false, false, false},
        {"\xCE\xA3\xCE\x99\xCE\xA3", "\xCF\x83\xCE\xB9\xCF\x82", true, true, true}, // ΣΙΣ vs σις
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal);
        // Equality has to hold in both directions. The other two checks have a direction: "Amazon
        // Marketplace" contains "amazon", not the reverse.
        EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal);
        EXPECT_EQ(containsIgnoringCase(c.a, c.b), c.contains);
        EXPECT_EQ(startsWithIgnoringCase(c.a, c.b), c.startsWith);
    }
}

TEST(Text, CharacterCount_CountsGraphemeClusters) {
    struct Case {
        std::string_view text;
        std::size_t count;
    };
    // The count is neither bytes nor code points: e plus a combining accent makes "cafe\xCC\x81"
    // six bytes and five code points, but four characters. Regional indicators pair up from the
    // left, so four of them make two flags.
    const std::vector<Case> cases = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},                                  // CR LF is one character
        {"\r\n\r\n", 2},
        {"\n\r", 2},
        {"caf\xC3\xA9", 4},                             // precomposed é
        {"cafe\xCC\x81", 4},                            // e + combining acute
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},        // flag of Germany
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2}, // two flags
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1}, // family ZWJ
        {"\xE2\x80\xA6" "1111", 5},
        {"a\xFF" "b", 3},                               // ill-formed byte counts as one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(characterCount(c.text), c.count);
    }
}

TEST(Text, LastCharacters_KeepsWholeClusters) {
    struct Case {
        std::string_view text;
        std::size_t n;
        std::string_view last;
    };
    // Asking for more characters than there are gives the whole text, and asking for none gives an
    // empty one. In "ab\r\n" the last two characters are b and the line break, three bytes in all.
    const std::vector<Case> cases = {
        {"1234567812345678", 4, "5678"},
        {"123", 4, "123"},
        {"1234", 4, "1234"},
        {"abc", 0, ""},
        {"", 3, ""},
        {"ab\r\n", 2, "b\r\n"},
        {"x\r\n", 1, "\r\n"},
        {"caf\xC3\xA9", 2, "f\xC3\xA9"},
        {"xcafe\xCC\x81", 1, "e\xCC\x81"},
        {"id \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 1,
         "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
        {"\xC3\xBC" "12345", 5, "12345"},
        {"\xC3\xBC" "12345", 6, "\xC3\xBC" "12345"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(lastCharacters(c.text, c.n), c.last);
    }
}

// A thread whose break iterator could not be made once counts characters again once it can: it
// does not go on counting bytes for the rest of its life.
TEST(Text, CharacterCount_AfterTheIteratorCouldNotBeMade_CountsCharactersAgain) {
    const std::string text = "caf\xC3\xA9 cafe\xCC\x81";
    ASSERT_EQ(characterCount(text), 9u); // ICU's data loaded before its allocations fail
    std::thread([&] {
        {
            const tv::test::FailingIcuAllocations failing(tv::test::FailingIcuAllocations::Where::thisThread);
            EXPECT_EQ(characterCount(text), text.size()) << "without an iterator, the bytes";
        }
        EXPECT_EQ(characterCount(text), 9u);
        EXPECT_EQ(lastCharacters(text, 1), "e\xCC\x81");
    }).join();
}

// Folding a text ICU has no memory for throws: it does not come back empty (an empty needle
// is contained in every text).
TEST(Text, FoldCase_OutOfMemory_Throws) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "\xC3\x84"; // longer than a string ICU holds without allocating
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "\xC3\xA4";
    ASSERT_EQ(foldCase(text), expected);
    {
        const tv::test::FailingIcuAllocations failing(tv::test::FailingIcuAllocations::Where::thisThread);
        EXPECT_THROW((void)foldCase(text), std::bad_alloc);
        EXPECT_THROW((void)containsIgnoringCase(text, "\xC3\xA4"), std::bad_alloc);
    }
    EXPECT_EQ(foldCase(text), expected);
}

TEST(Text, IsValidUtf8_IsStrict) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    // The rows sit on both sides of each limit: F4 8F BF BF is the last code point and F4 90 80 80
    // the first value past it. The text with a NUL inside needs its length given, because a view
    // built from a bare pointer would end at the NUL.
    const std::vector<Case> cases = {
        {"", true},
        {"plain ASCII", true},
        {"Stra\xC3\x9F" "e", true},
        {"\xE2\x82\xAC", true},             // €
        {"\xF0\x9F\x87\xA9", true},         // U+1F1E9
        {"\xEF\xBF\xBE", true},             // noncharacter U+FFFE is well-formed
        {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF
        {"\xEF\xBB\xBF" "abc", true},       // BOM is a character like any other
        {std::string_view("a\0b", 3), true},
        {"\x80", false},                    // lone continuation byte
        {"\xC3", false},                    // truncated
        {"\xE2\x82", false},                // truncated
        {"abc\xF0\x9F\x87", false},         // truncated at end
        {"\xC0\xAF", false},                // overlong /
        {"\xE0\x80\xAF", false},            // overlong /
        {"\xF0\x80\x80\xAF", false},        // overlong /
        {"\xED\xA0\x80", false},            // surrogate U+D800
        {"\xED\xBF\xBF", false},            // surrogate U+DFFF
        {"\xF4\x90\x80\x80", false},        // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"caf\xE9", false},                 // Windows-1252 é
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}
