/*
 * Checks identifiers in both directions: random ones for their fixed bits and uniqueness, fixed
 * bytes for their exact text, and parsing for what it accepts and refuses. Parsing gives an
 * optional, so the tests assert that it holds a value before reading through it. The accepted form
 * is strict: 36 characters, dashes at four fixed places and hex digits of either case elsewhere,
 * while output is always upper case.
 */
#include "base/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using tv::base::Uuid;

TEST(Uuid, Random_SetsVersionAndVariantBits) {
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::random();
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        // The top two bits must be 10, which leaves 8, 9, A or B as the hex digit checked below.
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
        const std::string text = id.toString();
        // Byte 6 follows twelve digits and two dashes, so its first digit is at 14. Byte 8 follows
        // sixteen digits and three dashes, which gives 19.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    }
}

TEST(Uuid, Random_IdsAreDistinctAcrossPoolRefills) {
    std::set<Uuid> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Uuid::random()); // several 4 KiB refills
    // A set drops duplicates, so one repeated id would make the size 1999.
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_FALSE(Uuid::random().isNil());
}

TEST(Uuid, ToString_IsUpperCaseCanonicalAndRoundTrips) {
    const Uuid id = Uuid::random();
    const std::string text = id.toString();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(text[i], '-');
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(Uuid::parse(text), id);

    std::array<std::uint8_t, 16> bytes{};
    // Multiplying by 17 repeats the hex digit: 1 gives 0x11 and 15 gives 0xFF, the largest value
    // that fits. Each byte can then be recognised by its place in the text.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_EQ(Uuid(bytes).toString(), "00112233-4455-6677-8899-AABBCCDDEEFF");
}

TEST(Uuid, Parse_AcceptsEitherCase) {
    const auto upper = Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    const auto lower = Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    const auto mixed = Uuid::parse("6Ba7B810-9dAD-11d1-80B4-00c04FD430c8");
    ASSERT_TRUE(upper && lower && mixed);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(*upper, *mixed);
    EXPECT_EQ(lower->toString(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    const auto nil = Uuid::parse("00000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(nil);
    EXPECT_TRUE(nil->isNil());
    EXPECT_TRUE(Uuid().isNil());
}

TEST(Uuid, Parse_MalformedTexts_GiveNothing) {
    // Several rows keep the right length of 36 and break just one other rule, so a check of the
    // length alone would let them through.
    for (std::string_view text : {
             "",
             "6BA7B810-9DAD-11D1-80B4-00C04FD430C",     // too short
             "6BA7B810-9DAD-11D1-80B4-00C04FD430C80",   // too long
             "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}",  // braces
             "6BA7B8109DAD11D180B400C04FD430C8",        // no dashes
             "6BA7B810-9DAD-11D1-80B400C04FD430C8-",    // dash moved
             "6BA7B81-09DAD-11D1-80B4-00C04FD430C8",    // dash moved
             "6BA7B810-9DAD-11D1-80B4-00C04FD430CG",    // non-hex
             "6BA7B810-9DAD-11D1-80B4 00C04FD430C8",    // space for dash
             " 6BA7B810-9DAD-11D1-80B4-00C04FD430C",    // leading space
             "6BA7B810-9DAD-11D1-80B4-00C04FD430C\n",   // line break
             "+BA7B810-9DAD-11D1-80B4-00C04FD430C8",    // sign
             "6BA7B810-9DAD-11D1-80B4-00C04FD430\xC3\xA9", // non-ASCII
         }) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(Uuid::parse(text).has_value());
    }
}
