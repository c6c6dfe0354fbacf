// The file's text forms: which characters code page 1252 holds, and the Latin spelling of the
// others.
#include "qfx/qfx_text.h"
#include "qfx/windows1252.h"

#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <string>

namespace tv::qfx {
namespace {

std::string utf8Of(char32_t c) {
    std::string out;
    icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
    return out;
}

// The check the preview and the export check rely on must say exactly what the stored form's
// converter does, or a file would be refused after the hint said it fits (or the other way).
TEST(QFXText, InWindows1252_AgreesWithTheStoredFormsConverter) {
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const bool stored = encodeWindows1252(utf8Of(c)).has_value();
        ASSERT_EQ(inWindows1252(c), stored) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_FALSE(inWindows1252(U'\U0001F600'));
}

TEST(QFXText, CharactersOutsideWindows1252_AreFoundWithTheirColumn) {
    EXPECT_TRUE(charactersOutsideWindows1252("Café Été – €5").empty());
    const auto found = charactersOutsideWindows1252("Zakup \u0141\u00f3d\u017a \U0001F600");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], (OutsideWindows1252{U'\u0141', 6, 7}));
    EXPECT_EQ(found[1], (OutsideWindows1252{U'\u017a', 11, 10}));
    EXPECT_EQ(found[2], (OutsideWindows1252{U'\U0001F600', 14, 12}));
    EXPECT_EQ(describeCharacter(U'\u041A'), "\u201C\u041A\u201D (U+041A)");
    EXPECT_EQ(describeCharacter(U'\U0001F600'), "\u201C\U0001F600\u201D (U+1F600)");
}

TEST(QFXText, HeaderLines_NameTheStoredForm) {
    EXPECT_EQ(encodingHeaderLine(mapping::QFXText::windows1252), "ENCODING:USASCII");
    EXPECT_EQ(charsetHeaderLine(mapping::QFXText::windows1252), "CHARSET:1252");
    EXPECT_EQ(encodingHeaderLine(mapping::QFXText::latin), "ENCODING:USASCII");
    EXPECT_EQ(charsetHeaderLine(mapping::QFXText::latin), "CHARSET:1252");
    EXPECT_EQ(encodingHeaderLine(mapping::QFXText::utf8), "ENCODING:UTF-8");
    EXPECT_EQ(charsetHeaderLine(mapping::QFXText::utf8), "CHARSET:NONE");
}

TEST(QFXText, SpellInLatin_ChangesOnlyWhatWindows1252CannotHold) {
    struct Case {
        const char *text;
        const char *spelled;
        std::size_t questionMarks;
    };
    const Case cases[] = {
        {"Café Été – 5 €", "Café Été – 5 €", 0},
        {"Покупка в магазине Пятёрочка", "Pokupka v magazine Pyatërochka", 0}, // Russian BGN keeps ë
        {"Київ Щедрий", "Kyyiv Shchedryy", 0},                                   // Ukrainian by its letter ї
        {"Zakup Łódź", "Zakup Lódz", 0},                                          // ó is in Windows-1252
        {"Nguyễn Văn Thành", "Nguyen Van Thành", 0},
        {"Ελληνικά", "Elleniká", 0},
        {"e\u0301te\u0301", "été", 0}, // decomposed accents composed, not dropped
        {"Coffee \U0001F600", "Coffee ?", 1},
        // One "?" per user-perceived character: a skin-toned thumb and a flag are one each.
        {"\U0001F44D\U0001F3FD \U0001F1FA\U0001F1E6!", "? ?!", 2},
        {"A&B <Co>", "A&B <Co>", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const LatinSpelling spelled = spellInLatin(c.text);
        EXPECT_EQ(spelled.text, c.spelled);
        EXPECT_EQ(spelled.questionMarks, c.questionMarks);
        EXPECT_TRUE(encodeWindows1252(spelled.text).has_value());
    }
}

TEST(QFXText, HasLatinForm_IsFalseOnlyForCharactersThatBecomeAQuestionMark) {
    EXPECT_TRUE(hasLatinForm(U'é'));
    EXPECT_TRUE(hasLatinForm(U'\u041A'));
    EXPECT_TRUE(hasLatinForm(U'\u0142'));
    EXPECT_FALSE(hasLatinForm(U'\U0001F600'));
}

} // namespace
} // namespace tv::qfx
