// Habits of real bank exports that once tripped a user: dates without a year, identifiers inside
// longer numbers, a header row below title lines.
#include "cli_harness.h"

namespace {

using namespace cli_test;
using ::testing::Not;

class BankHabitsTest : public CliTest {};

// The harness's clock is 1 April 2024: "December 30" is last year's, "March 15" this year's.
TEST_F(BankHabitsTest, DatesWithoutAYearTakeTheLatestYearNotAfterTodayAndSaySo) {
    writeFile(root / "card.csv", "Date,Amount,Payee\nMarch 15,-12.50,Coffee\nDecember 30,-40.00,Books\n");
    Outcome r = run({"profiles", "new", "Card", "--from", (root / "card.csv").string(), "--date", "Date", "--amount",
                     "Amount", "--payee", "Payee", "--date-pattern", "MMMM d"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"preview", (root / "card.csv").string(), "--profile", "Card"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    EXPECT_EQ(preview["rows"][0]["date"], "2024-03-15");
    EXPECT_EQ(preview["rows"][1]["date"], "2023-12-30");
    bool told = false;
    for (const auto &hint : preview["hints"])
        if (hint["code"] == "datesWithoutYear") {
            told = true;
            EXPECT_THAT(hint["message"].get<std::string>(), HasSubstr("2023 and 2024"));
        }
    EXPECT_TRUE(told) << r.out;

    // A pattern that names no day cannot be set.
    r = run({"profiles", "set", "Card", "date-pattern=MMMM yyyy"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("names no day"));
}

// Opening and closing balance lines and rows without an amount: left out by rules, counted apart,
// never an error that holds the export back, whatever their row numbers are next month.
TEST_F(BankHabitsTest, RulesThatLeaveRowsOutKeepEveryMonthsExportGoing) {
    writeFile(root / "month.csv", "Date,Description,Amount\n"
                                  "31/12/2017,Saldo iniziale,\"26.851,95\"\n"
                                  "02/01/2018,Coffee,\"-3,50\"\n"
                                  "03/01/2018,Pending card payment,\n"
                                  "04/01/2018,Books,\"-12,00\"\n"
                                  "31/01/2018,Saldo contabile,\"26.836,45\"\n");
    const std::string file = (root / "month.csv").string();
    Outcome r = run({"profiles", "new", "Conto", "--from", file, "--date", "Date", "--amount", "Amount", "--payee",
                     "Description", "--decimal-mark", ",", "--date-order", "dayFirst"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"profiles", "rule", "add", "Conto", "--if", "Description startsWith Saldo", "--skip", "--rule-name",
             "Balance lines", "--from", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("leaves the rows out of the export"));
    r = run({"profiles", "rule", "add", "Conto", "--if", "3 isEmpty", "--skip", "--rule-name", "No amount"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(run({"profiles", "rule", "add", "Conto", "--if", "3 isEmpty 5", "--skip"}).exitCode, 2);
    EXPECT_EQ(run({"profiles", "rule", "add", "Conto", "--if", "3 isEmpty", "--skip", "--set-payee", "X"}).exitCode, 2);

    r = run({"preview", file, "--profile", "Conto"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    EXPECT_EQ(preview["rows"][0]["disposition"], "leftOutByRule");
    EXPECT_EQ(preview["rows"][0]["status"], "Left out by rule \u201CBalance lines\u201D");
    EXPECT_EQ(preview["rows"][0]["rule"], "Balance lines");
    EXPECT_EQ(preview["rows"][2]["rule"], "No amount");
    EXPECT_EQ(preview["rows"][4]["disposition"], "leftOutByRule");
    EXPECT_EQ(preview["summary"]["leftOut"], 3);
    EXPECT_EQ(preview["summary"]["errors"], 0);
    EXPECT_EQ(preview["summaryLine"], "5 rows \u00B7 2 will be exported \u00B7 3 left out by rules");

    r = run({"convert", file, "--profile", "Conto", "--yes", "-o", (root / "month.qfx").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Transactions: 2"));
    const std::string qfx = readFile(root / "month.qfx");
    EXPECT_THAT(qfx, Not(HasSubstr("Saldo")));
    EXPECT_THAT(qfx, HasSubstr("<TRNAMT>-3.50"));
}

// A French bank's rows of 2 to 5 May, every one of which reads both ways, came out as 5 February
// to 5 May without a word: now a hint says how they were read.
TEST_F(BankHabitsTest, DatesThatReadBothWaysAreToldWithTheOrderUsed) {
    writeFile(root / "may.csv", "Date,Libelle,Montant\n02/05/2024,Boulangerie,-3.10\n05/05/2024,Loyer,-700\n");
    const std::string file = (root / "may.csv").string();
    // In the United States that reading is the expected one; in France it is not.
    Outcome r = run({"profiles", "new", "Compte", "--from", file, "--date", "Date", "--amount", "Montant", "--payee",
                     "Libelle"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"preview", file, "--profile", "Compte"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json preview = json::parse(r.out);
    EXPECT_FALSE(preview.contains("hints")) << r.out;
    extraEnv["LANG"] = "fr_FR.UTF-8";
    r = run({"preview", file, "--profile", "Compte"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    preview = json::parse(r.out);
    ASSERT_TRUE(preview.contains("hints")) << r.out;
    EXPECT_EQ(preview["hints"][0]["code"], "datesAmbiguous");
    EXPECT_EQ(preview["hints"][0]["row"], 1);
    EXPECT_THAT(preview["hints"][0]["message"].get<std::string>(), HasSubstr("read month first"));
    EXPECT_EQ(preview["rows"][0]["date"], "2024-02-05");

    // Once the order is set, nothing more to say.
    ASSERT_EQ(run({"profiles", "set", "Compte", "date-order=dayFirst"}).exitCode, 0);
    r = run({"preview", file, "--profile", "Compte"});
    preview = json::parse(r.out);
    EXPECT_FALSE(preview.contains("hints")) << r.out;
    EXPECT_EQ(preview["rows"][0]["date"], "2024-05-02");
}

// Pending rows a bank hides in its workbook look like any other row: a hint names them.
TEST_F(BankHabitsTest, RowsTheWorkbookHidesAreNamed) {
    const std::string file = (fixtures.parent_path() / "xlsx" / "hidden_rows.xlsx").string();
    Outcome r = run({"profiles", "new", "Card", "--from", file, "--date", "Date", "--amount", "Amount", "--payee",
                     "Description"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"preview", file, "--profile", "Card"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    ASSERT_TRUE(preview.contains("hints")) << r.out;
    EXPECT_EQ(preview["hints"][0]["code"], "hiddenRows");
    EXPECT_EQ(preview["hints"][0]["row"], 2);
    EXPECT_THAT(preview["hints"][0]["message"].get<std::string>(), HasSubstr("hides rows 2 and 4"));
    EXPECT_EQ(preview["summary"]["included"], 4); // told, not left out
}

// BillingAmountSign: "CR" for a credit, nothing for a charge.
TEST_F(BankHabitsTest, AnEmptyIndicatorCanMeanACharge) {
    writeFile(root / "card.csv", "Date,Merchant,BillingAmount,BillingAmountSign\n"
                                 "03/01/2024,Coffee,3.50,\n03/02/2024,Refund,10.00,CR\n");
    const std::string file = (root / "card.csv").string();
    Outcome r = run({"profiles", "new", "Card", "--from", file, "--date", "Date", "--amount", "BillingAmount",
                     "--payee", "Merchant", "--debit-credit-indicator", "BillingAmountSign", "--empty-indicator",
                     "debit"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["amountFormat"]["emptyIndicator"], "debit");
    r = run({"preview", file, "--profile", "Card"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json preview = json::parse(r.out);
    EXPECT_EQ(preview["rows"][0]["amount"], "-3.5");
    EXPECT_EQ(preview["rows"][1]["amount"], "10");

    EXPECT_EQ(run({"profiles", "set", "Card", "empty-indicator=charge"}).exitCode, 2);
    ASSERT_EQ(run({"profiles", "set", "Card", "empty-indicator=error"}).exitCode, 0);
    preview = json::parse(run({"preview", file, "--profile", "Card"}).out);
    EXPECT_EQ(preview["rows"][0]["error"], "Missing debit/credit indicator");
}

// An export with three title lines above its header: the header row given when the profile was
// made stays with it, as a row marked in the window does.
TEST_F(BankHabitsTest, TheHeaderRowGivenWhenMakingAProfileStaysWithIt) {
    writeFile(root / "titled.csv", "Bank statement\nAccount 1234\n\nDate,Amount,Payee\n03/01/2024,-3.50,Coffee\n"
                                   "03/02/2024,-9.00,Books\n");
    const std::string file = (root / "titled.csv").string();
    Outcome r = run({"profiles", "new", "P", "--from", file, "--header-row", "3", "--date", "Date", "--amount",
                     "Amount", "--payee", "Payee"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"preview", file, "--profile", "P"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json preview = json::parse(r.out);
    EXPECT_EQ(preview["headerRowIndex"], 3);
    EXPECT_EQ(preview["summary"]["errors"], 0);
    EXPECT_EQ(preview["summary"]["included"], 2);

    // `set` with another header row moves it.
    writeFile(root / "titled2.csv", "Bank statement\nDate,Amount,Payee\n03/01/2024,-3.50,Coffee\n");
    ASSERT_EQ(run({"profiles", "set", "P", "--from", (root / "titled2.csv").string(), "--header-row", "1",
                   "memo=Payee"}).exitCode, 0);
    preview = json::parse(run({"preview", (root / "titled2.csv").string(), "--profile", "P"}).out);
    EXPECT_EQ(preview["headerRowIndex"], 1);
    EXPECT_EQ(preview["summary"]["errors"], 0);
}

// A card statement writes no BANKID, so a card profile is not warned that it has none; a bank
// account still is. A stored pattern that names no day is told when the profile is read.
TEST_F(BankHabitsTest, WarningsOnProfilesReadFitTheAccount) {
    json card = json::parse(readFile(fixtures / "checking_profile.json"));
    card["accountSettings"]["bankID"] = "";
    card["accountSettings"]["accountType"] = "CREDITCARD";
    writeFile(root / "card.json", card.dump());
    Outcome r = run({"profiles", "import", (root / "card.json").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("bank id")));

    json checking = card;
    checking["name"] = "Other";
    checking["id"] = "2B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10";
    checking["accountSettings"]["accountType"] = "CHECKING";
    checking["dateFormat"] = {{"pattern", "MMMM yyyy"}};
    writeFile(root / "checking.json", checking.dump());
    r = run({"profiles", "import", (root / "checking.json").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("the bank id is empty"));
    EXPECT_THAT(r.err, HasSubstr("names no day"));
}

} // namespace
