// Making and changing profiles from the command line: new, set, delete, rename, rules and
// clean-ups, the warnings on profiles read, the messages, and a whole first session from an
// export to a QFX file read back by ofxdump.
#include "cli_harness.h"

#include "support/ofxdump_reader.h"

#include <functional>

namespace {

using namespace cli_test;
using ::testing::Not;

// Drives the profile commands of the command-line program and checks exit code, output and the
// JSON they leave in the data folder. A test runs a command, then reads the stored profiles back,
// or compares a snapshot of the data folder taken before with one taken after to show that a
// refusal changed nothing. Commands share state only through that folder, so within a test they
// build on each other and their order matters. The last test follows a bank export to a QFX file
// and has ofxdump read it, so the result is judged by a separate parser.
class ProfileAuthoringTest : public CliTest {
protected:
    // A missing file counts as an empty list, so comparisons work before the first profile is
    // stored. Text that is not JSON makes parse throw; tests that damage the file therefore
    // compare dataSnapshot() instead.
    json store() const {
        const fs::path file = dataFolder / "mapping_profiles.json";
        return fs::exists(file) ? json::parse(readFile(file)) : json::array();
    }
    // Matches the name exactly, unlike the commands, which ignore case. An unknown name gives a
    // null value, and looking up a key in that gives null again, so a profile that was not stored
    // shows as a failed comparison.
    json saved(const std::string &name) const {
        for (const auto &profile : store())
            if (profile["name"] == name) return profile;
        return nullptr;
    }
    // The trailing underscore is needed because export is a C++ keyword.
    std::string export_() const { return fixture("monthly_checking.csv"); }
};

// One command of a session, what it must print and exit with, and what the store must then hold.
struct Step {
    std::vector<std::string> args;
    int exitCode;
    // This and errHas are looked for as substrings, so a step quotes just the part of the message
    // that matters.
    std::string outHas;
    std::string errHas;
    // Receives the store as read again after the command; nullptr means the step has nothing to
    // check there.
    std::function<void(const json &store)> check;
};

// The steps are one session, not separate cases: each works on the store its predecessors left.
// Adding, removing or moving a step can change the rule numbers, profile counts and mappings that
// later steps expect.
TEST_F(ProfileAuthoringTest, CommandsChangeTheStoreAsTheySay) {
    const std::string file = export_();
    // Returns a copy, with a null value for an unknown name. Both return statements must yield the
    // same type, since the lambda's return type is deduced from them.
    const auto profileNamed = [](const json &store, const std::string &name) {
        for (const auto &p : store)
            if (p["name"] == name) return p;
        return json();
    };
    const auto checking = [&](const json &s) { return profileNamed(s, "Checking"); };
    const std::vector<Step> steps{
        // Columns by header (letter case ignored) and by number; the stored JSON on stdout.
        {{"profiles", "new", "Checking", "--from", file, "--date", "posting date", "--amount", "Amount", "--payee",
          "Description", "--memo", "7", "--bank-id", "121000248", "--account-id", "000123456789", "--identifier",
          "99887766", "--account-type", "savings"},
         0, "\"columnMappings\"", "6 rows · 6 will be exported",
         [&](const json &s) {
             // An ASSERT inside a lambda leaves the lambda, not the test, so later steps still run
             // after a failure here.
             ASSERT_EQ(s.size(), 1u);
             // Column numbers on the command line count from 1 and stored keys from 0: --memo 7 is
             // stored under "6". The header "posting date" is found as "Posting Date", the second
             // column, and stored under "1".
             EXPECT_EQ(checking(s)["columnMappings"],
                       json({{"1", "date"}, {"2", "payee"}, {"3", "amount"}, {"6", "memo"}}));
             EXPECT_EQ(checking(s)["accountSettings"]["accountType"], "SAVINGS");
             EXPECT_EQ(checking(s)["fingerprints"], json::array({"99887766"}));
         }},
        {{"profiles", "new", "CHECKING"}, 2, "", "exists already", nullptr},
        {{"profiles", "new", "Other", "--payee", "Description"}, 2, "", "needs --from FILE", nullptr},
        {{"profiles", "new", "Other", "--from", file, "--payee", "Descr"}, 2, "",
         "no such column (its columns: “Details”, “Posting Date”", nullptr},
        // set: several settings at once; a small-letter currency is stored as its code.
        {{"profiles", "set", "checking", "account-currency=eur", "memo-template={Type} {Check or Slip #}",
          "account-type=CHECKING", "flip-sign=no", "decimal-mark=.", "date-order=monthFirst"},
         0, "\"EUR\"", "Updated profile “Checking”",
         [&](const json &s) {
             EXPECT_EQ(checking(s)["accountSettings"]["currency"], "EUR");
             EXPECT_EQ(checking(s)["accountSettings"]["accountType"], "CHECKING");
             // The stored form is a flat list of field code followed by its template. json::array
             // keeps it a list; a braced list of pairs would become an object.
             EXPECT_EQ(checking(s)["fieldTemplates"], json::array({"memo", "{Type} {Check or Slip #}"}));
             EXPECT_EQ(checking(s)["amountFormat"]["decimalMark"], ".");
             EXPECT_EQ(checking(s)["dateFormat"]["order"], "monthFirst");
         }},
        {{"profiles", "set", "Checking", "memo=", "identifier=1234", "identifier=5678", "account-currency=USD"}, 0, "",
         "",
         [&](const json &s) {
             // "memo=" removes the mapping, so the four columns given at creation become three.
             EXPECT_EQ(checking(s)["columnMappings"].size(), 3u);
             // A repeated identifier= adds up within one command, but together the values replace
             // what was stored before: 99887766 is gone.
             EXPECT_EQ(checking(s)["fingerprints"], json::array({"1234", "5678"}));
         }},
        {{"profiles", "set", "Checking", "bank-idd=1"}, 2, "", "the nearest is bank-id", nullptr},
        {{"profiles", "set", "Checking", "account-type=credit"}, 2, "",
         "not an account type (CHECKING, SAVINGS, MONEYMRKT, CREDITLINE", nullptr},
        {{"profiles", "set", "Checking", "account-currency=XXXX"}, 2, "", "not an ISO 4217 currency code", nullptr},
        {{"profiles", "set", "Checking", "date-order=dmy"}, 2, "", "(monthFirst, dayFirst, yearFirst)", nullptr},
        {{"profiles", "set", "Checking", "payee-template={Description"}, 2, "", "mismatched { } braces", nullptr},
        {{"profiles", "set", "Checking", "encoding=no-such-code-page"}, 2, "", "not an encoding ICU knows", nullptr},
        {{"profiles", "set", "Checking", "payee"}, 2, "", "is not KEY=VALUE", nullptr},
        {{"profiles", "set", "Nobody", "memo=2"}, 2, "", "No saved profile is named “Nobody”", nullptr},
        // Rules: conditions by header with --from, or by number; every operator form.
        {{"profiles", "rule", "add", "Checking", "--from", file, "--if", "Description contains amzn", "--set-payee",
          "Amazon"},
         0, "Added rule 1 to “Checking”", "",
         [&](const json &s) {
             // Copied rather than held by reference, because checking(s) returns a temporary that
             // ends with this statement.
             const json rule = checking(s)["renameRules"][0];
             EXPECT_EQ(rule["payeeTemplate"], "Amazon");
             EXPECT_EQ(rule["conditions"][0]["columnIndex"], 2);
             // With --from the condition stores the header text beside the zero-based index; the
             // third column has index 2.
             EXPECT_EQ(rule["conditions"][0]["headerName"], "Description");
             EXPECT_EQ(rule["conditions"][0]["op"], "contains");
             EXPECT_EQ(rule["conditions"][0]["value"], "amzn");
         }},
        {{"profiles", "rule", "add", "Checking", "--if", "4 amountBetween -50 and -10", "--if", "3 startsWith POS",
          "--set-memo", "Small card purchase", "--rule-name", "small"},
         0, "", "",
         [&](const json &s) {
             const json rule = checking(s)["renameRules"][1];
             EXPECT_EQ(rule["name"], "small");
             EXPECT_EQ(rule["conditions"][0]["op"], "amountBetween");
             // "-50 and -10" is split into the lower bound in value and the upper bound in
             // upperValue, both kept as text.
             EXPECT_EQ(rule["conditions"][0]["value"], "-50");
             EXPECT_EQ(rule["conditions"][0]["upperValue"], "-10");
             // Two --if options make two conditions of one rule, in the order given; column 3 on
             // the command line is index 2.
             EXPECT_EQ(rule["conditions"][1]["columnIndex"], 2);
         }},
        {{"profiles", "rule", "add", "Checking", "--if", "3 regex (", "--set-payee", "x"}, 2, "",
         "U_REGEX_MISMATCHED_PAREN", nullptr},
        {{"profiles", "rule", "add", "Checking", "--if", "3 has AMZN"}, 2, "",
         "contains, startsWith, equals, regex, amountEquals, amountBetween", nullptr},
        {{"profiles", "rule", "add", "Checking", "--if", "4 amountEquals twelve"}, 2, "",
         "Condition 1: amount is missing or not a number.", nullptr},
        // Bounds that do not read as amounts are refused, not read as far as they go ("0x10" as 0).
        {{"profiles", "rule", "add", "Checking", "--if", "4 amountBetween 0x10 and 0x20", "--set-payee", "x"}, 2, "",
         "Condition 1: amount is missing or not a number.\n  Condition 1: upper amount is missing or not a number.",
         nullptr},
        {{"profiles", "rule", "add", "Checking", "--if", "4 amountBetween 1e999999999 and 5", "--set-payee", "x"}, 2, "",
         "Condition 1: amount is missing or not a number.", nullptr},
        {{"profiles", "rule", "add", "Checking", "--if", "4 amountBetween -5 and " + std::string(100'000, '9'),
          "--set-payee", "x"},
         2, "", "Condition 1: upper amount is missing or not a number.", nullptr},
        {{"profiles", "rule", "add", "Checking", "--if", "4 amountEquals 12.50 USD", "--set-payee", "x"}, 2, "",
         "Condition 1: amount is missing or not a number.", nullptr},
        {{"profiles", "rule", "add", "Checking", "--from", file, "--if", "Description contains X", "--set-payee",
          "{Nope}"},
         2, "", "references unknown column 'Nope'", nullptr},
        {{"profiles", "rule", "list", "Checking"}, 0,
         "1\t\tif Description contains \"amzn\"; payee \"Amazon\"\n2\tsmall\tif column 4 amountBetween \"-50\" and \"-10\"",
         "", nullptr},
        {{"profiles", "rule", "move", "Checking", "2", "1"}, 0, "", "",
         [&](const json &s) { EXPECT_EQ(checking(s)["renameRules"][0]["name"], "small"); }},
        {{"profiles", "rule", "remove", "Checking", "3"}, 2, "", "has 2 rules, numbered from 1", nullptr},
        {{"profiles", "rule", "remove", "Checking", "1"}, 0, "", "",
         [&](const json &s) {
             // The move just before put "small" first, so removing rule 1 takes that one away and
             // leaves the rule that was added first.
             ASSERT_EQ(checking(s)["renameRules"].size(), 1u);
             EXPECT_EQ(checking(s)["renameRules"][0]["payeeTemplate"], "Amazon");
         }},
        // Clean-ups.
        {{"profiles", "cleanup", "add", "Checking", "--field", "payee", "--column", "Description", "--from", file,
          "--pattern", "^POS\\s+", "--replace", ""},
         0, "", "no payee template",
         [&](const json &s) {
             // Stored as a field code followed by an object keyed by the zero-based column, so
             // "Description" appears as "2". The doubled backslash is JSON escaping inside a raw
             // string and stands for the single one in the pattern passed above.
             EXPECT_EQ(checking(s)["columnTransforms"],
                       json::parse(R"(["payee",{"2":[{"pattern":"^POS\\s+","replacement":""}]}])"));
         }},
        {{"profiles", "cleanup", "add", "Checking", "--field", "Payee", "--column", "3", "--pattern", "x"}, 2, "",
         "not a field code (date, amount, payee, memo", nullptr},
        {{"profiles", "cleanup", "add", "Checking", "--field", "payee", "--column", "3", "--pattern", "[x"}, 2, "",
         "U_REGEX_MISSING_CLOSE_BRACKET", nullptr},
        // Rename and delete.
        {{"profiles", "new", "Savings", "--bank-id", "1", "--account-id", "2"}, 0, "", "", nullptr},
        {{"profiles", "rename", "Savings", "checking"}, 2, "", "already named “Checking”", nullptr},
        {{"profiles", "set", "Savings", "name=Checking"}, 2, "", "already named “Checking”", nullptr},
        {{"profiles", "rename", "Savings", "Holiday Savings"}, 0, "Renamed profile “Savings” to “Holiday Savings”", "",
         [&](const json &s) {
             ASSERT_EQ(s.size(), 2u);
             // The renamed profile keeps its place after "Checking"; renaming does not reorder the
             // list.
             EXPECT_EQ(s[1]["name"], "Holiday Savings");
         }},
        {{"profiles", "delete", "holiday savings"}, 0, "Deleted profile “Holiday Savings”", "",
         [&](const json &s) { EXPECT_EQ(s.size(), 1u); }},
        {{"profiles", "delete", "Holiday Savings"}, 2, "", "No saved profile", nullptr},
    };
    for (const auto &step : steps) {
        std::string shown;
        for (const auto &a : step.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // Read before each command so that a refused one can be compared with what was there.
        const json before = store();
        const Outcome r = run(step.args);
        EXPECT_EQ(r.exitCode, step.exitCode) << r.err;
        EXPECT_THAT(r.out, HasSubstr(step.outHas));
        EXPECT_THAT(r.err, HasSubstr(step.errHas));
        // Exit code 0 is the only success, so all other steps must leave the store as it was,
        // including those that fail after part of their arguments was accepted.
        if (step.exitCode != 0) {
            EXPECT_EQ(store(), before) << "a refused command changed the store";
        }
        // A step with nullptr holds an empty function, which tests as false; calling it would
        // throw.
        if (step.check) step.check(store());
    }
}

TEST_F(ProfileAuthoringTest, NewPrintsWhatItStored) {
    // Columns are given by number here, which needs no --from; a header name without a file to
    // look it up in is refused.
    const Outcome r = run({"profiles", "new", "Card", "--bank-id", "1", "--account-id", "2", "--negative-parentheses",
                           "--no-header-row", "--date", "1", "--amount", "2", "--debit-words", "Debit, Charge"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Parsing the whole of stdout also shows that nothing but the JSON is printed there, so the
    // output can be piped into another program.
    EXPECT_EQ(json::parse(r.out), saved("Card"));
    EXPECT_EQ(saved("Card")["amountFormat"]["negativeParentheses"], true);
    // The list is split at commas and the blanks around the words are dropped: "Debit, Charge"
    // becomes two words without spaces.
    EXPECT_EQ(saved("Card")["amountFormat"]["debitWords"], json::array({"Debit", "Charge"}));
    EXPECT_EQ(saved("Card")["noHeaderRow"], true);
    EXPECT_THAT(r.err, Not(HasSubstr("warning")));
}

TEST_F(ProfileAuthoringTest, ProfilesReadAreCheckedWithWarningsThatNeverBlock) {
    const json good = json::parse(readFile(fixtures / "checking_profile.json"));
    // Changes are made on a copy, because the untouched profile is imported at the end as the
    // counterexample.
    json doubtful = good;
    doubtful["name"] = "";
    // One letter short of "fieldTemplates", so it is an unknown key with a near neighbour to
    // suggest. "acountType" and "uperValue" below do the same inside nested objects.
    doubtful["fieldTemplate"] = json::array();
    // A single blank must count as empty, just like a value with no characters.
    doubtful["accountSettings"]["bankID"] = " ";
    doubtful["accountSettings"]["accountID"] = "";
    doubtful["accountSettings"]["currency"] = "usd";
    doubtful["accountSettings"]["acountType"] = "SAVINGS";
    // The first rule carries the misspelt key, the second the amounts that cannot be read. The
    // warnings count differently: a key's place is a JSON path from 0, as in renameRules[0], while
    // a rule or condition is named from 1, as in "rename rule 2, condition 1".
    doubtful["renameRules"] = json::parse(R"([{"id":"0B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10","name":"","conditions":[
        {"id":"1B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10","columnIndex":1,"headerName":"","op":"contains","value":"a",
         "upperValue":"","uperValue":""}],"payeeTemplate":"A","memoTemplate":""},
        {"id":"2B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10","name":"","conditions":[
        {"id":"3B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10","columnIndex":3,"headerName":"","op":"amountBetween",
         "value":"1e999999999","upperValue":"0x10"},
        {"id":"4B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10","columnIndex":3,"headerName":"","op":"amountEquals",
         "value":"","upperValue":""}],"payeeTemplate":"A","memoTemplate":""}])");
    // A million digits checks that the warning shortens the value to its first digits and gives
    // the length, instead of printing it whole.
    doubtful["renameRules"][1]["conditions"][1]["value"] = std::string(1'000'000, '7');
    writeFile(root / "doubtful.json", doubtful.dump());

    // The profile file comes in by two routes, a preview that uses it once and an import that
    // stores it; both must give the same warnings and still succeed.
    for (const auto &args : {std::vector<std::string>{"preview", fixture("checking_statement.csv"), "--profile-file",
                                                      (root / "doubtful.json").string()},
                             std::vector<std::string>{"profiles", "import", (root / "doubtful.json").string()}}) {
        SCOPED_TRACE(args.front());
        const Outcome r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (const char *warning :
             {"unknown key \"fieldTemplate\" is ignored; the nearest known key is \"fieldTemplates\"",
              "unknown key \"acountType\" in accountSettings is ignored; the nearest known key is \"accountType\"",
              "unknown key \"uperValue\" in renameRules[0].conditions[0] is ignored; the nearest known key is "
              "\"upperValue\"",
              "the profile's name is empty", "the bank id is empty", "the account id is empty",
              "the currency \"usd\" is not an ISO 4217 currency code; a conversion writes USD",
              "rename rule 2, condition 1: the lower amount \"1e999999999\" does not read as an amount, so the "
              "condition never matches",
              "rename rule 2, condition 1: the upper amount \"0x10\" does not read as an amount",
              "rename rule 2, condition 2: the amount \"777777777777777777777777…\" (1,000,000 characters) does "
              "not read as an amount"})
            EXPECT_THAT(r.err, HasSubstr(std::string("warning: ") + (root / "doubtful.json").string() + ": " + warning));
    }
    // A profile as written has nothing to warn of.
    writeFile(root / "good.json", good.dump());
    // Stderr must be wholly empty, which catches warnings raised on a profile that has nothing
    // wrong with it.
    EXPECT_THAT(run({"profiles", "import", (root / "good.json").string()}).err, IsEmpty());
}

TEST_F(ProfileAuthoringTest, MessagesReadNaturallyOnTheCommandLine) {
    // Codes that are not codes: the valid ones are listed.
    json wrongCode = json::parse(readFile(fixtures / "checking_profile.json"));
    // Field codes are matched with their letter case: "Date" is refused although "date" is a code.
    wrongCode["columnMappings"]["0"] = "Date";
    writeFile(root / "wrong.json", wrongCode.dump());
    Outcome r = run({"profiles", "import", (root / "wrong.json").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("\"Date\" is not a field code (date, amount, payee, memo, currency"));

    // Failures to read name the file.
    const std::string missing = (root / "missing.json").string();
    // The colon and blank after the path show that a reason follows it. The reason itself comes
    // from the system and is not compared.
    r = run({"preview", fixture("checking_statement.csv"), "--profile-file", missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("Could not read file: " + missing + ": "));

    for (const char *command : {"grid", "preview"}) {
        r = run({command, (root / "missing.csv").string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr("Could not read file: " + (root / "missing.csv").string() + ": "));
    }
    r = run({"profiles", "new", "X", "--from", (root / "missing.csv").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("Could not read file: " + (root / "missing.csv").string() + ": "));
    // The parent folder does not exist, so the failure comes from writing, and the message must
    // name the output rather than the input.
    const fs::path nowhere = root / "no such folder" / "out.qfx";
    r = run({"convert", fixture("checking_statement.csv"), "--profile-file", fixture("checking_profile.json"),
             "--exclude", "6", "-o", nowhere.string(), "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("Could not export file: " + nowhere.string() + ": "));

    r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // Just the start is compared, so a new version number does not break the test.
    EXPECT_THAT(r.out, ::testing::StartsWith("colvaro-cli "));

    r = run({"frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("Unknown command “frobnicate”"));
    EXPECT_THAT(r.err, HasSubstr("grid, preview, convert, profiles"));
    // An unknown word below "profiles rule" must list the commands of that level, not those of the
    // whole program.
    r = run({"profiles", "rule", "append"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("Unknown command “append”. The commands of colvaro-cli profiles rule are: add, list"));

    r = run({"preview", fixture("checking_statement.csv"), "--header-row", "-1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("a row number from 0"));
    // This number is 2^64 - 1, which is what -1 becomes when stored in an unsigned 64-bit value.
    // It would appear if the row number were converted before being checked.
    EXPECT_THAT(r.err, Not(HasSubstr("18446744073709551615")));

    r = run({"preview", fixture("checking_statement.csv")});
    // A missing profile does not stop a preview; the advice on stderr names the options and
    // commands to use next.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("No profile is selected"));
    EXPECT_THAT(r.err, HasSubstr("--profile NAME"));
    EXPECT_THAT(r.err, HasSubstr("colvaro-cli profiles new NAME --from FILE"));

    // The window's wording (its tabs, its checkbox) never reaches the terminal.
    importProfile("savings_profile.json");
    // An identifier= without text clears the list, which leaves the conversion below nothing to
    // compare the file with.
    r = run({"profiles", "set", "Holiday Savings", "identifier="});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path out = root / "out.qfx";
    r = run({"convert", fixture("checking_statement.csv"), "--profile", "Holiday Savings", "--exclude", "6", "-o",
             out.string()});
    // Run without --yes on purpose: the account can neither be confirmed from the file nor taken
    // as confirmed, so the export stops with 3.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.out, HasSubstr("has no account identifiers, so this file can't be checked automatically. Add some "
                                 "with colvaro-cli profiles set NAME identifier=TEXT"));
    EXPECT_THAT(r.err, HasSubstr("Check that “Holiday Savings” is the right account, then run again with --yes."));
    // Both streams are checked, since the advice is printed on stdout and the request to confirm
    // on stderr.
    for (const std::string *text : {&r.out, &r.err}) {
        EXPECT_THAT(*text, Not(HasSubstr("Mapping tab")));
        EXPECT_THAT(*text, Not(HasSubstr("I've checked")));
    }
}

TEST_F(ProfileAuthoringTest, AnAccountCurrencyThatIsNoCodeNeverReachesTheQfxFile) {
    json profile = json::parse(readFile(fixtures / "checking_profile.json"));
    // With the column mapped, the rows could bring their own currency and the account's setting
    // would not be what is tested.
    profile["columnMappings"].erase("4"); // no currency column: the rows take the account's
    const fs::path out = root / "out.qfx";
    // The second value is the code expected in the file; where there is none, the conversion must
    // be refused. "usd" is the case in between: a valid code in small letters, accepted and
    // written as "USD".
    for (const auto &[currency, written] : std::vector<std::pair<std::string, std::string>>{
             {"XXXX", ""}, {"", ""}, {"US$", ""}, {"usd", "USD"}, {"EUR", "EUR"}}) {
        SCOPED_TRACE(currency);
        profile["accountSettings"]["currency"] = currency;
        writeFile(root / "p.json", profile.dump());
        // Rewritten in each round, so a refusal is compared with known text and not with the
        // output of the round before.
        writeFile(out, "before");
        // The same rows are converted in every round. --include-exported keeps the EUR round from
        // finding nothing to export after the usd round has written them.
        const Outcome r = run({"convert", fixture("checking_statement.csv"), "--profile-file", (root / "p.json").string(),
                               "--exclude", "6", "-o", out.string(), "--yes", "--include-exported"});
        if (written.empty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_THAT(r.err, HasSubstr("Could not export file: " + out.string() + ": the account currency “" +
                                         currency + "” is not an ISO 4217 currency code"));
            EXPECT_EQ(readFile(out), "before");
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // The line end is part of the comparison, so a longer value that merely begins with
            // the code would not pass.
            EXPECT_THAT(readFile(out), HasSubstr("<CURDEF>" + written + "\n"));
        }
    }
}

// An account field that would be markup (or too long, or hold a line break) in the QFX file is
// refused wherever it is set, naming the field; a stored one is refused at export.
TEST_F(ProfileAuthoringTest, AccountFieldsThatCannotStayTextAreRefusedWhereSetAndAtExport) {
    // Written unchanged into a QFX file, this text would end the ACCTID element and begin a
    // transaction of its own, so it cannot be kept as plain text.
    const std::string injected = "222</ACCTID><STMTTRN><TRNAMT>1000000.00";
    // The same wording is expected from all the commands below, whichever route the account id
    // took.
    const std::string markup = "the account id (ACCTID) holds \u201C<\u201D, which a QFX file reads as markup";
    ASSERT_EQ(run({"profiles", "new", "Checking", "--bank-id", "121000248", "--account-id", "12"}).exitCode, 0);
    // Puts the value in a profile file, which reaches the program without passing the --account-id
    // option.
    json bad = json::parse(readFile(fixtures / "checking_profile.json"));
    bad["accountSettings"]["accountID"] = injected;
    writeFile(root / "bad.json", bad.dump());
    const std::string badFile = (root / "bad.json").string();
    const fs::path out = root / "out.qfx";
    // Taken after "Checking" has been stored, so it is the state to which all cases are compared,
    // the refused set commands included.
    const auto before = dataSnapshot();

    const struct {
        // The lengths lie one past each limit: 10 characters where a bank id may have 9, and 23
        // where an account id may have 22. The line break is expected back as a visible \n, so the
        // message stays on one line.
        std::vector<std::string> args;
        std::string errHas;
    } cases[] = {
        {{"profiles", "new", "Other", "--account-id", injected}, "--account-id " + injected + ": " + markup},
        {{"profiles", "new", "Other", "--bank-id", "1234567890"},
         "--bank-id 1234567890: the bank id (BANKID) has 10 characters; a QFX file takes at most 9"},
        {{"profiles", "set", "Checking", "account-id=" + injected}, "account-id=" + injected + ": " + markup},
        {{"profiles", "set", "Checking", "account-id=12345678901234567890123"},
         "the account id (ACCTID) has 23 characters; a QFX file takes at most 22"},
        {{"profiles", "set", "Checking", "bank-id=1\n2"}, "bank-id=1\\n2: the bank id (BANKID) holds a line break"},
        {{"profiles", "import", badFile}, "The profile in " + badFile + " cannot be used: " + markup},
        {{"preview", fixture("checking_statement.csv"), "--profile-file", badFile}, markup},
        {{"convert", fixture("checking_statement.csv"), "--profile-file", badFile, "--exclude", "6", "-o",
          out.string(), "--yes"},
         markup},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.errHas));
        EXPECT_EQ(dataSnapshot(), before);
        // The file must not even be created; checking the exit code alone would miss an empty or
        // partial output.
        EXPECT_FALSE(fs::exists(out));
    }

    // A profile stored with it (by an older version, or by hand) cannot export.
    json stored = json::parse(readFile(dataFolder / "mapping_profiles.json"));
    // Needs a name of its own, since --profile selects by name.
    bad["name"] = "Stored";
    stored.push_back(bad);
    writeFile(dataFolder / "mapping_profiles.json", stored.dump());
    const Outcome r = run({"convert", fixture("checking_statement.csv"), "--profile", "Stored", "--exclude", "6", "-o",
                           out.string(), "--yes"});
    // The profile is found and read, so this is a refused export with code 3, not the usage error
    // 2 of the cases above.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.err, HasSubstr("Export refused: " + markup));
    // The message offers the command that corrects the field, with the profile's name filled in.
    EXPECT_THAT(r.err, HasSubstr("colvaro-cli profiles set \u201CStored\u201D account-id=\u2026"));
    EXPECT_FALSE(fs::exists(out));
}

// Escape sequences in file names and cells never reach the terminal through a message: their
// control characters are shown as escapes.
TEST_F(ProfileAuthoringTest, ControlCharactersInMessagesAreShownVisibly) {
    // ESC ]0; up to BEL is the terminal sequence that sets the window title. In the literal, each
    // \x escape ends at the first character that is not a hex digit, here "]" and "n".
    const std::string escaped = "bad\x1B]0;owned\x07name.csv";
    // The same name as the messages must show it: a backslash, x and two digits as ordinary
    // characters.
    const std::string visible = "bad\\x1B]0;owned\\x07name.csv";
    // ESC [2J clears the screen. Placed in front of the date it makes the cell unreadable as a
    // date, which forces a message that quotes the cell.
    writeFile(root / "cells.csv", "Date,Description,Reference,Amount,Currency\n"
                                  "\x1B[2J03/01/2024,Shop,R,1.00,USD\n");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string errHas;
    } cases[] = {
        {{"grid", (root / escaped).string()}, 1, "Could not read file: " + (root / visible).string() + ": "},
        {{"preview", fixture("checking_statement.csv"), "--profile-file", (root / escaped).string()}, 1,
         "Could not read file: " + (root / visible).string() + ": "},
        {{"profiles", "new", "X", "--from", (root / escaped).string()}, 1, (root / visible).string()},
        {{"convert", (root / "cells.csv").string(), "--profile-file", fixture("checking_profile.json"), "-o",
          (root / "out.qfx").string(), "--yes"},
         3, "Row 1: Could not parse date '\\x1B[2J03/01/2024'"},
        {{"profiles", "show", "\x1B[31mNobody"}, 2, "No saved profile is named \u201C\\x1B[31mNobody\u201D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.errHas));
        // Finding the visible form above is not enough, because the raw character could still
        // appear elsewhere in the output.
        EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    }
}

// A profile past the counts a mapping run allows is refused where it comes in: read from a file,
// imported, or grown past them by one more rule; the store keeps what it had.
TEST_F(ProfileAuthoringTest, AProfilePastTheLimitsIsRefusedWithItsCount) {
    json profile = json::parse(readFile(fixtures / "checking_profile.json"));
    const json rule = json::parse(R"({"id":"0B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10","name":"","conditions":[
        {"id":"1B5D1C52-7A7E-4F2B-9E37-2A4C1F6D9E10","columnIndex":1,"headerName":"","op":"contains","value":"a",
         "upperValue":""}],"payeeTemplate":"A","memoTemplate":""})");
    // Emptied first so that the count is exactly the number added below, whatever rules the
    // fixture came with.
    profile["renameRules"] = json::array();
    // 1,001 is one past the limit of 1,000, the smallest count that must be refused.
    for (int i = 0; i < 1001; ++i) profile["renameRules"].push_back(rule);
    writeFile(root / "many.json", profile.dump());
    const std::string refused = "Could not use " + (root / "many.json").string() +
                                ": The profile has 1,001 rename rules; at most 1,000 are allowed.";
    for (const auto &args : {std::vector<std::string>{"preview", fixture("checking_statement.csv"), "--profile-file",
                                                      (root / "many.json").string()},
                             std::vector<std::string>{"profiles", "import", (root / "many.json").string()}}) {
        SCOPED_TRACE(args.front());
        const Outcome r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr(refused));
    }
    // Taking one away gives exactly 1,000, which must still be accepted, so both sides of the
    // limit are tested.
    profile["renameRules"].erase(profile["renameRules"].size() - 1);
    writeFile(root / "full.json", profile.dump());
    ASSERT_EQ(run({"profiles", "import", (root / "full.json").string()}).exitCode, 0);
    const auto before = dataSnapshot();
    // Adds the 1,001st rule to the stored profile. This is refused with 2 and "Not saved", whereas
    // a file that is too large ends with 1.
    const Outcome more = run({"profiles", "rule", "add", profile["name"], "--if", "2 contains b", "--set-payee", "B"});
    EXPECT_EQ(more.exitCode, 2);
    EXPECT_THAT(more.err, HasSubstr("Not saved: The profile has 1,001 rename rules; at most 1,000 are allowed."));
    EXPECT_EQ(dataSnapshot(), before);
}

TEST_F(ProfileAuthoringTest, TheStoreStaysIntactWhenACommandFails) {
    ASSERT_EQ(run({"profiles", "new", "Checking", "--bank-id", "1", "--account-id", "2"}).exitCode, 0);
    const auto before = dataSnapshot();
    // A good setting before a bad one: nothing of the command is saved.
    for (const auto &args : {std::vector<std::string>{"profiles", "set", "Checking", "bank-id=9", "account-type=x"},
                             {"profiles", "rule", "add", "Checking", "--if", "2 contains A", "--if", "2 regex ("},
                             {"profiles", "new", "Second", "--bank-id", "3", "--payee", "Description"},
                             {"profiles", "rename", "Checking", " "}}) {
        SCOPED_TRACE(args[1]);
        EXPECT_EQ(run(args).exitCode, 2);
        EXPECT_EQ(dataSnapshot(), before);
    }

    // A profile file that cannot be read is never replaced: the change is refused, the file kept.
    writeFile(dataFolder / "mapping_profiles.json", "[{\"id\": broken");
    // A snapshot, because store() would throw on this text.
    const auto damaged = dataSnapshot();
    Outcome r = run({"profiles", "set", "Checking", "bank-id=9"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr((dataFolder / "mapping_profiles.json").string()));
    EXPECT_THAT(r.err, HasSubstr("Nothing was changed"));
    // Creating a profile must fail too: treating the unreadable file as an empty list would
    // replace all the profiles in it with the new one.
    r = run({"profiles", "new", "Third"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(dataSnapshot(), damaged);
}

TEST_F(ProfileAuthoringTest, FromAnExportToAQfxFileWithoutWritingJson) {
    const std::string file = export_();
    Outcome r = run({"profiles", "new", "Everyday Checking", "--from", file, "--date", "Posting Date", "--amount",
                     "Amount", "--payee", "Description", "--memo", "Type", "--bank-id", "121000248", "--account-id",
                     "000123456789", "--identifier", "PPD ID: 99887766"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The rule tests the Description column and covers two spellings with one pattern, which is
    // why two of the six names below come out the same.
    r = run({"profiles", "rule", "add", "Everyday Checking", "--from", file, "--if", "Description regex ^(AMZN|AMAZON)",
             "--set-payee", "Amazon"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The payee template is set before the clean-up is added; adding a payee clean-up to a profile
    // without one draws a "no payee template" message.
    r = run({"profiles", "set", "Everyday Checking", "--from", file, "payee-template={Description}"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run({"profiles", "cleanup", "add", "Everyday Checking", "--from", file, "--field", "payee", "--column",
             "Description", "--pattern", "^POS\\s+", "--replace", ""});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The file's identifier picks the profile by itself, as in the window, and confirms the account.
    const fs::path out = root / "March.qfx";
    // Neither --profile nor --yes is given. Success therefore depends on the identifier "PPD ID:
    // 99887766" stored above being found in the file; it appears in the first transaction's
    // description.
    r = run({"convert", file, "-o", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Mapping profile: Everyday Checking"));
    EXPECT_THAT(r.out, HasSubstr("which belongs to this profile"));

    const auto dump = tv::test::runOfxdump(out, root / "ofxdump.err");
    // Stops the test if ofxdump could not read the file, since the fields below would then mean
    // nothing.
    ASSERT_EQ(dump.exitCode, 0) << dump.messages;
    EXPECT_FALSE(dump.hasProblems()) << dump.output << dump.messages;
    EXPECT_EQ(dump.bankID, "121000248");
    // The leading zeros must survive, so the account number has to stay text all the way through.
    EXPECT_EQ(dump.accountNumber, "000123456789");
    EXPECT_EQ(dump.currency, "USD");
    ASSERT_EQ(dump.transactions.size(), 6u);
    std::vector<std::string> names;
    for (const auto &t : dump.transactions) names.push_back(t.name);
    // ElementsAre compares number and order as well, so the transactions must come out in the
    // order of the rows.
    EXPECT_THAT(names, ::testing::ElementsAre("ACME CORP PAYROLL PPD ID: 99887766", "Amazon", "STARBUCKS #1234 SEATTLE WA",
                                              "CHECK 1042", "Amazon", "ONLINE TRANSFER TO SAV XXXXXX5521"));
    // The memo comes from the mapped Type column and is untouched by the rule, which sets just the
    // payee.
    EXPECT_EQ(dump.transactions[1].memo, "DEBIT_CARD");
    // Compared as text, so the sign and both decimals must be exact.
    EXPECT_EQ(dump.transactions[1].amount, "-23.99");
}

} // namespace
