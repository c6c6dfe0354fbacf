// The export sequence after the user confirmed the summary: the save panel, the Windows-1252
// file written atomically, the message on failure, opening the file when asked. The written file
// is read back by an independent OFX reader (libofx's ofxdump), whose dates show midnight UTC
// shifted by a fixed amount, so dates are compared by day.
#include "flow_test_support.h"

#include "cli/one_time_conversion.h"

#include "qfx/windows1252.h"

#include "support/ofxdump_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <variant>

namespace tv::flow::test {
namespace {

using ::testing::_;
using ::testing::Return;

using ::tv::test::kOfxdump;
using ::tv::test::runOfxdump;

// Adds a shorthand for the save panel's answer to the shared fixture; the folders, mocks, profiles
// and flows used below come from FlowTest.
class ExportTest : public FlowTest {
protected:
    // Gives back an optional because chooseExportDestination answers with one: a value is the path
    // and the open-at-once choice, std::nullopt is a cancelled panel.
    std::optional<ExportDestination> destination(const fs::path &path, bool openImmediately) {
        return ExportDestination{path, openImmediately};
    }
};

TEST_F(ExportTest, FullExport_WritesWindows1252ThatOfxdumpReadsBack) {
    // The skip comes before the flow is made, so without ofxdump the byte checks in the middle of
    // this test are not run either.
    if (!fs::exists(kOfxdump)) GTEST_SKIP() << "ofxdump is not installed";
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // The file maps to six rows; leaving out row 3, whose date cannot be parsed, leaves the five
    // that the table of expected transactions lists.
    f.setExcludedRowIDs({rowAt(3).id}); // the error row
    ASSERT_TRUE(f.canExport());

    const fs::path out = work.path() / "checking.qfx";
    EXPECT_CALL(questions, chooseExportDestination("checking.qfx")).WillOnce(Return(destination(out, true)));
    // The path must be exactly the one the panel returned. The mock answers false, yet the outcome
    // below is still `exported` and no message is set, because the file has been written by then.
    EXPECT_CALL(desktop, openInRegisteredApplication(out)).WillOnce(Return(false)); // the result is ignored
    EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported);
    EXPECT_FALSE(f.errorMessage());

    const std::string bytes = readFile(out);
    // In Windows-1252 é is the single byte E9 and É is C9, while in UTF-8 é is the pair C3 A9
    // searched for on the next line. The space and the t after the hex escapes end them, since
    // neither is a hex digit.
    EXPECT_NE(bytes.find("Caf\xE9 \xC9t\xE9"), std::string::npos) << "stored in Windows-1252";
    EXPECT_EQ(bytes.find("\xC3\xA9"), std::string::npos) << "no UTF-8 left";
    EXPECT_NE(bytes.find("<DTSERVER>20240615120000"), std::string::npos) << "the injected clock";

    const ::tv::test::OfxDump dump = runOfxdump(out, work.path() / "ofxdump.err");
    EXPECT_EQ(dump.exitCode, 0) << dump.messages;
    EXPECT_FALSE(dump.hasProblems()) << dump.messages << dump.output;
    // Both numbers are compared as text: the account number has to keep its three leading zeros
    // through the export and the reader.
    EXPECT_EQ(dump.accountNumber, "000123456789");
    EXPECT_EQ(dump.bankID, "121000248");
    // The document lists transactions by date; these are already in date order.
    struct Expected {
        const char *day;
        const char *amount;
        const char *name;
    };
    // The last two entries are equal on purpose: a repeated row is counted as a duplicate but
    // still exported unless the user excludes it, and ofxdump has to report both.
    const Expected expected[] = {
        {"Jan 5 2024", "-4.50", "COFFEE SHOP"},
        {"Jan 6 2024", "1250.00", "PAYROLL ACME"},
        {"Jan 7 2024", "-82.10", "POS PURCHASE CARD 4111111111111111 GROCER"},
        {"Jan 9 2024", "-12.00", "Caf\u00E9 \u00C9t\u00E9"}, // ofxdump prints UTF-8
        {"Jan 9 2024", "-12.00", "Caf\u00E9 \u00C9t\u00E9"},
    };
    // An ASSERT, because the loop below indexes both lists up to the expected length and would
    // read past the end of a shorter dump.
    ASSERT_EQ(dump.transactions.size(), std::size(expected)) << dump.output;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dump.transactions[i].date, expected[i].day);
        EXPECT_EQ(dump.transactions[i].amount, expected[i].amount);
        EXPECT_EQ(dump.transactions[i].name, expected[i].name);
    }
}

TEST_F(ExportTest, MappingOnAnyThreadCount_WritesTheSameBytes_AlsoWhenAPatternRunsAway) {
    // Large enough for the mapping to split four ways; repeated texts make the FITID occurrence
    // counts depend on the order the rows come back in. The payee's clean-up takes trailing a's
    // off and runs away on one description in a thousand: those keep their text, every other
    // one is cleaned, on any thread count.
    std::string csv = "Date,Description,Amount\n";
    // The month runs through 1 to 12 and the day through 1 to 28, so each date exists in each
    // month. Row 13, for example, has month 1 + 13 % 12 = 2 and day 1 + 13 / 12 = 2, written
    // 2/2/2024.
    for (int i = 0; i < 40'000; ++i) {
        csv += std::to_string(1 + i % 12) + "/" + std::to_string(1 + (i / 12) % 28) + "/2024,";
        // The "!" after forty a's keeps "(a+)+$" from matching there, and the nested repeats leave
        // the matcher a number of ways to split the a's that doubles with each one. This happens
        // for rows 999, 1999 and so on up to 39999, which makes 40 rows.
        if (i % 1000 == 999) csv += std::string(40, 'a') + "!" + std::to_string(i) + ",";
        else csv += (i % 3 == 0 ? "Caf\u00E9 " : "SHOP ") + std::to_string(i % 97) + " aa,";
        // The fixed .25 keeps an amount from being zero: row 0 becomes -0.25 and row 49 becomes
        // 49.25.
        csv += (i % 2 == 0 ? "-" : "") + std::to_string(i % 50) + ".25\n";
    }
    const fs::path input = work.path() / "large.csv";
    writeFile(input, csv);
    MappingProfile cleaned = checking;
    cleaned.fieldTemplates[mapping::QFXField::payee] = "{Description}";
    // The rule belongs to the payee's source column 1, which is Description when counted from 0.
    // It turns "SHOP 96 aa" into "SHOP 96 ", and the check on the written text further down relies
    // on that.
    cleaned.columnTransforms[mapping::QFXField::payee][1] = {mapping::ColumnTransformRule{"(a+)+$", ""}};

    std::vector<std::string> written;
    // Counts 4 and 2 come twice, so the comparison at the end also covers two runs with the same
    // number of threads, where only the timing can differ.
    for (const unsigned threads : {1u, 2u, 4u, 4u, 2u}) {
        SCOPED_TRACE(threads);
        FlowServices s = services(false);
        s.mappingThreads = threads;
        ConversionFlowViewModel f(support.path(), s);
        // The profile is selected before the file is opened, so the rows that come out of the open
        // are already cleaned by the rule under test.
        f.setSelectedProfile(cleaned);
        f.openFile(input);
        ASSERT_EQ(f.mappedRows().size(), 40'000u);
        // There is one entry for the pattern however many threads ran it, and its count is the sum
        // over all of them: 40,000 rows with one runaway text per thousand give 40.
        EXPECT_EQ(f.patternGiveUps(), (mapping::RegexGiveUps{{"(a+)+$", 40}}));
        ASSERT_TRUE(f.canExport());
        // The file is numbered by how many exports came before it and not by its thread count,
        // because 4 and 2 occur twice and would otherwise share a name.
        const fs::path out = work.path() / ("threads-" + std::to_string(written.size()) + ".qfx");
        // Each pass adds an expectation of its own. gMock tries the newest matching one first, so
        // the panel answers with the path of this pass and not with that of an earlier one.
        EXPECT_CALL(questions, chooseExportDestination("large.qfx")).WillOnce(Return(destination(out, false)));
        ASSERT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported);
        written.push_back(readFile(out));
    }
    // At least 100 bytes for each of the 40,000 rows, so the equality below cannot be met by files
    // that are empty or cut short in the same way.
    EXPECT_GT(written[0].size(), 40'000u * 100);
    // 96 is the largest value of i % 97. Row 193 has it and is not divisible by 3, so its
    // description is "SHOP 96 aa" and must have lost its a's.
    EXPECT_EQ(written[0].find("<NAME>SHOP 96 aa"), std::string::npos) << "a payee left uncleaned";
    EXPECT_NE(written[0].find("<NAME>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!39999"), std::string::npos);
    // The comparison is made inside EXPECT_TRUE, so a difference is reported by export number;
    // EXPECT_EQ would print texts of several megabytes.
    for (std::size_t i = 1; i < written.size(); ++i) EXPECT_TRUE(written[0] == written[i]) << "export " << i << " differs";
}

// A one-time conversion gives the sheet up as its rows are mapped. The rows, the check (whose
// identifier is in the last row) and the file must be those of a flow that keeps the sheet, on
// any number of threads; remapping afterwards is refused until the file is opened again.
TEST_F(ExportTest, GivingUpTheSheet_WritesTheSameFileAndRefusesRemaps) {
    std::string csv = "Date,Description,Amount\n";
    for (int i = 0; i < 30'000; ++i) {
        csv += std::to_string(1 + i % 12) + "/" + std::to_string(1 + (i / 12) % 28) + "/2024,";
        // The run of 0 to 28 stars makes descriptions of many lengths, so mapped texts that no
        // longer agreed with the sheet they were taken from would show up in the comparison.
        csv += (i % 3 == 0 ? "Caf\u00E9 " : "SHOP ") + std::to_string(i % 97) + std::string(i % 29, '*') + ",";
        csv += (i % 2 == 0 ? "-" : "") + std::to_string(i % 50) + ".25\n";
    }
    csv += "12/31/2024,CARD 4111111111111111 FEE,-1.00\n";
    const fs::path input = work.path() / "large.csv";
    writeFile(input, csv);

    // Answers the save panel, exports, and returns the bytes written. It uses EXPECT because an
    // ASSERT expands to a plain return, which does not compile in a lambda that returns a string.
    const auto exported = [&](ConversionFlowViewModel &f, const std::string &name) {
        const fs::path out = work.path() / name;
        EXPECT_CALL(questions, chooseExportDestination("large.qfx")).WillOnce(Return(destination(out, false)));
        EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported);
        return readFile(out);
    };
    // The reference flow has no mapping scheduler: it maps as it opens and keeps its sheet.
    // Everything below is measured against its rows, check and file.
    FlowServices kept = services(false);
    kept.mappingThreads = 2;
    ConversionFlowViewModel window(support.path(), kept);
    window.setSelectedProfile(checking);
    window.openFile(input);
    ASSERT_EQ(window.mappedRows().size(), 30'001u);
    const flow::ExportCheck expectedCheck = window.makeExportCheck();
    // The verdict has to be a confirmed one first; otherwise two checks that both missed the
    // identifier in the last row would compare equal and prove nothing.
    ASSERT_TRUE(std::holds_alternative<store::VerdictConfirmed>(expectedCheck.verdict));
    const std::string expected = exported(window, "kept.qfx");

    for (const unsigned threads : {1u, 2u, 3u}) {
        SCOPED_TRACE(threads);
        FlowServices s = services(false);
        s.mappingThreads = threads;
        // The flow gets a plain pointer to the conversion, so the conversion is declared first and
        // is destroyed after the flow.
        cli::OneTimeConversion conversion;
        s.mappingScheduler = &conversion;
        ConversionFlowViewModel f(support.path(), s);
        f.setSelectedProfile(checking);
        conversion.openFile(f, input);
        // This call does the mapping that the open left waiting, and takes the sheet away with it.
        // The raw rows are gone afterwards, while the mapped rows stay readable for the check and
        // the export.
        conversion.mapDueRows(f, cli::SheetAfterMapping::giveUp);
        EXPECT_TRUE(f.currentGridRows().empty());
        ASSERT_EQ(f.mappedRows().size(), window.mappedRows().size());
        for (std::size_t i = 0; i < f.mappedRows().size(); ++i)
            ASSERT_EQ(f.mappedRows()[i].outcome, window.mappedRows()[i].outcome) << i;
        // The check is asked of the conversion and not of the flow, since the sheet in which the
        // flow would look for identifiers is gone.
        flow::ExportCheck check = conversion.makeExportCheck(f);
        // The id differs from one check to the next; with it made equal, the comparison covers all
        // that the two checks say.
        check.id = expectedCheck.id;
        EXPECT_EQ(check, expectedCheck);
        EXPECT_TRUE(exported(f, "given-up.qfx") == expected) << "the two exports differ";

        EXPECT_THROW(f.recomputeMappedRows(), std::logic_error);
        f.saveProfile(checking); // the same profile, now among the saved ones: no remap
        EXPECT_THROW((void)conversion.makeExportCheck(f), std::logic_error)
            << "the identifiers were looked for with other profiles";
        // Opening the file again brings the sheet back and ends the refusal, so the rows can be
        // mapped a second time in the same flow.
        conversion.openFile(f, input);
        conversion.mapDueRows(f);
        EXPECT_EQ(f.mappedRows().size(), 30'001u);
    }
}

// The same for a workbook and for a file whose error rows are left out (the export then reads a
// list of the rows kept).
TEST_F(ExportTest, GivingUpTheSheet_WorkbooksAndExclusionsToo) {
    for (const char *name : {"checking.csv", "statement.xlsx"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> written;
        for (const bool giveUp : {false, true}) {
            FlowServices s = services(false);
            cli::OneTimeConversion conversion;
            // Only the second pass makes the conversion the flow's scheduler. The calls that
            // follow are the same in both passes, so the fate of the sheet is the one difference
            // between the two files.
            if (giveUp) s.mappingScheduler = &conversion;
            ConversionFlowViewModel f(support.path(), s);
            f.setSelectedProfile(checking);
            conversion.openFile(f, fixture(name));
            conversion.mapDueRows(f, giveUp ? cli::SheetAfterMapping::giveUp : cli::SheetAfterMapping::keep);
            // The ids are collected after the mapping because they belong to the mapped rows. For
            // checking.csv the set holds the one row with the bad date; for statement.xlsx it is
            // empty, as both of its rows map.
            ConversionFlowViewModel::ExcludedIDs errors;
            for (const auto &row : f.mappedRows())
                if (row.error() != nullptr) errors.insert(row.id);
            f.setExcludedRowIDs(errors);
            ASSERT_TRUE(f.canExport());
            const fs::path out = work.path() / (std::string(giveUp ? "given-up-" : "kept-") + name + ".qfx");
            EXPECT_CALL(questions, chooseExportDestination(_)).WillOnce(Return(destination(out, false)));
            ASSERT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported);
            written.push_back(readFile(out));
        }
        // Rules out that the two exports agree because both are nearly empty.
        EXPECT_GT(written[0].size(), 500u);
        EXPECT_EQ(written[0], written[1]);
    }
}

TEST_F(ExportTest, ExportWithoutOpenImmediately_OpensNothing) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("statement.xlsx"));
    const fs::path out = work.path() / "statement.qfx";
    // The false is the open-at-once choice. No call to the desktop is expected in this test, in
    // contrast to the full export above.
    EXPECT_CALL(questions, chooseExportDestination("statement.qfx")).WillOnce(Return(destination(out, false)));
    EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported);
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(ExportTest, CancelledSavePanel_WritesNothing) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("statement.xlsx"));
    // Opening the file has already sent a notification; clearing the list makes the check at the
    // end speak of the export alone.
    heard.clear();
    EXPECT_CALL(questions, chooseExportDestination(_)).WillOnce(Return(std::nullopt));
    EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::cancelled);
    // The input is a fixture from another folder, so anything found here, a temporary file
    // included, would have come from the cancelled export.
    EXPECT_TRUE(fs::is_empty(work.path()));
    EXPECT_TRUE(heard.empty());
}

// The window hands the write to its own runner (another thread, with Cancel): a write cancelled
// there leaves the destination as it was and asks nothing more; a runner's failure is told as any
// failed write; a finished write is opened when asked.
TEST_F(ExportTest, ARunnerCarriesTheWriteOut_CancelledFailedOrDone) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("statement.xlsx"));
    const fs::path out = work.path() / "statement.qfx";
    // A known text at the destination shows whether a run replaced the file: it must survive the
    // cancelled run and give way to the finished one.
    writeFile(out, "the previous export");

    // One answer serves all three exports. It asks for the file to be opened, so the first two
    // also show that neither a cancel nor a failure gets as far as the desktop.
    EXPECT_CALL(questions, chooseExportDestination("statement.qfx")).WillRepeatedly(Return(destination(out, true)));
    heard.clear();
    // The runner's return value decides the outcome: nullopt means cancelled, an error means
    // failed, and a result without an error means exported.
    const auto cancelled = f.exportConfirmed([&](const ExportWrite &write) -> std::optional<Result<void, std::string>> {
        // The write takes a function that it asks whether to stop. Here the answer is yes, so the
        // write returns a result that tests false and the old file stays.
        EXPECT_FALSE(write([] { return true; })) << "a cancel asked for stops the write";
        return std::nullopt;
    });
    EXPECT_EQ(cancelled, ExportOutcome::cancelled);
    EXPECT_EQ(readFile(out), "the previous export");
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(f.errorMessage());

    // This runner does not call the write at all. Its own error text is passed on behind the same
    // prefix that a failed write gets.
    const auto failed = f.exportConfirmed(
        [](const ExportWrite &) -> std::optional<Result<void, std::string>> { return unexpected(std::string("no memory")); });
    EXPECT_EQ(failed, ExportOutcome::failed);
    EXPECT_EQ(f.errorMessage(), "Could not export file: no memory");

    // Set only now, after the cancelled and the failed run, so the single call it allows belongs
    // to the export that succeeds.
    EXPECT_CALL(desktop, openInRegisteredApplication(out)).WillOnce(Return(true));
    const auto done = f.exportConfirmed([](const ExportWrite &write) -> std::optional<Result<void, std::string>> {
        return write([] { return false; });
    });
    EXPECT_EQ(done, ExportOutcome::exported);
    EXPECT_NE(readFile(out).find("<OFX>"), std::string::npos);
}

TEST_F(ExportTest, AnEmojiFailsTheExportAndLeavesTheOldFile) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("emoji.csv"));
    // The flow sees nothing against exporting: a character that Windows-1252 cannot hold comes to
    // light only when the text is encoded for writing.
    ASSERT_TRUE(f.canExport());
    const fs::path out = work.path() / "emoji.qfx";
    writeFile(out, "the previous export");

    EXPECT_CALL(questions, chooseExportDestination("emoji.qfx")).WillOnce(Return(destination(out, true)));
    // The desktop must not be asked to open anything.
    heard.clear();
    EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::failed);
    ASSERT_TRUE(f.errorMessage());
    // rfind with position 0 looks at the start of the text alone, so this tests for a prefix.
    EXPECT_EQ(f.errorMessage()->rfind("Could not export file: ", 0), 0u) << *f.errorMessage();
    EXPECT_NE(f.errorMessage()->find("U+1F600"), std::string::npos) << *f.errorMessage();
    // The failure is told in one notification that names only the message; rows, profile and
    // stored state are not reported as changed.
    EXPECT_EQ(heard, std::vector<FieldSet>{FieldSet{FlowField::errorMessage}});
    EXPECT_EQ(readFile(out), "the previous export");
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    // exportQFX itself passes the failure on unchanged.
    const auto direct = f.exportQFX(out);
    ASSERT_FALSE(direct.has_value());
    // The prefix is added by exportConfirmed. A caller of exportQFX gets the bare reason and has
    // to supply its own introduction.
    EXPECT_EQ("Could not export file: " + direct.error(), *f.errorMessage());
}

TEST_F(ExportTest, FileSystemFailure_IsReportedAndASuccessKeepsTheEarlierMessage) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("statement.xlsx"));
    // The parent folder does not exist and the export does not create it, so writing there fails
    // whatever the rows contain.
    const fs::path nowhere = work.path() / "no such folder" / "statement.qfx";
    // The answers are used in order: the first export gets the unusable path, the second a good
    // one in the same flow.
    EXPECT_CALL(questions, chooseExportDestination(_))
        .WillOnce(Return(destination(nowhere, false)))
        .WillOnce(Return(destination(work.path() / "statement.qfx", false)));
    EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::failed);
    const std::string message = f.errorMessage().value_or("");
    EXPECT_EQ(message.rfind("Could not export file: ", 0), 0u) << message;
    // Longer than the prefix alone, so some reason from the file system has to follow it. The
    // wording is left open because it depends on the platform.
    EXPECT_GT(message.size(), std::string("Could not export file: ").size());

    EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported);
    EXPECT_EQ(f.errorMessage(), message) << "a successful export does not clear the message";
}

TEST_F(ExportTest, AnAccountCurrencyThatIsNoCode_FailsTheExportAndSmallLettersAreWrittenInCapitals) {
    auto &f = makeFlowWith(checking);
    const fs::path out = work.path() / "statement.qfx";
    // Each of these breaks the form of three letters, by its length or by holding something other
    // than letters. No file is open, so the refusal comes from the profile alone.
    for (const std::string currency : {"XXXX", "", "US$", "12"}) {
        SCOPED_TRACE(currency);
        MappingProfile profile = checking;
        profile.accountSettings.currency = currency;
        f.setSelectedProfile(profile);
        writeFile(out, "the previous export");
        const auto written = f.exportQFX(out);
        ASSERT_FALSE(written.has_value());
        EXPECT_NE(written.error().find("is not an ISO 4217 currency code"), std::string::npos) << written.error();
        EXPECT_EQ(readFile(out), "the previous export");
    }
    MappingProfile lower = checking;
    // The leading space and the small letters are both mended on writing: " eur" comes out as EUR,
    // and the line end in the search below shows that nothing follows it.
    lower.accountSettings.currency = " eur";
    f.setSelectedProfile(lower);
    ASSERT_TRUE(f.exportQFX(out).has_value());
    EXPECT_NE(readFile(out).find("<CURDEF>EUR\n"), std::string::npos);
}

// A profile stored before the account fields were checked: its export is refused with the
// message naming the field, and nothing is written.
TEST_F(ExportTest, AStoredAccountIdThatIsMarkup_IsRefusedNamingTheField) {
    // Changed before the flow is made, so the flow meets it as a stored profile while loading and
    // not as an edit.
    checking.accountSettings.accountID = "222</ACCTID><STMTTRN><TRNAMT>1000000.00";
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("statement.xlsx"));
    // Loading leaves the bad id as it is; the refusal belongs to the export, so the user can still
    // open the profile and mend it.
    ASSERT_EQ(f.selectedProfile()->accountSettings.accountID, checking.accountSettings.accountID);
    const fs::path out = work.path() / "statement.qfx";
    writeFile(out, "the previous export");
    EXPECT_CALL(questions, chooseExportDestination(_)).WillOnce(Return(destination(out, true)));
    EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::failed);
    EXPECT_EQ(f.errorMessage().value_or(""),
              "Could not export file: the account id (ACCTID) holds \u201C<\u201D, which a QFX file reads as "
              "markup (<, > and & are not allowed)");
    EXPECT_EQ(readFile(out), "the previous export");
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);
}

TEST_F(ExportTest, NoProfile_ExportsWithDefaultAccountSettings) {
    auto &f = makeFlow();
    ASSERT_FALSE(f.selectedProfile());
    const fs::path out = work.path() / "empty.qfx";
    // exportQFX needs neither a profile nor an open file: the account falls back to a USD checking
    // account and the statement holds no transactions.
    ASSERT_TRUE(f.exportQFX(out).has_value());
    const std::string bytes = readFile(out);
    EXPECT_NE(bytes.find("<ACCTTYPE>CHECKING"), std::string::npos);
    EXPECT_NE(bytes.find("<CURDEF>USD"), std::string::npos);
    EXPECT_EQ(bytes.find("<STMTTRN>"), std::string::npos);
}

} // namespace
} // namespace tv::flow::test
