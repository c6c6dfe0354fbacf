/*
 * Pins down how identifiers and card numbers are found in imported rows, mostly through tables
 * whose cases each run under a trace that names them. Plain text matching comes first, then the
 * identifiers found in whole rows, and then the choice of a profile and the verdict on a chosen
 * one. Row data is given both as vectors and as a grid in several tests, and both forms must give
 * equal results. Card numbers are searched by a fast scan and by a regex, which are held to the
 * same lists and compared on random rows.
 */
#include "store/profile_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tv::store {
namespace {

using mapping::MappingProfile;
using Rows = ProfileMatcher::Rows;

constexpr std::string_view en = "en_US";

// Only the last byte of the id varies, so different `idByte` values give different ids, and a copy
// with changed identifiers still has the id of its original.
MappingProfile profile(std::string name, std::uint8_t idByte, std::vector<std::string> identifiers) {
    MappingProfile p;
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = idByte;
    p.id = base::Uuid(bytes);
    p.name = std::move(name);
    p.identifiers = std::move(identifiers);
    return p;
}

TEST(ProfileMatcherContains, FoldsLetterCaseOnly) {
    struct Case {
        const char *cell;
        const char *identifier;
        const char *locale;
        bool expected;
    };
    // Both sides are folded before they are compared: "Straße 5" becomes "strasse 5" and so
    // contains "STRASSE". A match may not cover half of a folded character, which is why "ß" does
    // not contain "s". Under Turkish rules "VISA" folds to "vısa" but "Visa 1234" to "visa 1234",
    // so they no longer match, while the cell "vısa" does.
    const Case cases[] = {
        {"VISA XXXX1234 PURCHASE", "1234", "en_US", true},
        {"ACME Bank", "acme", "en_US", true},
        {"acme bank", "ACME BANK", "en_US", true},
        {"1234", "12 34", "en_US", false},
        {"12-34", "1234", "en_US", false},
        {"Café", "CAFE", "en_US", false},          // diacritics are not folded
        {"CAFÉ Central", "café", "en_US", true},   // but accented letters fold their case
        {"１２３４", "1234", "en_US", false},        // fullwidth digits are other characters
        {"ＡＢＣ", "ａｂｃ", "en_US", true},
        {"Straße 5", "STRASSE", "en_US", true},    // full case folding
        {"Strasse", "STRAßE", "en_US", true},
        {"ß", "s", "en_US", false},                // no match inside one character's folding
        {"ΣΊΣΥΦΟΣ", "σίσυφος", "en_US", true},     // final sigma folds like sigma
        {"\u212A", "k", "en_US", true},            // Kelvin sign in the cell
        {"k", "\u212A", "en_US", true},            // Kelvin sign in the identifier, ASCII cell
        {"ABC café", "abc", "en_US", true},        // ASCII prefix then a non-ASCII byte
        {"xé ABC", "abc", "en_US", true},
        {"", "a", "en_US", false},
        {"anything", "", "en_US", false},
        // Dotted and dotless i: only Turkish and Azerbaijani pair I with ı and İ with i.
        {"ISTANBUL", "istanbul", "en_US", true},
        {"ISTANBUL", "istanbul", "tr_TR", false},
        {"ISTANBUL", "ıstanbul", "tr-TR", true},
        {"İSTANBUL", "istanbul", "tr_TR", true},
        {"DIŞ", "dış", "az_AZ", true},
        {"DIŞ", "dış", "en_US", false},
        {"Acme Bank", "ACME BANK", "tr_TR", true},  // no I or i: as in any other language
        {"Visa 1234", "VISA", "tr_TR", false},     // Turkish I is the capital of ı, not of i
        {"vısa", "VISA", "tr", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " / " + c.identifier + " / " + c.locale);
        EXPECT_EQ(ProfileMatcher::contains(c.cell, c.identifier, c.locale), c.expected);
    }
}

// An identifier's digits never match inside a longer number: "1234" is not the account of a file
// with an amount "51234.00" or a reference "0012345". Masks and words around it still match.
TEST(ProfileMatcherContains, DigitsMatchOnlyAWholeRunOfDigits) {
    struct Case {
        const char *cell;
        const char *identifier;
        bool expected;
    };
    // What counts is the character just outside the match. In "51234.00" a 5 stands before "1234",
    // and in the unspaced IBAN a 4 stands before "0532013000", so neither matches. "DE8937" begins
    // with a letter but ends in a digit with a 0 after it, so it fails at its end. Spaces separate
    // runs, so "0532 0130" is found in the spaced IBAN.
    const Case cases[] = {
        {"51234.00", "1234", false},
        {"0012345", "1234", false},
        {"12345", "1234", false},
        {"1234.56", "1234", true},   // the run of digits ends at the point
        {"…1234", "1234", true},
        {"XXXX1234", "1234", true},
        {"xxxx1234", "XXXX1234", true},
        {"Card ending 1234", "1234", true},
        {"****1234 VISA", "1234", true},
        {"IBAN DE89 3704 0044 0532 0130 00", "0532 0130", true},
        {"IBAN DE89370400440532013000", "0532013000", false},
        {"DE89370400440532013000", "DE89370400440532013000", true},
        {"DE89370400440532013000", "DE8937", false},   // the identifier ends inside the number
        {"ACCT-1234X", "ACCT-1234", true},             // a letter after the digits ends the run
        {"١٢٣٤1234", "1234", false},                   // any decimal digit counts (cell not ASCII)
        {"é 51234", "1234", false},
        {"é 1234", "1234", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " / " + c.identifier);
        EXPECT_EQ(ProfileMatcher::contains(c.cell, c.identifier, en), c.expected);
        // The same case runs again through a grid, with the cell between two others, so that
        // neighbouring cells cannot change the answer. One identifier gives a list of one entry or
        // none.
        const auto p = profile("A", 1, {c.identifier});
        const Rows rows = {{"x", c.cell, "y"}};
        EXPECT_EQ(ProfileMatcher::matchedIdentifiers(p, import::SheetGrid("s", rows), en).size(),
                  c.expected ? 1u : 0u);
    }
}

TEST(ProfileMatcherMatchedIdentifiers, StoredOrderAndFormEachOnce) {
    // "1234" is stored twice but comes back once, while "ACME" and "acme" both come back because
    // duplicates are judged by exact text. The empty identifier and the two numbers that do not
    // occur are left out.
    const auto p = profile("A", 1, {"9999", "", "ACME", "1234", "acme", "1234", "5555"});
    const Rows rows = {{"Date", "Payee"}, {}, {"01/02/2024", "acme bank 1234"}, {"x", "ACME"}};
    EXPECT_EQ(ProfileMatcher::matchedIdentifiers(p, rows, en), (std::vector<std::string>{"ACME", "1234", "acme"}));
}

TEST(ProfileMatcherMatchedIdentifiers, GridAndRowRangeAgreeWithVectors) {
    const Rows rows = {{"Card 4321"}, {"a", "b"}, {"VISA 1234"}};
    const import::SheetGrid grid("s", rows);
    const auto p = profile("A", 1, {"4321", "1234"});
    EXPECT_EQ(ProfileMatcher::matchedIdentifiers(p, grid, en), (std::vector<std::string>{"4321", "1234"}));
    // Starting at row 1 drops "Card 4321", so only the identifier from the last row remains.
    EXPECT_EQ(ProfileMatcher::matchedIdentifiers(p, grid.rowsFrom(1), en), (std::vector<std::string>{"1234"}));
}

// A grid's row is searched as one span of text; a match must still lie inside one cell.
TEST(ProfileMatcherMatchedIdentifiers, GridMatchesStayInsideOneCell) {
    struct Case {
        const char *name;
        Rows rows;
        std::vector<std::string> identifiers;
        std::vector<std::string> expected;
    };
    // Joined without regard to cells, "12" and "34" would read as "1234", which must not be found.
    // The reverse matters too: in the row "x12", "34y", "-2" the digit 3 follows "12" directly in
    // the joined text, yet "12" is a whole run in its own cell and must match.
    const Case cases[] = {
        {"across two cells", {{"12", "34"}}, {"1234"}, {}},
        {"across an empty cell", {{"ab", "", "c"}}, {"abc"}, {}},
        {"across rows", {{"ab"}, {"c"}}, {"abc"}, {}},
        {"at the end of a cell", {{"x12", "34y", "-2"}}, {"12", "34", "2", "y"}, {"12", "34", "2", "y"}},
        {"one character at a row's last byte", {{"a", "b"}, {"c"}}, {"C", "b"}, {"C", "b"}},
        {"non-ASCII row", {{"Café", "12"}, {"34"}}, {"CAFÉ", "1234", "12"}, {"CAFÉ", "12"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = profile("A", 1, c.identifiers);
        EXPECT_EQ(ProfileMatcher::matchedIdentifiers(p, import::SheetGrid("s", c.rows), en), c.expected);
        // Plain vectors have no joined text, so they serve as the reference for the grid's result.
        EXPECT_EQ(ProfileMatcher::matchedIdentifiers(p, c.rows, en), c.expected);
    }
}

TEST(ProfileMatcherDetectProfile, OnlyASingleMatchingProfile) {
    const auto a = profile("A", 1, {"1111"});
    const auto b = profile("B", 2, {"", "2222"});
    // This profile has only an empty identifier. It never matches, so it cannot turn a single
    // match into an ambiguous one.
    const auto c = profile("C", 3, {""});
    const std::vector<MappingProfile> all = {a, b, c};
    struct Case {
        const char *name;
        Rows rows;
        std::optional<MappingProfile> expected;
    };
    const Case cases[] = {
        {"one profile", {{"Date", "Memo"}, {"x", "card 2222"}}, b},
        {"header row counts", {{"Account 1111"}, {"x"}}, a},
        {"two profiles", {{"1111"}, {"2222"}}, std::nullopt},
        {"none", {{"3333"}}, std::nullopt},
        {"empty file", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Two matching profiles give no result, just as none does; the list's order does not break
        // the tie.
        EXPECT_EQ(ProfileMatcher::detectProfile(c.rows, all, en), c.expected);
    }
}

TEST(ProfileMatcherVerdict, PrecedenceConflictConfirmedMissingUnverified) {
    const auto a = profile("A", 1, {"1234"});
    const auto b = profile("B", 2, {"1234", "9999"});
    const auto lower = profile("lower", 3, {"abc"});
    const auto upper = profile("upper", 4, {"ABC"});
    const auto noIds = profile("none", 5, {});
    const auto blankOnly = profile("blank", 6, {""});
    const auto twoIds = profile("two", 7, {"7777", "8888"});
    // The copy keeps A's id, and that is what marks it as the chosen profile in the list although
    // its identifiers differ.
    auto savedA = a; // the saved copy of A lists something else
    savedA.identifiers = {"5555"};

    struct Case {
        const char *name;
        Rows rows;
        const MappingProfile *chosen;
        std::vector<MappingProfile> profiles;
        Verdict expected;
    };
    // An identifier found in the rows conflicts only if the chosen profile does not list exactly
    // the same text. With A chosen, B's "1234" is shared and harmless, but its "9999" conflicts
    // even though A's own "1234" is present as well. The cell "abc" matches both "abc" and "ABC",
    // yet "ABC" is not in the list of `lower`, so `upper` conflicts. For "9999 1234" with nothing
    // chosen, B is first in the list and "1234" is first among its identifiers, so that one is
    // reported.
    const Case cases[] = {
        {"shared identifier confirms", {{"x 1234 y"}}, &a, {a, b}, VerdictConfirmed{"1234"}},
        {"other profile's identifier conflicts", {{"9999"}, {"1234"}}, &a, {a, b}, VerdictConflict{"B", "9999"}},
        {"exact set membership, caseless containment", {{"abc"}}, &lower, {lower, upper},
         VerdictConflict{"upper", "ABC"}},
        {"nothing found gives the whole stored list", {{"0000"}}, &twoIds, {twoIds},
         VerdictMissing{{"7777", "8888"}}},
        {"chosen without identifiers", {{"1234"}}, &noIds, {noIds}, VerdictUnverified{}},
        {"conflict beats missing", {{"1234"}}, &twoIds, {twoIds, a}, VerdictConflict{"A", "1234"}},
        {"conflict beats unverified", {{"1234"}}, &noIds, {noIds, a}, VerdictConflict{"A", "1234"}},
        {"first matching profile in list order", {{"9999 1234"}}, nullptr, {b, a}, VerdictConflict{"B", "1234"}},
        {"identifier in stored order, not file order", {{"8888"}, {"7777"}}, nullptr, {twoIds},
         VerdictConflict{"two", "7777"}},
        {"no chosen profile, nothing found", {{"0000"}}, nullptr, {a, b}, VerdictUnverified{}},
        {"empty identifier never conflicts", {{"anything"}}, &noIds, {blankOnly}, VerdictUnverified{}},
        {"saved copy of the chosen profile never conflicts", {{"5555"}}, &a, {savedA}, VerdictMissing{{"1234"}}},
        {"no rows", {}, &a, {a, b}, VerdictMissing{{"1234"}}},
        {"chosen profile not saved yet", {{"1234"}}, &a, {}, VerdictConfirmed{"1234"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProfileMatcher::verdict(c.rows, c.chosen, c.profiles, en), c.expected);
    }
}

TEST(ProfileMatcherVerdict, EmptyIdentifierOfChosenIsNeverConfirmed) {
    // The empty entry confirms nothing, but it still appears in the missing list, which repeats
    // the stored identifiers unchanged.
    const auto chosen = profile("A", 1, {"", "1234"});
    EXPECT_EQ(ProfileMatcher::verdict(Rows{{"text"}}, &chosen, {chosen}, en), Verdict(VerdictMissing{{"", "1234"}}));
}

// Both numbers pass the Luhn check. For this one the doubled digits give 8 + 7 × 2 = 22 and the
// others 8 × 1, so the sum is 30, a multiple of ten.
constexpr const char *visaTest = "4111111111111111";
constexpr const char *mastercardTest = "5555555555554444";

TEST(ProfileMatcherCardNumbers, SixteenDigitLuhnRunsByCountThenText) {
    struct Case {
        const char *name;
        Rows rows;
        std::vector<std::string> expected;
    };
    // A run must have exactly sixteen digits with no further digit on either side. Digits of other
    // scripts count as neighbours too, so one Arabic-Indic or fullwidth digit beside sixteen ASCII
    // ones makes the run too long, while letters may touch it. Spaces and dashes end a run, so
    // groups of four are not joined. With equal counts the text decides: the number starting with
    // 4 comes before the one starting with 5 although it stands in a later row. A fullwidth number
    // is returned as it was written.
    const Case cases[] = {
        {"plain run", {{"4111111111111111"}}, {visaTest}},
        {"seventeen digits", {{"41111111111111111"}}, {}},
        {"digit before", {{"14111111111111111"}}, {}},
        {"thirty-two digits", {{"41111111111111114111111111111111"}}, {}},
        {"groups of four", {{"4111 1111 1111 1111"}}, {}},
        {"dashes", {{"4111-1111-1111-1111"}}, {}},
        {"fails Luhn", {{"4111111111111112"}}, {}},
        {"letters touch", {{"CARD4111111111111111X"}}, {visaTest}},
        {"two in one cell", {{"4111111111111111-4111111111111111"}}, {visaTest}},
        {"count first", {{mastercardTest, "x 4111111111111111"}, {"4111111111111111"}, {"4111111111111111"}},
         {visaTest, mastercardTest}},
        {"equal counts by text", {{mastercardTest}, {visaTest}}, {visaTest, mastercardTest}},
        {"accented letter touches", {{"é4111111111111111é"}}, {visaTest}},
        {"Arabic-Indic digit before", {{"٣4111111111111111"}}, {}},
        {"fullwidth digit after", {{"4111111111111111４"}}, {}},
        {"fullwidth run", {{"４１１１１１１１１１１１１１１１"}}, {"４１１１１１１１１１１１１１１１"}},
        {"leading zeros kept", {{"0000000000000000"}}, {"0000000000000000"}},
        {"no cells", {{}, {}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProfileMatcher::cardNumberSuggestions(c.rows), c.expected);
        EXPECT_EQ(ProfileMatcher::cardNumberSuggestionsByRegex(c.rows), c.expected);
    }
}

// The last digit is added to the Luhn sum undoubled, so exactly one of the ten candidates brings
// the sum to a multiple of ten, and the loop finds it.
std::string withLuhnCheckDigit(std::string fifteen) {
    for (char d = '0'; d <= '9'; ++d)
        if (ProfileMatcher::isLuhnValid(fifteen + d)) return fifteen + d;
    return fifteen;
}

// The fast scan reads ASCII cells itself and hands only other cells to the regex; on any input it
// must give exactly what the regex on every cell gives.
TEST(ProfileMatcherCardNumbers, FastScanAgreesWithRegexOnEveryCell) {
    // The fixed seed gives the same rows on every run. Taking remainders instead of using a
    // standard distribution keeps them the same across library implementations too.
    std::mt19937_64 random(20240517);
    // The pieces mix ASCII digits and separators with digits of other scripts, a letter with an
    // accent and a byte that is not valid UTF-8, so that cells of both kinds occur, with awkward
    // neighbours beside the runs.
    const std::vector<std::string> pieces = {"0", "1", "4", "7", "9", " ", "-", "a", "X", "é", "٣", "４",
                                             "\xF0\x9D\x9F\x8E" /* mathematical bold digit zero */, "\xFF"};
    std::vector<std::string> cards;
    for (int i = 0; i < 6; ++i) {
        std::string fifteen;
        for (int k = 0; k < 15; ++k) fifteen.push_back(char('0' + random() % 10));
        cards.push_back(withLuhnCheckDigit(fifteen));
    }
    Rows rows;
    for (int r = 0; r < 3000; ++r) {
        std::vector<std::string> row;
        const auto cellCount = random() % 4;
        for (std::size_t c = 0; c < cellCount; ++c) {
            std::string cell;
            const auto parts = random() % 8;
            for (std::size_t p = 0; p < parts; ++p) {
                // Three times in ten a valid card is added, twice in ten a run of 0 to 19 digits,
                // and otherwise a single piece. As nothing separates the parts, a card often
                // touches other digits and is then no longer a run of sixteen.
                const auto choice = random() % 10;
                if (choice < 3) {
                    cell += cards[random() % cards.size()];
                } else if (choice < 5) {
                    for (auto k = random() % 20; k > 0; --k) cell.push_back(char('0' + random() % 10));
                } else {
                    cell += pieces[random() % pieces.size()];
                }
            }
            row.push_back(cell);
        }
        rows.push_back(row);
    }
    const auto expected = ProfileMatcher::cardNumberSuggestionsByRegex(rows);
    // Without any hit, the comparisons below could pass with both searches finding nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ProfileMatcher::cardNumberSuggestions(rows), expected);
    EXPECT_EQ(ProfileMatcher::cardNumberSuggestions(import::SheetGrid("s", rows)), expected);
}

TEST(ProfileMatcherLuhn, Cases) {
    struct Case {
        const char *text;
        bool expected;
    };
    // Empty text and text with anything but digits are invalid, even if the digits alone would
    // pass. The length is free: "18" gives 2 + 8 = 10, and "0" gives 0. Decimal digits of other
    // scripts count with their values.
    const Case cases[] = {
        {"4111111111111111", true}, {"4111111111111112", false}, {"5555555555554444", true},
        {"79927398713", true},      {"79927398710", false},      {"0", true},
        {"18", true},               {"", false},                 {" 4111111111111111", false},
        {"4111-1111", false},       {"٠", true},                 {"４１１１１１１１１１１１１１１１", true},
        {"\xFF", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProfileMatcher::isLuhnValid(c.text), c.expected);
    }
}

TEST(ProfileMatcherMaskedIdentifier, LastFourUserPerceivedCharacters) {
    struct Case {
        const char *text;
        const char *expected;
    };
    // The ellipsis appears only if something was cut off, so "1234" stays whole and "12345"
    // becomes "…2345". Characters are counted as a reader sees them: in the text with the family
    // emoji, the last four are "c", "d", the whole family and "e". Cutting by bytes or code points
    // would split such characters.
    const Case cases[] = {
        {"4111111111111111", "…1111"},
        {"1234", "1234"},
        {"12345", "…2345"},
        {"", ""},
        {"e\u0301e\u0301e\u0301e\u0301", "e\u0301e\u0301e\u0301e\u0301"},  // four characters, eight code points
        {"xe\u0301e\u0301e\u0301e\u0301", "…e\u0301e\u0301e\u0301e\u0301"},
        {"🇩🇪🇫🇷🇮🇹🇪🇸", "🇩🇪🇫🇷🇮🇹🇪🇸"},                                          // flags are one character each
        {"ab👍🏽cd👨‍👩‍👧e", "…cd👨‍👩‍👧e"},
        {"Konto 👍🏽", "…to 👍🏽"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProfileMatcher::maskedIdentifier(c.text), c.expected);
    }
}

} // namespace
} // namespace tv::store
