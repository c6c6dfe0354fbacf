// A save interrupted at any point (the process killed outright) must leave the profile file as
// either the old list or the new one: never empty, truncated or mixed.
#include "store/profile_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

namespace tv::store {
namespace {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;
using mapping::RenameCondition;
using mapping::RenameRule;
using testing::readFile;
using testing::TempFolder;

// Lists large enough (a few hundred kilobytes) that a kill often lands inside a write.
std::vector<MappingProfile> profileList(const std::string &tag, int count) {
    std::vector<MappingProfile> list;
    for (int i = 0; i < count; ++i) {
        MappingProfile p = MappingProfile::blank();
        p.name = tag + " " + std::to_string(i);
        p.columnMappings = {{0, QFXField::date}, {1, QFXField::amount}, {2, QFXField::payee}};
        p.fieldTemplates[QFXField::memo] = "{Reference} " + tag;
        p.columnTransforms[QFXField::payee][2] = {{"^POS\\s+", ""}, {"\\s{2,}", " "}};
        RenameRule rule{mapping::Uuid::random(), "Rule " + tag, {}, "Payee " + tag, ""};
        rule.conditions.push_back(
            RenameCondition{mapping::Uuid::random(), 2, "Payee", mapping::RenameOperator::contains,
                            std::string(200, tag[0]), ""});
        p.renameRules.push_back(rule);
        p.identifiers = {"1234 5678 " + std::to_string(i)};
        list.push_back(std::move(p));
    }
    return list;
}

TEST(CrashSafety, SaveKilledAtRandomPoints_FileIsOldOrNewList) {
    TempFolder folder;
    const auto oldList = profileList("old", 150);
    const auto newList = profileList("new", 100);
    ProfileStore store(folder.path());
    ASSERT_TRUE(store.save(oldList));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20'000);

    int sawOld = 0, sawNew = 0;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30); // never outlive a parent that failed to kill us
            for (bool useNew = true;; useNew = !useNew) (void)store.save(useNew ? newList : oldList);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        const auto decoded = decodeProfileList(readFile(store.fileURL()));
        ASSERT_TRUE(decoded.has_value()) << "round " << round << ": " << decoded.error();
        const bool isOld = *decoded == oldList, isNew = *decoded == newList;
        ASSERT_TRUE(isOld || isNew) << "round " << round << ": a list of " << decoded->size();
        sawOld += isOld;
        sawNew += isNew;
        // Loading sees the same list, and nothing was taken for an undecodable file.
        ASSERT_EQ(store.load(), isOld ? oldList : newList);
    }
    for (const auto &entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    // Not a requirement, but a run that never saw the new list did not test much.
    RecordProperty("rounds_old", sawOld);
    RecordProperty("rounds_new", sawNew);
}

} // namespace
} // namespace tv::store
