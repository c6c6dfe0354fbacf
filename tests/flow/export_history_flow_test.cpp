// The export history as the flow uses it: rows exported before are recognised after a mapping,
// left out by default and counted, included again by the Exclude switch with their first FITIDs;
// a template change keeps them recognised; a damaged history is set aside and the export goes on.
#include "flow_test_support.h"

#include "flow/export_check.h"
#include "store/export_history.h"

#include <gtest/gtest.h>

#include <regex>
#include <variant>

namespace tv::flow::test {
namespace {

using ::testing::_;
using ::testing::HasSubstr;
using ::testing::Return;
using Status = mapping::RowDiagnostics::RowStatus;

// The columns every CSV of this suite shares; csv() puts this line first, so data row 0 is the
// first line of the rows given to it.
constexpr const char *kHeader = "Date,Payee,Amount\n";

// Runs the flow with an export history in the support folder. A test typically builds the flow,
// opens a CSV, exports it, then opens another file and looks at what is recognised.
class ExportHistoryFlowTest : public FlowTest {
protected:
    fs::path historyFile() const { return support.path() / store::ExportHistory::fileName; }

    // The profile and the remembered state go to disk before the flow is built, so that it starts
    // with the profile selected. The returned reference points into the fixture's flow member; a
    // second call replaces that flow and leaves the earlier reference dangling.
    ConversionFlowViewModel &makeHistoryFlow() {
        saveProfiles({checking});
        store::AppState state;
        state.lastProfileID = checking.id;
        saveAppState(state);
        FlowServices s = services();
        // This setting is what turns the history on; the last test of the suite runs without it.
        s.exportHistoryFile = historyFile();
        flow = std::make_unique<ConversionFlowViewModel>(support.path(), s);
        return *flow;
    }

    // The rows need their own closing newlines, since they are written as given.
    fs::path csv(const std::string &name, const std::string &rows) {
        const fs::path path = work.path() / name;
        writeFile(path, kHeader + rows);
        return path;
    }

    // Opens the file and exports what the flow offers to `out`.
    void exportTo(const fs::path &out) {
        // Answers the destination question exactly once, so every export needs its own call of
        // this helper. An export that never asks fails the test when the mock is checked.
        EXPECT_CALL(questions, chooseExportDestination(_)).WillOnce(Return(ExportDestination{out, false}));
        ASSERT_EQ(flow->exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported) << flow->errorMessage().value_or("");
    }

    // The FITIDs of a written file by NAME, in the file's order.
    static std::map<std::string, std::vector<std::string>> fitidsByName(const fs::path &qfx) {
        const std::string text = readFile(qfx);
        std::map<std::string, std::vector<std::string>> out;
        // Matches a FITID of 20 uppercase hex digits with the NAME on the very next line. If the
        // writer put another element between the two, the transaction would be missed and the
        // lookups by name would fail.
        const std::regex transaction("<FITID>([0-9A-F]{20})\n<NAME>([^\n]*)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), transaction); it != std::sregex_iterator(); ++it)
            out[(*it)[2]].push_back((*it)[1]);
        // A list is kept for each name because identical rows share it: three coffees give one key
        // with three FITIDs.
        return out;
    }

    std::size_t count(const std::string &rows) const { return std::count(rows.begin(), rows.end(), '\n'); }
};

// Books on January 9 closes one file and opens the next; that overlap is the row expected to be
// recognised, at index 0 of the February file.
const std::string january = "01/05/2024,Coffee,-4.50\n01/06/2024,Payroll,1250.00\n01/09/2024,Books,-12.00\n";
const std::string february = "01/09/2024,Books,-12.00\n02/02/2024,Rent,-900.00\n02/03/2024,Gym,-30.00\n";

TEST_F(ExportHistoryFlowTest, SameFileAgain_EveryRowExportedBefore_NothingOffered) {
    auto &f = makeHistoryFlow();
    const fs::path jan = csv("jan.csv", january);
    f.openFile(jan);
    EXPECT_EQ(f.rowSummary().exportedBefore, 0u);
    exportTo(work.path() / "jan.qfx");
    EXPECT_TRUE(fs::exists(historyFile()));

    // Opening the file again maps it afresh, and these new rows are then looked up in the history.
    f.openFile(jan);
    ASSERT_EQ(f.mappedRows().size(), 3u);
    const auto &summary = f.rowSummary();
    // A row counts in one group only: the three recognised rows are neither included nor excluded.
    EXPECT_EQ(summary.exportedBefore, 3u);
    EXPECT_EQ(summary.included, 0u);
    EXPECT_EQ(summary.excluded, 0u);
    const Status *status = f.rowStatuses().find(f.mappedRows()[0].id);
    ASSERT_NE(status, nullptr);
    // The text shows just the file name, while the disposition checked below keeps the full path.
    EXPECT_EQ(status->text(), "Exported on Jun 15, 2024 (jan.qfx)");
    ASSERT_TRUE(std::holds_alternative<Status::ExportedBefore>(status->disposition));
    EXPECT_EQ(std::get<Status::ExportedBefore>(status->disposition).exportedTo, (work.path() / "jan.qfx").string());
    EXPECT_TRUE(f.rowLeftOut(0));
    EXPECT_FALSE(f.canExport());
    // Tells this case apart from other reasons for having nothing to export.
    EXPECT_TRUE(f.everyRowExportedBefore());
}

TEST_F(ExportHistoryFlowTest, OverlappingNextMonth_OnlyTheNewRows_CountedInTheCheck) {
    auto &f = makeHistoryFlow();
    f.openFile(csv("jan.csv", january));
    exportTo(work.path() / "jan.qfx");

    f.openFile(csv("feb.csv", february));
    // Books is known, Rent and Gym are new: 1 left out and 2 included, which are also the two
    // transactions of the check.
    EXPECT_EQ(f.rowSummary().exportedBefore, 1u);
    EXPECT_EQ(f.rowSummary().included, 2u);
    EXPECT_TRUE(f.canExport());
    EXPECT_FALSE(f.everyRowExportedBefore());
    const auto check = f.makeExportCheck();
    EXPECT_EQ(check.transactionCount, 2u);
    EXPECT_EQ(check.exportedBeforeLeftOut, 1u);
    const auto rows = ExportConfirmation::summaryRows(check);
    EXPECT_EQ(rows.back().label, "Exported before");
    EXPECT_EQ(rows.back().value, "1 row left out");

    exportTo(work.path() / "feb.qfx");
    const auto written = fitidsByName(work.path() / "feb.qfx");
    EXPECT_EQ(written.count("Books"), 0u);
    EXPECT_EQ(written.count("Rent"), 1u);
    EXPECT_EQ(written.count("Gym"), 1u);
}

TEST_F(ExportHistoryFlowTest, IncludedAgain_WrittenWithItsFirstFitid) {
    auto &f = makeHistoryFlow();
    f.openFile(csv("jan.csv", january));
    exportTo(work.path() / "jan.qfx");
    const auto first = fitidsByName(work.path() / "jan.qfx");

    f.openFile(csv("feb.csv", february));
    ASSERT_TRUE(f.exportedBefore(0));
    // Switching the exclusion off overrides the history for this row, so it moves from the
    // exported group to the included one: 0 and 3 instead of 1 and 2.
    f.setRowExcluded(0, false); // the Exclude switch turned on again
    EXPECT_FALSE(f.rowLeftOut(0));
    EXPECT_EQ(f.rowSummary().exportedBefore, 0u);
    EXPECT_EQ(f.rowSummary().included, 3u);
    exportTo(work.path() / "feb.qfx");
    // Comparing the whole lists also proves that the row was written once.
    EXPECT_EQ(fitidsByName(work.path() / "feb.qfx").at("Books"), first.at("Books"));

    f.setRowExcluded(0, true); // and off: left out as exported before, not excluded by the user
    EXPECT_TRUE(f.rowLeftOut(0));
    EXPECT_TRUE(f.excludedRowIDs().empty());
}

TEST_F(ExportHistoryFlowTest, TemplateChanged_RowsStillRecognised_FirstFitidsKept_ChangeCounted) {
    auto &f = makeHistoryFlow();
    const fs::path jan = csv("jan.csv", january);
    f.openFile(jan);
    exportTo(work.path() / "jan.qfx");
    const auto first = fitidsByName(work.path() / "jan.qfx");

    MappingProfile edited = *f.selectedProfile();
    edited.fieldTemplates[QFXField::payee] = "Card {Payee}";
    // Asked before saving, with the edited copy: it counts the recorded rows whose FITID would
    // come out differently under that profile. A changed name alone, as below, affects none.
    EXPECT_EQ(f.exportedRowsWithOtherFitids(edited), 3u) << "the payee before rename rules is hashed";
    MappingProfile renamedOnly = *f.selectedProfile();
    renamedOnly.name = "Checking account";
    EXPECT_EQ(f.exportedRowsWithOtherFitids(renamedOnly), 0u);

    f.saveProfile(edited);
    f.openFile(jan);
    EXPECT_EQ(f.rowSummary().exportedBefore, 3u) << "recognised by its cells, not by its templates";
    f.includeExportedAgain();
    exportTo(work.path() / "again.qfx");
    const auto again = fitidsByName(work.path() / "again.qfx");
    // The new template shows in the written name, but the recorded FITID is used instead of one
    // computed from the new payee.
    EXPECT_EQ(again.at("Card Coffee"), first.at("Coffee"));
    EXPECT_EQ(again.at("Card Books"), first.at("Books"));
}

TEST_F(ExportHistoryFlowTest, IdenticalRows_CountedByOccurrence_NewOneNeverTakesARecordedFitid) {
    auto &f = makeHistoryFlow();
    const std::string coffee = "01/05/2024,Coffee,-4.50\n";
    f.openFile(csv("one.csv", coffee));
    exportTo(work.path() / "one.qfx");
    const std::string firstFitid = fitidsByName(work.path() / "one.qfx").at("Coffee").at(0);

    // The same coffee, and a second identical one: the first is known, the second is new.
    f.openFile(csv("two.csv", coffee + coffee));
    // The history holds one such coffee, so the first occurrence uses up that record and the
    // second is left as new.
    EXPECT_TRUE(f.exportedBefore(0));
    EXPECT_FALSE(f.exportedBefore(1));
    exportTo(work.path() / "two.qfx");
    const auto written = fitidsByName(work.path() / "two.qfx").at("Coffee");
    ASSERT_EQ(written.size(), 1u);
    // If occurrences were counted among the exported rows alone, the second coffee would get the
    // first one's FITID, and a program importing both files could drop it as a duplicate.
    EXPECT_NE(written[0], firstFitid) << "alone in its file it would hash as occurrence 0";

    // Three now: two known, with the FITIDs they were written with.
    f.openFile(csv("three.csv", coffee + coffee + coffee));
    EXPECT_EQ(f.rowSummary().exportedBefore, 2u);
    f.includeExportedAgain();
    exportTo(work.path() / "three.qfx");
    const auto all = fitidsByName(work.path() / "three.qfx").at("Coffee");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], firstFitid);
    EXPECT_EQ(all[1], written[0]);
    // The set removes repeats, so a size of three shows that the third coffee got a FITID of its
    // own.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 3u);
}

TEST_F(ExportHistoryFlowTest, DamagedHistory_SetAside_Told_ExportStillWorks) {
    // Written before the flow exists, so the flow meets a file that is not an SQLite database.
    writeFile(historyFile(), std::string(8192, 'x'));
    auto &f = makeHistoryFlow();
    const fs::path jan = csv("jan.csv", january);
    f.openFile(jan);
    ASSERT_TRUE(f.storeProblem());
    EXPECT_THAT(*f.storeProblem(), HasSubstr("export history could not be read"));
    EXPECT_THAT(*f.storeProblem(), HasSubstr("damaged-20240615-120000"));
    // The copy's suffix is the test clock's date and time, the same June 15, 2024 that the
    // exported rows show elsewhere.
    EXPECT_TRUE(fs::exists(support.path() / "export_history.sqlite.damaged-20240615-120000"));
    // With the old history set aside nothing is recognised, so all three rows are offered.
    EXPECT_EQ(f.rowSummary().included, 3u);
    exportTo(work.path() / "jan.qfx");

    f.openFile(jan);
    EXPECT_EQ(f.rowSummary().exportedBefore, 3u) << "the new history recorded the export";
}

TEST_F(ExportHistoryFlowTest, WithoutHistoryFile_NothingRecognisedNothingWritten) {
    auto &f = makeFlowWith(checking);
    const fs::path jan = csv("jan.csv", january);
    f.openFile(jan);
    exportTo(work.path() / "jan.qfx");
    f.openFile(jan);
    // The same file is offered in full a second time, as no record of the first export was kept.
    EXPECT_EQ(f.rowSummary().exportedBefore, 0u);
    EXPECT_TRUE(f.canExport());
    EXPECT_FALSE(fs::exists(historyFile()));
}

} // namespace
} // namespace tv::flow::test
