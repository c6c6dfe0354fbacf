// The export history from the command line: convert records what it wrote and leaves out rows
// exported before; --include-exported writes them with their first FITIDs; preview shows them;
// history list and forget; profiles set says how many rows an edit would give other FITIDs; ten
// conversions at once all recorded; a damaged history set aside without stopping the export.
#include "cli/cli_harness.h"

#include <regex>
#include <set>

namespace cli_test {
namespace {

// Runs the command-line program in a temporary folder and checks what a conversion remembers of
// the rows it wrote. The fixture stores a profile "Main" and two monthly CSV files that share one
// row. The tests then convert them and read the FITIDs back from the written files, or ask preview
// and the history commands what is known. State passes between commands only through the data
// folder, so the order of conversions within a test decides which rows count as exported before.
// Expected dates rest on a fixed clock, SOURCE_DATE_EPOCH.
const std::string kHeader = "Date,Payee,Amount\n";
const std::string kJanuary = "01/05/2024,Coffee,-4.50\n01/06/2024,Payroll,1250.00\n01/09/2024,Books,-12.00\n";
// The first row is the same text as the last row of kJanuary, so after January has been exported
// this file holds one known row (Books) and two new ones (Rent, Gym).
const std::string kFebruary = "01/09/2024,Books,-12.00\n02/02/2024,Rent,-900.00\n02/03/2024,Gym,-30.00\n";

// Each test begins with "Main" stored and no export made yet, so the first conversion in a test
// finds nothing to leave out.
class ExportHistoryCliTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        writeFile(root / "jan.csv", kHeader + kJanuary);
        writeFile(root / "feb.csv", kHeader + kFebruary);
        const Outcome r = run({"profiles", "new", "Main", "--from", (root / "jan.csv").string(), "--date", "Date",
                               "--amount", "Amount", "--payee", "Payee"});
        // A fatal failure here makes GoogleTest skip the test body, so a broken setup is not
        // reported as a history failure.
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // Takes file names relative to root and appends the extra options last. "Main" is created
    // without account identifiers, so --yes stands in for confirming the account; without it an
    // exit code 3 could mean the missing confirmation instead of "nothing to export".
    Outcome convert(const std::string &input, const std::string &output, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"convert", (root / input).string(), "--profile", "Main", "-o",
                                      (root / output).string(), "--yes"};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }

    // NAME to FITID of a written file.
    std::map<std::string, std::string> fitids(const std::string &output) const {
        // Kept in a named variable because the regex iterators point into this string while the
        // loop runs.
        const std::string text = readFile(root / output);
        std::map<std::string, std::string> out;
        // Matches a FITID of exactly 20 upper-case hex digits with NAME on the very next line. A
        // transaction written in another shape is not found, so the size checks on the map also
        // guard the layout. The map is keyed by NAME: of several transactions with one name, the
        // last wins.
        const std::regex transaction("<FITID>([0-9A-F]{20})\n<NAME>([^\n]*)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), transaction); it != std::sregex_iterator(); ++it)
            out[(*it)[2]] = (*it)[1];
        return out;
    }

    fs::path historyFile() const { return dataFolder / "export_history.sqlite"; }
};

TEST_F(ExportHistoryCliTest, SameFileAgain_OverlappingMonth_IncludeExported) {
    Outcome r = convert("jan.csv", "jan.qfx");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(historyFile()));
    const auto first = fitids("jan.qfx");
    ASSERT_EQ(first.size(), 3u);

    // The same file again: nothing new, the documented "nothing to export" refusal.
    writeFile(root / "again.qfx", "untouched");
    // The output exists beforehand with known text, so the comparison below shows that a refused
    // conversion neither empties nor replaces it.
    r = convert("jan.csv", "again.qfx");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.err, HasSubstr("3 rows were exported before and are left out"));
    EXPECT_THAT(r.err, HasSubstr("Nothing to export: every row of this file was exported before"));
    EXPECT_EQ(readFile(root / "again.qfx"), "untouched");

    // The next month overlaps by one row: only the two new ones are written.
    r = convert("feb.csv", "feb.qfx");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One row takes the singular wording, where the January repeat above had "3 rows were".
    EXPECT_THAT(r.err, HasSubstr("1 row was exported before and is left out"));
    EXPECT_THAT(r.out, HasSubstr("Transactions: 2\n"));
    EXPECT_THAT(r.out, HasSubstr("Exported before: 1 row left out\n"));
    const auto february = fitids("feb.qfx");
    EXPECT_EQ(february.size(), 2u);
    EXPECT_EQ(february.count("Books"), 0u);

    // Everything again, with the FITIDs first given.
    r = convert("jan.csv", "all.qfx", {"--include-exported"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Compares whole maps, so names, number of transactions and FITIDs must all match the first
    // export.
    EXPECT_EQ(fitids("all.qfx"), first);
    r = convert("feb.csv", "all-feb.qfx", {"--include-exported"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The known FITIDs come from two different exports: Books was left out of feb.qfx and keeps
    // the one from jan.qfx, while Rent and Gym keep theirs from feb.qfx.
    const auto again = fitids("all-feb.qfx");
    EXPECT_EQ(again.at("Books"), first.at("Books"));
    EXPECT_EQ(again.at("Rent"), february.at("Rent"));
    EXPECT_EQ(again.at("Gym"), february.at("Gym"));
}

TEST_F(ExportHistoryCliTest, PreviewCarriesExportedBefore) {
    ASSERT_EQ(convert("jan.csv", "jan.qfx").exitCode, 0);
    const Outcome r = run({"preview", (root / "feb.csv").string(), "--profile", "Main"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    // Row 0 is Books, the row that both months share.
    const json &books = preview["rows"][0];
    EXPECT_EQ(books["disposition"], "exportedBefore");
    EXPECT_EQ(books["exportedOn"], "2024-04-01"); // SOURCE_DATE_EPOCH
    EXPECT_EQ(books["exportedTo"], (root / "jan.qfx").string());
    // The status shows just the file name, while exportedTo above carries the full path.
    EXPECT_EQ(books["status"], "Exported on Apr 1, 2024 (jan.qfx)");
    EXPECT_EQ(preview["rows"][1]["disposition"], "included");
    // A row not exported before lacks the key altogether; it is not present with a null value.
    EXPECT_FALSE(preview["rows"][1].contains("exportedOn"));
    EXPECT_EQ(preview["summary"]["exportedBefore"], 1);
    EXPECT_EQ(preview["summary"]["included"], 2);
    EXPECT_THAT(preview["summaryLine"].get<std::string>(), HasSubstr("1 exported before"));
}

TEST_F(ExportHistoryCliTest, HistoryListAndForget) {
    Outcome r = run({"history", "list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.err, HasSubstr("No exports recorded."));
    ASSERT_EQ(convert("jan.csv", "jan.qfx").exitCode, 0);
    ASSERT_EQ(convert("feb.csv", "feb.qfx").exitCode, 0);

    // The profile is stored as "Main"; the small letter checks that the filter ignores case.
    r = run({"history", "list", "--profile", "main"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both exports carry the same fixed time, so the listing must keep them in the order they were
    // made. February counts 2 transactions, not 3, because its Books row was left out.
    EXPECT_EQ(r.out, "2024-04-01 19:33 UTC\tMain\t3 transactions\t" + (root / "jan.qfx").string() + "\n" +
                         "2024-04-01 19:33 UTC\tMain\t2 transactions\t" + (root / "feb.qfx").string() + "\n");

    // Exports made before a day that precedes them all: none goes.
    r = run({"history", "forget", "--profile", "Main", "--before", "2024-04-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Forgot 0 exports of \u201CMain\u201D before 2024-04-01.\n");
    // The day given is itself excluded: exports made on 2024-04-01 survive "before 2024-04-01"
    // above and go with "before 2024-04-02".
    r = run({"history", "forget", "--profile", "Main", "--before", "2024-04-02"});
    EXPECT_EQ(r.out, "Forgot 2 exports of \u201CMain\u201D before 2024-04-02.\n");
    r = run({"history", "list"});
    EXPECT_THAT(r.err, HasSubstr("No exports recorded."));
    // Forgotten rows are new again.
    r = convert("jan.csv", "jan2.qfx");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Transactions: 3\n"));

    // A date that cannot be read, an unknown profile and a missing --profile are all usage errors.
    // The last argument differs in each case, so it serves as the trace label.
    for (const auto &[args, code] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"history", "forget", "--profile", "Main", "--before", "April"}, 2},
             {{"history", "forget", "--profile", "Nobody"}, 2},
             {{"history", "forget"}, 2}}) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run(args).exitCode, code);
    }
}

TEST_F(ExportHistoryCliTest, TemplateChange_Warned_RowsStillRecognised_FirstFitidsKept) {
    ASSERT_EQ(convert("jan.csv", "jan.qfx").exitCode, 0);
    const auto first = fitids("jan.qfx");
    // --from names the file whose rows are compared with the history. The new template turns
    // "Coffee" into "Card Coffee", which would change the FITID computed for that row.
    Outcome r = run({"profiles", "set", "Main", "payee-template=Card {Payee}", "--from", (root / "jan.csv").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("3 rows of " + (root / "jan.csv").string() +
                                 " were exported before and would get other FITIDs with this change"));
    // A change that leaves the FITIDs alone says nothing of them.
    r = run({"profiles", "set", "Main", "bank-id=021000021", "--from", (root / "jan.csv").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("other FITIDs")));

    r = convert("jan.csv", "again.qfx");
    // Recognition must therefore not depend on the payee text that the template produces.
    EXPECT_EQ(r.exitCode, 3) << "still recognised after the template change";
    r = convert("jan.csv", "again.qfx", {"--include-exported"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto again = fitids("again.qfx");
    // The names differ between the two maps because of the template; the FITIDs must not, since an
    // exported row keeps the one it was first given.
    EXPECT_EQ(again.at("Card Coffee"), first.at("Coffee"));
    EXPECT_EQ(again.at("Card Payroll"), first.at("Payroll"));
    EXPECT_EQ(again.at("Card Books"), first.at("Books"));
}

TEST_F(ExportHistoryCliTest, IdenticalRows_EachRecognisedByItsOccurrence) {
    const std::string coffee = "01/05/2024,Coffee,-4.50\n";
    writeFile(root / "two.csv", kHeader + coffee + coffee);
    writeFile(root / "three.csv", kHeader + coffee + coffee + coffee);
    ASSERT_EQ(convert("two.csv", "two.qfx").exitCode, 0);
    // Two of the three equal rows match the two recorded ones, and the third counts as new: 3 - 2
    // = 1 transaction.
    const Outcome r = convert("three.csv", "three.qfx");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("2 rows were exported before"));
    EXPECT_THAT(r.out, HasSubstr("Transactions: 1\n"));
    // All names here are "Coffee", so fitids() would fold them into one entry; a set of the bare
    // FITIDs keeps them apart. Two files with 2 + 1 transactions must give 3 values; a reused
    // FITID would leave 2.
    std::set<std::string> all;
    for (const char *file : {"two.qfx", "three.qfx"}) {
        const std::string text = readFile(root / file);
        const std::regex fitid("<FITID>([0-9A-F]{20})");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), fitid); it != std::sregex_iterator(); ++it)
            all.insert((*it)[1]);
    }
    EXPECT_EQ(all.size(), 3u) << "three coffees, three FITIDs";
}

TEST_F(ExportHistoryCliTest, TenConversionsAtOnce_EveryRowRecorded) {
    constexpr int kProcesses = 10;
    constexpr int kRows = 200;
    std::vector<std::string> env{"LANG=en_US.UTF-8", "HOME=" + (root / "home").string(),
                                 "XDG_DATA_HOME=" + (root / "data").string(), "SOURCE_DATE_EPOCH=1712000000"};
    // execve takes arrays of pointers ending in a null pointer. These point into the strings of
    // env, which must stay unchanged until the last child has started.
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string everything = kHeader;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        std::string rows = kHeader;
        for (int i = 0; i < kRows; ++i) {
            // Payee "Shop p-i" makes all rows distinct, so none is matched as a repeat of another.
            // The day runs from 1 to 28 and starts again: i = 27 gives 03/28 and i = 28 gives
            // 03/1. Amounts go from -1.25 to -200.25.
            const std::string row = "03/" + std::to_string(1 + i % 28) + "/2024,Shop " + std::to_string(p) + "-" +
                                    std::to_string(i) + ",-" + std::to_string(i + 1) + ".25\n";
            rows += row;
            // Gathers the rows of all parts under a single header, for the preview at the end.
            everything += row;
        }
        const fs::path input = root / ("part" + std::to_string(p) + ".csv");
        writeFile(input, rows);
        std::vector<std::string> args{COLVARO_CLI, "convert", input.string(), "--profile", "Main", "-o",
                                      (root / ("part" + std::to_string(p) + ".qfx")).string(), "--yes"};
        // Built before fork, so the child has little left to do but redirect its output and call
        // execve.
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string err = (root / ("part" + std::to_string(p) + ".err")).string();
        const pid_t pid = fork();
        // The child sends stderr to its own file and drops stdout. Its _exit is reached only if
        // execve fails; without it the child would go on through this loop as a second copy of the
        // test.
        if (pid == 0) {
            const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // Waiting starts after the whole loop, so the conversions can overlap.
        children.push_back(pid);
    }
    for (std::size_t p = 0; p < children.size(); ++p) {
        int status = 0;
        ::waitpid(children[p], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << readFile(root / ("part" + std::to_string(p) + ".err"));
        // Exit code 0 is not enough: an export can succeed while the history has a problem, which
        // is then told on stderr.
        EXPECT_THAT(readFile(root / ("part" + std::to_string(p) + ".err")), Not(HasSubstr("export history")))
            << "nothing went unrecorded";
    }
    Outcome r = run({"history", "list"});
    // The list prints one line per export, so ten line ends mean ten recorded conversions.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kProcesses) << r.out << r.err;
    // Every row of every part is known.
    writeFile(root / "all.csv", everything);
    r = run({"preview", (root / "all.csv").string(), "--profile", "Main"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json preview = json::parse(r.out);
    // 10 parts of 200 rows make 2,000 known rows, and none may be left as new.
    EXPECT_EQ(preview["summary"]["exportedBefore"], kProcesses * kRows);
    EXPECT_EQ(preview["summary"]["included"], 0);
}

TEST_F(ExportHistoryCliTest, DamagedHistory_SetAsideTold_ExportStillWritten) {
    fs::create_directories(dataFolder);
    writeFile(historyFile(), "this is no database, but a history damaged beyond reading" + std::string(4096, '\x7f'));
    Outcome r = convert("jan.csv", "jan.qfx");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("The export history could not be read"));
    // The suffix is the fixed clock again, 2024-04-01 at 19:33:20 UTC, which makes the name of the
    // set-aside file predictable.
    EXPECT_THAT(r.err, HasSubstr("export_history.sqlite.damaged-20240401-193320"));
    EXPECT_TRUE(fs::exists(dataFolder / "export_history.sqlite.damaged-20240401-193320"));
    EXPECT_EQ(fitids("jan.qfx").size(), 3u);
    // The new history recorded it.
    r = convert("jan.csv", "again.qfx");
    // Being refused as "nothing to export" proves that the previous conversion was recorded in a
    // fresh history after the damaged one was moved away.
    EXPECT_EQ(r.exitCode, 3);
}

} // namespace
} // namespace cli_test
