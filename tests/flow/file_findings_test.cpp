// Knowing before exporting: rows holding characters the file's text form cannot hold are pointed
// out by the preview and the export check, and refused by their row and column, never by a line of
// a file not written; the other text forms write them. And the closing balance the user states.
#include "flow_test_support.h"

#include "flow/file_findings.h"
#include "support/ofxdump_reader.h"

#include <gtest/gtest.h>

namespace tv::flow::test {
namespace {

using ::testing::Return;

// Opens a fixture whose payees mix Cyrillic, Polish letters and an emoji, then looks findings up
// by code, so the preview's hint, the export check and the written file can be compared for one
// text form.
class FileFindingsTest : public FlowTest {
protected:
    // Sets the text form on a copy of the checking profile, which becomes the working profile
    // before the file is opened. canExport() holds even for Windows-1252: it does not cover
    // characters the encoding lacks, which the export check and exportQFX() refuse.
    ConversionFlowViewModel &openWith(mapping::QFXText text) {
        MappingProfile profile = checking;
        profile.qfxText = text;
        auto &f = makeFlowWith(checking);
        f.setSelectedProfile(profile);
        f.openFile(fixture("other_scripts.csv"));
        EXPECT_TRUE(f.canExport());
        return f;
    }
    static std::optional<ConversionFlowViewModel::Hint> hint(const ConversionFlowViewModel &f) {
        for (const auto &h : f.hints())
            if (h.code == "textNotInEncoding") return h;
        return std::nullopt;
    }
    static std::optional<qfx::FileNote> note(const ExportCheck &check, const std::string &code) {
        for (const auto &n : check.fileNotes)
            if (n.code == code) return n;
        return std::nullopt;
    }
};

TEST_F(FileFindingsTest, Windows1252_HintAndCheckNameTheRowsAndTheExportIsRefusedByRow) {
    auto &f = openWith(mapping::QFXText::windows1252);
    const auto h = hint(f);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->row, 1u);
    // Row 1 reads "Покупка Пятёрочка", so П, о, к, у and п fill the list before the ellipsis and
    // rows 3 and 4 add none. Capital and small П count separately.
    EXPECT_EQ(h->message, "Rows 1, 3 and 4 hold characters Windows-1252 cannot hold (\u201C\u041F\u201D, "
                          "\u201C\u043E\u201D, \u201C\u043A\u201D, \u201C\u0443\u201D, \u201C\u043F\u201D, \u2026), "
                          "so the file cannot be written in Windows-1252. Choose UTF-8 or Latin letters for the "
                          "file's text on the Mapping tab.");

    const ExportCheck check = f.makeExportCheck();
    const auto refusal = note(check, "textNotInEncoding");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->severity, qfx::FileNote::Severity::refusal);
    EXPECT_TRUE(ExportConfirmation::hasRefusal(check));
    // Row, column and character count from one: the payee is mapped from column index 1, hence
    // column 2. The check's note and the export's error must both begin with this sentence.
    const std::string first = "The character \u201C\u041F\u201D (U+041F) in row 1, column 2 (payee, character 1) "
                              "cannot be written in Windows-1252";
    // Three rows are affected: the first is described in full, the other two only counted.
    EXPECT_EQ(refusal->text, first + ", and 2 more rows hold such characters. Choose UTF-8 or Latin letters for "
                                     "the file's text.");

    const fs::path out = work.path() / "out.qfx";
    // The error is the bare sentence, without count or advice, and no file may be left at the
    // target path.
    const auto written = f.exportQFX(out);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), first + ".");
    EXPECT_FALSE(fs::exists(out));

    // Excluded, the rows no longer hold the export back.
    f.setExcludedRowIDs({rowAt(0).id, rowAt(2).id, rowAt(3).id});
    // Rows 1, 3 and 4 of the message are source indexes 0, 2 and 3, so only row 2 is left to
    // export.
    EXPECT_FALSE(hint(f));
    EXPECT_FALSE(ExportConfirmation::hasRefusal(f.makeExportCheck()));
    EXPECT_TRUE(f.exportQFX(out).has_value());
}

TEST_F(FileFindingsTest, Latin_SpellsTheRowsAndCountsTheQuestionMarks) {
    auto &f = openWith(mapping::QFXText::latin);
    const auto h = hint(f);
    ASSERT_TRUE(h);
    // The one character without a Latin form is the emoji in row 3; the Cyrillic and Polish
    // letters are all spelled out.
    EXPECT_NE(h->message.find(": they will be spelled in Latin letters. 1 character has no Latin form and will "
                              "be written as \u201C?\u201D (the first in row 3)."),
              std::string::npos)
        << h->message;
    const auto warning = note(f.makeExportCheck(), "textNotInEncoding");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->severity, qfx::FileNote::Severity::warning);

    const fs::path out = work.path() / "latin.qfx";
    ASSERT_TRUE(f.exportQFX(out).has_value());
    const std::string bytes = readFile(out);
    // The ё becomes ë, which is the single byte EB in Windows-1252 but two bytes in UTF-8, so this
    // checks the encoding along with the spelling.
    EXPECT_NE(bytes.find("<NAME>Pokupka Pyat\xEBrochka\n"), std::string::npos) << "Windows-1252 bytes";
    EXPECT_NE(bytes.find("<NAME>Coffee ?\n"), std::string::npos);
    // The literal is split because d is a hex digit and would otherwise be read as part of the
    // \xF3 escape.
    EXPECT_NE(bytes.find("<NAME>Zakup L\xF3" "dz\n"), std::string::npos);
    EXPECT_NE(bytes.find("CHARSET:1252"), std::string::npos);
}

TEST_F(FileFindingsTest, Utf8_WritesEveryNameWhole) {
    auto &f = openWith(mapping::QFXText::utf8);
    EXPECT_FALSE(hint(f));
    EXPECT_FALSE(note(f.makeExportCheck(), "textNotInEncoding"));
    const fs::path out = work.path() / "utf8.qfx";
    ASSERT_TRUE(f.exportQFX(out).has_value());
    const std::string bytes = readFile(out);
    EXPECT_NE(bytes.find("ENCODING:UTF-8\nCHARSET:NONE\n"), std::string::npos);
    // Reading the file back through ofxdump shows that another program gets the names whole, not
    // just that the bytes are there.
    const ::tv::test::OfxDump dump = ::tv::test::runOfxdump(out, work.path() / "utf8.err");
    EXPECT_EQ(dump.exitCode, 0) << dump.messages;
    ASSERT_EQ(dump.transactions.size(), 4u);
    EXPECT_EQ(dump.transactions[0].name, "Покупка Пятёрочка");
    EXPECT_EQ(dump.transactions[2].name, "Coffee \U0001F600");
    EXPECT_EQ(dump.transactions[3].name, "Zakup Łódź");
}

TEST_F(FileFindingsTest, ClosingBalance_StatedByTheUserIsWrittenAndNoLongerWarnedOf) {
    auto &f = openWith(mapping::QFXText::utf8);
    const ExportCheck unknown = f.makeExportCheck();
    EXPECT_EQ(note(unknown, "noClosingBalance"), noClosingBalanceNote());
    EXPECT_FALSE(unknown.balance);

    // No day is given here, so the expected January 8 is supplied by the flow.
    f.setStatedClosingBalance(StatedBalance{*base::Decimal::parse("1036.475"), std::nullopt});
    const ExportCheck stated = f.makeExportCheck();
    EXPECT_FALSE(note(stated, "noClosingBalance"));
    const auto rows = ExportConfirmation::summaryRows(stated);
    EXPECT_EQ(rows.back(), (ExportConfirmation::SummaryRow{"Closing balance", "1036.475 USD on Jan 8, 2024"}));
    EXPECT_FALSE(ExportConfirmation::balanceLine(stated)) << "nothing was compared";

    const fs::path out = work.path() / "balance.qfx";
    ASSERT_TRUE(f.exportQFX(out).has_value());
    // The file rounds to two decimals, 1036.475 to 1036.48, while the summary row above keeps the
    // amount as stated.
    EXPECT_NE(readFile(out).find("<LEDGERBAL>\n<BALAMT>1036.48\n<DTASOF>20240108000000\n"), std::string::npos);

    // A second statement replaces the first, and its own day, January 31, now goes into the file.
    // The export overwrites the same path.
    f.setStatedClosingBalance(StatedBalance{*base::Decimal::parse("-5"), mapping::Day(std::chrono::sys_days(
                                                                               std::chrono::year(2024) / 1 / 31))});
    ASSERT_TRUE(f.exportQFX(out).has_value());
    EXPECT_NE(readFile(out).find("<BALAMT>-5.00\n<DTASOF>20240131000000\n"), std::string::npos);
}

} // namespace
} // namespace tv::flow::test
