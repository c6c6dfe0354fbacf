// What a window needs of the flow beyond the command line: one row's exclusion switched without
// recomputing every status, several windows saving profiles into one file, saves that fail, and a
// damaged profile file set aside once.
#include "flow_test_support.h"

#include <gtest/gtest.h>

namespace tv::flow::test {
namespace {

using mapping::RowDiagnostics;

// Finds by linear search the place in mappedRows() that holds the given source row, since
// setRowExcluded takes a position in that list and not a source row index. Gives nullopt when no
// mapped row came from that source row; callers that dereference the result directly rely on the
// row being present.
std::optional<std::size_t> positionOf(const ConversionFlowViewModel &f, std::size_t sourceRowIndex) {
    for (std::size_t i = 0; i < f.mappedRows().size(); ++i)
        if (f.mappedRows()[i].sourceRowIndex == sourceRowIndex) return i;
    return std::nullopt;
}

// ---- one row's switch

TEST_F(FlowTest, SetRowExcluded_KeptStatusesAgreeWithAFullRecomputeAfterEveryToggle) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // Data rows: 0 coffee, 1 payroll, 2 grocer, 3 broken (error), 4 café, 5 café (duplicate of 4).
    ASSERT_EQ(f.mappedRows().size(), 6u);
    (void)f.rowStatuses(); // kept from here on

    struct Step {
        std::size_t sourceRow;
        bool excluded;
    };
    // The order matters for the duplicate pair 4 and 5: 5 goes out, then 4, then 5 returns while 4
    // is still out, then 4 returns. With the starting state, the pair passes through all four
    // combinations of included and excluded.
    const Step steps[] = {{0, true}, {3, true}, {5, true}, {4, true}, {0, false}, {5, false}, {3, false}, {4, false}};
    for (const auto &step : steps) {
        SCOPED_TRACE(::testing::Message() << "row " << step.sourceRow << (step.excluded ? " excluded" : " included"));
        const auto position = positionOf(f, step.sourceRow);
        ASSERT_TRUE(position);
        // Cleared at each step so that the count of one below covers this switch alone.
        heard.clear();
        f.setRowExcluded(*position, step.excluded);
        // The expected value is worked out from the rows and the exclusion set with nothing
        // carried over, so a kept status that drifts shows at the very step that spoils it.
        EXPECT_EQ(f.rowStatuses(), RowDiagnostics::statuses(f.mappedRows(), f.excludedRowIDs()));
        EXPECT_EQ(f.rowSummary(), RowDiagnostics::summary(f.mappedRows(), f.excludedRowIDs()));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(heard[0].has(FlowField::excludedRowIDs));
        EXPECT_FALSE(heard[0].has(FlowField::mappedRows));
        // The row named is the position in mappedRows() that was passed in, which lets a listener
        // refresh a single row instead of the whole list.
        EXPECT_EQ(heard[0].onlyExclusionRow(), position);
    }
}

TEST_F(FlowTest, SetRowExcluded_IsRememberedForTheFileAndUnchangedValuesSayNothing) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    f.setRowExcluded(*positionOf(f, 1), true);
    EXPECT_EQ(appStateOnDisk().lastExcludedRowIndices, std::vector<int>{1});
    EXPECT_EQ(f.rowSummary().excluded, 1u);

    heard.clear();
    // Neither call changes anything: the first repeats the value already set, and the second uses
    // size(), one past the last valid position. Both must return without a notification.
    f.setRowExcluded(*positionOf(f, 1), true);
    f.setRowExcluded(f.mappedRows().size(), true); // past the end
    EXPECT_TRUE(heard.empty());
}

TEST_F(FlowTest, KeptStatuses_StartAfreshWithEveryMapping) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // Gives the kept statuses something to lose: if they outlived the remapping below, the
    // excluded count would stay at 1.
    f.setRowExcluded(0, true);
    EXPECT_EQ(f.rowSummary().excluded, 1u);
    f.setHeaderRowIndex(0); // remaps: new ids, no exclusions
    EXPECT_EQ(f.rowSummary(), RowDiagnostics::summary(f.mappedRows(), {}));
    EXPECT_EQ(f.rowSummary().excluded, 0u);
}

// Names the row after the fields are set, and does so for any fields, even a set without
// excludedRowIDs.
FieldSet withOnlyRow(std::initializer_list<FlowField> fields, std::size_t row) {
    FieldSet set(fields);
    set.setOnlyExclusionRow(row);
    return set;
}

// Merging takes three forms here: an empty set adopts the row of the other side, two sets naming
// row 3 keep it, and a set naming row 3 loses it when the other side names none. In the last case
// more than one row may have changed, so a single-row refresh would miss some.
TEST(FieldSetTest, OnlyExclusionRow_SurvivesAMergeOnlyWhenBothNameTheSameRow) {
    FieldSet empty;
    empty |= withOnlyRow({FlowField::excludedRowIDs}, 3);
    EXPECT_EQ(empty.onlyExclusionRow(), 3u);

    FieldSet same = withOnlyRow({FlowField::excludedRowIDs}, 3);
    same |= withOnlyRow({FlowField::appState}, 3);
    EXPECT_EQ(same.onlyExclusionRow(), 3u);

    FieldSet other = withOnlyRow({FlowField::excludedRowIDs}, 3);
    other |= FieldSet{FlowField::mappedRows};
    EXPECT_FALSE(other.onlyExclusionRow());
}

// ---- reading apart from the flow

TEST_F(FlowTest, OpenImported_AReadFailureGivesTheMessageAndNoGrid) {
    auto &f = makeFlowWith(checking);
    const auto missing = work.path() / "gone.csv";
    // The static importFile does the reading without touching the flow, and its result, failure
    // included, is handed to openImported, which turns the failure into the message.
    f.openImported(missing, ConversionFlowViewModel::importFile(missing, 1));
    ASSERT_TRUE(f.errorMessage());
    // rfind with start position 0 can match at the beginning alone, so this is a prefix test that
    // leaves the rest of the message open.
    EXPECT_EQ(f.errorMessage()->rfind("Could not read file: ", 0), 0u);
    EXPECT_EQ(f.currentGrid(), nullptr);
}

// ---- several windows on one profile file

TEST_F(FlowTest, SavesOfTwoWindows_EachKeepsWhatTheOtherSaved) {
    saveProfiles({checking});
    auto first = std::make_unique<ConversionFlowViewModel>(support.path(), services());
    auto second = std::make_unique<ConversionFlowViewModel>(support.path(), services());

    first->saveProfile(savings);
    MappingProfile third = profileNamed("Card", "");
    second->saveProfile(third); // its list is stale: it has never seen "Savings"

    const auto onDisk = profilesOnDisk();
    ASSERT_EQ(onDisk.size(), 3u);
    EXPECT_EQ(onDisk[0].id, checking.id);
    EXPECT_EQ(onDisk[1].id, savings.id);
    EXPECT_EQ(onDisk[2].id, third.id);
    EXPECT_EQ(second->profiles(), onDisk);

    // The first window follows the file when told it changed.
    std::vector<FieldSet> firstHeard;
    first->setObserver([&](const FieldSet &changed) { firstHeard.push_back(changed); });
    first->reloadProfiles();
    EXPECT_EQ(first->profiles(), onDisk);
    ASSERT_EQ(firstHeard.size(), 1u);
    EXPECT_TRUE(firstHeard[0].has(FlowField::profiles));
    first->reloadProfiles(); // nothing new
    EXPECT_EQ(firstHeard.size(), 1u);

    // A deletion in one window is not undone by a later save in the other.
    second->deleteProfile(checking);
    mapping::RenameRule rule;
    rule.id = base::Uuid::random();
    rule.name = "Any";
    first->editRenameRules({rule}); // a rule edit of its saved profile is stored at once
    EXPECT_EQ(profilesOnDisk().size(), 2u);
}

// Names are decided on the list read under the lock: a window that has not seen another's new
// profile cannot save a second one of that name.
TEST_F(FlowTest, SameNewNameInTwoWindows_TheSecondIsRefusedAndKeepsItsEdits) {
    saveProfiles({checking});
    auto first = std::make_unique<ConversionFlowViewModel>(support.path(), services());
    auto second = std::make_unique<ConversionFlowViewModel>(support.path(), services());

    first->saveProfile(profileNamed("Card", ""));
    MappingProfile late = profileNamed("card", "");
    second->saveProfile(late);

    ASSERT_TRUE(second->storeProblem());
    EXPECT_EQ(*second->storeProblem(), "Another profile is already named \u201CCard\u201D.");
    EXPECT_EQ(second->selectedProfile(), late);
    EXPECT_TRUE(second->hasUnsavedProfileChanges());
    EXPECT_EQ(second->profiles(), profilesOnDisk()) << "shows the list that refused it";
    ASSERT_EQ(profilesOnDisk().size(), 2u);
    EXPECT_EQ(profilesOnDisk()[1].name, "Card");

    // Its own profile keeps its name through later edits, even where an older file repeats it.
    MappingProfile twin = checking;
    twin.id = base::Uuid::random();
    saveProfiles({checking, twin});
    twin.accountSettings.bankID = "123";
    second->clearStoreProblem();
    second->saveProfile(twin);
    EXPECT_FALSE(second->storeProblem());
    EXPECT_EQ(profilesOnDisk()[1], twin);
}

// The remembered state on disk takes each window's one change: neither window's header row for
// its profile is lost to the other's later save.
TEST_F(FlowTest, RememberedStateOfTwoWindows_EachKeepsWhatTheOtherChanged) {
    saveProfiles({checking, savings});
    store::AppState state;
    state.lastProfileID = checking.id;
    saveAppState(state);
    auto first = std::make_unique<ConversionFlowViewModel>(support.path(), services());
    auto second = std::make_unique<ConversionFlowViewModel>(support.path(), services());

    first->setHeaderRowIndex(1);
    ASSERT_TRUE(second->selectProfile(savings.id));
    second->setHeaderRowIndex(2);

    const auto onDisk = appStateOnDisk();
    EXPECT_EQ(onDisk.headerRowOverrides.at(checking.id.toString()), 1);
    EXPECT_EQ(onDisk.headerRowOverrides.at(savings.id.toString()), 2);
    EXPECT_EQ(onDisk.lastProfileID, savings.id);
    EXPECT_EQ(first->appState().headerRowOverrides.count(savings.id.toString()), 0u)
        << "a window keeps its own state in memory";
}

TEST_F(FlowTest, FailedSave_TellsTheUserAndKeepsTheEditsUnsaved) {
    auto &f = makeFlowWith(checking);
    // A folder where the file should be: the atomic replacement cannot happen.
    std::filesystem::remove(support.path() / "mapping_profiles.json");
    std::filesystem::create_directory(support.path() / "mapping_profiles.json");

    // The copy keeps the id of Checking, so saving it counts as an edit of that profile and not as
    // a new one.
    MappingProfile edited = checking;
    edited.name = "Checking (edited)";
    heard.clear();
    f.saveProfile(edited);
    ASSERT_TRUE(f.storeProblem());
    EXPECT_EQ(f.storeProblem()->rfind("Could not save the mapping profiles: ", 0), 0u);
    // The edit lives on in the selected profile while the list below keeps the old name: the list
    // follows what reached the disk, and the difference is what counts as unsaved.
    EXPECT_EQ(f.selectedProfile(), edited);
    EXPECT_TRUE(f.hasUnsavedProfileChanges());
    EXPECT_EQ(f.profiles()[0].name, "Checking");
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back().has(FlowField::storeProblem));

    // Clearing first means that the problem seen after the deletion below must come from that
    // deletion.
    f.clearStoreProblem();
    EXPECT_FALSE(f.storeProblem());

    f.deleteProfile(savings);
    EXPECT_TRUE(f.storeProblem());
    EXPECT_EQ(f.profiles().size(), 2u) << "a deletion that was not saved did not happen";
}

TEST_F(FlowTest, DamagedProfileFile_IsSetAsideOnceWithWhereTheCopyIs) {
    // The text stops inside an object, with neither the object nor the array closed, so it cannot
    // be parsed as JSON.
    const std::string damaged = "[{\"name\": \"Checking\", ";
    writeFile(support.path() / "mapping_profiles.json", damaged);

    auto &f = makeFlow();
    ASSERT_TRUE(f.storeProblem());
    EXPECT_TRUE(f.profiles().empty());
    std::vector<std::filesystem::path> copies;
    for (const auto &entry : std::filesystem::directory_iterator(support.path()))
        if (entry.path().filename().string().rfind("mapping_profiles.json.damaged-", 0) == 0) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    // The copy must hold the same bytes, so the user can still recover profiles from it by hand.
    EXPECT_EQ(readFile(copies[0]), damaged);
    EXPECT_NE(f.storeProblem()->find(copies[0].string()), std::string::npos);

    ConversionFlowViewModel again(support.path(), services());
    EXPECT_FALSE(again.storeProblem()) << "said once";
}

// Damaged after the window read it (another program, a full disk elsewhere): the next save keeps
// the damaged bytes beside it, says where, and saves the window's list with the change.
TEST_F(FlowTest, ProfileFileDamagedWhileOpen_IsKeptBeforeTheNextSaveAndTold) {
    auto &f = makeFlowWith(checking);
    const std::string damaged = "[{\"name\": \"Somebody else's\", ";
    writeFile(support.path() / "mapping_profiles.json", damaged);

    MappingProfile card = profileNamed("Card", "");
    f.saveProfile(card);
    ASSERT_TRUE(f.storeProblem());
    std::vector<std::filesystem::path> copies;
    for (const auto &entry : std::filesystem::directory_iterator(support.path()))
        if (entry.path().filename().string().rfind("mapping_profiles.json.damaged-", 0) == 0) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), damaged);
    EXPECT_NE(f.storeProblem()->find(copies[0].string()), std::string::npos) << *f.storeProblem();
    const auto onDisk = profilesOnDisk();
    ASSERT_EQ(onDisk.size(), 3u);
    EXPECT_EQ(onDisk[2], card);
    EXPECT_EQ(f.profiles(), onDisk);
}

} // namespace
} // namespace tv::flow::test

namespace tv::flow::test {
namespace {

// ---- a header-row change the user can abandon

TEST_F(FlowTest, CancellableHeaderRow_CancelledLeavesEverythingAsItWas) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    f.setRowExcluded(0, true);
    const auto rows = f.mappedRows();
    const auto excluded = f.excludedRowIDs();
    const std::size_t header = f.headerRowIndex();
    heard.clear();

    const auto cancelled = [] { return true; };
    EXPECT_FALSE(f.setHeaderRowIndex(0, cancelled));
    EXPECT_EQ(f.headerRowIndex(), header);
    EXPECT_EQ(f.mappedRows(), rows);
    EXPECT_EQ(f.excludedRowIDs(), excluded);
    EXPECT_TRUE(heard.empty());
}

TEST_F(FlowTest, CancellableHeaderRow_NotCancelledMapsAsThePlainChange) {
    auto &plain = makeFlowWith(checking);
    plain.openFile(fixture("checking.csv"));
    plain.setHeaderRowIndex(0);
    std::vector<mapping::MappedRow::Outcome> expected;
    for (const auto &row : plain.mappedRows()) expected.push_back(row.outcome);

    auto &f = makeFlow();
    f.openFile(fixture("checking.csv"));
    f.setHeaderRowIndex(1); // the first flow left row 0 remembered for this profile
    f.setRowExcluded(0, true);
    heard.clear();
    const auto running = [] { return false; };
    EXPECT_TRUE(f.setHeaderRowIndex(0, running));
    EXPECT_EQ(f.headerRowIndex(), 0u);
    std::vector<mapping::MappedRow::Outcome> outcomes;
    for (const auto &row : f.mappedRows()) outcomes.push_back(row.outcome);
    EXPECT_EQ(outcomes, expected);
    EXPECT_TRUE(f.excludedRowIDs().empty());
    EXPECT_EQ(f.rowSummary(), mapping::RowDiagnostics::summary(f.mappedRows(), {}));
    EXPECT_EQ(appStateOnDisk().headerRowOverrides.at(checking.id.toString()), 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].has(FlowField::mappedRows));
    EXPECT_TRUE(heard[0].has(FlowField::headerRowIndex));
}

} // namespace
} // namespace tv::flow::test
