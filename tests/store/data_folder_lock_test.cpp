/*
 * Exercises the folder lock between processes and threads: a forked child holds the lock while the
 * parent tries to take it under set time limits. A byte sent through a pipe orders the two, so the
 * parent's attempt starts only once the child has reported. The other cases nest the lock on one
 * thread, make a second thread wait for it, and try a folder that does not exist.
 */
#include "store/data_folder_lock.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace tv::store {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// A child process that takes the lock, tells the parent through a pipe and then holds it until
// it is killed (or `holdFor` has passed).
struct Holder {
    pid_t pid = -1;

    static Holder start(const std::filesystem::path &folder, std::chrono::milliseconds holdFor = 60s) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        Holder holder;
        holder.pid = ::fork();
        if (holder.pid == 0) {
            ::close(ready[0]);
            // The lock object lives until `_exit`, which runs no destructors, so the lock ends
            // with the process and not through a release.
            auto lock = DataFolderLock::acquire(folder);
            const char byte = lock ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            std::this_thread::sleep_for(holdFor);
            ::_exit(0);
        }
        ::close(ready[1]);
        // This read blocks until the child has tried for the lock; 'n' means that it failed, which
        // the check on the byte reports.
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        ::close(ready[0]);
        return holder;
    }
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The wait above returns once the child is gone. Resetting `pid` makes the destructor's
        // call do nothing after an explicit kill.
        pid = -1;
    }
    ~Holder() { kill(); }
};

TEST(DataFolderLock, AnotherProcessWaitsAndHearsOfItThenGivesUp) {
    TempFolder folder;
    Holder holder = Holder::start(folder.path());

    int told = 0;
    LockWait wait;
    wait.noticeAfter = 50ms;
    wait.giveUpAfter = 300ms;
    wait.onLongWait = [&told] { ++told; };
    auto lock = DataFolderLock::acquire(folder.path(), wait);
    ASSERT_FALSE(lock.has_value());
    EXPECT_NE(lock.error().find("locked"), std::string::npos) << lock.error();
    EXPECT_EQ(told, 1);
}

TEST(DataFolderLock, AKilledHolderNeverBlocks) {
    TempFolder folder;
    Holder holder = Holder::start(folder.path());
    holder.kill();

    LockWait wait;
    wait.giveUpAfter = 2s;
    auto lock = DataFolderLock::acquire(folder.path(), wait);
    ASSERT_TRUE(lock.has_value()) << lock.error();
    EXPECT_LT(lock->waited(), 1s);
}

TEST(DataFolderLock, WaitsForAHolderThatLetsGo) {
    TempFolder folder;
    Holder holder = Holder::start(folder.path(), 200ms);
    auto lock = DataFolderLock::acquire(folder.path());
    ASSERT_TRUE(lock.has_value()) << lock.error();
    // The child's 200ms start when it has written its byte, slightly before the parent begins to
    // wait, so the bound leaves 100ms of slack.
    EXPECT_GE(lock->waited(), 100ms);
}

// A command holds the lock while the flow's save takes it again on the same thread: nesting must
// not wait for itself, and the lock lasts until the outer holder lets go.
TEST(DataFolderLock, NestsOnOneThreadAndExcludesOtherThreads) {
    TempFolder folder;
    auto outer = DataFolderLock::acquire(folder.path());
    ASSERT_TRUE(outer.has_value());
    {
        // This path has another spelling but names the same folder, so nesting cannot depend on
        // equal path text.
        auto inner = DataFolderLock::acquire(folder.path() / "." / "");
        ASSERT_TRUE(inner.has_value()) << inner.error();
        EXPECT_EQ(inner->waited(), 0ms);
    }

    std::atomic<bool> gotIt{false};
    std::thread other([&] {
        LockWait wait;
        wait.giveUpAfter = 5s;
        auto lock = DataFolderLock::acquire(folder.path(), wait);
        gotIt = lock.has_value();
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(gotIt) << "still held by the outer lock after the inner one ended";
    // Releasing must come before the join: otherwise the thread would wait its full 5 seconds and
    // give up.
    outer->release();
    other.join();
    EXPECT_TRUE(gotIt);
}

TEST(DataFolderLock, AFolderThatIsNotThereFailsWithTheSystemsText) {
    TempFolder folder;
    auto lock = DataFolderLock::acquire(folder.path() / "missing");
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error(), "No such file or directory");
}

} // namespace
} // namespace tv::store
