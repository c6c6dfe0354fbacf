#include "qfx/windows1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tv::qfx {
namespace {

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Code page 1252 bytes 0x80-0x9F (0 where the code page assigns nothing).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

TEST(Windows1252, EveryAssignedByte_EncodesFromItsCharacter) {
    std::string text;
    std::string expected;
    for (unsigned b = 0; b < 256; ++b) {
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0) c = kHighControls[b - 0x80];
        if (c == 0) continue;
        text += utf8(c);
        expected += static_cast<char>(b);
    }
    const auto encoded = encodeWindows1252(text);
    ASSERT_TRUE(encoded.has_value()) << encoded.error().description();
    EXPECT_EQ(*encoded, expected);
    EXPECT_EQ(encodeWindows1252("").value(), "");
}

TEST(Windows1252, FirstUnmappableCharacter_FailsWithItsPosition) {
    struct Case {
        std::string text;
        char32_t codePoint;
        std::size_t byteOffset;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"<NAME>Caf\xC3\xA9 \xF0\x9F\x98\x80", U'\U0001F600', 12, 1, 12},
        {"a\nb\n\xE2\x82\xAC\xEF\xBC\xA1 \xF0\x9F\x98\x80", U'\uFF21', 7, 3, 2}, // fullwidth A
        {"x\xC4\x80", U'\u0100', 1, 1, 2},                   // Latin A with macron
        {"\xE4\xB8\xAD", U'\u4E2D', 0, 1, 1},                // CJK
        {"line\xE2\x80\xA8", U'\u2028', 4, 1, 5},            // line separator
        {"e\xCC\x81", U'\u0301', 1, 1, 2},                   // combining acute, no precomposing
        // Invisible characters ICU's own stop callback would drop without a word.
        {"zero\xE2\x80\x8Bwidth", U'\u200B', 4, 1, 5},
        {"\xEF\xBB\xBF" "bom", U'\uFEFF', 0, 1, 1},
        {"\xE2\x9D\xA4\xEF\xB8\x8F", U'\u2764', 0, 1, 1},
        {"\xC2\xA9\xEF\xB8\x8F", U'\uFE0F', 2, 1, 2},     // variation selector after ©
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto encoded = encodeWindows1252(c.text);
        ASSERT_FALSE(encoded.has_value());
        EXPECT_EQ(encoded.error().kind, Windows1252Error::Kind::unmappableCharacter);
        EXPECT_EQ(encoded.error().codePoint, c.codePoint);
        EXPECT_EQ(encoded.error().byteOffset, c.byteOffset);
        EXPECT_EQ(encoded.error().line, c.line);
        EXPECT_EQ(encoded.error().column, c.column);
    }
}

TEST(Windows1252, InvalidUtf8_FailsAtTheBadByte) {
    struct Case {
        std::string text;
        unsigned byte;
        std::size_t byteOffset;
    };
    const Case cases[] = {
        {"ok\xFF", 0xFF, 2},
        {"\xC3(", 0xC3, 0},              // truncated sequence
        {"ab\xED\xA0\x80", 0xED, 2},     // encoded surrogate
        {"\xC0\xAF", 0xC0, 0},           // overlong
        {"\xC3\xA9\x80", 0x80, 2},       // stray continuation byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.byteOffset);
        const auto encoded = encodeWindows1252(c.text);
        ASSERT_FALSE(encoded.has_value());
        EXPECT_EQ(encoded.error().kind, Windows1252Error::Kind::invalidUtf8);
        EXPECT_EQ(encoded.error().codePoint, c.byte);
        EXPECT_EQ(encoded.error().byteOffset, c.byteOffset);
    }
}

TEST(Windows1252, Description_NamesCharacterAndPosition) {
    const auto emoji = encodeWindows1252("ok\nab\xF0\x9F\x98\x80");
    ASSERT_FALSE(emoji.has_value());
    EXPECT_EQ(emoji.error().description(),
              "The character \xE2\x80\x9C\xF0\x9F\x98\x80\xE2\x80\x9D (U+1F600) on line 2, "
              "column 3 cannot be written in Windows-1252.");

    // An invisible character is named by number only.
    const auto joiner = encodeWindows1252("a\xE2\x80\x8D");
    ASSERT_FALSE(joiner.has_value());
    EXPECT_EQ(joiner.error().description(),
              "The character (U+200D) on line 1, column 2 cannot be written in Windows-1252.");

    const auto invalid = encodeWindows1252("\n\n  \xFE");
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error().description(),
              "The text holds an invalid UTF-8 byte 0xFE on line 3, column 3 and cannot be "
              "written in Windows-1252.");
}

TEST(Windows1252, LongText_ConvertsAcrossSlicesAndLocatesLateFailures) {
    // Two- and three-byte characters at every alignment straddle the converter's slice edges.
    std::string text;
    std::string expected;
    std::size_t lines = 1;
    for (int i = 0; text.size() < 300'000; ++i) {
        switch (i % 5) {
        case 0: text += "\xC3\xA9"; expected += '\xE9'; break;
        case 1: text += "\xE2\x82\xAC"; expected += '\x80'; break;
        case 2: text += "x"; expected += 'x'; break;
        case 3: text += "\xE2\x80\x94"; expected += '\x97'; break;
        default:
            if (i % 1000 == 4) {
                text += '\n';
                expected += '\n';
                ++lines;
            }
        }
    }
    const auto encoded = encodeWindows1252(text);
    ASSERT_TRUE(encoded.has_value()) << encoded.error().description();
    EXPECT_EQ(*encoded, expected);

    const std::string withEmoji = text + "ab\xF0\x9F\x98\x80";
    const auto failed = encodeWindows1252(withEmoji);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().byteOffset, text.size() + 2);
    EXPECT_EQ(failed.error().line, lines);

    const std::string withBadByte = text + "ab\xFF";
    const auto bad = encodeWindows1252(withBadByte);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().kind, Windows1252Error::Kind::invalidUtf8);
    EXPECT_EQ(bad.error().byteOffset, text.size() + 2);
}

TEST(Windows1252, InPlace_LongNonAsciiRunsAcrossSlices) {
    // A run of non-ASCII characters far longer than one converter slice, converted inside the
    // text itself; a failure at its end is located by character, not by byte.
    std::string text = "a\n";
    std::string expected = "a\n";
    for (int i = 0; i < 70'000; ++i) {
        text += "\xC3\xA9\xE2\x82\xAC";
        expected += "\xE9\x80";
    }
    std::string inPlace = text;
    ASSERT_TRUE(encodeWindows1252InPlace(inPlace).has_value());
    EXPECT_EQ(inPlace, expected);

    std::string failing = text + "\xF0\x9F\x98\x80";
    const auto failed = encodeWindows1252InPlace(failing);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().codePoint, U'\U0001F600');
    EXPECT_EQ(failed.error().byteOffset, text.size());
    EXPECT_EQ(failed.error().line, 2u);
    EXPECT_EQ(failed.error().column, 140'001u);
}

// The text fed to the piece encoder in pieces of `pieceBytes`, which may cut characters.
Result<std::string, Windows1252Error> encodeInPieces(std::string_view text, std::size_t pieceBytes) {
    Windows1252Encoder encoder;
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += pieceBytes) {
        const auto encoded = encoder.encode(text.substr(at, pieceBytes));
        if (!encoded) return unexpected(encoded.error());
        out.append(*encoded);
    }
    if (auto finished = encoder.finish(); !finished) return unexpected(finished.error());
    return out;
}

TEST(Windows1252, Encoder_AnyPieceSize_GivesTheWholeTextsBytesAndErrors) {
    // Lines of mixed one- to three-byte characters; the failures sit far into the text, after
    // many pieces, so line and column must be carried from piece to piece.
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "<NAME>Caf\xC3\xA9 & \xE2\x82\xAC" + std::to_string(i) + " \xC2\xA0x\xE2\x80\x94y\n";
        if (i % 7 == 0) text += "<MEMO>" + std::string(i % 13, 'z') + "\xC3\xBC\n";
    }
    const std::string endings[] = {
        "",
        "ab\xF0\x9F\x98\x80 tail",  // emoji on the last line
        "\n\n  \xE4\xB8\xAD",        // CJK at the start of a later line
        "\xC3\xA9\xE2\x80\x8B",      // zero-width space right after a Latin-1 letter
        "ab\xFF",                    // invalid byte
        "ab\xE2\x82",                // a character the text never finishes
        "\xF0\x9F\x98",
    };
    for (const std::string &ending : endings) {
        const std::string whole = text + ending;
        const auto expected = encodeWindows1252(whole);
        for (const std::size_t pieceBytes : {1u, 2u, 3u, 5u, 7u, 64u, 4093u, 1u << 20}) {
            SCOPED_TRACE(testing::Message() << "ending " << testing::PrintToString(ending)
                                            << ", pieces of " << pieceBytes);
            const auto pieces = encodeInPieces(whole, pieceBytes);
            ASSERT_EQ(pieces.has_value(), expected.has_value());
            if (expected) {
                EXPECT_EQ(*pieces, *expected);
            } else {
                EXPECT_EQ(pieces.error(), expected.error());
                EXPECT_EQ(pieces.error().description(), expected.error().description());
            }
        }
    }
    // The late failures are where a reader finds them.
    const auto emoji = encodeWindows1252(text + "ab\xF0\x9F\x98\x80");
    ASSERT_FALSE(emoji.has_value());
    EXPECT_EQ(emoji.error().line, 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    EXPECT_EQ(emoji.error().column, 3u);
    EXPECT_EQ(emoji.error().byteOffset, text.size() + 2);
    const auto truncated = encodeWindows1252(text + "ab\xE2\x82");
    ASSERT_FALSE(truncated.has_value());
    EXPECT_EQ(truncated.error().kind, Windows1252Error::Kind::invalidUtf8);
    EXPECT_EQ(truncated.error().codePoint, 0xE2u);
    EXPECT_EQ(truncated.error().byteOffset, text.size() + 2);
}

// Long stretches of ASCII are checked and their lines counted in blocks, and ASCII pieces are
// passed on as they are: lines of every length from empty to several blocks, then a character
// without a Windows-1252 byte, whose line and column must come out the same however the text is cut.
TEST(Windows1252, Encoder_LongAsciiStretches_KeepLinesAndColumns) {
    std::string ascii;
    std::size_t lines = 0;
    for (std::size_t length = 0; length < 700; length += 37) {
        ascii += std::string(length, static_cast<char>('a' + length % 26));
        ascii += '\n';
        ++lines;
    }
    ascii += "\n\n";
    lines += 2;
    const std::string whole = ascii + "tail x\xE4\xB8\xAD";
    const auto expected = encodeWindows1252(whole);
    ASSERT_FALSE(expected.has_value());
    EXPECT_EQ(expected.error().line, lines + 1);
    EXPECT_EQ(expected.error().column, 7u);
    EXPECT_EQ(expected.error().byteOffset, ascii.size() + 6);
    for (const std::size_t pieceBytes : {1u, 239u, 240u, 241u, 4093u, 1u << 20}) {
        SCOPED_TRACE(pieceBytes);
        const auto pieces = encodeInPieces(whole, pieceBytes);
        ASSERT_FALSE(pieces.has_value());
        EXPECT_EQ(pieces.error(), expected.error());
        const auto asciiPieces = encodeInPieces(ascii + "caf\xC3\xA9", pieceBytes);
        ASSERT_TRUE(asciiPieces.has_value());
        EXPECT_EQ(*asciiPieces, ascii + "caf\xE9");
    }
}

TEST(Windows1252, Encoder_AfterAFailure_RepeatsIt) {
    Windows1252Encoder encoder;
    ASSERT_TRUE(encoder.encode("ok\n").has_value());
    const auto failed = encoder.encode("x\xE4\xB8\xAD");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().line, 2u);
    EXPECT_EQ(failed.error().column, 2u);
    const auto again = encoder.encode("fine");
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), failed.error());
    EXPECT_FALSE(encoder.finish().has_value());
}

} // namespace
} // namespace tv::qfx

namespace tv::qfx {
namespace {

// The conversion stated plainly, for texts built of known code points: each code point to its
// byte, or the first one without a byte as the error, with its position counted code point by
// code point.
struct PlainText {
    std::string utf8;
    std::optional<std::string> bytes; // nothing: the text holds a character without a byte
    Windows1252Error error;
};

PlainText plainConversion(const std::vector<char32_t> &codePoints) {
    PlainText out;
    std::string bytes;
    std::size_t line = 1;
    std::size_t column = 1;
    bool failed = false;
    for (const char32_t c : codePoints) {
        std::optional<char> byte;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) byte = static_cast<char>(c);
        for (unsigned i = 0; i < 32 && !byte; ++i)
            if (kHighControls[i] == c && c != 0) byte = static_cast<char>(0x80 + i);
        if (!byte && !failed) {
            failed = true;
            out.error = {Windows1252Error::Kind::unmappableCharacter, c, out.utf8.size(), line, column};
        }
        if (byte) bytes += *byte;
        out.utf8 += utf8(c);
        if (c == U'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    if (!failed) out.bytes = bytes;
    return out;
}

TEST(Windows1252, AgreesWithThePlainConversion_OnRandomTexts) {
    // Long ASCII runs (past the blocks they are checked in) between Latin-1 letters, the code
    // page's own characters above 0x7F and, in some texts, characters it has no byte for.
    static const char32_t others[] = {0xA0, 0xE9, 0xFF, 0x20AC, 0x2014, 0x0152, 0x017E};
    static const char32_t unmappable[] = {0x0100, 0x4E2D, 0x1F600, 0x200B, 0xFEFF};
    std::mt19937 random(1252);
    for (int round = 0; round < 2000; ++round) {
        std::vector<char32_t> codePoints;
        const std::size_t runs = random() % 12;
        for (std::size_t r = 0; r < runs; ++r) {
            const std::size_t ascii = random() % 4 == 0 ? random() % 600 : random() % 20;
            for (std::size_t i = 0; i < ascii; ++i)
                codePoints.push_back(random() % 30 == 0 ? U'\n' : static_cast<char32_t>(' ' + random() % 95));
            codePoints.push_back(others[random() % std::size(others)]);
            if (random() % 20 == 0) codePoints.push_back(unmappable[random() % std::size(unmappable)]);
        }
        const PlainText expected = plainConversion(codePoints);
        SCOPED_TRACE(testing::Message() << "round " << round);
        const auto whole = encodeWindows1252(expected.utf8);
        const auto pieces = encodeInPieces(expected.utf8, 1 + random() % 700);
        for (const auto *encoded : {&whole, &pieces}) {
            ASSERT_EQ(encoded->has_value(), expected.bytes.has_value());
            if (expected.bytes) {
                EXPECT_EQ(**encoded, *expected.bytes);
            } else {
                EXPECT_EQ(encoded->error(), expected.error);
            }
        }
    }
}

} // namespace
} // namespace tv::qfx
