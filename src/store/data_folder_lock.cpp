#include "store/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>
#include <thread>

namespace tv::store {

namespace fs = std::filesystem;

struct DataFolderLock::Held {
    explicit Held(int descriptor) : fd(descriptor) {}
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    // Closing the only descriptor of the open file releases the flock.
    ~Held() { ::close(fd); }
    int fd;
};

namespace {

std::string systemText(int error) { return std::generic_category().message(error); }

// What this thread holds, by folder. A second flock() on a descriptor of its own would wait for
// the first one forever, so a nested acquisition shares the held one instead.
std::map<std::string, std::weak_ptr<void>> &heldOnThisThread() {
    thread_local std::map<std::string, std::weak_ptr<void>> held;
    return held;
}

std::string keyOf(const fs::path &folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    if (error) absolute = folder;
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename() && absolute.has_parent_path()) absolute = absolute.parent_path(); // "a/b/"
    return absolute.string();
}

int openLockFile(const fs::path &file) {
    int fd = -1;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    // flock() needs no write access: a lock file made by another user still serves.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        const int first = errno;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) errno = first;
    }
    return fd;
}

} // namespace

Result<DataFolderLock, std::string> DataFolderLock::acquire(const fs::path &folder, const LockWait &wait) {
    using Clock = std::chrono::steady_clock;
    const std::string key = keyOf(folder);
    auto &held = heldOnThisThread();
    if (const auto it = held.find(key); it != held.end()) {
        if (auto mine = std::static_pointer_cast<Held>(it->second.lock()))
            return DataFolderLock(std::move(mine), std::chrono::milliseconds(0));
    }

    const int fd = openLockFile(folder / fileName);
    if (fd < 0) return unexpected(systemText(errno));
    auto lock = std::make_shared<Held>(fd);

    const auto start = Clock::now();
    auto pause = std::chrono::milliseconds(1);
    bool told = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return unexpected(systemText(errno));
        const auto waited = Clock::now() - start;
        if (waited >= wait.giveUpAfter)
            return unexpected("another program kept " + (folder / fileName).string() + " locked for " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
                              " seconds");
        if (!told && waited >= wait.noticeAfter) {
            told = true;
            if (wait.onLongWait) wait.onLongWait();
        }
        // Polling rather than a blocking flock(), so that waiting can give up; saves take
        // milliseconds, so short pauses keep a queue of writers moving.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
    held[key] = lock;
    return DataFolderLock(std::move(lock),
                          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
}

} // namespace tv::store
