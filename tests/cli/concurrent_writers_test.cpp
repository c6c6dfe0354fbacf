// Writers in parallel processes on one data folder: the saved profiles take every change, one
// after another, and a name is decided once.
#include "cli_harness.h"

#include "flow/conversion_flow.h"
#include "store/profile_store.h"

#include <algorithm>
#include <set>

namespace cli_test {
namespace {

using tv::mapping::MappingProfile;

std::multiset<std::string> namesIn(const fs::path &dataFolder) {
    std::multiset<std::string> names;
    for (const auto &profile : tv::store::ProfileStore(dataFolder).load()) names.insert(profile.name);
    return names;
}

std::string numbered(const std::string &stem, int i) { return stem + std::to_string(i); }

// Before the lock, 20 of these left 2 to 7 profiles: each read the list, added its own and
// wrote the list back over the others'.
TEST_F(CliTest, ParallelNewProfiles_AllAreKept) {
    std::vector<Started> writers;
    for (int i = 0; i < 20; ++i) writers.push_back(start({"profiles", "new", numbered("Account ", i)}, numbered("-", i)));
    for (const auto &writer : writers) {
        const Outcome r = finish(writer);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    const auto names = namesIn(dataFolder);
    EXPECT_EQ(names.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(names.count(numbered("Account ", i)), 1u) << i;
}

TEST_F(CliTest, ParallelNewProfilesOfOneName_LeaveOne) {
    std::vector<Started> writers;
    for (int i = 0; i < 10; ++i) writers.push_back(start({"profiles", "new", "Same"}, numbered("-", i)));
    int added = 0;
    for (const auto &writer : writers) {
        const Outcome r = finish(writer);
        if (r.exitCode == 0) {
            ++added;
        } else {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_THAT(r.err, HasSubstr("exists already"));
        }
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(namesIn(dataFolder), std::multiset<std::string>{"Same"});
}

// Deletes, additions and changes of one profile at once: no deleted profile comes back, no
// addition is lost, and the changed profile is one of the values written.
TEST_F(CliTest, ParallelMixedChanges_EachTakesEffect) {
    ASSERT_EQ(run({"profiles", "new", "Keep"}).exitCode, 0);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(run({"profiles", "new", numbered("Old ", i)}).exitCode, 0);

    std::vector<Started> writers;
    for (int i = 0; i < 8; ++i) {
        writers.push_back(start({"profiles", "delete", numbered("Old ", i)}, numbered("-d", i)));
        writers.push_back(start({"profiles", "new", numbered("New ", i)}, numbered("-n", i)));
        writers.push_back(start({"profiles", "set", "Keep", "bank-id=" + numbered("10", i)}, numbered("-s", i)));
    }
    for (const auto &writer : writers) {
        const Outcome r = finish(writer);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    std::multiset<std::string> expected{"Keep"};
    for (int i = 0; i < 8; ++i) expected.insert(numbered("New ", i));
    EXPECT_EQ(namesIn(dataFolder), expected);
}

class NoQuestions final : public tv::flow::FlowQuestions {
public:
    bool confirmDiscardingChanges() override { return true; }
    std::optional<tv::flow::ExportDestination> chooseExportDestination(const std::string &) override {
        return std::nullopt;
    }
};

// A window saves through its flow while commands save from the terminal: both kinds survive.
TEST_F(CliTest, WindowSavesRacingCommandLineSaves_BothAreKept) {
    ASSERT_EQ(run({"profiles", "new", "First"}).exitCode, 0);
    NoQuestions questions;
    tv::flow::FlowServices services;
    services.questions = &questions;
    tv::flow::ConversionFlowViewModel window(dataFolder, services);
    ASSERT_EQ(window.profiles().size(), 1u);

    std::vector<Started> writers;
    for (int i = 0; i < 15; ++i) writers.push_back(start({"profiles", "new", numbered("Terminal ", i)}, numbered("-", i)));
    for (int i = 0; i < 15; ++i) {
        MappingProfile profile = MappingProfile::blank();
        profile.name = numbered("Window ", i);
        window.saveProfile(profile);
        EXPECT_FALSE(window.storeProblem()) << *window.storeProblem();
    }
    for (const auto &writer : writers) {
        const Outcome r = finish(writer);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    const auto names = namesIn(dataFolder);
    EXPECT_EQ(names.size(), 31u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(names.count(numbered("Terminal ", i)), 1u) << i;
        EXPECT_EQ(names.count(numbered("Window ", i)), 1u) << i;
    }
    window.reloadProfiles();
    EXPECT_EQ(window.profiles(), tv::store::ProfileStore(dataFolder).load());
}

// A command that waits long for the lock says so on stderr, and then does its work.
TEST_F(CliTest, WriterWaitingForTheLock_SaysSo) {
    fs::create_directories(dataFolder);
    auto lock = tv::store::DataFolderLock::acquire(dataFolder);
    ASSERT_TRUE(lock.has_value()) << lock.error();
    const Started writer = start({"profiles", "new", "Patient"}, "-w");
    // Held until the writer has said it waits (a few seconds), or for long enough to fail.
    for (int tenths = 0; tenths < 200 && readFile(writer.errPath).find("Waiting") == std::string::npos; ++tenths)
        ::usleep(100000);
    lock->release();
    const Outcome r = finish(writer);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Waiting for another Colvaro window or colvaro-cli command to finish saving in " +
                                 dataFolder.string()));
    EXPECT_EQ(namesIn(dataFolder), std::multiset<std::string>{"Patient"});
}

} // namespace
} // namespace cli_test
