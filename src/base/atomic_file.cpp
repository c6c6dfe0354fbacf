#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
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

} // namespace

Result<AtomicFileWriter, std::string> AtomicFileWriter::create(const std::filesystem::path &target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return failure(EISDIR);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

    // A long target name plus the suffix could pass the 255-byte name limit.
    std::string temporaryName = ".";
    temporaryName.append(name, 0, 200);
    temporaryName += ".tmp-XXXXXX";
    std::string pattern = (folder / temporaryName).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return failure(errno);
    AtomicFileWriter writer(fd, target, std::move(pattern));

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
      writebackFrom_(std::exchange(other.writebackFrom_, 0)) {}

AtomicFileWriter &AtomicFileWriter::operator=(AtomicFileWriter &&other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, std::string());
        failure_ = std::move(other.failure_);
        written_ = std::exchange(other.written_, 0);
        writebackFrom_ = std::exchange(other.writebackFrom_, 0);
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() {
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
    startWriteback();
    return {};
}

// A large file written in one go would otherwise meet commit()'s fsync with all of it still in
// memory, and the caller would wait for the whole write-out at the end (half a second for a
// 150 MB statement). Starting the write-out of each few megabytes as they come lets the disk work
// while the rest is produced; fsync then waits for the tail only. Best effort: fsync reports
// any error.
void AtomicFileWriter::startWriteback() {
#if defined(__linux__)
    constexpr std::uint64_t kStep = std::uint64_t{8} << 20;
    const std::uint64_t pending = written_ - writebackFrom_;
    if (pending < kStep) return;
    ::sync_file_range(fd_, static_cast<off_t>(writebackFrom_), static_cast<off_t>(pending),
                      SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = written_;
#endif
}

Result<void, std::string> AtomicFileWriter::commit() {
    if (!failure_.empty()) return unexpected(failure_);
    const auto fail = [this](int error) {
        failure_ = errorText(error);
        discard();
        return unexpected(failure_);
    };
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
