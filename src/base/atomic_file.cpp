#include "base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace tv::base {

namespace {

std::string errorText(int error) { return std::generic_category().message(error); }

tl::unexpected<std::string> failure(int error) { return unexpected(errorText(error)); }

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder (EINVAL); by then
// the new content is already in place, so this is best effort.
void syncFolder(const std::filesystem::path &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file's data and what is needed to read it back; fsync where fdatasync is missing.
int syncData(int fd) {
#if defined(__APPLE__)
    return ::fsync(fd);
#else
    return ::fdatasync(fd);
#endif
}

// A temporary file's name: "." + the target's name + this marker + the writer's pid + "-" + six
// characters of mkostemp.
const std::string_view kTemporaryMarker = ".colvaro-tmp-";

// The pid in a temporary file's name, or 0 when the name is not one of ours.
pid_t writerOf(std::string_view name) {
    if (name.empty() || name.front() != '.') return 0;
    const std::size_t at = name.rfind(kTemporaryMarker);
    if (at == std::string_view::npos) return 0;
    std::string_view rest = name.substr(at + kTemporaryMarker.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || rest.size() - dash - 1 != 6) return 0;
    long long pid = 0;
    for (const char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files that writers killed before their commit (a killed export, a
// crashed window) left in the folder. A writer holds a flock on its temporary file from its
// first moment to its last, so a file nobody holds a lock on is not being written; and since a
// new writer takes its lock just after creating the file, a file is also left alone while its
// writer's process is alive, unless it is older than a day (the pid was taken by another
// process since). Best effort: anything that fails is skipped.
void removeStaleTemporaries(const std::filesystem::path &folder) {
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    const std::time_t dayAgo = std::time(nullptr) - 24 * 60 * 60;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        const pid_t pid = writerOf(name);
        if (pid <= 0) continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        const bool stale = regular && (!processAlive(pid) || info.st_mtime < dayAgo);
        // The lock is kept until the name is gone, so no new writer can be mid-way on it.
        if (stale && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

// Syncs the data written so far on a thread of its own while the caller goes on writing. A large
// file otherwise meets commit()'s fsync with the allocation and write-out of all of it still to
// do: 0.2 to 0.3 s for a 150 MB statement, where a flusher leaves about 10 ms. An error of a
// background sync is kept and reported by commit(): the kernel reports a write-back error to one
// sync only, so the final fsync might not see it again.
class AtomicFileWriter::Flusher {
public:
    explicit Flusher(int fd) : fd_(fd), thread_([this] { run(); }) {}
    Flusher(const Flusher &) = delete;
    Flusher &operator=(const Flusher &) = delete;
    ~Flusher() { (void)stop(); }

    void request() {
        {
            const std::lock_guard lock(mutex_);
            pending_ = true;
        }
        wake_.notify_one();
    }

    // Waits for a sync in progress; the first error of any background sync, 0 if none.
    int stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        return error_;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) return;
            pending_ = false;
            lock.unlock();
            int error = 0;
            while (syncData(fd_) != 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            lock.lock();
            if (error != 0 && error_ == 0) error_ = error;
        }
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    int error_ = 0; // read after the join
    std::thread thread_;
};

Result<AtomicFileWriter, std::string> AtomicFileWriter::create(const std::filesystem::path &target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return failure(EISDIR);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

    removeStaleTemporaries(folder);
    // A long target name plus the suffix could pass the 255-byte name limit.
    std::string temporaryName = ".";
    temporaryName.append(name, 0, 200);
    temporaryName += kTemporaryMarker;
    temporaryName += std::to_string(::getpid()) + "-XXXXXX";
    std::string pattern = (folder / temporaryName).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return failure(errno);
    AtomicFileWriter writer(fd, target, std::move(pattern));
    // Held until the descriptor is closed: the sign to removeStaleTemporaries that the file is
    // being written.
    (void)::flock(fd, LOCK_EX | LOCK_NB);

    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;
    if (::fchmod(fd, mode) != 0) return failure(errno);
    return writer;
}

AtomicFileWriter::AtomicFileWriter(int fd, std::filesystem::path target, std::string temporary)
    : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary)) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      failure_(std::move(other.failure_)), written_(std::exchange(other.written_, 0)),
      flushRequested_(std::exchange(other.flushRequested_, 0)), flusher_(std::move(other.flusher_)) {}

AtomicFileWriter &AtomicFileWriter::operator=(AtomicFileWriter &&other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, std::string());
        failure_ = std::move(other.failure_);
        written_ = std::exchange(other.written_, 0);
        flushRequested_ = std::exchange(other.flushRequested_, 0);
        flusher_ = std::move(other.flusher_);
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() {
    (void)stopFlushing();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    if (failure_.empty()) failure_ = errorText(ECANCELED);
}

Result<void, std::string> AtomicFileWriter::append(std::string_view bytes) {
    if (!failure_.empty()) return unexpected(failure_);
    if (!writeAll(fd_, bytes)) {
        failure_ = errorText(errno);
        return unexpected(failure_);
    }
    written_ += bytes.size();
    startFlushing();
    return {};
}

// The first piece of disk work starts once the file is this large, and then after every step.
void AtomicFileWriter::startFlushing() {
    constexpr std::uint64_t kStep = std::uint64_t{8} << 20;
    if (written_ - flushRequested_ < kStep) return;
    flushRequested_ = written_;
    if (!flusher_) {
        try {
            flusher_ = std::make_unique<Flusher>(fd_);
        } catch (const std::exception &) {
            return; // no thread (or no memory for one): commit()'s fsync does all of it
        }
    }
    flusher_->request();
}

int AtomicFileWriter::stopFlushing() {
    if (!flusher_) return 0;
    const int error = flusher_->stop();
    flusher_.reset();
    return error;
}

Result<void, std::string> AtomicFileWriter::commit() {
    if (!failure_.empty()) return unexpected(failure_);
    const auto fail = [this](int error) {
        failure_ = errorText(error);
        discard();
        return unexpected(failure_);
    };
    if (const int error = stopFlushing(); error != 0) return fail(error);
    if (::fsync(fd_) != 0) return fail(errno);
    // close() reports deferred write errors (NFS, full disks), so its result counts.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
    // Nothing is left to commit or discard.
    failure_ = errorText(EALREADY);
    syncFolder(target_.has_parent_path() ? target_.parent_path() : std::filesystem::path("."));
    return {};
}

Result<void, std::string> writeFileAtomically(const std::filesystem::path &target,
                                              std::string_view bytes) {
    auto writer = AtomicFileWriter::create(target);
    if (!writer) return unexpected(writer.error());
    if (auto written = writer->append(bytes); !written) return written;
    return writer->commit();
}

Result<std::string, std::string> readWholeFile(const std::filesystem::path &file) {
    // O_NONBLOCK keeps open() from waiting for a writer on a FIFO; regular files ignore it.
    int fd = -1;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(errno);

    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) return failure(errno);
    if (S_ISDIR(info.st_mode)) return failure(EISDIR);
    if (!S_ISREG(info.st_mode)) return unexpected(std::string("Not a regular file"));

    std::string content;
    // The size is a hint only: the file may grow or shrink while it is read.
    content.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(content.size() * 2);
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return content;
}

} // namespace tv::base
