// Whole-file reads and atomic whole-file writes. Failures come back as the system's error text
// ("Permission denied"); nothing throws.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tv::base {

// A whole-file write delivered in pieces: a temporary file in the target's folder takes the
// pieces, commit() moves it into place. Until commit() succeeds the target keeps its old content
// (or stays absent); a writer destroyed without a successful commit() removes its temporary file,
// so an interrupted export (an unencodable character, a full disk) leaves nothing behind. The
// temporary file is hidden and named after the target and the writing process
// (".NAME.colvaro-tmp-PID-XXXXXX"); creating a writer removes such files of any target in the
// folder that a killed process left behind.
// Once a file passes 8 MiB, what has been written is synced on a helper thread as the writing
// goes on, so that commit() waits for the tail only; its errors fail commit().
class AtomicFileWriter {
public:
    // The temporary file gets mode 0644, or the target's mode when the target exists.
    [[nodiscard]] static Result<AtomicFileWriter, std::string> create(const std::filesystem::path &target);

    AtomicFileWriter(AtomicFileWriter &&other) noexcept;
    AtomicFileWriter &operator=(AtomicFileWriter &&other) noexcept;
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;
    ~AtomicFileWriter();

    // After a failed append, every later append and commit fails with the same text.
    [[nodiscard]] Result<void, std::string> append(std::string_view bytes);
    // fsync, rename over the target, fsync the folder. Once only.
    [[nodiscard]] Result<void, std::string> commit();
    // Removes the temporary file now rather than at destruction; the target is untouched.
    void discard();

    const std::filesystem::path &target() const { return target_; }

private:
    class Flusher;

    AtomicFileWriter(int fd, std::filesystem::path target, std::string temporary);
    void startFlushing();
    int stopFlushing();

    int fd_ = -1;
    std::filesystem::path target_;
    std::string temporary_; // empty once committed or discarded
    std::string failure_;   // the first failure; later calls repeat it
    std::uint64_t written_ = 0;        // bytes appended
    std::uint64_t flushRequested_ = 0; // bytes appended when the flusher was last woken
    std::unique_ptr<Flusher> flusher_; // for large files only
};

// A whole write at once through AtomicFileWriter: writes a temporary file beside the target (mode 0644, or the target's mode when it exists),
// syncs it and renames it over the target, so a reader sees either the old or the new content.
// On failure the temporary file is removed and the target is left as it was.
[[nodiscard]] Result<void, std::string> writeFileAtomically(const std::filesystem::path &target,
                                                            std::string_view bytes);

// The whole content of a regular file. Directories, devices and pipes are refused: reading
// /dev/zero or a FIFO would never end.
[[nodiscard]] Result<std::string, std::string> readWholeFile(const std::filesystem::path &file);

} // namespace tv::base
