// The QFX file's settings on the command line: the text form and target of a profile, the
// institution, --qfx-text, the refusal by row and column, and --closing-balance.
#include "cli_harness.h"

namespace cli_test {
namespace {

const std::string kScripts = std::string(COLVARO_FIXTURES) + "/flow/other_scripts.csv";

class QfxFileTest : public CliTest {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it. Extra arguments go
    // last, after the columns, which count from 1: the payee is column 2, as the refusal message
    // also says.
    void makeProfile(const std::vector<std::string> &more = {}) {
        std::vector<std::string> args{"profiles", "new", "Scripts", "--date", "1", "--payee", "2", "--amount", "3",
                                      "--bank-id", "121000248", "--account-id", "000123456789"};
        args.insert(args.end(), more.begin(), more.end());
        const Outcome r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Hands back the outcome unchecked, since some tests expect a refusal. Each call names the
    // same output file, so a test has to read it before converting again.
    Outcome convert(const std::vector<std::string> &more) {
        // The same rows again each time: written again, not left out as exported before.
        std::vector<std::string> args{"convert", kScripts, "--profile", "Scripts", "--yes", "--include-exported", "-o",
                                      out().string()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }
    fs::path out() const { return root / "out.qfx"; }
};

TEST_F(QfxFileTest, ProfileSettings_AreStoredAndCheckedAgainstTheirCodes) {
    // Each value differs from what a plain profile has, so finding it in the shown JSON proves it
    // was stored.
    makeProfile({"--qfx-text", "latin", "--qfx-target", "quicken", "--fi-org", "Example Bank", "--fi-id", "10898",
                 "--intu-bid", "10898"});
    const Outcome shown = run({"profiles", "show", "Scripts"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const json profile = json::parse(shown.out);
    EXPECT_EQ(profile["qfxText"], "latin");
    EXPECT_EQ(profile["qfxTarget"], "quicken");
    EXPECT_EQ(profile["accountSettings"]["fiOrg"], "Example Bank");
    EXPECT_EQ(profile["accountSettings"]["fiId"], "10898");
    EXPECT_EQ(profile["accountSettings"]["intuBid"], "10898");

    // An unknown code is a usage error, exit code 2, and the message lists the codes that would be
    // taken.
    const Outcome bad = run({"profiles", "set", "Scripts", "qfx-text=koi8"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_THAT(bad.err, HasSubstr("windows1252, utf8, latin"));
    // Going back to the default has to remove the key from the stored profile, not write the
    // default out.
    const Outcome back = run({"profiles", "set", "Scripts", "qfx-text=windows1252", "qfx-target=generic"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_FALSE(json::parse(run({"profiles", "show", "Scripts"}).out).contains("qfxText")) << "the default is not written";
}

TEST_F(QfxFileTest, Windows1252_RefusesByTheSourceRowAndColumn) {
    makeProfile();
    // With no text form in the profile or on the command line, Windows-1252 applies, and it has no
    // Cyrillic letters.
    const Outcome r = convert({});
    // Content that cannot be exported ends with 3, apart from the 2 given for bad arguments.
    EXPECT_EQ(r.exitCode, 3);
    // Only the first offending character is named; the other rows are counted. Rows 1, 3 and 4
    // hold such characters, so row 1 is named and "2 more rows" stands for 3 and 4.
    EXPECT_THAT(r.err, HasSubstr("Cannot export: The character \u201C\u041F\u201D (U+041F) in row 1, column 2 "
                                 "(payee, character 1) cannot be written in Windows-1252, and 2 more rows hold such "
                                 "characters. Write the file's text as UTF-8 or in Latin letters (--qfx-text"));
    // The place is told by row and column, not by a line of the file.
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("line")));
    // A refused export must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(out()));

    // The preview writes no QFX file, so the same characters do not fail it: it succeeds and
    // reports them as one hint that points at the first row concerned.
    const Outcome preview = run({"preview", kScripts, "--profile", "Scripts"});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;
    const json hints = json::parse(preview.out)["hints"];
    ASSERT_EQ(hints.size(), 1u) << hints;
    EXPECT_EQ(hints[0]["code"], "textNotInEncoding");
    EXPECT_EQ(hints[0]["row"], 1);
}

TEST_F(QfxFileTest, QfxText_WritesUtf8OrLatinAndTellsWhatTheFileSays) {
    makeProfile();
    // The option applies to this run although the profile sets no text form, so one profile serves
    // both conversions here.
    Outcome r = convert({"--qfx-text", "utf8"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string file = readFile(out());
    EXPECT_THAT(file, HasSubstr("ENCODING:UTF-8\nCHARSET:NONE\n"));
    EXPECT_THAT(file, HasSubstr("<NAME>Покупка Пятёрочка\n"));
    // A missing balance does not stop the export; the warning says which value was written and
    // which option supplies the real one.
    EXPECT_THAT(r.err, HasSubstr("Warning: No closing balance is known, so the file's balance (LEDGERBAL) is 0.00"));
    EXPECT_THAT(r.err, HasSubstr("--closing-balance AMOUNT"));

    r = convert({"--qfx-text", "latin"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    file = readFile(out());
    EXPECT_THAT(file, HasSubstr("CHARSET:1252\n"));
    // Most letters turn into plain ASCII, but the Cyrillic letter io becomes e with diaeresis, the
    // single byte EB in Windows-1252. The hex escape ends before the r, which is no hex digit.
    EXPECT_THAT(file, HasSubstr("<NAME>Pokupka Pyat\xEBrochka\n"));
    // The conversion succeeds, yet the rows whose text was changed are still named.
    EXPECT_THAT(r.err, HasSubstr("Warning: Rows 1, 3 and 4 hold characters Windows-1252 cannot hold"));
}

TEST_F(QfxFileTest, ClosingBalance_IsWrittenAsTheLedgerBalance) {
    // The text form is stored in the profile this time, so the conversions below need not pass it.
    makeProfile({"--qfx-text", "utf8"});
    Outcome r = convert({"--closing-balance", "1036.47", "--closing-date", "2024-01-31"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Closing balance: 1036.47 USD on Jan 31, 2024\n"));
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("No closing balance")));
    // The day given becomes midnight of that date: 2024-01-31 is written as 20240131000000.
    EXPECT_THAT(readFile(out()), HasSubstr("<LEDGERBAL>\n<BALAMT>1036.47\n<DTASOF>20240131000000\n</LEDGERBAL>"));

    // The amount may be negative and is padded to two decimals, -12.5 to -12.50.
    r = convert({"--closing-balance", "-12.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(readFile(out()), HasSubstr("<BALAMT>-12.50\n<DTASOF>20240108000000\n")) << "the latest transaction's day";

    // A balance of a billion digits would take a billion bytes on the screen and in the file.
    for (const std::vector<std::string> &bad : {std::vector<std::string>{"--closing-balance", "1.036,47"},
                                                std::vector<std::string>{"--closing-balance", "1e999999999"},
                                                std::vector<std::string>{"--closing-balance", "12 USD"},
                                                std::vector<std::string>{"--closing-date", "2024-01-31"},
                                                std::vector<std::string>{"--closing-balance", "5", "--closing-date",
                                                                         "2024-02-30"}}) {
        // Each case has at least two entries, so bad[1] exists; a new case needs an option and its
        // value too.
        SCOPED_TRACE(bad.front() + " " + bad[1]);
        // Refused in turn are a decimal comma, an exponent, a currency after the number, a date
        // with no balance, and a day that February does not have.
        EXPECT_EQ(convert(bad).exitCode, 2);
    }
}

} // namespace
} // namespace cli_test
