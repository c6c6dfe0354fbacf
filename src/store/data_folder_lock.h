// One writer at a time on the data folder, across processes: an exclusive flock() on the file
// ".lock" in the folder, held from reading a file to replacing it. The kernel drops the lock
// when its process ends, however it ends, so a killed writer never leaves the folder locked.
#pragma once

#include "base/result.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tv::store {

struct LockWait {
    // After this long without the lock, `onLongWait` is called (once) and waiting goes on.
    std::chrono::milliseconds noticeAfter{3000};
    // After this long the acquisition fails: another process has held the folder far longer
    // than any save takes.
    std::chrono::milliseconds giveUpAfter{30000};
    std::function<void()> onLongWait;
};

class DataFolderLock {
public:
    static constexpr const char *fileName = ".lock";

    // Waits for the lock on the folder (which must exist). On one thread the lock nests: a thread
    // that holds it gets it again at once, and it is released when the outermost holder is
    // gone. Threads of one process exclude each other as processes do. Fails with the system's
    // text when the lock file cannot be opened, or when waiting gave up.
    [[nodiscard]] static Result<DataFolderLock, std::string> acquire(const std::filesystem::path &folder,
                                                                     const LockWait &wait = {});

    DataFolderLock(DataFolderLock &&) noexcept = default;
    DataFolderLock &operator=(DataFolderLock &&) noexcept = default;
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;
    ~DataFolderLock() = default;

    // How long this acquisition waited for another holder.
    std::chrono::milliseconds waited() const { return waited_; }
    // Releases now rather than at destruction (the lock stays held while an outer holder lives).
    void release() { held_.reset(); }

private:
    struct Held;
    DataFolderLock(std::shared_ptr<Held> held, std::chrono::milliseconds waited)
        : held_(std::move(held)), waited_(waited) {}

    std::shared_ptr<Held> held_;
    std::chrono::milliseconds waited_{0};
};

} // namespace tv::store
