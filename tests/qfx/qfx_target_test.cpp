// Each target's rules for NAME and MEMO, and the check before saving.
#include "qfx/qfx_target.h"

#include <gtest/gtest.h>

#include <string>

namespace tv::qfx {
namespace {

using mapping::QFXTarget;
using mapping::QFXText;

// Joins whole copies of the piece, so the count is of pieces and not of bytes: "Ж" is two bytes in
// UTF-8, and 60 copies make 120 bytes.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(QFXTarget, CutAtCharacter_NeverSplitsACharacter) {
    struct Case {
        std::string text;
        // Each case sets one of the two limits and leaves the other empty, which means no limit of
        // that kind.
        std::optional<std::size_t> codePoints;
        std::optional<std::size_t> bytes;
        std::string head;
        std::string rest;
    };
    // The last two cases turn on their exact lengths. In one, the plain e is code point 32 and its
    // accent 33, so the cut moves back and the head holds only 31. In the other, LTD ends at 31
    // and two spaces follow, so the cut at 32 falls between them and each side drops one.
    const Case cases[] = {
        {"Short", 32, {}, "Short", ""},
        // 31 letters and an accented one: the 32nd character is whole.
        {repeat("a", 31) + "éz", 32, {}, repeat("a", 31) + "é", "z"},
        // 97 bytes end inside the 49th two-byte letter: the cut is before it.
        {repeat("Ж", 60), {}, 97, repeat("Ж", 48), repeat("Ж", 12)},
        // An e with a combining accent is one character: it is not split from its accent.
        {repeat("a", 31) + "e\u0301x", 32, {}, repeat("a", 31), "e\u0301x"},
        // White space at the cut is trimmed on both sides.
        {"ACME PAYMENTS INTERNATIONAL LTD  REF 12345", 32, {}, "ACME PAYMENTS INTERNATIONAL LTD", "REF 12345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const CutText cut = cutAtCharacter(c.text, c.codePoints, c.bytes);
        EXPECT_EQ(cut.head, c.head);
        EXPECT_EQ(cut.rest, c.rest);
    }
}

TEST(QFXTarget, WrittenTexts_FollowEachTargetsRules) {
    const std::string longName = "AMAZON MKTPLACE PMTS AMZN.COM/BILL WA 98109";
    const std::string longMemo = repeat("m", 300);
    struct Case {
        const char *what;
        QFXTarget target;
        std::string payee;
        std::string memo;
        std::optional<std::string> name;
        // No value means that no memo is written at all, while an empty string is a memo written
        // with nothing in it. The generic target gives the second for an empty memo, the others
        // the first.
        std::optional<std::string> writtenMemo;
        bool nameCut = false;
        bool memoCut = false;
        bool noPayee = false;
    };
    // A long payee with a memo of its own shows how they join: of 43 characters 32 stay in the
    // name, and the other 11, "LL WA 98109", go before "Card 1234" with one space between. A memo
    // cut at 255 has nowhere to pass its rest, so that is lost. The last flag is set only where
    // the placeholder name is written, not where the memo stands in for the payee.
    const Case cases[] = {
        {"generic keeps everything", QFXTarget::generic, longName, "", longName, "", false, false, false},
        {"generic keeps empty texts", QFXTarget::generic, "", "", "", "", false, false, false},
        {"quicken cuts at 32, the rest starts the memo", QFXTarget::quicken, longName, "Card 1234",
         "AMAZON MKTPLACE PMTS AMZN.COM/BI", "LL WA 98109 Card 1234", true, false, false},
        {"money cuts the same way", QFXTarget::money, longName, "", "AMAZON MKTPLACE PMTS AMZN.COM/BI",
         "LL WA 98109", true, false, false},
        {"quicken cuts a memo at 255", QFXTarget::quicken, "Shop", longMemo, "Shop", repeat("m", 255), false, true,
         false},
        {"libofx keeps a name of 60 characters", QFXTarget::libofx, repeat("n", 60), "x", repeat("n", 60), "x", false,
         false, false},
        {"libofx cuts at 97 bytes where a letter ends", QFXTarget::libofx, repeat("Ж", 60), "",
         repeat("Ж", 48), repeat("Ж", 12), true, false, false},
        {"an empty memo is left out", QFXTarget::quicken, "Shop", "  ", "Shop", std::nullopt, false, false, false},
        {"an empty payee is the memo", QFXTarget::libofx, "", "Transfer", "Transfer", "Transfer", false, false, false},
        {"neither: (no payee)", QFXTarget::money, " ", "", "(no payee)", std::nullopt, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // UTF-8 text keeps the Cyrillic letters as they are, so only the target's rules can change
        // a result here.
        const WrittenTexts written = writtenTexts(c.payee, c.memo, {QFXText::utf8, c.target});
        EXPECT_EQ(written.name, c.name);
        EXPECT_EQ(written.memo, c.writtenMemo);
        EXPECT_EQ(written.nameCut, c.nameCut);
        EXPECT_EQ(written.memoCut, c.memoCut);
        EXPECT_EQ(written.noPayee, c.noPayee);
    }
}

// The limits apply to the text as written: spelled in Latin letters first, then cut.
TEST(QFXTarget, WrittenTexts_LatinSpellingComesBeforeTheCut) {
    // The order shows in the lengths: 32 Cyrillic characters would reach "Канцелярски", which
    // takes 35 once spelled in Latin letters and would be over the limit again.
    const WrittenTexts written =
        writtenTexts("ООО Ромашка Поставка Канцелярских Товаров", "Счёт 17", {QFXText::latin, QFXTarget::quicken});
    EXPECT_EQ(written.name, "OOO Romashka Postavka Kantselyar");
    EXPECT_EQ(written.memo, "skikh Tovarov Schët 17");
    // The spelling follows the text choice and not the target, so it applies to generic too. The
    // emoji is four bytes in UTF-8 but gives a single question mark.
    const WrittenTexts emoji = writtenTexts("Coffee \U0001F600", "", {QFXText::latin, QFXTarget::generic});
    EXPECT_EQ(emoji.name, "Coffee ?");
    EXPECT_EQ(emoji.questionMarks, 1u);
}

TEST(QFXTarget, Check_ListsWhatTheProgramWouldRefuseOrMisread) {
    // The institution's fields start out unset and are filled in step by step below, so each block
    // relies on the assignments before it.
    mapping::AccountSettings settings;
    {
        // Rows 2 and 5 share one note, which counts both and points to the first. The row numbers
        // have gaps, so a note must carry the number given to add() and not a position in the
        // list.
        TargetCheck check({QFXText::windows1252, QFXTarget::quicken}, settings);
        check.add(1, "Shop", "");
        check.add(2, "AMAZON MKTPLACE PMTS AMZN.COM/BILL WA 98109", "");
        check.add(5, "ANOTHER VERY LONG PAYEE NAME OF A SHOP", "");
        check.add(7, "", "");
        const auto notes = check.notes();
        // Stops the test on a wrong count, before the indexing below could read past the end.
        ASSERT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[0].code, "nameCut");
        EXPECT_EQ(notes[0].row, 2u);
        EXPECT_EQ(notes[0].text, "2 payees are longer than Quicken takes (32 characters): cut where a character ends, "
                                 "the rest put at the start of the memo (the first is row 2).");
        EXPECT_EQ(notes[1].code, "noPayee");
        EXPECT_EQ(notes[1].row, 7u);
        EXPECT_EQ(notes[2].code, "institutionMissing");
        EXPECT_NE(notes[2].text.find("ORG, FID and INTU.BID are not set"), std::string::npos) << notes[2].text;
        for (const auto &note : notes) EXPECT_EQ(note.severity, FileNote::Severity::warning);
    }
    settings.fiOrg = "Example Bank";
    settings.fiId = "10898";
    {
        // No rows are added: this note comes from the settings alone, and names just the field
        // still unset.
        TargetCheck check({QFXText::windows1252, QFXTarget::quicken}, settings);
        const auto notes = check.notes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].text.find("INTU.BID is not set"), std::string::npos) << notes[0].text;
    }
    settings.intuBid = "10898";
    EXPECT_TRUE(TargetCheck({QFXText::latin, QFXTarget::quicken}, settings).notes().empty());
    {
        // The institution is complete by now and there are no rows, so the one note left is about
        // UTF-8 text for this target.
        const auto notes = TargetCheck({QFXText::utf8, QFXTarget::money}, settings).notes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].code, "textMisread");
    }
    // The same long payee and empty row that gave notes for Quicken give none here, as generic
    // neither cuts a name nor replaces an empty one.
    TargetCheck generic({QFXText::utf8, QFXTarget::generic}, settings);
    generic.add(1, "AMAZON MKTPLACE PMTS AMZN.COM/BILL WA 98109", "");
    generic.add(2, "", "");
    EXPECT_TRUE(generic.notes().empty());
}

} // namespace
} // namespace tv::qfx
