// Control characters in outside texts: replaced by spaces for QFX fields, written visibly for
// the terminal.
#include "base/control_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace tv::base {
namespace {

using namespace std::string_literals;

TEST(ControlCharacters, EachRunBecomesOneSpaceAndOtherTextIsKept) {
    const struct {
        std::string text;
        std::string spaced;
    } cases[] = {
        {"Coffee Shop", "Coffee Shop"},
        {"", ""},
        {"Caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x98\x80"},
        {"Coffee\tShop", "Coffee Shop"},
        {"Coffee\r\nShop", "Coffee Shop"},
        {"A"s + '\0' + "B", "A B"},
        {"\x1B[31mRed\x1B[0m", " [31mRed [0m"},
        {"bell\x07 del\x7F", "bell  del "},
        {"\x01\x02\x03", " "},
        // C1 controls (NEL, CSI) are two bytes in UTF-8; U+00A0 and U+00C2 right after them are not controls.
        {"a\xC2\x85" "b\xC2\x9B" "c", "a b c"},
        {"\xC2\xA0\xC3\x82\xC2\x9F", "\xC2\xA0\xC3\x82 "},
        // A lone lead byte at the end is left as it is.
        {"x\xC2", "x\xC2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(spaceForControlCharacters(c.text), c.spaced);
        EXPECT_EQ(hasControlCharacters(c.text), c.text != c.spaced);
    }
}

TEST(ControlCharacters, VisibleForATerminal) {
    const struct {
        std::string text;
        std::string shown;
        std::string keepingLines;
    } cases[] = {
        {"statement.csv", "statement.csv", "statement.csv"},
        {"bad\x1B[31mname.csv", "bad\\x1B[31mname.csv", "bad\\x1B[31mname.csv"},
        {"two\nlines\r\n", "two\\nlines\\r\\n", "two\nlines\\r\n"},
        {"tab\there", "tab\\there", "tab\\there"},
        {"nul"s + '\0' + "del\x7F", "nul\\x00del\\x7F", "nul\\x00del\\x7F"},
        {"csi\xC2\x9B" "2J", "csi\\u009B2J", "csi\\u009B2J"},
        {"Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D",
         "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
        // Bytes that are not UTF-8 (a file name in another code page, a lone 8-bit CSI).
        {"caf\xE9.csv \x9B", "caf\\xE9.csv \\x9B", "caf\\xE9.csv \\x9B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(visibleControlCharacters(c.text), c.shown);
        EXPECT_EQ(visibleControlCharacters(c.text, LineFeeds::keep), c.keepingLines);
    }
}

} // namespace
} // namespace tv::base
