// Choosing, saving, updating and deleting profiles, and what may be exported.
#include "flow_test_support.h"

#include "flow/profile_session.h"
#include "store/settings_store.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tv::flow::test {
namespace {

using ::testing::Return;

// Drives a conversion flow through choosing, saving, updating, deleting and exporting, and checks
// each step where it shows: in the flow's own state, in the files read back from the support
// folder, and in the change notices gathered in `heard`. Row ids serve as the remap detector: a
// remap gives rows new ids, so an equal id list means the rows were left alone. Snapshots of ids,
// state or file text are therefore taken right before the call being tested, after any setup that
// remaps. One test drives ProfileSession directly, without the flow around it.
std::vector<base::Uuid> rowIDs(const ConversionFlowViewModel &f) {
    std::vector<base::Uuid> ids;
    for (const auto &row : f.mappedRows()) ids.push_back(row.id);
    return ids;
}

// Takes the profile by value and keeps its id, so the result counts as an edit of the same profile
// and not as a new one.
MappingProfile renamed(MappingProfile p, const std::string &name) {
    p.name = name;
    return p;
}

// ---- selecting

TEST_F(FlowTest, SelectProfile_TheSelectedOneAsksNothingAndKeepsTheRows) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    f.setSelectedProfile(renamed(checking, "edited")); // unsaved edits
    const auto ids = rowIDs(f);
    heard.clear();
    // The id matches the selected profile even though its name was edited, so the call succeeds
    // without reloading the stored copy, which would lose the edit.
    EXPECT_TRUE(f.selectProfile(checking.id));
    EXPECT_EQ(rowIDs(f), ids);
    EXPECT_TRUE(heard.empty());
}

TEST_F(FlowTest, SelectProfile_WithoutEditsSwitchesWithoutAskingAndRemaps) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // Gives the switch something to clear: excluded ids belong to the old rows and would match
    // nothing after a remap.
    f.setExcludedRowIDs({f.mappedRows().front().id});
    const auto ids = rowIDs(f);

    EXPECT_TRUE(f.selectProfile(savings.id));
    EXPECT_EQ(f.selectedProfile(), savings);
    // The file is the same, so the row count stays; the changed ids are what prove the remap.
    EXPECT_EQ(f.mappedRows().size(), ids.size());
    EXPECT_NE(f.mappedRows().front().id, ids.front()) << "remapped";
    EXPECT_TRUE(f.excludedRowIDs().empty());
    EXPECT_EQ(appStateOnDisk().lastProfileID, savings.id);

    EXPECT_TRUE(f.selectProfile(std::nullopt));
    EXPECT_FALSE(f.selectedProfile());
    EXPECT_TRUE(f.mappedRows().empty());
    EXPECT_EQ(appStateOnDisk().lastProfileID, savings.id) << "choosing no profile keeps the remembered id";
}

TEST_F(FlowTest, SelectProfile_WithEditsAsksAndDecliningKeepsEverything) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    const MappingProfile edited = renamed(checking, "edited");
    f.setSelectedProfile(edited);
    f.setExcludedRowIDs({f.mappedRows().front().id});
    // Taken after the edit, which itself remaps, so that any later difference comes from
    // selectProfile.
    const auto ids = rowIDs(f);
    const auto excluded = f.excludedRowIDs();
    const store::AppState state = f.appState();

    // The expectation has to be in place before the call. Answering false makes selectProfile
    // return false and leave the edits, rows, exclusions and app state untouched.
    EXPECT_CALL(questions, confirmDiscardingChanges()).WillOnce(Return(false));
    heard.clear();
    EXPECT_FALSE(f.selectProfile(savings.id));
    EXPECT_EQ(f.selectedProfile(), edited);
    EXPECT_EQ(rowIDs(f), ids);
    EXPECT_EQ(f.excludedRowIDs(), excluded);
    EXPECT_EQ(f.appState(), state);
    EXPECT_TRUE(heard.empty());
    ::testing::Mock::VerifyAndClearExpectations(&questions);

    // The declined attempt left the edits in place, so the same switch has to ask again. The mock
    // was verified and cleared first, so this expectation counts its own single call.
    EXPECT_CALL(questions, confirmDiscardingChanges()).WillOnce(Return(true));
    EXPECT_TRUE(f.selectProfile(savings.id));
    EXPECT_EQ(f.selectedProfile(), savings);
    EXPECT_NE(rowIDs(f), ids);
}

TEST_F(FlowTest, SelectProfile_AnUnknownIdLeavesNoProfileSelected) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // A random id is in no list. With no edits to lose the call still returns true, and the
    // outcome equals choosing no profile.
    EXPECT_TRUE(f.selectProfile(base::Uuid::random()));
    EXPECT_FALSE(f.selectedProfile());
    EXPECT_TRUE(f.mappedRows().empty());
}

// ---- saving

TEST_F(FlowTest, SaveProfile_UpdatesInPlaceOrAppendsAndSelects) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));

    // Update: the edited working copy goes back to its place in the list.
    MappingProfile edited = checking;
    edited.columnMappings[1] = QFXField::memo;
    edited.columnMappings[0] = QFXField::date;
    edited.fieldTemplates[QFXField::payee] = "Card purchase";
    f.setSelectedProfile(edited);
    ASSERT_TRUE(f.hasUnsavedProfileChanges());
    // Setting the edited working copy has already remapped the rows, so these ids are the baseline
    // for the save alone.
    const auto ids = rowIDs(f);
    heard.clear();
    f.saveProfile(*f.selectedProfile());
    EXPECT_EQ(f.profiles(), (std::vector<MappingProfile>{edited, savings}));
    EXPECT_EQ(profilesOnDisk(), f.profiles());
    EXPECT_FALSE(f.hasUnsavedProfileChanges());
    EXPECT_EQ(rowIDs(f), ids) << "the working copy did not change: no remap";
    // The save reports its changes in one notice, which names the profiles but not the rows.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].has(FlowField::profiles));
    EXPECT_FALSE(heard[0].has(FlowField::mappedRows));

    // Save as new: appended, selected, remembered as the profile used last, remapped.
    MappingProfile copy = renamed(savings, "Savings copy");
    // The id decides between update and append. With the id of savings kept, the save would
    // replace that entry and leave two profiles instead of three.
    copy.id = base::Uuid::random();
    f.saveProfile(copy);
    EXPECT_EQ(f.profiles(), (std::vector<MappingProfile>{edited, savings, copy}));
    EXPECT_EQ(profilesOnDisk(), f.profiles());
    EXPECT_EQ(f.selectedProfile(), copy);
    EXPECT_FALSE(f.hasUnsavedProfileChanges());
    EXPECT_EQ(appStateOnDisk().lastProfileID, copy.id);
    EXPECT_NE(rowIDs(f), ids);
    ASSERT_NE(f.mappedRows().front().transaction(), nullptr);
    // The edited profile's payee template, "Card purchase", stops applying once the copy is
    // selected, so the payee comes from the file again.
    EXPECT_EQ(f.mappedRows().front().transaction()->payee, "COFFEE SHOP");
}

TEST_F(FlowTest, SaveProfile_ANeverSavedWorkingCopyBecomesTheRememberedProfile) {
    auto &f = makeFlowWith(checking);
    MappingProfile fresh = profileNamed("Fresh", "");
    f.setSelectedProfile(fresh);
    // Making an unlisted profile the working copy does not touch the remembered id; saving it
    // does.
    EXPECT_EQ(appStateOnDisk().lastProfileID, checking.id);
    f.saveProfile(fresh);
    EXPECT_EQ(f.profiles().back(), fresh);
    EXPECT_EQ(appStateOnDisk().lastProfileID, fresh.id);
}

TEST_F(FlowTest, StoreProfile_SavesOntoTheListOnDiskAndLeavesTheWorkingProfileAlone) {
    auto &f = makeFlowWith(checking);
    // Saved meanwhile by another window: kept by the change.
    MappingProfile other = profileNamed("Other window", "");
    // Written straight to the store, so the flow still holds a list of two. Saving that list as it
    // stands would drop the third profile.
    ASSERT_TRUE(store::ProfileStore(support.path()).save({checking, savings, other}).has_value());
    const auto stateBefore = appStateOnDisk();

    MappingProfile edited = renamed(savings, "Savings (edited)");
    EXPECT_TRUE(f.storeProfile(edited));
    // The edit is matched by id and takes the middle place that savings had, while the profile
    // added on disk stays last.
    EXPECT_EQ(profilesOnDisk(), (std::vector<MappingProfile>{checking, edited, other}));
    EXPECT_EQ(f.profiles(), profilesOnDisk());
    EXPECT_EQ(f.selectedProfile(), checking);
    EXPECT_EQ(appStateOnDisk(), stateBefore) << "the profile used last stays the window's";

    MappingProfile fresh = profileNamed("Fresh", "");
    // An id not on the list is appended, as with saveProfile, but here it is not selected.
    EXPECT_TRUE(f.storeProfile(fresh));
    EXPECT_EQ(profilesOnDisk().back(), fresh);
    EXPECT_EQ(f.selectedProfile(), checking);
}

TEST_F(FlowTest, SaveRenameRules_StoresTheRulesInTheSavedCopyOnly) {
    mapping::RenameRule rule;
    rule.id = base::Uuid::random();
    rule.name = "Coffee";
    rule.conditions.push_back({base::Uuid::random(), 1, "Description", mapping::RenameOperator::contains, "COFFEE", "COFFEE"});
    rule.payeeTemplate = "Coffee";

    // The profile session on its own, as the flow makes it on the support folder.
    saveProfiles({checking, savings});
    // The session is handed stores and no list, so the profiles must already be on disk when it is
    // made.
    ProfileSession f(store::ProfileStore(support.path()), store::SettingsStore(support.path()), true);
    ASSERT_TRUE(f.setSelectedProfile(checking));
    const MappingProfile edited = renamed(checking, "edited");
    f.setSelectedProfile(edited);
    FieldSet changed;
    f.storeRenameRules({rule}, changed);
    EXPECT_EQ(f.selectedProfile(), edited) << "the working copy is not changed";
    // The stored entry gets the rules but keeps the name "Checking", while the working copy keeps
    // "edited" and gets no rules. The two differ on purpose until the user saves.
    EXPECT_EQ(f.profiles()[0].renameRules, std::vector<mapping::RenameRule>{rule});
    EXPECT_EQ(f.profiles()[0].name, "Checking") << "only the rules are stored";
    EXPECT_EQ(profilesOnDisk(), f.profiles());

    // A never-saved profile: nothing is stored.
    const std::string before = readFile(store::ProfileStore(support.path()).fileURL());
    f.setSelectedProfile(profileNamed("Fresh", ""));
    // The empty rule list makes a wrong match visible: if it were applied to the first stored
    // profile, the rule saved above would vanish.
    f.storeRenameRules({}, changed);
    EXPECT_EQ(readFile(store::ProfileStore(support.path()).fileURL()), before);
    EXPECT_EQ(f.profiles()[0].renameRules.size(), 1u);
}

// The rules sheet's edit: the working copy takes the rules at once (remapped); a saved profile's
// rules reach the disk too, a never-saved profile's and a new one's do not.
TEST_F(FlowTest, EditRenameRules_StoredAtOnceOnlyForASavedProfile) {
    mapping::RenameRule rule;
    rule.id = base::Uuid::random();
    rule.name = "Coffee";
    rule.conditions.push_back({base::Uuid::random(), 1, "Description", mapping::RenameOperator::contains, "COFFEE", "COFFEE"});
    rule.payeeTemplate = "Coffee";
    const std::vector<mapping::RenameRule> rules{rule};

    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    EXPECT_TRUE(f.editRenameRules(rules));
    ASSERT_TRUE(f.selectedProfile());
    EXPECT_EQ(f.selectedProfile()->renameRules, rules);
    // Row 0 has the payee "COFFEE SHOP"; it contains "COFFEE", so the rule's template replaces it
    // with "Coffee".
    EXPECT_EQ(rowAt(0).transaction()->payee, "Coffee") << "remapped with the rule";
    EXPECT_EQ(profilesOnDisk()[0].renameRules, rules);
    // Both the working copy and the stored one received the same rules, so they still match.
    EXPECT_FALSE(f.hasUnsavedProfileChanges());
    EXPECT_FALSE(f.editRenameRules(rules)) << "the same rules again change nothing";

    // Compares the whole file text, taken after the rules were stored, so any later change to the
    // stored profiles would show.
    const std::string before = readFile(store::ProfileStore(support.path()).fileURL());
    f.setSelectedProfile(profileNamed("Fresh", ""));
    EXPECT_TRUE(f.editRenameRules(rules));
    EXPECT_EQ(f.selectedProfile()->name, "Fresh");
    EXPECT_TRUE(f.hasUnsavedProfileChanges());
    EXPECT_EQ(readFile(store::ProfileStore(support.path()).fileURL()), before);

    f.setSelectedProfile(std::nullopt);
    EXPECT_TRUE(f.editRenameRules(rules));
    ASSERT_TRUE(f.selectedProfile()) << "the first edit with no profile starts an unsaved one";
    EXPECT_EQ(f.selectedProfile()->renameRules, rules);
    EXPECT_EQ(readFile(store::ProfileStore(support.path()).fileURL()), before);
}

// ---- deleting

TEST_F(FlowTest, DeleteProfile_TheSelectedOneClearsSelectionOverrideAndRememberedId) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // Creates an override stored under the profile's id string, so that the deletion below has an
    // entry to remove.
    f.setHeaderRowIndex(1);
    ASSERT_EQ(appStateOnDisk().headerRowOverrides.count(checking.id.toString()), 1u);

    f.deleteProfile(checking);
    EXPECT_EQ(f.profiles(), std::vector<MappingProfile>{savings});
    EXPECT_EQ(profilesOnDisk(), f.profiles());
    EXPECT_FALSE(f.selectedProfile());
    EXPECT_TRUE(f.mappedRows().empty());
    const store::AppState onDisk = appStateOnDisk();
    // The override goes with the profile; otherwise an entry for an id that no longer exists would
    // stay in the state file.
    EXPECT_EQ(onDisk.headerRowOverrides.count(checking.id.toString()), 0u);
    EXPECT_FALSE(onDisk.lastProfileID);
}

TEST_F(FlowTest, DeleteProfile_AnotherOneKeepsTheSelection) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    const auto ids = rowIDs(f);
    f.deleteProfile(savings);
    EXPECT_EQ(f.profiles(), std::vector<MappingProfile>{checking});
    EXPECT_EQ(f.selectedProfile(), checking);
    EXPECT_EQ(rowIDs(f), ids);
    // The remembered id is cleared when its own profile is deleted, not on just any deletion.
    EXPECT_EQ(appStateOnDisk().lastProfileID, checking.id);
}

// ---- what may be exported

TEST_F(FlowTest, CanExport_EveryErrorRowMustBeExcluded) {
    auto &f = makeFlowWith(checking);
    EXPECT_FALSE(f.canExport()) << "no rows";
    f.openFile(fixture("checking.csv"));
    // Refers to the flow's own rows. Changing the exclusions does not remap, so the reference
    // stays usable down to the loop below.
    const auto &rows = f.mappedRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_FALSE(f.canExport()) << "row 3 is an error";

    f.setExcludedRowIDs({rowAt(3).id});
    EXPECT_TRUE(f.canExport());
    const auto transactions = flow::exportableTransactions(f.mappedRows(), f.excludedRowIDs());
    ASSERT_EQ(transactions.size(), 5u) << "the duplicate stays unless excluded";
    EXPECT_EQ(transactions[0].payee, "COFFEE SHOP");
    // Six rows less row 3 leave rows 0, 1, 2, 4 and 5, so indexes 3 and 4 here are rows 4 and 5,
    // the duplicate pair.
    EXPECT_EQ(transactions[4].payee, transactions[3].payee);

    f.setExcludedRowIDs({rowAt(3).id, rowAt(0).id});
    EXPECT_EQ(flow::exportableTransactions(f.mappedRows(), f.excludedRowIDs()).size(), 4u);

    ConversionFlowViewModel::ExcludedIDs all;
    for (const auto &row : rows) all.insert(row.id);
    f.setExcludedRowIDs(all);
    // No error row is left in, but an export also needs at least one included transaction.
    EXPECT_FALSE(f.canExport()) << "nothing left";
    EXPECT_TRUE(flow::exportableTransactions(f.mappedRows(), f.excludedRowIDs()).empty());
}

// Remaps of the same rows into the same memory (the date read from one column, then from another
// that holds a bad date, then from the first again) change what may be exported each time.
TEST_F(FlowTest, CanExport_FollowsEveryRemapOfTheSameRows) {
    const fs::path file = support.path() / "two-dates.csv";
    {
        // The inner scope closes the stream, so the text is fully written before the flow opens
        // the file.
        std::ofstream out(file);
        // The first row has a good date in column 0 and a bad one in column 1; the second row is
        // good in both. Reading dates from column 0 gives two transactions, from column 1 just
        // one.
        out << "Date,Posted,Description,Amount\n01/05/2024,not a date,A,-1.00\n01/06/2024,01/06/2024,B,-2.00\n";
    }
    MappingProfile byDate = profileNamed("By date", "");
    byDate.columnMappings = {{0, QFXField::date}, {2, QFXField::payee}, {3, QFXField::amount}};
    // Copied with its id, so the two differ only in the column the date is read from.
    MappingProfile byPosted = byDate;
    byPosted.columnMappings = {{1, QFXField::date}, {2, QFXField::payee}, {3, QFXField::amount}};

    auto &f = makeFlowWith(byDate);
    f.openFile(file);
    f.setSelectedProfile(byDate);
    ASSERT_EQ(f.mappedRows().size(), 2u);
    // Kept for comparison only. Address and row count both stay the same across the remap, so an
    // export answer remembered by those two would wrongly look current.
    const auto *const rowsMemory = f.mappedRows().data();
    EXPECT_TRUE(f.canExport());
    EXPECT_EQ(f.makeExportCheck().transactionCount, 2u);

    f.setSelectedProfile(byPosted);
    ASSERT_EQ(f.mappedRows().size(), 2u);
    EXPECT_EQ(f.mappedRows().data(), rowsMemory) << "the remap reused the rows' memory";
    EXPECT_FALSE(f.canExport()) << "the first row's posting date is not a date";
    // The error row yields no transaction, so the count drops to one while the export as a whole
    // stays blocked.
    EXPECT_EQ(f.makeExportCheck().transactionCount, 1u);

    f.setSelectedProfile(byDate);
    EXPECT_TRUE(f.canExport());
    EXPECT_EQ(f.makeExportCheck().transactionCount, 2u);
}

TEST_F(FlowTest, MakeExportCheck_SummarisesTheIncludedTransactions) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // Leaves five transactions, the duplicate included, and they all count towards the total and
    // the date range.
    f.setExcludedRowIDs({rowAt(3).id});
    const flow::ExportCheck check = f.makeExportCheck();
    EXPECT_EQ(check.profileName, "Checking");
    EXPECT_EQ(check.transactionCount, 5u);
    EXPECT_EQ(check.netTotal.toPlainString(), "1139.4");
    EXPECT_EQ(check.dateRange, "Jan 5, 2024 \u2013 Jan 9, 2024");
    const auto transactions = flow::exportableTransactions(f.mappedRows(), f.excludedRowIDs());
    // Comparing against a check built from the same inputs covers the fields not spelled out
    // above. The id has to be copied over, or the two could never be equal.
    flow::ExportCheck expected = flow::ExportCheck::make(transactions, &checking,
                                                       f.currentGrid()->allRows(), f.profiles(), "en_US");
    expected.id = check.id; // fresh per check
    expected.fileNotes = {flow::noClosingBalanceNote()}; // no balance column, none given
    EXPECT_EQ(check, expected);
}

TEST_F(FlowTest, DefaultExportFileName_DropsTheLastExtension) {
    auto &f = makeFlowWith(checking);
    // Before any file is opened there is no source name to build on, so a fixed name is used.
    EXPECT_EQ(flow::defaultExportFileName(f.sourceURL()), "transactions.qfx");
    // Only the part after the last dot is replaced: "export.2024.csv" keeps "export.2024", and
    // "statement", having no dot, just gains the new extension.
    for (const auto &[source, expected] : std::vector<std::pair<std::string, std::string>>{
             {"export.2024.csv", "export.2024.qfx"}, {"May 2024.xlsx", "May 2024.qfx"}, {"statement", "statement.qfx"}}) {
        f.openFile(work.path() / source); // a missing file still becomes the source
        EXPECT_EQ(flow::defaultExportFileName(f.sourceURL()), expected);
    }
}

} // namespace
} // namespace tv::flow::test
