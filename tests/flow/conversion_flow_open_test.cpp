// Creating the flow, opening files, header rows, automatic profile selection, remembered
// exclusions and the unsaved-changes test, driven as the window drives them.
#include "flow_test_support.h"

#include "cli/one_time_conversion.h"

#include "import/csv_importer.h"
#include "store/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tv::flow::test {
namespace {

using import::CSVImportError;
using ::testing::Return;

// Copies a row's cells into strings so that they can be compared with a plain list and printed
// when a test fails.
std::vector<std::string> cells(import::RowView row) { return row.toStrings(); }

// Builds the set for an exact comparison, where a field too many fails just as a missing one does.
FieldSet fields(std::initializer_list<FlowField> list) { return FieldSet(list); }

// ---- creation

TEST_F(FlowTest, Creation_LoadsProfilesStateAndTheProfileUsedLast) {
    // The argument is the profile remembered as used last. Both checking and savings are saved, so
    // the flow has to pick the right one by its id.
    auto &f = makeFlowWith(savings);
    EXPECT_EQ(f.profiles(), (std::vector<MappingProfile>{checking, savings}));
    ASSERT_TRUE(f.selectedProfile());
    EXPECT_EQ(*f.selectedProfile(), savings);
    EXPECT_FALSE(f.hasUnsavedProfileChanges());
    EXPECT_TRUE(f.sheetGrids().empty());
    // Before any file is opened the grid pointer is null, while the rows and the header are empty
    // lists that can be read without a check.
    EXPECT_EQ(f.currentGrid(), nullptr);
    EXPECT_TRUE(f.headerRow().empty());
    EXPECT_TRUE(f.dataRows().empty());
    EXPECT_TRUE(f.mappedRows().empty());
    EXPECT_FALSE(f.errorMessage());
    EXPECT_FALSE(f.sourceURL());
    EXPECT_FALSE(f.lastOpenedFolderURL());
    EXPECT_FALSE(f.canExport());
}

TEST_F(FlowTest, Creation_NothingSelectedWithoutAKnownLastProfile) {
    saveProfiles({checking});
    store::AppState state;
    // A random id stands for a profile that no longer exists. The flow then selects nothing and
    // does not fall back to the first profile in the list.
    state.lastProfileID = base::Uuid::random();
    saveAppState(state);
    EXPECT_FALSE(makeFlow().selectedProfile());

    // A folder with no stores in it is a valid start: the flow comes up with no profiles and a
    // default state.
    TempFolder empty;
    ConversionFlowViewModel fresh(empty.path(), services());
    EXPECT_TRUE(fresh.profiles().empty());
    EXPECT_FALSE(fresh.selectedProfile());
    EXPECT_EQ(fresh.appState(), store::AppState{});
}

TEST_F(FlowTest, Creation_LegacySettingsFillInProfilesWithDefaultSettings) {
    // "Plain" keeps the default account settings, and that is what makes it take the legacy
    // values; checking has settings of its own and is passed over.
    MappingProfile plain = profileNamed("Plain", "");
    saveProfiles({checking, plain});
    const fs::path legacy = store::SettingsStore(support.path()).fileURL();
    const std::string legacyText = R"({"bankID":"021","accountID":"55","accountType":"SAVINGS","currency":"CAD"})";
    writeFile(legacy, legacyText);

    auto &f = makeFlow();
    const mapping::AccountSettings migrated{"021", "55", mapping::AccountType::savings, "CAD"};
    ASSERT_EQ(f.profiles().size(), 2u);
    EXPECT_EQ(f.profiles()[0], checking) << "own settings are kept";
    EXPECT_EQ(f.profiles()[1].accountSettings, migrated);
    // Creating the flow is enough to save the migrated list, without any call to saveProfile.
    EXPECT_EQ(profilesOnDisk(), f.profiles()) << "the migrated list is saved at once";
    EXPECT_EQ(readFile(legacy), legacyText) << "the legacy file is left as it was";

    // Read only: the migration happens in memory and nothing is written.
    saveProfiles({checking, plain});
    // The unmigrated list has just been put back, so the migration is due again. The bytes taken
    // here must be the same after the read-only flow has migrated its copy in memory.
    const std::string before = readFile(store::ProfileStore(support.path()).fileURL());
    auto &readOnly = makeFlow(false);
    EXPECT_EQ(readOnly.profiles()[1].accountSettings, migrated);
    EXPECT_EQ(readFile(store::ProfileStore(support.path()).fileURL()), before);
}

TEST_F(FlowTest, Creation_UnusableLegacySettingsOrNoDefaultProfileWriteNothing) {
    const fs::path profileFile = store::ProfileStore(support.path()).fileURL();
    const fs::path legacy = store::SettingsStore(support.path()).fileURL();
    struct Case {
        const char *what;
        std::vector<MappingProfile> profiles;
        const char *legacyText; // nullptr: no file
    };
    // Each case takes away one condition of the migration: a legacy file, a readable one, a
    // profile still at the default settings, and legacy values that differ from those defaults.
    const Case cases[] = {
        {"no legacy file", {profileNamed("Plain", "")}, nullptr},
        {"undecodable legacy file", {profileNamed("Plain", "")}, "{\"bankID\":"},
        {"no profile at default settings", {checking}, R"({"bankID":"1","accountID":"2","accountType":"CHECKING","currency":"USD"})"},
        {"legacy settings are the defaults", {profileNamed("Plain", "")}, R"({"bankID":"","accountID":"","accountType":"CHECKING","currency":"USD"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        saveProfiles(c.profiles);
        // A trailing line feed the store never writes shows whether the file was rewritten.
        const std::string marked = readFile(profileFile) + "\n";
        writeFile(profileFile, marked);
        // The legacy file of the previous case must not leak into this one. In the first pass
        // there may be nothing to remove, and the error code overload keeps that or any other
        // failure from throwing.
        std::error_code ignored;
        fs::remove(legacy, ignored);
        if (c.legacyText) writeFile(legacy, c.legacyText);
        auto &f = makeFlow();
        EXPECT_EQ(f.profiles(), c.profiles);
        // Equal bytes, the extra line feed included, mean the file was not written at all; saving
        // the same profiles again would have dropped the line feed.
        EXPECT_EQ(readFile(profileFile), marked);
    }
}

// ---- opening

TEST_F(FlowTest, OpenCsv_DetectsTheHeaderMapsTheRowsAndRemembersTheFile) {
    auto &f = makeFlowWith(checking);
    // A relative, unnormalised spelling: the flow remembers the absolute, normal path.
    const fs::path absolute = fixture("checking.csv");
    // Spells the path with a detour, as in flow/./../flow/checking.csv, relative to the current
    // folder. It names the same file as the absolute path against which the remembered values are
    // compared.
    const fs::path relative = fs::relative(absolute.parent_path(), fs::current_path()) / "." / ".." / "flow" / "checking.csv";
    f.openFile(relative);

    ASSERT_EQ(f.sheetGrids().size(), 1u);
    EXPECT_EQ(f.selectedSheetIndex(), 0u);
    EXPECT_EQ(f.headerRowIndex(), 1u) << "the title line is skipped";
    EXPECT_EQ(cells(f.headerRow()), (std::vector<std::string>{"Date", "Description", "Amount"}));
    // Row 0 is the title and row 1 the header, so the six data rows are the sheet's rows from 2
    // on.
    EXPECT_EQ(f.dataRows().size(), 6u);
    EXPECT_FALSE(f.errorMessage());
    EXPECT_FALSE(f.profileNotice()) << "the matching profile was already selected";
    ASSERT_TRUE(f.sourceURL());
    EXPECT_EQ(*f.sourceURL(), absolute.lexically_normal());
    EXPECT_EQ(f.lastOpenedFolderURL(), absolute.lexically_normal().parent_path());

    ASSERT_EQ(f.mappedRows().size(), 6u);
    const auto *payroll = rowAt(1).transaction();
    ASSERT_NE(payroll, nullptr);
    EXPECT_EQ(payroll->payee, "PAYROLL ACME");
    EXPECT_EQ(payroll->amount.toPlainString(), "1250");
    EXPECT_EQ(payroll->date, mapping::Day(std::chrono::sys_days(std::chrono::year(2024) / 1 / 6)));
    // A row that cannot be mapped stays in the list with its error, and so positions in the mapped
    // rows still agree with the data rows.
    EXPECT_NE(rowAt(3).error(), nullptr) << "\"not a date\"";
    EXPECT_TRUE(f.excludedRowIDs().empty());
    EXPECT_EQ(f.rowSummary().errors, 1u);
    // Two rows of the file are alike, and only one of them is counted: the first occurrence is not
    // a duplicate.
    EXPECT_EQ(f.rowSummary().duplicates, 1u);

    const store::AppState onDisk = appStateOnDisk();
    EXPECT_EQ(onDisk.lastOpenedFilePath, absolute.lexically_normal().string());
    EXPECT_EQ(onDisk.lastOpenedFolderPath, absolute.lexically_normal().parent_path().string());
    // The state in memory and the state on disk agree as soon as the open returns; there is no
    // separate step that saves it.
    EXPECT_EQ(onDisk, f.appState());

    ASSERT_EQ(heard.size(), 1u) << "one notification per operation";
    for (FlowField field : {FlowField::sheetGrids, FlowField::headerRowIndex, FlowField::mappedRows,
                            FlowField::sourceURL, FlowField::errorMessage, FlowField::appState})
        EXPECT_TRUE(heard[0].has(field)) << static_cast<int>(field);
    // The matching profile was already in use, so neither the list nor the selection is reported,
    // and a listener need not redraw them.
    EXPECT_FALSE(heard[0].has(FlowField::profiles));
    EXPECT_FALSE(heard[0].has(FlowField::selectedProfile));
}

TEST_F(FlowTest, OpenWorkbook_UsesTheFirstWorksheet) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("statement.xlsx"));
    ASSERT_FALSE(f.errorMessage()) << *f.errorMessage();
    // Both sheets are loaded although only the first is mapped, which is what allows another one
    // to be chosen later without reading the file again.
    ASSERT_EQ(f.sheetGrids().size(), 2u);
    EXPECT_EQ(f.selectedSheetIndex(), 0u);
    EXPECT_EQ(f.currentGrid()->sheetName(), "Statement");
    EXPECT_EQ(f.headerRowIndex(), 0u);
    ASSERT_EQ(f.mappedRows().size(), 2u);
    ASSERT_NE(rowAt(0).transaction(), nullptr);
    EXPECT_EQ(rowAt(0).transaction()->payee, "Corner Bakery");
    EXPECT_EQ(rowAt(1).transaction()->amount.toPlainString(), "10");
}

TEST_F(FlowTest, Open_ExtensionChoosesTheImporterWithoutRegardToCase) {
    auto &f = makeFlowWith(checking);
    const std::string text = readFile(fixture("savings.csv"));
    writeFile(work.path() / "data.CSV", text);
    f.openFile(work.path() / "data.CSV");
    EXPECT_FALSE(f.errorMessage());
    EXPECT_EQ(f.sheetGrids().size(), 1u);

    writeFile(work.path() / "data.txt", text);
    // The text is the same valid CSV as before. With the ending .txt it goes to the workbook
    // importer, whose refusal shows that the content is not looked at to choose the importer.
    f.openFile(work.path() / "data.txt");
    EXPECT_EQ(f.errorMessage(), "Could not read file: The file is not an XLSX workbook.");
}

TEST_F(FlowTest, OpenFailure_ClearsTheFileKeepsTheProfileAndRemembersThePaths) {
    auto &f = makeFlowWith(savings);
    f.openFile(fixture("checking.csv")); // switches to Checking with a notice
    ASSERT_TRUE(f.profileNotice());
    const std::string notice = *f.profileNotice();
    // Gives the failed opens something to clear; without an exclusion the empty set checked below
    // would prove nothing.
    f.setExcludedRowIDs({rowAt(0).id});

    writeFile(work.path() / "empty.csv", "");
    struct Case {
        const char *what;
        fs::path file;
        std::string message;
    };
    // The CSV messages are built from the importer's own descriptions, so this table checks the
    // prefix and the choice of the error but not the wording of the reason.
    const Case cases[] = {
        {"missing CSV", work.path() / "missing.csv",
         "Could not read file: " + std::string(import::description(CSVImportError::fileNotReadable))},
        {"empty CSV", work.path() / "empty.csv",
         "Could not read file: " + std::string(import::description(CSVImportError::empty))},
        {"missing workbook", work.path() / "missing.xlsx", "Could not read file: The file could not be opened."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared in each pass, so the single notification counted below belongs to the failed
        // open of this case.
        heard.clear();
        f.openFile(c.file);
        EXPECT_EQ(f.errorMessage(), c.message);
        EXPECT_TRUE(f.sheetGrids().empty());
        EXPECT_EQ(f.currentGrid(), nullptr);
        EXPECT_EQ(f.headerRowIndex(), 0u);
        EXPECT_TRUE(f.mappedRows().empty());
        EXPECT_TRUE(f.excludedRowIDs().empty());
        ASSERT_TRUE(f.selectedProfile());
        // Still the profile that the earlier, successful open switched to. A failed open has no
        // text to look for identifiers in and leaves both the profile and its notice alone.
        EXPECT_EQ(*f.selectedProfile(), checking);
        EXPECT_EQ(f.profileNotice(), notice);
        // The file that failed still becomes the source and is written to the state with its
        // folder, in place of the last file that could be read.
        EXPECT_EQ(f.sourceURL(), c.file);
        const store::AppState onDisk = appStateOnDisk();
        EXPECT_EQ(onDisk.lastOpenedFilePath, c.file.string());
        EXPECT_EQ(onDisk.lastOpenedFolderPath, work.path().string());
        EXPECT_EQ(onDisk.lastExcludedFilePath, c.file.string()) << "the exclusions are recorded: none";
        EXPECT_TRUE(onDisk.lastExcludedRowIndices.empty());
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(heard[0].has(FlowField::errorMessage));
        EXPECT_FALSE(heard[0].has(FlowField::profileNotice));
        EXPECT_FALSE(heard[0].has(FlowField::selectedProfile));
    }

    f.openFile(fixture("savings.csv"));
    EXPECT_FALSE(f.errorMessage()) << "a successful open clears the message";
}

TEST_F(FlowTest, Open_WithoutASelectedProfileMapsNothing) {
    auto &f = makeFlow();
    f.openFile(fixture("checking.csv"));
    EXPECT_EQ(f.sheetGrids().size(), 1u);
    // Finding the header needs only the sheet, so it works without a profile; mapping the rows
    // does not, and the export stays closed.
    EXPECT_EQ(f.headerRowIndex(), 1u);
    EXPECT_TRUE(f.mappedRows().empty());
    EXPECT_FALSE(f.canExport());
}

// ---- automatic profile selection

TEST_F(FlowTest, Open_SwitchesToTheOneProfileWhoseIdentifierOccursWithANotice) {
    auto &f = makeFlowWith(savings);
    f.openFile(fixture("checking.csv"));
    ASSERT_TRUE(f.selectedProfile());
    EXPECT_EQ(*f.selectedProfile(), checking);
    // The notice shows the last four digits and not the whole identifier: 4111111111111111 appears
    // as an ellipsis followed by 1111.
    EXPECT_EQ(f.profileNotice(), "Profile set to \u201C" "Checking\u201D: this file contains \u2026" "1111.");
    // A switch made by opening a file is remembered just as a choice by the user is, in memory and
    // on disk.
    EXPECT_EQ(f.appState().lastProfileID, checking.id);
    EXPECT_EQ(appStateOnDisk().lastProfileID, checking.id);
    ASSERT_EQ(f.mappedRows().size(), 6u) << "mapped with the profile switched to";
    EXPECT_EQ(f.headerRowIndex(), 1u);
    // Opening, switching and mapping come as one notification, so a listener does not see the new
    // rows together with the old profile.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].has(FlowField::selectedProfile));
    EXPECT_TRUE(heard[0].has(FlowField::profileNotice));

    // Opening a file of the profile in use: no switch, and the old notice goes.
    f.openFile(fixture("checking.csv"));
    EXPECT_FALSE(f.profileNotice());
    EXPECT_EQ(*f.selectedProfile(), checking);
}

TEST_F(FlowTest, Open_NeverSwitchesAwayFromUnsavedEdits) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("savings.csv"));
    ASSERT_TRUE(f.profileNotice()) << "switched to Savings";
    // Changing the name alone is enough to make the working copy differ from its saved one, and
    // that is what holds the switch back.
    MappingProfile edited = *f.selectedProfile();
    edited.name = "Savings (edited)";
    f.setSelectedProfile(edited);
    ASSERT_TRUE(f.hasUnsavedProfileChanges());

    f.openFile(fixture("checking.csv"));
    EXPECT_FALSE(f.profileNotice()) << "the notice is cleared";
    // The file carries the identifier of Checking, yet the edited copy stays selected and maps the
    // rows, since a switch would have thrown the edits away.
    EXPECT_EQ(f.selectedProfile(), edited);
    EXPECT_EQ(f.mappedRows().size(), 6u) << "mapped with the edited profile";
}

TEST_F(FlowTest, Open_NoSwitchWhenSeveralProfilesMatch) {
    // The twin has the card number that occurs in checking.csv, so two profiles fit the file.
    // Savings is in use and fits neither better nor worse, which leaves no ground for a switch.
    MappingProfile twin = profileNamed("Twin", "4111111111111111");
    saveProfiles({checking, savings, twin});
    store::AppState state;
    state.lastProfileID = savings.id;
    saveAppState(state);
    auto &f = makeFlow();
    f.openFile(fixture("checking.csv"));
    EXPECT_EQ(f.selectedProfile(), savings);
    EXPECT_FALSE(f.profileNotice());
}

TEST_F(FlowTest, Open_SwitchesFromNoProfileAndFromANeverSavedBlankProfile) {
    auto &f = makeFlowWith(checking);
    f.setSelectedProfile(std::nullopt);
    f.openFile(fixture("savings.csv"));
    EXPECT_EQ(f.selectedProfile(), savings);

    // A blank profile with a name holds nothing worth keeping: it does not count as unsaved, so
    // opening a file may replace it.
    MappingProfile blank = MappingProfile::blank();
    blank.name = "New";
    f.setSelectedProfile(blank);
    ASSERT_FALSE(f.hasUnsavedProfileChanges());
    f.openFile(fixture("checking.csv"));
    EXPECT_EQ(f.selectedProfile(), checking);
}

// ---- header row

TEST_F(FlowTest, SetHeaderRowIndex_RemapsAndRemembersTheRowForTheProfile) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    // Kept to show that a remap makes new rows with new ids; an id held from before a remap no
    // longer refers to a row.
    const base::Uuid before = rowAt(0).id;
    heard.clear();

    // Row 2 holds the first transaction. As the header it gives COFFEE SHOP as the name of column
    // 1 and drops out of the data, leaving five of the six rows.
    f.setHeaderRowIndex(2);
    EXPECT_EQ(f.headerRowIndex(), 2u);
    EXPECT_EQ(cells(f.headerRow())[1], "COFFEE SHOP");
    EXPECT_EQ(f.dataRows().size(), 5u);
    EXPECT_EQ(f.mappedRows().size(), 5u) << "remapped at once";
    EXPECT_NE(f.mappedRows().front().id, before);
    // The override is stored under the text of the profile's id and not under the file, so it
    // applies to the next file opened with this profile.
    EXPECT_EQ(f.appState().headerRowOverrides.at(checking.id.toString()), 2);
    EXPECT_EQ(appStateOnDisk().headerRowOverrides.at(checking.id.toString()), 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].has(FlowField::headerRowIndex));
    EXPECT_TRUE(heard[0].has(FlowField::mappedRows));

    // Out of range: no header row, no data rows, nothing mapped.
    f.setHeaderRowIndex(100);
    // An index past the end is taken as it is and not pulled back into range. It is recorded too:
    // the stored value further down is 100.
    EXPECT_TRUE(f.headerRow().empty());
    EXPECT_TRUE(f.dataRows().empty());
    EXPECT_TRUE(f.mappedRows().empty());

    // Without a profile the choice is not remembered.
    f.setSelectedProfile(std::nullopt);
    f.setHeaderRowIndex(0);
    EXPECT_EQ(f.headerRowIndex(), 0u);
    // The 0 chosen without a profile changed the flow's header row but no record: the value of
    // checking stays and no second entry appears.
    EXPECT_EQ(f.appState().headerRowOverrides.at(checking.id.toString()), 100);
    EXPECT_EQ(f.appState().headerRowOverrides.size(), 1u);
}

TEST_F(FlowTest, HeaderOverride_UsedOnlyForFilesWithEnoughRows) {
    saveProfiles({checking, savings});
    store::AppState state;
    state.lastProfileID = checking.id;
    // Row 7 exists only in a file of at least eight rows, and that is the limit the cases below
    // step over.
    state.headerRowOverrides[checking.id.toString()] = 7;
    state.headerRowOverrides[savings.id.toString()] = 1;
    saveAppState(state);
    auto &f = makeFlow();

    // A title line, the header at row 1, then data rows up to `rows` rows in all.
    auto fileWithRows = [&](std::size_t rows) {
        std::string text = "Statement\nDate,Description,Amount\n";
        // The day is r % 9 + 1, which stays between 1 and 9, so the fixed "0" in front of it gives
        // two digits for any row count.
        for (std::size_t r = 2; r < rows; ++r) text += "01/0" + std::to_string(r % 9 + 1) + "/2024,Shop,-1.00\n";
        const fs::path file = work.path() / ("rows" + std::to_string(rows) + ".csv");
        writeFile(file, text);
        return file;
    };
    struct Case {
        std::size_t rows;
        std::size_t expected;
    };
    // With seven rows the last index is 6, so the override 7 is ignored and the header is detected
    // at row 1. With eight rows index 7 is the last row and the override holds.
    for (const Case c : {Case{7, 1}, Case{8, 7}, Case{12, 7}}) {
        SCOPED_TRACE(c.rows);
        f.openFile(fileWithRows(c.rows));
        EXPECT_EQ(f.headerRowIndex(), c.expected);
    }
    // The override belongs to the profile, including the one an open switches to.
    f.openFile(fixture("savings.csv"));
    EXPECT_EQ(f.selectedProfile(), savings);
    EXPECT_EQ(f.headerRowIndex(), 1u);
}

// ---- exclusions

TEST_F(FlowTest, Exclusions_AreRecordedForTheFileAndRestoredWhenItIsReopened) {
    auto &f = makeFlowWith(checking);
    const fs::path file = fixture("checking.csv").lexically_normal();
    f.openFile(file);
    heard.clear();

    f.setExcludedRowIDs({rowAt(2).id, rowAt(3).id});
    // Exactly these two fields are reported: the rows themselves are not mapped again when some
    // are excluded.
    EXPECT_EQ(heard.back(), fields({FlowField::excludedRowIDs, FlowField::appState}));
    store::AppState onDisk = appStateOnDisk();
    EXPECT_EQ(onDisk.lastExcludedFilePath, file.string());
    // Sorted before comparing because the ids are kept as a set, so the order in which their rows
    // are recorded is not part of the contract.
    std::sort(onDisk.lastExcludedRowIndices.begin(), onDisk.lastExcludedRowIndices.end());
    // The record holds row positions and not ids. Ids change with each mapping, while positions
    // still find the rows when the file is opened again.
    EXPECT_EQ(onDisk.lastExcludedRowIndices, (std::vector<int>{2, 3}));
    EXPECT_TRUE(f.canExport());

    // A new window (or a restart) reopening the file gets them back, and they stay.
    auto &again = makeFlow();
    again.openFile(file);
    // Positions 2 and 3 from the record are turned back into the ids of the newly mapped rows.
    EXPECT_EQ(again.excludedRowIDs(), (ConversionFlowViewModel::ExcludedIDs{rowAt(2).id, rowAt(3).id}));
    EXPECT_EQ(again.rowSummary().excluded, 1u) << "the error row stays an error";
    // The six rows add up as one error, one excluded and four included. Row 3 is in the excluded
    // set but is counted as an error, so it is not counted twice.
    EXPECT_EQ(again.rowSummary().included, 4u);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].has(FlowField::excludedRowIDs));
    onDisk = appStateOnDisk();
    std::sort(onDisk.lastExcludedRowIndices.begin(), onDisk.lastExcludedRowIndices.end());
    EXPECT_EQ(onDisk.lastExcludedRowIndices, (std::vector<int>{2, 3})) << "still recorded";

    // Another file starts without exclusions and replaces the record.
    again.openFile(fixture("statement.xlsx"));
    EXPECT_TRUE(again.excludedRowIDs().empty());
    EXPECT_EQ(appStateOnDisk().lastExcludedFilePath, fixture("statement.xlsx").lexically_normal().string());
    again.openFile(file);
    // The state has room for the exclusions of one file. Opening the workbook replaced the record,
    // so the first file comes back with all of its rows included.
    EXPECT_TRUE(again.excludedRowIDs().empty());
}

TEST_F(FlowTest, Exclusions_IncludingAgainRecordsAnEmptyList) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    f.setExcludedRowIDs({rowAt(0).id});
    // Taking back the last exclusion is recorded as well: the file's path stays and its list is
    // empty, so a reopened file does not get the old choice back.
    f.setExcludedRowIDs({});
    const store::AppState onDisk = appStateOnDisk();
    EXPECT_EQ(onDisk.lastExcludedFilePath, fixture("checking.csv").lexically_normal().string());
    EXPECT_TRUE(onDisk.lastExcludedRowIndices.empty());
}

TEST_F(FlowTest, Exclusions_WithNoFileOpenedRecordNothing) {
    auto &f = makeFlowWith(checking);
    // With no file there is no path to record the exclusion under, so the state must stay equal to
    // this copy in memory and on disk.
    const store::AppState before = appStateOnDisk();
    f.setExcludedRowIDs({base::Uuid::random()}); // recorded at once, as every write of the set is
    EXPECT_EQ(f.appState(), before);
    EXPECT_EQ(appStateOnDisk(), before);
}

TEST_F(FlowTest, Exclusions_AreForgottenByEveryRemap) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("checking.csv"));
    f.setExcludedRowIDs({rowAt(0).id});

    // The same profile and the same rows, and still the set is emptied: a remap gives out new ids,
    // and the old ones would point at nothing.
    f.recomputeMappedRows();
    EXPECT_TRUE(f.excludedRowIDs().empty());
    EXPECT_TRUE(appStateOnDisk().lastExcludedRowIndices.empty());

    f.setExcludedRowIDs({rowAt(0).id});
    MappingProfile edited = *f.selectedProfile();
    edited.columnMappings[1] = QFXField::memo;
    // Selecting a profile with another column mapping remaps the rows, so it clears the
    // exclusions, and the stored list with them, by the same rule.
    f.setSelectedProfile(edited);
    EXPECT_TRUE(f.excludedRowIDs().empty());
    EXPECT_TRUE(appStateOnDisk().lastExcludedRowIndices.empty());
}

// The command-line tool applies its options before it maps: the open's mapping waits, and when it
// comes it restores the remembered exclusions as the open would have.
TEST_F(FlowTest, DeferredMapping_MapsOnceAndRestoresWhatTheOpenWould) {
    auto &f = makeFlowWith(checking);
    const fs::path file = fixture("checking.csv").lexically_normal();
    f.openFile(file);
    // Writes the record {2, 3} that the deferred flow below has to pick up from the shared support
    // folder.
    f.setExcludedRowIDs({rowAt(2).id, rowAt(3).id});

    // Compares the position and outcome of each row and leaves out the ids. The ASSERT on the size
    // ends only this lambda, which keeps the loop from indexing a shorter list.
    const auto sameRows = [&](const ConversionFlowViewModel &other) {
        ASSERT_EQ(other.mappedRows().size(), f.mappedRows().size());
        for (std::size_t i = 0; i < f.mappedRows().size(); ++i) {
            EXPECT_EQ(other.mappedRows()[i].sourceRowIndex, f.mappedRows()[i].sourceRowIndex);
            EXPECT_EQ(other.mappedRows()[i].outcome, f.mappedRows()[i].outcome);
        }
    };
    FlowServices s = services(false);
    cli::OneTimeConversion conversion;
    // With the conversion as its scheduler, the flow leaves the mapping of an opened file to it;
    // until mapDueRows is called there are no rows to read.
    s.mappingScheduler = &conversion;
    ConversionFlowViewModel deferred(support.path(), s);
    conversion.openFile(deferred, file);
    EXPECT_TRUE(conversion.isMappingDue());
    EXPECT_TRUE(deferred.mappedRows().empty());
    conversion.mapDueRows(deferred);
    EXPECT_FALSE(conversion.isMappingDue());
    sameRows(deferred);
    // The expected set is rebuilt from the source positions, because the ids of the first flow
    // mean nothing in this one.
    ConversionFlowViewModel::ExcludedIDs restored;
    for (const auto &row : deferred.mappedRows())
        if (row.sourceRowIndex == 2 || row.sourceRowIndex == 3) restored.insert(row.id);
    EXPECT_EQ(deferred.excludedRowIDs(), restored);
    const auto ids = deferred.excludedRowIDs();
    // A second call must do nothing at all. Had it mapped again, the restored exclusions would
    // have been forgotten as with any remap.
    conversion.mapDueRows(deferred); // nothing due
    EXPECT_EQ(deferred.excludedRowIDs(), ids);

    // A remap before the mapping forgets them, as it does after one.
    cli::OneTimeConversion another;
    s.mappingScheduler = &another;
    ConversionFlowViewModel remapped(support.path(), s);
    another.openFile(remapped, file);
    // Asked for while the open's mapping is still waiting. The rows come out the same, but the
    // remembered exclusions are given up and the later mapDueRows does not bring them back.
    remapped.recomputeMappedRows();
    another.mapDueRows(remapped);
    sameRows(remapped);
    EXPECT_TRUE(remapped.excludedRowIDs().empty());
}

// ---- unsaved changes

TEST_F(FlowTest, UnsavedChanges_ComparedWithTheSavedCopyOrABlankProfile) {
    auto &f = makeFlowWith(checking);
    EXPECT_FALSE(f.hasUnsavedProfileChanges());
    MappingProfile edited = checking;
    edited.accountSettings.accountID = "other";
    f.setSelectedProfile(edited);
    EXPECT_TRUE(f.hasUnsavedProfileChanges());
    // For a saved profile, discarding goes back to the saved copy; for one that was never saved
    // there is nothing to go back to, and the selection becomes empty, as shown further down.
    f.discardProfileChanges();
    EXPECT_EQ(f.selectedProfile(), checking);
    EXPECT_FALSE(f.hasUnsavedProfileChanges());

    MappingProfile fresh = MappingProfile::blank();
    fresh.name = "Brand new";
    f.setSelectedProfile(fresh);
    EXPECT_FALSE(f.hasUnsavedProfileChanges()) << "nothing but an id and a name";
    // One column mapping is enough to make the profile more than blank, so from here on dropping
    // it would lose work.
    fresh.columnMappings[0] = QFXField::date;
    f.setSelectedProfile(fresh);
    EXPECT_TRUE(f.hasUnsavedProfileChanges());
    EXPECT_EQ(f.appState().lastProfileID, checking.id) << "a never-saved profile is not remembered";
    f.discardProfileChanges();
    EXPECT_FALSE(f.selectedProfile()) << "a never-saved profile is dropped";
    EXPECT_EQ(f.appState().lastProfileID, checking.id) << "choosing no profile keeps the remembered one";

    f.setSelectedProfile(std::nullopt);
    EXPECT_FALSE(f.hasUnsavedProfileChanges());
}

// ---- read-only front ends

TEST_F(FlowTest, ReadOnly_NeverWritesTheStores) {
    saveProfiles({checking, savings});
    store::AppState state;
    state.lastProfileID = savings.id;
    saveAppState(state);
    // Both files are read after the setup and before the flow is made, so loading the stores is
    // covered as well as the operations that follow.
    const std::string profilesBefore = readFile(store::ProfileStore(support.path()).fileURL());
    const std::string stateBefore = readFile(store::AppStateStore(support.path()).fileURL());

    auto &f = makeFlow(false);
    f.openFile(fixture("checking.csv")); // switches profile
    // The header row, the exclusions, the profile switch and the two profile operations each reach
    // the disk in a flow that may write. Here they change the memory only.
    f.setHeaderRowIndex(2);
    f.setExcludedRowIDs({f.mappedRows().front().id});
    MappingProfile copy = checking;
    // A new id makes saveProfile add a profile and not replace checking. Two profiles, one added
    // and savings deleted, leave the two counted below.
    copy.id = base::Uuid::random();
    f.saveProfile(copy);
    f.deleteProfile(savings);

    EXPECT_EQ(f.selectedProfile(), copy);
    EXPECT_EQ(f.profiles().size(), 2u);
    EXPECT_EQ(readFile(store::ProfileStore(support.path()).fileURL()), profilesBefore);
    EXPECT_EQ(readFile(store::AppStateStore(support.path()).fileURL()), stateBefore);
}

// A workbook's other sheet: chosen in the flow, or named by the profile and used on opening; its
// own header row and rows, the exclusions cleared.
TEST_F(FlowTest, SheetChoice_ByTheFlowOrByTheProfile) {
    auto &f = makeFlowWith(checking);
    f.openFile(fixture("statement.xlsx"));
    ASSERT_EQ(f.sheetGrids().size(), 2u);
    EXPECT_EQ(f.selectedSheetIndex(), 0u);
    // The sheet is called "Notes", so names are compared without regard to case; an unknown name
    // gives nullopt and not the first sheet.
    EXPECT_EQ(f.sheetNamed("notes"), 1u);
    EXPECT_EQ(f.sheetNamed("Elsewhere"), std::nullopt);
    // An exclusion on the first sheet, so that the empty set after the change of sheet shows
    // something was cleared.
    f.setRowExcluded(0, true);
    heard.clear();
    f.selectSheet(1);
    EXPECT_EQ(f.selectedSheetIndex(), 1u);
    ASSERT_EQ(f.mappedRows().size(), 1u);
    ASSERT_NE(f.mappedRows()[0].transaction(), nullptr);
    EXPECT_EQ(f.mappedRows()[0].transaction()->payee.view(), "Not this sheet");
    EXPECT_TRUE(f.excludedRowIDs().empty());
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back().has(FlowField::selectedSheetIndex));
    f.selectSheet(5); // no such sheet: nothing changes
    EXPECT_EQ(f.selectedSheetIndex(), 1u);

    // "Notes" is found at index 1. "Gone" names no sheet of the workbook, and the open falls back
    // to the first sheet without failing.
    for (const auto &[sheet, expected] : {std::pair<const char *, std::size_t>{"Notes", 1}, {"Gone", 0}}) {
        SCOPED_TRACE(sheet);
        MappingProfile named = checking;
        named.sheetName = sheet;
        saveProfiles({named});
        store::AppState state;
        state.lastProfileID = named.id;
        saveAppState(state);
        auto &g = makeFlow();
        g.openFile(fixture("statement.xlsx"));
        EXPECT_EQ(g.selectedSheetIndex(), expected);
    }
}

// A file opened without a profile whose identifiers then pick one that names an encoding: it is read
// again in that encoding.
TEST_F(FlowTest, ProfileFoundForTheFile_ReadsItAgainInItsEncoding) {
    MappingProfile polish = checking;
    // The identifier is plain ASCII, whose bytes read alike in Windows-1252 and windows-1250, so
    // it can be found in the first reading, before the encoding is known.
    polish.identifiers = {"Wyp"};
    polish.encoding = "windows-1250";
    // Only the profiles are saved and no last-used one, so the first reading of the file has no
    // profile to take an encoding from.
    saveProfiles({polish});
    auto &f = makeFlow();
    ASSERT_FALSE(f.selectedProfile());
    f.openFile(fs::path(COLVARO_FIXTURES) / "cli" / "windows1250_statement.csv");
    ASSERT_TRUE(f.selectedProfile());
    EXPECT_EQ(f.selectedProfile()->encoding, "windows-1250");
    ASSERT_EQ(f.mappedRows().size(), 2u);
    ASSERT_NE(f.mappedRows()[0].transaction(), nullptr);
    EXPECT_EQ(f.mappedRows()[0].transaction()->payee.view(), "Zakupy \u017babka \u0141\u00f3d\u017a");
}

// The working copy's encoding edited while a file is open reads the file again in it; a name ICU
// does not know is told in place of the grid until it is mended.
TEST_F(FlowTest, EncodingEdited_ReadsTheOpenFileAgain) {
    MappingProfile polish = checking;
    // The fixture has its own layout, so columns, decimal comma and day order are set to fit it;
    // otherwise its rows would not map and there would be no payee to compare.
    polish.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    polish.amountFormat.decimalMark = mapping::DecimalMark::comma;
    polish.dateFormat.order = mapping::DateOrder::dayFirst;
    auto &f = makeFlowWith(polish);
    f.openFile(fs::path(COLVARO_FIXTURES) / "import" / "polish_windows1250.csv");
    ASSERT_EQ(f.mappedRows().size(), 24u);
    // Follows the transaction pointer of the first row without a check, so an ASSERT that it is
    // not null comes before the first call.
    const auto payee = [&f] { return std::string(f.mappedRows()[0].transaction()->payee.view()); };
    ASSERT_NE(f.mappedRows()[0].transaction(), nullptr);
    // The payee as read with no encoding set by the profile. It must differ from the windows-1250
    // reading and come back when the name is taken away.
    const std::string asRead = payee();

    // Edits the working copy and does not save it: the file is read again because the selected
    // profile changed, not because a profile was stored.
    const auto withEncoding = [&](const std::string &name) {
        MappingProfile edited = *f.selectedProfile();
        edited.encoding = name;
        // Written as UTF-8: the Polish letters read rightly need no hint of their own.
        edited.qfxText = mapping::QFXText::utf8;
        f.setSelectedProfile(edited);
    };
    withEncoding("windows-1250");
    ASSERT_EQ(f.mappedRows().size(), 24u);
    ASSERT_NE(f.mappedRows()[0].transaction(), nullptr);
    EXPECT_NE(payee(), asRead);
    EXPECT_TRUE(f.hints().empty());
    EXPECT_FALSE(f.errorMessage());

    // The grid and the rows go, but the flow still knows which file is open, so mending the name
    // below is enough to read it again without another openFile.
    withEncoding("no-such-encoding");
    EXPECT_EQ(f.errorMessage(), "Could not read file: The text encoding the profile names is not known.");
    EXPECT_TRUE(f.sheetGrids().empty());
    EXPECT_TRUE(f.mappedRows().empty());

    withEncoding("");
    EXPECT_FALSE(f.errorMessage());
    ASSERT_EQ(f.mappedRows().size(), 24u);
    EXPECT_EQ(payee(), asRead);
}

// A date column written both day first and month first keeps the row-by-row reading and says so.
TEST_F(FlowTest, Hints_DatesWrittenBothWays) {
    const fs::path both = work.path() / "both.csv";
    // 05/03 can be read either way, 25/03 has no month 25 and must be day first, and 03/26 must be
    // month first. The last two contradict each other, which is what the hint reports.
    writeFile(both, "Date,Description,Amount\n"
                    "05/03/2021,A,-1.00\n"
                    "25/03/2021,B,-2.00\n"
                    "03/26/2021,C,-3.00\n");
    auto &f = makeFlowWith(checking);
    f.openFile(both);
    const auto hints = f.hints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].code, "datesDisagree");
    // Counted from 1 below the header: 03/26/2021 is in the third data row, and the message names
    // 25/03/2021 as row 2 in the same way.
    EXPECT_EQ(hints[0].row, 3u);
    EXPECT_EQ(hints[0].message.rfind("Some dates can only be day first (row 2) and some only month first (row 3)", 0), 0u);
    f.openFile(fixture("checking.csv"));
    // Hints belong to the file that is open; those of the earlier file do not stay behind.
    EXPECT_TRUE(f.hints().empty());
}

// What reading the file noticed: a code page the text looks written in, a quote never closed.
TEST_F(FlowTest, Hints_EncodingAndUnclosedQuote) {
    auto &f = makeFlowWith(checking);
    f.openFile(fs::path(COLVARO_FIXTURES) / "import" / "polish_windows1250.csv");
    auto hints = f.hints();
    // The profile names no encoding here, in contrast to the test above, where naming windows-1250
    // left no hint.
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].code, "encodingLooksWrong");
    EXPECT_EQ(hints[0].message, "The file was read as Windows-1252, but its text looks like windows-1250. If letters "
                                "look wrong, set the profile's encoding to windows-1250.");

    const fs::path open = work.path() / "open.csv";
    // The quote before B has no partner, so the line of C and the end of the file become part of
    // that cell.
    writeFile(open, "Bank export\n"
                    "Date,Description,Amount\n"
                    "01/05/2024,A,-1.00\n"
                    "01/06/2024,\"B,-2.00\n"
                    "01/07/2024,C,-3.00\n");
    f.openFile(open);
    hints = f.hints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].code, "unclosedQuote");
    // The title and the header are not counted: the row of B is the fourth line of the file but
    // the second row of data.
    EXPECT_EQ(hints[0].row, 2u);
    EXPECT_EQ(hints[0].message, "A quote opened in row 2 is never closed, so the rest of the file was read into that row.");
}

TEST_F(FlowTest, OpenWorkbook_DateFormattedCellsMapAsTheirDays) {
    // Both files hold the same cells, stored as the 1900 and the 1904 date system store them.
    struct Case {
        const char *file;
        const char *firstSerial;
    };
    // The two serials differ by 1,462 days, the distance between the starting points of the two
    // date systems: 45225 - 1462 = 43763. Both stand for 26 October 2023, so one table of expected
    // results serves both files.
    for (const auto &c : {Case{"dates_1900.xlsx", "45225"}, Case{"dates_1904.xlsx", "43763"}}) {
        SCOPED_TRACE(c.file);
        auto &f = makeFlowWith(checking);
        f.openFile(fs::path(COLVARO_FIXTURES) / "xlsx" / c.file);
        ASSERT_FALSE(f.errorMessage()) << *f.errorMessage();
        ASSERT_EQ(f.headerRowIndex(), 0u);
        EXPECT_EQ(f.currentGrid()->row(1)[0], c.firstSerial); // the grid shows what the file stores
        ASSERT_EQ(f.mappedRows().size(), 10u);
        const auto day = [](int y, unsigned m, unsigned d) {
            return mapping::Day{std::chrono::sys_days{std::chrono::year{y} / m / d}};
        };
        // A number becomes a day only if its cell has a date format. The same 45225 under a plain
        // number format is refused as text that is no date, and so is 0.75, a time of day that
        // names no day.
        const std::vector<std::string> expected = {
            "2023-10-26", "2023-10-26", "2023-10-26", "2024-02-29", // 14, dd.mm.yyyy, with a time, [$-409]
            "Could not parse date '45225'",                         // 0.00
            "Could not parse date '45225'",                         // #,##0
            "Could not parse date '45225'",                         // 0.00" days"
            "Could not parse date '0.75'",                          // h:mm
            "2023-10-26",                                           // the text 10/26/2023
            "2023-10-26",                                           // with a date-formatted amount
        };
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const auto &row = rowAt(i);
            // The table holds dates and messages in one list; the first word tells them apart, and
            // a row that should fail is done once its message has matched.
            if (expected[i].starts_with("Could")) {
                ASSERT_NE(row.error(), nullptr);
                EXPECT_EQ(row.error()->message, expected[i]);
                continue;
            }
            // The text after << is evaluated only when the check fails, so the error is not
            // touched for a row that did map.
            ASSERT_NE(row.transaction(), nullptr) << row.error()->message;
            // Takes the date apart by position: in 2023-10-26 the year starts at 0, the month at 5
            // and the day at 8. stoi reads in base 10, so "02" gives 2.
            const int y = std::stoi(expected[i].substr(0, 4));
            const auto m = unsigned(std::stoi(expected[i].substr(5, 2)));
            const auto d = unsigned(std::stoi(expected[i].substr(8, 2)));
            EXPECT_EQ(row.transaction()->date, day(y, m, d));
        }
        // The amount's cell also has a date format, but the field asks for a number, so it keeps
        // the stored 12.5 and is not turned into a day.
        EXPECT_EQ(rowAt(9).transaction()->amount.toPlainString(), "12.5");
    }
}

} // namespace
} // namespace tv::flow::test
