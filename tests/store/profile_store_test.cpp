/*
 * Checks that saved profiles come back unchanged and that a failed or refused save leaves the
 * earlier file as it was. Each test works in its own temporary folder and looks at the files on
 * disk as well as at the store's answers. Damaged contents are written straight to the store's
 * file; loading them gives an empty list, and a later save must first put them aside in a copy. A
 * fixed clock makes the names of such copies predictable, and a limit on file size makes writes
 * fail on purpose.
 */
#include "store/profile_store.h"

#include "mapping/profile_json.h"
#include "store/app_state_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace tv::store {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// The list starts with Visa, not Checking, so a store that sorted by name would fail the
// comparison after loading. Each profile fills other optional parts.
std::vector<MappingProfile> twoProfiles() {
    MappingProfile a = MappingProfile::blank();
    a.name = "Checking";
    a.columnMappings = {{0, QFXField::date}, {2, QFXField::amount}};
    a.identifiers = {"DE89 3704 0044 0532 0130 00"};
    MappingProfile b = MappingProfile::blank();
    b.name = "Visa";
    b.accountSettings.accountType = mapping::AccountType::creditLine;
    b.fieldTemplates = {{QFXField::payee, "{Merchant}"}};
    return {b, a};
}

ProfileStore::Now fixedClock() {
    // 2024-03-05 14:07:09 UTC
    return [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1709647629)); };
}

std::vector<fs::path> damagedCopies(const fs::path &folder) {
    std::vector<fs::path> copies;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("mapping_profiles.json.damaged-"))
            copies.push_back(entry.path());
    // A directory is listed in no fixed order. Sorted, the plain name comes before the same name
    // with "-2" added, so the tests can address copies by index.
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Files larger than `bytes` cannot be written while this lives, even by root.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so keep an object of this class in a small scope
    // around the save being tested. The signal is ignored first because its default action would
    // end the test program.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler, so that no write can meet the low limit while
        // the signal's default action is in force.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(ProfileStore, FirstStart_CreatesMissingFoldersAndLoadsNothing) {
    TempFolder root;
    fs::path folder = root.path() / "share" / "deeper" / "Tallyvane";
    ProfileStore profiles(folder);
    AppStateStore state(folder);
    // Constructing the stores has already created all the missing levels; no save is needed for
    // that.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(profiles.fileURL(), folder / "mapping_profiles.json");
    EXPECT_TRUE(profiles.load().empty());
    EXPECT_EQ(state.load(), AppState{});
    EXPECT_FALSE(fs::exists(profiles.fileURL())); // loading writes nothing
}

TEST(ProfileStore, SaveThenLoad_KeepsListOrderAsCompactArray) {
    TempFolder folder;
    ProfileStore store(folder.path());
    auto profiles = twoProfiles();
    ASSERT_TRUE(store.save(profiles));
    EXPECT_EQ(store.load(), profiles);

    std::string text = readFile(store.fileURL());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find(profiles[0].id.toString()), std::string::npos); // upper-case ids

    ASSERT_TRUE(store.save({}));
    // Saving an empty list writes an empty array; it does not remove the file.
    EXPECT_EQ(readFile(store.fileURL()), "[]");
    EXPECT_TRUE(damagedCopies(folder.path()).empty());
}

TEST(ProfileStore, Load_UnusableFile_GivesEmptyList) {
    std::string good = encodeProfileList(twoProfiles());
    nlohmann::json lacking = nlohmann::json::parse(good);
    // Only the second profile is broken, yet the whole list is expected to load as empty, not just
    // the sound part.
    lacking[1].erase("name");
    const std::pair<const char *, std::string> cases[] = {
        {"not JSON", "[{\"id\":"},
        {"empty file", ""},
        {"object instead of array", nlohmann::json::object().dump()},
        {"one profile lacks a required key", lacking.dump()},
        {"array of strings", R"(["a"])"},
    };
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        TempFolder folder;
        ProfileStore store(folder.path());
        writeFile(store.fileURL(), bytes);
        EXPECT_TRUE(store.load().empty());
    }

    TempFolder folder;
    ProfileStore store(folder.path());
    fs::create_directory(store.fileURL());
    EXPECT_TRUE(store.load().empty());
}

// Loading an undecodable file gives an empty list; the next save must not destroy what the user
// might still recover from it.
TEST(ProfileStore, Save_OverUndecodableFile_KeepsDamagedBytesBeside) {
    TempFolder folder;
    ProfileStore store(folder.path(), fixedClock());
    // Cutting the text short leaves an array that is never closed, so it cannot be parsed although
    // it begins like a real list.
    const std::string damaged = encodeProfileList(twoProfiles()).substr(0, 120);
    writeFile(store.fileURL(), damaged);
    ASSERT_TRUE(store.load().empty());

    auto profiles = twoProfiles();
    ASSERT_TRUE(store.save(profiles));
    EXPECT_EQ(store.load(), profiles);
    auto copies = damagedCopies(folder.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].filename(), "mapping_profiles.json.damaged-20240305-140709");
    EXPECT_EQ(readFile(copies[0]), damaged);

    // The file is sound now: later saves make no more copies.
    ASSERT_TRUE(store.save({}));
    EXPECT_EQ(damagedCopies(folder.path()).size(), 1u);

    // Damaged again within the same second: a second copy, the first left alone.
    writeFile(store.fileURL(), "second damage");
    // The clock stands still, so this copy would get the same name as the first. It takes the
    // suffix "-2" instead of overwriting it.
    ASSERT_TRUE(store.save(profiles));
    copies = damagedCopies(folder.path());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(readFile(copies[0]), damaged);
    EXPECT_EQ(copies[1].filename(), "mapping_profiles.json.damaged-20240305-140709-2");
    EXPECT_EQ(readFile(copies[1]), "second damage");
}

TEST(ProfileStore, Save_OverEmptyFile_KeepsNoCopy) {
    TempFolder folder;
    ProfileStore store(folder.path());
    // White space alone holds nothing to recover, so the save replaces it without making a copy.
    writeFile(store.fileURL(), " \n");
    ASSERT_TRUE(store.save(twoProfiles()));
    EXPECT_TRUE(damagedCopies(folder.path()).empty());
}

TEST(ProfileStore, Save_WhenDamagedCopyCannotBeWritten_LeavesFileUntouched) {
    TempFolder folder;
    ProfileStore store(folder.path(), fixedClock());
    // The damaged text is larger than the 1024 bytes allowed below, while the new content "[]"
    // would fit. The save must therefore fail because of the copy, before it replaces the only
    // remaining original.
    const std::string damaged(4096, '{');
    writeFile(store.fileURL(), damaged);
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(store.save({}));
    }
    EXPECT_EQ(readFile(store.fileURL()), damaged);
    EXPECT_TRUE(damagedCopies(folder.path()).empty()); // no truncated copy left behind
}

TEST(ProfileStore, FailedWrite_LeavesPreviousFile) {
    TempFolder folder;
    ProfileStore store(folder.path());
    auto small = twoProfiles();
    ASSERT_TRUE(store.save(small));
    const std::string before = readFile(store.fileURL());

    auto large = small;
    for (int i = 0; i < 50; ++i) large.push_back(MappingProfile::blank());
    {
        // The limit leaves 16 bytes more than the old file needs, so the list with 50 added
        // profiles cannot be written in full.
        FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(store.save(large));
    }
    EXPECT_EQ(readFile(store.fileURL()), before);
    EXPECT_EQ(store.load(), small);
    for (const auto &entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename() == DataFolderLock::fileName) continue; // the writers' lock, empty
        EXPECT_EQ(entry.path().filename(), "mapping_profiles.json"); // no temporary left over
    }
}

TEST(ProfileStore, UnusablePaths_FailQuietly) {
    TempFolder root;
    // The target is a folder: the replacement fails and the folder stays.
    {
        ProfileStore store(root.path());
        fs::create_directory(store.fileURL());
        // The file inside lets the test see that the folder was not emptied or replaced by the
        // failed save.
        writeFile(store.fileURL() / "inside", "x");
        EXPECT_FALSE(store.save(twoProfiles()));
        EXPECT_EQ(readFile(store.fileURL() / "inside"), "x");
    }
    // The support folder is a file: creation cannot fail, loads give nothing, saves fail.
    {
        fs::path notAFolder = root.path() / "Tallyvane";
        writeFile(notAFolder, "plain file");
        ProfileStore store(notAFolder);
        AppStateStore state(notAFolder);
        EXPECT_TRUE(store.load().empty());
        EXPECT_FALSE(store.save(twoProfiles()));
        EXPECT_FALSE(state.save(AppState{}));
        EXPECT_EQ(readFile(notAFolder), "plain file");
    }
}

} // namespace
} // namespace tv::store
