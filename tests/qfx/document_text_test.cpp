// The writer's escaping, one pass over the text, against the rule stated plainly: three whole-text
// replacements in order.
#include "qfx/qfx_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace tv::qfx {
namespace {

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "&" becomes "&amp;", then "<" becomes "&lt;", then ">" becomes "&gt;"; nothing else changes.
std::string escapeByTheRule(std::string text) {
    return replaceAll(replaceAll(replaceAll(std::move(text), "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

TEST(DocumentText, EscapeAgreesWithTheRule_OnRandomTexts) {
    // Mostly plain bytes, with runs of them between the characters to escape; bytes of multi-byte
    // characters and line breaks among them.
    static const char alphabet[] = "abc &<>;\n\t\xC3\xA9\x80\xFF";
    std::mt19937 random(12);
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 40, ' ');
        for (char &c : text)
            c = random() % 4 != 0 ? static_cast<char>('a' + random() % 26)
                                  : alphabet[random() % (sizeof alphabet - 1)];
        ASSERT_EQ(QFXWriter::escape(text), escapeByTheRule(text)) << text;
    }
}

} // namespace
} // namespace tv::qfx
