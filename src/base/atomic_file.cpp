#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tv::base {

namespace {

std::string errorText(int error) { return std::generic_category().message(error); }

tl::unexpected<std::string> failure(int error) { return unexpected(errorText(error)); }

// Closes the descriptor and removes the temporary file unless the write got through.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }

    int fd() const { return fd_; }
    const std::string &path() const { return path_; }
    // close() reports deferred write errors (NFS, full disks), so its result counts.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void keep() { kept_ = true; }

private:
    int fd_;
    std::string path_;
    bool kept_ = false;
};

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

Result<void, std::string> writeFileAtomically(const std::filesystem::path &target,
                                              std::string_view bytes) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return failure(EISDIR);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

    // A long target name plus the suffix could pass the 255-byte name limit.
    std::string pattern = (folder / ("." + name.substr(0, 200) + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return failure(errno);
    TemporaryFile temporary(fd, pattern);

    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;
    if (::fchmod(temporary.fd(), mode) != 0) return failure(errno);

    if (!writeAll(temporary.fd(), bytes)) return failure(errno);
    if (::fsync(temporary.fd()) != 0) return failure(errno);
    if (temporary.close() != 0) return failure(errno);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return failure(errno);
    temporary.keep();
    syncFolder(folder);
    return {};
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
