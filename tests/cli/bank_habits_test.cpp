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
