// colvaro-cli end to end: the built binary on fixtures, with its own data folder
// (XDG_DATA_HOME), a fixed time (SOURCE_DATE_EPOCH) and an English (United States) locale.
#include "cli_harness.h"

#include <algorithm>

namespace {

using namespace cli_test;

// ---- grid

TEST_F(CliTest, GridPrintsEveryRowAsReadOnePerLine) {
    // The output is compared as text, so spacing, member order and the last newline count as well
    // as the values.
    Outcome r = run({"grid", fixture("checking_statement.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, readFile(fixtures / "checking_statement.grid.json"));

    r = run({"grid", fixture("grid_cells.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, readFile(fixtures / "grid_cells.grid.json"));
    // The comparison above would also pass against a fixture that is itself broken JSON; this
    // shows that the output parses.
    EXPECT_TRUE(json::accept(r.out));
}

TEST_F(CliTest, GridOfAWorkbookListsEverySheet) {
    const Outcome r = run({"grid", (fs::path(COLVARO_FIXTURES) / "xlsx" / "openpyxl.xlsx").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json grid = json::parse(r.out);
    std::vector<std::string> names;
    for (const auto &sheet : grid["sheets"]) names.push_back(sheet["name"]);
    // The order matters to ElementsAre, and a sheet with nothing in it stays in the list with an
    // empty array of rows instead of being left out.
    EXPECT_THAT(names, ::testing::ElementsAre("Transactions", "Sparse", "Offset", "Empty"));
    EXPECT_EQ(grid["sheets"][0]["rows"][1][1], "Café Rouge");
    EXPECT_EQ(grid["sheets"][3]["rows"], json::array());
}

// A file without a header row keeps its first transaction: every row is data, the columns are
// "Column 1", "Column 2", ….
TEST_F(CliTest, NoHeaderKeepsTheFirstRow) {
    // The control run: the same file and profile without the flag map two rows, so the third row
    // further down is owed to --no-header.
    const Outcome headed = run({"preview", fixture("no_header.csv"), "--profile-file", fixture("dollar_profile.json")});
    ASSERT_EQ(headed.exitCode, 0) << headed.err;
    EXPECT_EQ(json::parse(headed.out)["rows"].size(), 2u) << "the first row taken for the header";

    const Outcome r = run({"preview", fixture("no_header.csv"), "--profile-file", fixture("dollar_profile.json"), "--no-header"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    // Null and not 0, because 0 is a real index: it would mean that the first row is the header.
    EXPECT_EQ(preview["headerRowIndex"], nullptr);
    ASSERT_EQ(preview["rows"].size(), 3u);
    EXPECT_EQ(preview["rows"][0]["payee"], "COFFEE SHOP");
    // sourceRow counts the data rows from 0. With no header taken out, the file's first line is
    // data row 0.
    EXPECT_EQ(preview["rows"][0]["sourceRow"], 0);

    json profile = json::parse(readFile(fixtures / "dollar_profile.json"));
    // The profile can ask for the same as the option. Its template then uses the made-up column
    // names, so the third row, with GROCER in column 2 and 01/07/2024 in column 1, gets the payee
    // "GROCER on 01/07/2024".
    profile["noHeaderRow"] = true;
    profile["fieldTemplates"] = json::parse(R"(["payee", "{Column 2} on {Column 1}"])");
    writeFile(root / "no_header.json", profile.dump());
    const Outcome named = run({"preview", fixture("no_header.csv"), "--profile-file", (root / "no_header.json").string()});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(json::parse(named.out)["rows"][2]["payee"], "GROCER on 01/07/2024");

    // With no profile given and none saved, the flag is a usage error, although a plain preview
    // without a profile exits 0.
    const Outcome none = run({"preview", fixture("no_header.csv"), "--no-header"});
    EXPECT_EQ(none.exitCode, 2);
}

// Central and Eastern European exports in their code pages: read right once the profile (or
// --encoding) names it; without it they are read as Windows-1252, as before.
TEST_F(CliTest, EncodingOfTheProfileReadsCodePages) {
    struct Export {
        const char *file;
        const char *encoding;
        const char *payee;
    };
    const Export exports[] = {{"windows1250_statement.csv", "windows-1250", "Zakupy \u017babka \u0141\u00f3d\u017a"},
                              {"windows1251_statement.csv", "windows-1251", "\u041f\u044f\u0442\u0451\u0440\u043e\u0447\u043a\u0430"}};
    for (const Export &e : exports) {
        SCOPED_TRACE(e.file);
        // Reading in the wrong encoding is not an error: the run succeeds and just the letters
        // differ, which is why the payee has to be compared.
        const Outcome guessed = run({"preview", fixture(e.file), "--profile-file", fixture("dollar_profile.json")});
        ASSERT_EQ(guessed.exitCode, 0) << guessed.err;
        EXPECT_NE(json::parse(guessed.out)["rows"][0]["payee"], e.payee);

        const Outcome r = run({"preview", fixture(e.file), "--profile-file", fixture("dollar_profile.json"), "--encoding", e.encoding});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(json::parse(r.out)["rows"][0]["payee"], e.payee);

        // The same name stored in the profile must have the effect of the option, this time with
        // no --encoding on the command line.
        json profile = json::parse(readFile(fixtures / "dollar_profile.json"));
        profile["encoding"] = e.encoding;
        writeFile(root / "encoded.json", profile.dump());
        const Outcome stored = run({"preview", fixture(e.file), "--profile-file", (root / "encoded.json").string()});
        ASSERT_EQ(stored.exitCode, 0) << stored.err;
        EXPECT_EQ(json::parse(stored.out)["rows"][0]["payee"], e.payee);
    }
    const Outcome unknown = run({"preview", fixture("windows1250_statement.csv"), "--profile-file", fixture("dollar_profile.json"),
                                 "--encoding", "no-such-encoding"});
    // An encoding name that is not known exits 1, like a file that cannot be read, and not 2 like
    // a wrong option.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_THAT(unknown.err, HasSubstr("The text encoding the profile names is not known."));
}

TEST_F(CliTest, PreviewHintsWhatItShouldPointOut) {
    // Row 1 reads both ways, row 2 only day first (there is no month 25) and row 3 only month
    // first (no month 26). No single order fits the file, and row 3 is the first that contradicts
    // the rows above it, so the hint names that one.
    writeFile(root / "both.csv", "Date,Description,Amount\n05/03/2021,A,-1.00\n25/03/2021,B,-2.00\n03/26/2021,C,-3.00\n");
    const Outcome r = run({"preview", (root / "both.csv").string(), "--profile-file", fixture("dollar_profile.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    ASSERT_TRUE(preview.contains("hints"));
    ASSERT_EQ(preview["hints"].size(), 1u);
    EXPECT_EQ(preview["hints"][0]["code"], "datesDisagree");
    EXPECT_EQ(preview["hints"][0]["row"], 3);
    EXPECT_THAT(preview["hints"][0]["message"].get<std::string>(),
                HasSubstr("Set the profile's date format if that is wrong (colvaro-cli profiles set NAME "
                          "date-order=dayFirst)."));
    const Outcome plain = run({"preview", fixture("no_header.csv"), "--profile-file", fixture("dollar_profile.json")});
    // When there is nothing to point out the member is missing altogether; it is not an empty
    // array.
    EXPECT_FALSE(json::parse(plain.out).contains("hints"));

    // One byte that is not UTF-8 in a UTF-8 file: told, with where it is; the UTF-8 letters stay.
    writeFile(root / "stray.csv", "Date,Description,Amount\n01/02/2024,Caf\xC3\xA9,-1.00\n01/03/2024,Caf\xE9,-2.00\n");
    const Outcome stray = run({"preview", (root / "stray.csv").string(), "--profile-file", fixture("dollar_profile.json")});
    ASSERT_EQ(stray.exitCode, 0) << stray.err;
    const json strayPreview = json::parse(stray.out);
    // The two payees come from different bytes: C3 A9 is the letter in UTF-8, and the lone E9 of
    // the next row is the same letter in Windows-1252. The stray byte must not switch the whole
    // file to the other encoding, or this first payee would turn into two wrong letters.
    EXPECT_EQ(strayPreview["rows"][0]["payee"], "Caf\u00e9");
    EXPECT_EQ(strayPreview["rows"][1]["payee"], "Caf\u00e9");
    ASSERT_EQ(strayPreview["hints"].size(), 1u);
    EXPECT_EQ(strayPreview["hints"][0]["code"], "bytesNotUtf8");
    EXPECT_EQ(strayPreview["hints"][0]["message"],
              "The file is UTF-8 except for one byte (byte 62, on line 3), which was read as Windows-1252. If the "
              "letter there looks wrong, correct it in the file.");
}

TEST_F(CliTest, SheetChosenByNameOrNumber) {
    const std::string workbook = (fs::path(COLVARO_FIXTURES) / "flow" / "statement.xlsx").string();
    // Three ways to name one sheet: its exact name, the name in other letter case, and its
    // position counted from 1. The preview answers with the name as the workbook has it, whatever
    // was typed.
    for (const char *sheet : {"Notes", "notes", "2"}) {
        SCOPED_TRACE(sheet);
        const Outcome r = run({"preview", workbook, "--profile-file", fixture("dollar_profile.json"), "--sheet", sheet});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json preview = json::parse(r.out);
        EXPECT_EQ(preview["sheet"], "Notes");
        EXPECT_EQ(preview["rows"][0]["payee"], "Not this sheet");
    }
    const Outcome grid = run({"grid", workbook, "--sheet", "2"});
    ASSERT_EQ(grid.exitCode, 0) << grid.err;
    const json sheets = json::parse(grid.out)["sheets"];
    // With --sheet the grid holds the chosen sheet alone, so it is at index 0 here although it is
    // the second in the workbook.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]["name"], "Notes");
    // The workbook has two sheets numbered 1 and 2, so 3 is past the end and 0 before the start.
    // No profile is given: the sheet is checked without one, and the message lists the names that
    // would have worked.
    for (const char *missing : {"3", "0", "Summary"}) {
        const Outcome r = run({"preview", workbook, "--sheet", missing});
        EXPECT_EQ(r.exitCode, 2) << missing;
        EXPECT_THAT(r.err, HasSubstr("no such sheet (its sheets: \u201CStatement\u201D, \u201CNotes\u201D)"));
    }
}

TEST_F(CliTest, UnreadableFileExitsOneWithTheFlowsMessage) {
    // A missing file exits 1, apart from the 2 of a wrong command line, and leaves stdout empty,
    // so a caller reading JSON from there gets no half answer.
    for (const std::string command : {"grid", "preview"}) {
        const Outcome r = run({command, (root / "missing.csv").string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, ::testing::StartsWith("Could not read file: "));
        EXPECT_THAT(r.out, IsEmpty());
    }
    // This file exists but is no workbook inside, and the failure has the same exit code and
    // opening words as a missing file.
    const Outcome r = run({"grid", (fs::path(COLVARO_FIXTURES) / "xlsx" / "not_a_zip.xlsx").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, ::testing::StartsWith("Could not read file: "));
}

// ---- preview

TEST_F(CliTest, PreviewWithAProfileFileMatchesTheWindowsPreview) {
    // Compared byte for byte with the stored preview, so a new member or a changed wording in the
    // preview calls for an update of that fixture.
    const Outcome r = run({"preview", fixture("checking_statement.csv"), "--profile-file", fixture("checking_profile.json")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, readFile(fixtures / "checking_statement.preview.json"));
}

TEST_F(CliTest, ExcludeTakesThePreviewsRowNumbers) {
    // Row 2 is the first Café Luna (sourceRow 1), row 6 the error row (sourceRow 5).
    const Outcome r = run({"preview", fixture("checking_statement.csv"), "--profile-file",
                       fixture("checking_profile.json"), "--exclude", "2,6"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    // Three ways of counting meet here. rows[] holds the rows shown, sourceRow counts data rows
    // from 0, and --exclude counts them from 1. The blank line is not shown but keeps its number,
    // so the error row is rows[4], has sourceRow 5 and is typed as 6.
    const json &rows = preview["rows"];
    EXPECT_EQ(rows[1]["sourceRow"], 1);
    EXPECT_EQ(rows[1]["status"], "Excluded by you");
    EXPECT_EQ(rows[1]["disposition"], "excludedByUser");
    // Excluding the first occurrence does not change which row is the duplicate.
    EXPECT_EQ(rows[3]["status"], "Included – duplicate of row 2");
    // An excluded error row stays an error.
    EXPECT_EQ(rows[4]["disposition"], "error");
    // Included, excluded and errors add up to the total: 4 + 1 + 1 = 6. Row 6 was excluded too but
    // stays under errors, so excluded is 1, and the duplicate is one of the 4 included rows, not a
    // group of its own.
    EXPECT_EQ(preview["summary"], json::parse(R"({"total":6,"included":4,"excluded":1,"errors":1,"duplicates":1})"));
    EXPECT_EQ(preview["summaryLine"],
              "6 rows · 4 will be exported · 1 excluded by you · 1 with errors (not exported) · 1 duplicate of an earlier row");

    // Ranges; a number the preview does not show (row 3 is the blank line) is a usage error.
    EXPECT_EQ(run({"preview", fixture("checking_statement.csv"), "--profile-file", fixture("checking_profile.json"),
                   "--exclude", "1-2,7"}).exitCode, 0);
    // One list for each way to go wrong: a blank line's number, a number below the first row, a
    // range that runs backwards, text that is no number, an empty item between commas, and a
    // number past the end.
    for (const std::string list : {"3", "0", "2-1", "x", "2,,6", "99"}) {
        const Outcome bad = run({"preview", fixture("checking_statement.csv"), "--profile-file",
                             fixture("checking_profile.json"), "--exclude", list});
        EXPECT_EQ(bad.exitCode, 2) << list;
        EXPECT_THAT(bad.err, HasSubstr("--exclude")) << list;
    }
}

TEST_F(CliTest, HeaderRowOverridesDetection) {
    // Header rows are counted from 0, unlike the row numbers of --exclude, so this names the first
    // line of the file.
    Outcome r = run({"preview", fixture("checking_statement.csv"), "--profile-file", fixture("checking_profile.json"),
                 "--header-row", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json preview = json::parse(r.out);
    EXPECT_EQ(preview["headerRowIndex"], 0);
    // The former header row is now a data row: its date cannot be read.
    EXPECT_EQ(preview["rows"][0]["sourceRow"], 0);
    EXPECT_EQ(preview["rows"][0]["error"], "Could not parse date 'Date'");
    // One row more than the 6 shown with the detected header, namely that former header.
    EXPECT_EQ(preview["rows"].size(), 7u);

    // A header row the file does not have is a usage error. It is refused even though no profile
    // is given.
    r = run({"preview", fixture("checking_statement.csv"), "--header-row", "9"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("--header-row"));
}

TEST_F(CliTest, SavedProfilesAreSelectedAsInTheWindow) {
    // The savings profile is imported first, so that the choice of the checking profile below
    // cannot come from simply taking the first one saved.
    importProfile("savings_profile.json");
    importProfile("checking_profile.json");

    // Nothing remembered: the file's identifier selects the checking profile, with the notice.
    Outcome r = run({"preview", fixture("checking_statement.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json preview = json::parse(r.out);
    EXPECT_EQ(preview["profile"], "Everyday Checking");
    EXPECT_EQ(preview["profileNotice"], "Profile set to “Everyday Checking”: this file contains …6789.");

    // A named profile (letter case ignored) wins over the automatic choice, and no notice names
    // a switch to another profile that did not hold.
    r = run({"preview", fixture("checking_statement.csv"), "--profile", "holiday SAVINGS"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    preview = json::parse(r.out);
    EXPECT_EQ(preview["profile"], "Holiday Savings");
    EXPECT_EQ(preview["profileNotice"], nullptr);
    EXPECT_EQ(preview["rows"][0]["memo"], "ACME PAYROLL"); // no memo column: the payee

    // A name that matches no saved profile is a usage error that repeats the name. It does not
    // fall back to the automatic choice.
    r = run({"preview", fixture("checking_statement.csv"), "--profile", "Nobody"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("Nobody"));

    // Without any profile there are no mapped rows.
    fs::remove_all(dataFolder);
    r = run({"preview", fixture("checking_statement.csv")});
    // Having no profile is not a failure for preview, which succeeds with a null profile and no
    // rows. Convert refuses in the same situation with exit code 3.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    preview = json::parse(r.out);
    EXPECT_EQ(preview["profile"], nullptr);
    EXPECT_EQ(preview["rows"], json::array());
    EXPECT_EQ(preview["summaryLine"], "0 rows · 0 will be exported");
}

TEST_F(CliTest, RememberedStateIsReadButNeverWritten) {
    importProfile("checking_profile.json");
    // The remembered exclusions apply to the file at this path, so the state written below holds
    // it in absolute, normalized form.
    const std::string file = fixture("checking_statement.csv");
    // The window last excluded data rows 1 and 6 of this file, with this profile.
    writeFile(dataFolder / "app_state.json",
              json{{"lastProfileID", "6F1C2A8E-3B4D-4E5F-9A0B-1C2D3E4F5A6B"},
                   {"lastExcludedFilePath", fs::absolute(file).lexically_normal().string()},
                   {"lastExcludedRowIndices", {1, 6}},
                   {"headerRowOverrides", json::object()}}
                  .dump());
    // Taken after the test has written its own state file, so that the import and that file belong
    // to the starting point and not to the changes looked for.
    const auto before = dataSnapshot();

    Outcome r = run({"preview", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    EXPECT_EQ(preview["profileNotice"], nullptr); // already the selected profile
    // The remembered indices count data rows from 0, blank line included: index 1 is rows[1], but
    // index 6 is rows[5], because the blank line at index 2 is not shown.
    EXPECT_EQ(preview["rows"][1]["disposition"], "excludedByUser");
    EXPECT_EQ(preview["rows"][5]["disposition"], "excludedByUser");
    EXPECT_EQ(preview["summary"]["excluded"], 2);

    // This 6 counts from 1 and means the error row, sourceRow 5. The 6 remembered above counts
    // from 0 and is the row after it. The statement goes outside the data folder, so it does not
    // show in the snapshot.
    r = run({"convert", file, "--exclude", "6", "-o", (root / "out.qfx").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = run({"profiles", "list"});
    // The export history is the one file a conversion writes there: what it wrote is recorded.
    auto after = dataSnapshot();
    // Erasing must remove at least one entry, which proves that the conversion recorded its
    // export. Matching part of the name also covers the extra files SQLite may keep beside its
    // database. Whatever is left has to equal the earlier snapshot exactly.
    EXPECT_EQ(std::erase_if(after, [](const auto &entry) { return entry.first.find("export_history.sqlite") != std::string::npos; }) > 0,
              true);
    EXPECT_EQ(after, before);
}

// ---- convert

TEST_F(CliTest, ConvertShowsTheCheckAndWritesTheStatement) {
    importProfile("checking_profile.json");
    const fs::path out = root / "statement.qfx";
    // No --yes is needed: the file contains the profile's identifier, which confirms the account,
    // and the one row with an error is excluded.
    const Outcome r = run({"convert", fixture("checking_statement.csv"), "--exclude", "6", "-o", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The check is compared whole, so the order of its lines counts. The account number is cut to
    // its last four digits and the total is written without trailing zeros, 1241.4 and not
    // 1241.40.
    EXPECT_EQ(r.out, "Mapping profile: Everyday Checking\n"
                     "Account: CHECKING …6789\n"
                     "Dates: Mar 1, 2024 – Mar 5, 2024\n"
                     "Transactions: 5\n"
                     "Net total: 1241.4 USD\n"
                     "File contains …6789, which belongs to this profile.\n"
                     "Exported 5 transactions to " + out.string() + "\n");
    EXPECT_EQ(readFile(out), readFile(fixtures / "checking_statement.qfx"));

    // libofx reads it back as a statement.
    const Outcome dump = run({out.string()}, "/usr/bin/ofxdump");
    EXPECT_EQ(dump.exitCode, 0) << dump.out << dump.err;
    // The library's messages are looked for in both streams, so a problem it reports while still
    // exiting with 0 fails the test too.
    EXPECT_THAT(dump.out + dump.err, ::testing::Not(HasSubstr("LibOFX ERROR")));
    // The statement carries the full account number, of which the check on the terminal shows the
    // last four digits.
    EXPECT_THAT(dump.out, HasSubstr("000123456789"));
}

TEST_F(CliTest, WorkbookDateCellsConvertAsTheirDaysWhileTheGridShowsTheSerials) {
    // The 1904 date system: 2023-10-26 is stored as 43763. Rows 5 to 8 hold numbers in formats
    // that are no dates (0.00, #,##0, 0.00" days", h:mm).
    const std::string workbook = (fs::path(COLVARO_FIXTURES) / "xlsx" / "dates_1904.xlsx").string();
    const Outcome grid = run({"grid", workbook});
    ASSERT_EQ(grid.exitCode, 0) << grid.err;
    const json rows = json::parse(grid.out)["sheets"][0]["rows"];
    EXPECT_EQ(rows[1][0], "43763");
    // The fraction is the time of day: 0.7708333 of 24 hours is 18:30. The cell is mapped to
    // 2023-10-26 below, the same day as the whole number 43763, so the time must not round it up
    // to the next day.
    EXPECT_EQ(rows[3][0], "43763.77083333334");

    const Outcome preview = run({"preview", workbook, "--profile-file", fixture("dollar_profile.json")});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;
    const json mapped = json::parse(preview.out)["rows"];
    EXPECT_EQ(mapped[0]["date"], "2023-10-26");
    EXPECT_EQ(mapped[2]["date"], "2023-10-26");
    EXPECT_EQ(mapped[3]["date"], "2024-02-29");
    // 45225 is the serial of 2023-10-26 in the 1900 date system, 1462 days more than 43763. The
    // cell's format is no date, so the number is not turned into a day but kept as text, and that
    // text does not parse as a date.
    EXPECT_EQ(mapped[4]["error"], "Could not parse date '45225'");

    const fs::path out = root / "dates.qfx";
    // The range takes out the four rows whose numbers are not dates; left in, such error rows make
    // convert refuse.
    const Outcome r = run({"convert", workbook, "--profile-file", fixture("dollar_profile.json"), "--exclude", "5-8",
                           "--yes", "-o", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Dates: Oct 26, 2023 \u2013 Feb 29, 2024\n"));
    // A day without a time is written as midnight, here on a leap day, which would show a shift of
    // one day at once.
    EXPECT_THAT(readFile(out), HasSubstr("<DTPOSTED>20240229000000"));
}

// A card export listing purchases as positive, newest first, with a running balance and one row
// missing (between the fuel and the coffee): a card statement with the true closing balance, and
// the row that does not add up told before the export, which it does not hold back.
TEST_F(CliTest, ConvertCardExportWithBalanceWritesACardStatement) {
    const fs::path out = root / "card.qfx";
    const Outcome r = run({"convert", fixture("card_statement.csv"), "--profile-file", fixture("card_profile.json"),
                           "-o", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Mapping profile: Rewards Card\n"
                     "Account: CREDITCARD …1111\n"
                     "Dates: Mar 20, 2024 – Mar 28, 2024\n"
                     "Transactions: 5\n"
                     "Net total: 387.6 USD\n"
                     "Closing balance: -115.4 USD on Mar 28, 2024\n"
                     "1 row does not add up to its balance\n"
                     "File contains …1111, which belongs to this profile.\n"
                     "Exported 5 transactions to " + out.string() + "\n");
    EXPECT_EQ(readFile(out), readFile(fixtures / "card_statement.qfx"));

    // The program is given by its full path because the harness starts it with execve, which does
    // not search PATH.
    const Outcome dump = run({out.string()}, "/usr/bin/ofxdump");
    EXPECT_EQ(dump.exitCode, 0) << dump.out << dump.err;
    EXPECT_THAT(dump.out + dump.err, ::testing::Not(HasSubstr("LibOFX ERROR")));
    EXPECT_THAT(dump.out, HasSubstr("Account type: CREDITCARD\n"));
    // The ledger balance is the closing balance of the check, shown here with two decimals:
    // -115.40 for -115.4.
    EXPECT_THAT(dump.out, HasSubstr("Ledger balance: -115.40\n"));

    // The preview says the same: the closing balance and the row, numbered as it lists rows.
    const Outcome preview =
        run({"preview", fixture("card_statement.csv"), "--profile-file", fixture("card_profile.json")});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;
    const json shown = json::parse(preview.out);
    // Five rows make four pairs of neighbours, hence 4 rows compared; the one pair with the
    // missing row between it is the one that does not add up.
    EXPECT_EQ(shown["balance"],
              json::parse(R"({"closing":"-115.4","asOf":"2024-03-28","rowsCompared":4,"rowsNotAddingUp":1})"));
    EXPECT_EQ(shown["hints"], json::parse(R"([{"code":"balanceDisagrees",
        "message":"1 row does not add up to its balance: row 3.","row":3}])"));
    // The hint counts rows from 1, so its row 3 is rows[2] here.
    EXPECT_EQ(shown["rows"][2]["payee"], "COFFEE CORNER");

    // Without the balance column: no balance anywhere, and the ledger balance of 0.00.
    json profile = json::parse(readFile(fixtures / "card_profile.json"));
    // The mappings are keyed by the column's index written as text, so "3" is the fourth column,
    // the one with the running balance.
    profile["columnMappings"].erase("3");
    writeFile(root / "no_balance.json", profile.dump());
    // The statement goes to the file written above, which is replaced without asking, so the text
    // read below comes from this run.
    const Outcome plain = run({"convert", fixture("card_statement.csv"), "--profile-file",
                               (root / "no_balance.json").string(), "-o", out.string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The search minds letter case, and lower-case "balance" occurs both in the closing balance
    // line and in the one about rows that do not add up, so neither may be printed.
    EXPECT_THAT(plain.out, ::testing::Not(HasSubstr("balance")));
    // With nothing to take a balance from, the amount is 0.00, and its date is still that of the
    // last transaction, 28 March.
    EXPECT_THAT(readFile(out), HasSubstr("<LEDGERBAL>\n<BALAMT>0.00\n<DTASOF>20240328000000\n"));
}

TEST_F(CliTest, ConvertRefusesWhileErrorRowsAreIncluded) {
    const fs::path out = root / "statement.qfx";
    // --yes is given on purpose: it answers the question about the account, but it does not let
    // rows with errors through.
    const Outcome r = run({"convert", fixture("checking_statement.csv"), "--profile-file", fixture("checking_profile.json"),
                       "-o", out.string(), "--yes"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.err, HasSubstr("Row 6: Could not parse date '31/13/2024'"));
    // The message offers the number in the form --exclude takes, counted from 1, so it can be
    // typed as it stands.
    EXPECT_THAT(r.err, HasSubstr("--exclude 6"));
    EXPECT_FALSE(fs::exists(out));

    // Convert without a profile is refused with the same code as above, and again no output file
    // appears.
    const Outcome none = run({"convert", fixture("checking_statement.csv"), "-o", out.string()});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_THAT(none.err, HasSubstr("no profile"));
    EXPECT_FALSE(fs::exists(out));
}

// Exports with their amounts written the way European and US banks write them: each converts
// with the right amounts once its profile says how they are written.
TEST_F(CliTest, AmountFormatsOfTheProfileConvertWithTheRightAmounts) {
    struct Export {
        const char *file;
        const char *profile;
        std::vector<std::string> amounts; // each TRNAMT (the statement lists them by date)
        const char *netTotal;
    };
    // The totals follow from the amounts: -827.75 + 1250.00 - 4.20 + 0.01 = 418.06, and 12.23 -
    // 3.06 - 1150.00 + 2500.50 = 1359.67. A sign read the wrong way or a misplaced decimal mark
    // would change them.
    const Export exports[] = {
        {"decimal_comma_indicator.csv", "decimal_comma_profile.json", {"-827.75", "1250.00", "-4.20", "0.01"},
         "Net total: 418.06 EUR\n"},
        {"debit_credit_columns.csv", "debit_credit_profile.json", {"12.23", "-3.06", "-1150.00", "2500.50"},
         "Net total: 1359.67 EUR\n"},
    };
    for (const Export &e : exports) {
        SCOPED_TRACE(e.file);
        const fs::path out = root / "out.qfx";
        const Outcome r = run({"convert", fixture(e.file), "--profile-file", fixture(e.profile), "-o", out.string(), "--yes"});
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr(e.netTotal));
        const std::string qfx = readFile(out);
        // The newline closes the match, so that an amount with further digits behind it does not
        // pass. The order of the amounts is not checked.
        for (const std::string &amount : e.amounts)
            EXPECT_THAT(qfx, HasSubstr("<TRNAMT>" + amount + "\n"));
    }
}

// "-$7,971.39" was silently refused as an error row with no way out: now the preview says which
// amount format reads it, and with it the file converts.
TEST_F(CliTest, PreviewSuggestsAnAmountFormatWhenAmountsCannotBeRead) {
    const Outcome plain = run({"preview", fixture("dollar_amounts.csv"), "--profile-file", fixture("dollar_profile.json")});
    // Amounts that cannot be read are reported row by row and do not make the preview fail, so the
    // exit code is 0 here.
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const json preview = json::parse(plain.out);
    EXPECT_EQ(preview["rows"][0]["error"], "Could not parse amount '-$7,971.39'");
    ASSERT_TRUE(preview.contains("amountFormatSuggestion"));
    const json &suggestion = preview["amountFormatSuggestion"];
    EXPECT_EQ(suggestion["currencySigns"], true);
    EXPECT_EQ(suggestion["negativeParentheses"], true);
    // The member is present but null: no decimal mark is proposed.
    EXPECT_EQ(suggestion["decimalMark"], nullptr);
    EXPECT_THAT(plain.err, HasSubstr("\"amountFormat\""));

    json profile = json::parse(readFile(fixtures / "dollar_profile.json"));
    // The suggestion goes into the profile unchanged, so its members must be named and shaped as
    // the profile's own amountFormat.
    profile["amountFormat"] = suggestion;
    writeFile(root / "suggested.json", profile.dump());
    const Outcome fixed = run({"preview", fixture("dollar_amounts.csv"), "--profile-file", (root / "suggested.json").string()});
    ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
    const json read = json::parse(fixed.out);
    EXPECT_EQ(read["summary"]["errors"], 0);
    EXPECT_EQ(read["rows"][0]["amount"], "-7971.39");
    EXPECT_EQ(read["rows"][1]["amount"], "6000.36");
    EXPECT_EQ(read["rows"][2]["amount"], "-4.5");
    // With the amounts readable there is nothing left to suggest, and the member is gone rather
    // than empty.
    EXPECT_FALSE(read.contains("amountFormatSuggestion"));
}

// Several banks write UTF-16 with a byte-order mark: it reads as the same statement as UTF-8.
TEST_F(CliTest, Utf16FilesWithAByteOrderMarkRead) {
    for (const char *file : {"utf16le_statement.csv", "utf16be_statement.csv"}) {
        SCOPED_TRACE(file);
        const Outcome r = run({"preview", fixture(file), "--profile-file", fixture("dollar_profile.json")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json preview = json::parse(r.out);
        ASSERT_EQ(preview["rows"].size(), 2u);
        EXPECT_EQ(preview["rows"][0]["payee"], "Caf\u00e9 \u00c9t\u00e9");
        // The euro sign is the useful letter here: U+20AC has two bytes that are not zero, so
        // reading the pairs in the wrong byte order would give a different character.
        EXPECT_EQ(preview["rows"][1]["payee"], "Zahlung M\u00fcller \u20ac");
        EXPECT_EQ(preview["rows"][1]["amount"], "1250");
    }
}

TEST_F(CliTest, ConvertNeedsYesWhenTheAccountIsNotConfirmed) {
    importProfile("checking_profile.json");
    // Both profiles must be saved: the warning below names the other profile the file belongs to,
    // which takes its identifier to be known.
    importProfile("savings_profile.json");
    const fs::path out = root / "statement.qfx";
    const std::vector<std::string> args{"convert", fixture("checking_statement.csv"), "--profile", "Holiday Savings",
                                        "--exclude", "6", "-o", out.string()};
    Outcome r = run(args);
    // The code for a refusal, not for an error. The check with its warning is on stdout, the
    // advice on how to go on is on stderr, and no file is written.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.out, HasSubstr("This file contains …6789, which belongs to profile “Everyday Checking”, not "
                                 "“Holiday Savings”. You may have picked the wrong profile.\n"));
    EXPECT_THAT(r.err, HasSubstr("If “Holiday Savings” is correct for this file, run again with --yes."));
    EXPECT_THAT(r.err, HasSubstr("--yes"));
    EXPECT_FALSE(fs::exists(out));

    // The same arguments with the confirmation added, so that flag alone accounts for the
    // different outcome.
    auto withYes = args;
    withYes.push_back("--yes");
    r = run(withYes);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The profile named on the command line is kept, though the file's identifier points to the
    // checking one.
    EXPECT_THAT(readFile(out), HasSubstr("<ACCTTYPE>SAVINGS"));
}

TEST_F(CliTest, ConvertFailureToWriteExitsOne) {
    // The missing folder is not created. The input and the account are in order, so writing is the
    // step that fails, and it exits 1 rather than with the 3 of a refusal.
    const fs::path out = root / "no such folder" / "statement.qfx";
    const Outcome r = run({"convert", fixture("checking_statement.csv"), "--profile-file", fixture("checking_profile.json"),
                       "--exclude", "6", "-o", out.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, ::testing::StartsWith("Could not export file: "));
}

TEST_F(CliTest, OpenHandsTheWrittenFileToXdgOpenAsOneArgument) {
    // A stand-in xdg-open first on PATH records its arguments.
    fs::create_directories(root / "bin");
    const fs::path log = root / "opened";
    writeFile(root / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + log.string() + "'\n");
    fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
    // The name holds a quote, spaces, a command substitution and a semicolon: a shell given this
    // path unquoted would split or run parts of it.
    const fs::path out = root / "it's $(here) ; x.qfx";
    const Outcome r = run({"convert", fixture("checking_statement.csv"), "--profile-file", fixture("checking_profile.json"),
                       "--exclude", "6", "-o", out.string(), "--yes", "--open"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The opener may still be at work when convert returns, so its log is awaited for up to 100
    // times 20 ms, 2 seconds. The shell creates the file before printf fills it, which the further
    // 50 ms allow for.
    for (int i = 0; i < 100 && !fs::exists(log); ++i) ::usleep(20'000);
    ::usleep(50'000);
    EXPECT_EQ(readFile(log), "1\n" + out.string() + "\n");
}

// ---- profiles

TEST_F(CliTest, ProfilesImportListShowExport) {
    importProfile("checking_profile.json");
    importProfile("savings_profile.json");
    Outcome r = run({"profiles", "list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The fields are separated by tabs. An ellipsis marks an account number that was cut, and 4321
    // is shown without one.
    EXPECT_EQ(r.out, "Everyday Checking\tCHECKING …6789\t1 identifier\n"
                     "Holiday Savings\tSAVINGS 4321\t1 identifier\n");

    // show: indented; export: the stored form; both give back the saved profile.
    const json saved = json::parse(readFile(fixtures / "savings_profile.json"));
    r = run({"profiles", "show", "holiday savings"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    json shown = json::parse(r.out);
    EXPECT_EQ(shown["id"], saved["id"]);
    EXPECT_EQ(shown["fieldTemplates"], json::array()); // every member written
    r = run({"profiles", "export", "Holiday Savings"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Show and export give equal values and differ in layout alone: the next check finds a single
    // newline, so the export is one line.
    EXPECT_EQ(json::parse(r.out), shown);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);

    // Same id: updated in place (keeps its position).
    json renamed = json::parse(readFile(fixtures / "checking_profile.json"));
    // The id stays the same and the name changes, which makes the import replace the saved profile
    // instead of adding one.
    renamed["name"] = "Main Checking";
    writeFile(root / "renamed.json", renamed.dump());
    r = run({"profiles", "import", (root / "renamed.json").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = run({"profiles", "list"});
    // The renamed profile is still first in the list; had it been removed and added again, it
    // would come after the savings profile.
    EXPECT_THAT(r.out, ::testing::StartsWith("Main Checking\t"));

    // A new id with a name taken by another profile is refused.
    json clash = json::parse(readFile(fixtures / "savings_profile.json"));
    clash["id"] = "11111111-2222-4333-8444-555555555555";
    // The name differs from the saved "Main Checking" in letter case alone, and that is enough to
    // count as taken.
    clash["name"] = "MAIN checking";
    writeFile(root / "clash.json", clash.dump());
    const auto before = dataSnapshot();
    r = run({"profiles", "import", (root / "clash.json").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("Main Checking"));
    EXPECT_EQ(dataSnapshot(), before);

    // Valid JSON that is not a complete profile exits 1, as unreadable input does, while the name
    // clash above and the unknown name below exit 2.
    writeFile(root / "broken.json", R"({"name":"x"})");
    r = run({"profiles", "import", (root / "broken.json").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(run({"profiles", "show", "Nobody"}).exitCode, 2);
}

// A damaged profile file is not an empty list: the commands that list or use saved profiles say
// the file cannot be read, name it and exit 1, and leave it as it is. (They said nothing and
// exited 0, or "No saved profile is named …".)
TEST_F(CliTest, DamagedProfileFileIsToldByEveryCommandThatReadsProfiles) {
    // Importing first also creates the data folder, into which the damaged files are then written.
    importProfile("checking_profile.json");
    const fs::path file = dataFolder / "mapping_profiles.json";
    struct Damage {
        const char *what;
        std::string bytes;
        std::string reason;
    };
    // The damage sits at three depths: text that does not parse, JSON of the wrong kind, and a
    // proper list with an incomplete profile in it. Each has its own reason, and the last one
    // gives the profile's position counted from 0.
    const Damage damages[] = {
        {"cut short", "[{\"id\": \"", "not JSON"},
        {"not a list", "{}", "not a JSON array"},
        {"a profile without a name", R"([{"id":"11111111-2222-4333-8444-555555555555"}])", "profile 0: "},
    };
    const std::string statement = fixture("checking_statement.csv");
    const std::vector<std::string> commands[] = {
        {"profiles", "list"},
        {"profiles", "show", "Everyday Checking"},
        {"profiles", "export", "Everyday Checking"},
        {"preview", statement, "--profile", "Everyday Checking"},
        {"convert", statement, "--profile", "Everyday Checking", "-o", (root / "out.qfx").string(), "--yes"},
    };
    for (const auto &damage : damages) {
        // Written once for each kind of damage and not before each command: the snapshot check
        // after a command proves that the next one finds the same bytes.
        writeFile(file, damage.bytes);
        const auto before = dataSnapshot();
        for (const auto &args : commands) {
            SCOPED_TRACE(std::string(damage.what) + ": " + args[0] + " " + args[1]);
            const Outcome r = run(args);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_THAT(r.err, HasSubstr("Could not read the saved profiles in " + file.string() + ": " + damage.reason));
            EXPECT_THAT(r.err, ::testing::Not(HasSubstr("No saved profile")));
            EXPECT_THAT(r.out, IsEmpty());
            EXPECT_EQ(dataSnapshot(), before);
        }
    }
    // Convert was run with --yes for each kind of damage, and that must not have got it as far as
    // writing a statement.
    EXPECT_FALSE(fs::exists(root / "out.qfx"));
}

// ---- usage

TEST_F(CliTest, UsageErrorsExitTwoAndHelpExitsZero) {
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(run({"preview"}).exitCode, 2);
    EXPECT_EQ(run({"convert", fixture("checking_statement.csv")}).exitCode, 2); // no -o
    EXPECT_EQ(run({"preview", fixture("checking_statement.csv"), "--profile", "a", "--profile-file", "b"}).exitCode, 2);
    // The -1 is taken as the option's value and refused, as no row comes before row 0.
    EXPECT_EQ(run({"preview", fixture("checking_statement.csv"), "--header-row", "-1"}).exitCode, 2);
    // Help is given even where required arguments are missing: "preview" alone exits 2 above,
    // "preview --help" exits 0. The text goes to stdout, not to stderr.
    for (const auto &args : {std::vector<std::string>{"--help"}, {"grid", "--help"},
                                                 {"preview", "--help"}, {"convert", "--help"},
                                                 {"profiles", "--help"}, {"profiles", "import", "--help"}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.exitCode, 0) << args.front();
        EXPECT_THAT(r.out, HasSubstr("Usage")) << args.front();
    }
    // The first line is the name and version, as man page generators and package checks read it.
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version is joined to the name at compile time, so COLVARO_VERSION has to be a string
    // literal. The whole output is compared: nothing may follow this line.
    EXPECT_EQ(version.out, "colvaro-cli " COLVARO_VERSION "\n");
}

} // namespace

// --guess: the mapping proposed from the file itself, with its confidences in the preview; an
// unsure proposal is refused by convert unless --yes; options given beside it win.
TEST_F(CliTest, GuessProposesTheMappingAndRefusesWhatIsUnsure) {
    writeFile(root / "first.csv", "Statement for account 12345\n"
                                  "Posting Date,Description,Amount,Balance\n"
                                  "03/25/2024,COFFEE SHOP,-4.50,995.50\n"
                                  "03/26/2024,PAYROLL ACME,\"2,500.00\",\"3,495.50\"\n"
                                  "03/27/2024,GROCERY STORE,-61.17,\"3,434.33\"\n"
                                  "Closing balance,,,\"3,434.33\"\n");
    Outcome r = run({"preview", (root / "first.csv").string(), "--guess"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json preview = json::parse(r.out);
    EXPECT_EQ(preview["headerRowIndex"], 1);
    // This refers into preview, so it must not be used after preview is assigned again further
    // down.
    const json &proposal = preview["proposal"];
    EXPECT_EQ(proposal["columns"], json({{"0", "date"}, {"1", "payee"}, {"2", "amount"}, {"3", "balance"}}));
    // The file settles its own reading: 25 to 27 can only be days, and the balances bear out the
    // signs, 995.50 + 2500.00 = 3495.50 and 3495.50 - 61.17 = 3434.33.
    EXPECT_EQ(proposal["unsure"], 0) << proposal.dump(1);
    // Summary rows are numbered as data rows from 1, so the closing balance line, fourth below the
    // header, is 4. It is left out, which leaves 3 rows included.
    EXPECT_EQ(proposal["summaryRows"], json::array({4}));
    EXPECT_EQ(preview["summary"]["included"], 3);
    for (const auto &choice : proposal["choices"]) {
        EXPECT_THAT(std::string(choice["confidence"]), ::testing::AnyOf("sure", "unsure"));
        EXPECT_FALSE(std::string(choice["reason"]).empty());
    }
    // A preview with --guess uses its proposal for that run and saves no profile.
    EXPECT_FALSE(fs::exists(dataFolder / "mapping_profiles.json"));

    // A sure proposal still leaves the account unconfirmed (it has no identifiers), as any profile would.
    r = run({"convert", (root / "first.csv").string(), "--guess", "-o", (root / "first.qfx").string()});
    // The code is the same as for an unsure mapping, so the message has to be checked to tell the
    // two refusals apart.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("proposed mapping is unsure")));
    r = run({"convert", (root / "first.csv").string(), "--guess", "--yes", "-o", (root / "first.qfx").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(readFile(root / "first.qfx"), HasSubstr("<TRNAMT>2500"));

    // Nothing tells whether 03/04 is March or April, nor whether positive amounts are charges.
    writeFile(root / "unsure.csv", "Date,Merchant,Amount\n03/04/2024,Book shop,20.00\n05/06/2024,Cinema,12.50\n");
    r = run({"preview", (root / "unsure.csv").string(), "--guess"});
    // For the preview an unsure proposal is no failure: it exits 0 and says so in a hint, and just
    // convert holds back.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    preview = json::parse(r.out);
    std::vector<std::string> codes;
    for (const auto &hint : preview["hints"]) codes.push_back(hint["code"]);
    EXPECT_THAT(codes, ::testing::Contains("proposalUnsure"));
    r = run({"convert", (root / "unsure.csv").string(), "--guess", "-o", (root / "unsure.qfx").string()});
    EXPECT_EQ(r.exitCode, 3);
    // The refusal names both open questions, the date order and the sign, and a single --yes below
    // accepts the proposal on both.
    EXPECT_THAT(r.err, HasSubstr("date format: None of the 2 dates"));
    EXPECT_THAT(r.err, HasSubstr("sign of the amounts"));
    EXPECT_FALSE(fs::exists(root / "unsure.qfx"));
    r = run({"convert", (root / "unsure.csv").string(), "--guess", "--yes", "-o", (root / "unsure.qfx").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;

    // A header row given beside --guess wins, and the columns are proposed for it.
    r = run({"preview", (root / "first.csv").string(), "--guess", "--header-row", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Row 0 is the title line, which the proposal alone had passed over in favour of row 1.
    EXPECT_EQ(json::parse(r.out)["headerRowIndex"], 0);

    r = run({"preview", (root / "first.csv").string(), "--guess", "--profile", "Any"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(CliTest, ProfilesNewGuessStoresTheProposalWithTheGivenSettings) {
    writeFile(root / "giro.csv", "Kontoauszug\n"
                                 "Buchungstag;Wertstellung;Empfänger;Verwendungszweck;Betrag;Währung\n"
                                 "01.03.2024;02.03.2024;Stadtwerke;Abschlag;-1.234,56;EUR\n"
                                 "05.03.2024;05.03.2024;Arbeitgeber GmbH;Gehalt;2.500,00;EUR\n");
    Outcome r = run({"profiles", "new", "Giro", "--from", (root / "giro.csv").string(), "--guess", "--memo", "Empfänger"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"profiles", "export", "Giro"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json profile = json::parse(r.out);
    // Columns count from 0. The given --memo puts the recipient, column 2, on the memo, so no
    // column is left as payee; the value date (1) and the purpose (3) stay unmapped.
    EXPECT_EQ(profile["columnMappings"], json({{"0", "date"}, {"2", "memo"}, {"4", "amount"}, {"5", "currency"}}));
    EXPECT_EQ(profile["amountFormat"]["decimalMark"], ",");
    // The account's currency comes from the file, where both rows say EUR.
    EXPECT_EQ(profile["accountSettings"]["currency"], "EUR");
    // The proposed header row is remembered for the profile.
    r = run({"preview", (root / "giro.csv").string(), "--profile", "Giro"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    EXPECT_EQ(preview["headerRowIndex"], 1);
    // With the comma as decimal mark the dot in "-1.234,56" separates thousands, which gives
    // -1234.56.
    EXPECT_EQ(preview["rows"][0]["amount"], "-1234.56");

    // Without --from there is no file to propose a mapping from, so this is a usage error.
    r = run({"profiles", "new", "Other", "--guess"});
    EXPECT_EQ(r.exitCode, 2);
}
