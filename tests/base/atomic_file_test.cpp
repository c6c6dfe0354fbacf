/*
 * Checks on a real file system that a write either replaces its target whole or leaves it
 * untouched. Each test works in its own temporary folder and looks at content, mode bits and the
 * number of entries, where one too many is a forgotten temporary file. The one-shot function comes
 * first, then the writer's path of create, append and commit or discard, then reading. Tests that
 * change process-wide state (current folder, file size limit, signal handler) put it back before
 * asserting on the results.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using tv::base::AtomicFileWriter;
using tv::base::readWholeFile;
using tv::base::writeFileAtomically;

namespace {

// The tests declare it before any writer, so it is destroyed last, after the writers have dealt
// with their own files.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tv-atomic-XXXXXX").string();
        // mkdtemp writes the name it picked over the X's, so it needs a writable buffer and not a
        // constant string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The overload with an error code does not report failures by throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }
    // Counts direct entries only, not those of subfolders. Names starting with a dot are included,
    // which matters because the temporary files are hidden ones.
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
    }

private:
    fs::path path_;
};

void writePlain(const fs::path &file, const std::string &bytes) {
    // The stream is a temporary object: it is flushed and closed at the end of this statement, so
    // the next line of a test sees the bytes.
    std::ofstream(file, std::ios::binary) << bytes;
}

mode_t modeOf(const fs::path &file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The mask drops the file type and keeps the permission and special bits: 0100644 becomes
    // 0644.
    return info.st_mode & 07777;
}

} // namespace

TEST(AtomicFile, Write_NewFile_HasContentAndDefaultMode) {
    TempFolder folder;
    const fs::path target = folder.path() / "profiles.json";
    std::string bytes = "{\"a\":1}";
    // A NUL inside a literal would end the appended text early, hence the one-character string.
    // 0xFF never occurs in UTF-8, so the content has to pass through as raw bytes.
    bytes += std::string(1, '\0') + "\xFF tail";
    ASSERT_TRUE(writeFileAtomically(target, bytes).has_value());
    const auto read = readWholeFile(target);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_EQ(folder.entryCount(), 1u); // no temporary file left behind
}

TEST(AtomicFile, Write_ExistingFile_ReplacesContentAndKeepsMode) {
    TempFolder folder;
    const fs::path target = folder.path() / "state.json";
    // Being longer, the old content would leave a visible tail if the new bytes were written over
    // it in place.
    writePlain(target, "old content that is longer than the new one");
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(writeFileAtomically(target, "new").has_value());
    // A failed read turns into "?", which differs from the expected content, so it shows up as an
    // ordinary mismatch.
    EXPECT_EQ(readWholeFile(target).value_or("?"), "new");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(folder.entryCount(), 1u);
}

TEST(AtomicFile, Write_EmptyAndLargeContent) {
    TempFolder folder;
    const fs::path target = folder.path() / "out.qfx";
    ASSERT_TRUE(writeFileAtomically(target, "").has_value());
    EXPECT_EQ(readWholeFile(target).value_or("?"), "");
    std::string large(5'000'000, 'x');
    // The last byte differs from the rest, so a lost or repeated end cannot go unnoticed.
    large[4'999'999] = 'y';
    ASSERT_TRUE(writeFileAtomically(target, large).has_value());
    EXPECT_EQ(readWholeFile(target).value_or("?"), large);
}

TEST(AtomicFile, Write_Failure_LeavesTargetAndNoTemporary) {
    TempFolder folder;
    const fs::path blocker = folder.path() / "plain-file";
    writePlain(blocker, "I am a file");
    const fs::path existingFolder = folder.path() / "a-folder";
    fs::create_directory(existingFolder);
    writePlain(existingFolder / "inside", "x");

    struct Case {
        fs::path target;
        std::string message;
    };
    // The cases fail at different points: no parent folder, a parent that is a file, a target that
    // is a folder. Appending an empty path in the last one adds a trailing separator, so that
    // target has no file name at all.
    const Case cases[] = {
        {folder.path() / "missing" / "out.json", "No such file or directory"},
        {blocker / "out.json", "Not a directory"},
        {existingFolder, "Is a directory"}, // rename cannot replace a non-empty folder
        {folder.path() / "dir" / "", "Is a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.string());
        const auto result = writeFileAtomically(c.target, "new content");
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.message);
    }
    EXPECT_EQ(readWholeFile(blocker).value_or("?"), "I am a file");
    EXPECT_EQ(readWholeFile(existingFolder / "inside").value_or("?"), "x");
    // Only the plain file and the folder made above; the next check looks inside that folder too,
    // where a temporary file could also have been left.
    EXPECT_EQ(folder.entryCount(), 2u);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(existingFolder),
                                                     fs::directory_iterator())),
              1u);
}

TEST(AtomicFile, Write_RelativeTarget_UsesCurrentFolder) {
    TempFolder folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    const auto result = writeFileAtomically("relative.txt", "here");
    // Restored before the assertion: a failed ASSERT returns at once and would leave the process
    // in a folder that is about to be deleted.
    fs::current_path(previous);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(readWholeFile(folder.path() / "relative.txt").value_or("?"), "here");
}

TEST(AtomicFile, Writer_PiecesReachTheTargetOnlyAtCommit) {
    TempFolder folder;
    const fs::path target = folder.path() / "export.qfx";
    writePlain(target, "old");
    ::chmod(target.c_str(), 0640);
    auto writer = AtomicFileWriter::create(target);
    ASSERT_TRUE(writer.has_value()) << writer.error();
    ASSERT_TRUE(writer->append("first piece, ").has_value());
    // An empty piece is a success that adds nothing, not an error or an end marker.
    ASSERT_TRUE(writer->append("").has_value());
    ASSERT_TRUE(writer->append(std::string(100'000, 'x')).has_value());
    // The pieces wait in a temporary file beside the target.
    EXPECT_EQ(folder.entryCount(), 2u);
    EXPECT_EQ(readWholeFile(target).value_or("?"), "old");
    ASSERT_TRUE(writer->commit().has_value());
    EXPECT_EQ(readWholeFile(target).value_or("?"), "first piece, " + std::string(100'000, 'x'));
    // The committed file takes over the mode of the one it replaces, here 0640.
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(folder.entryCount(), 1u);
    EXPECT_FALSE(writer->commit().has_value()) << "a writer commits once";
}

TEST(AtomicFile, Writer_WithoutCommit_LeavesTargetAndNoTemporary) {
    TempFolder folder;
    const fs::path target = folder.path() / "export.qfx";
    writePlain(target, "the previous export");
    {
        // Neither the moved-from writer nor its new owner commits, so the end of this block must
        // remove the one temporary file, and do so without harm from two destructors.
        auto writer = AtomicFileWriter::create(target);
        ASSERT_TRUE(writer.has_value()) << writer.error();
        ASSERT_TRUE(writer->append("half a document").has_value());
        // Moved, the temporary file goes with the new owner only.
        AtomicFileWriter moved = std::move(*writer);
        EXPECT_EQ(folder.entryCount(), 2u);
    }
    EXPECT_EQ(readWholeFile(target).value_or("?"), "the previous export");
    EXPECT_EQ(folder.entryCount(), 1u);

    auto discarded = AtomicFileWriter::create(target);
    ASSERT_TRUE(discarded.has_value());
    ASSERT_TRUE(discarded->append("more").has_value());
    // discard removes the temporary file at once, not at destruction, and ends the writer: later
    // appends and commits are refused.
    discarded->discard();
    EXPECT_EQ(folder.entryCount(), 1u);
    EXPECT_FALSE(discarded->append("late").has_value());
    EXPECT_FALSE(discarded->commit().has_value());
    EXPECT_EQ(readWholeFile(target).value_or("?"), "the previous export");

    // With no earlier file, an abandoned writer must not leave even an empty target.
    const fs::path absent = folder.path() / "never.qfx";
    { auto writer = AtomicFileWriter::create(absent); ASSERT_TRUE(writer.has_value()); }
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_EQ(folder.entryCount(), 1u);
}

// Large files are synced on a helper thread while they are written; the writer still moves,
// commits and discards as a small one does.
TEST(AtomicFile, Writer_LargeFile_CommitsOrDiscardsWhileSyncing) {
    TempFolder folder;
    const fs::path target = folder.path() / "large.qfx";
    std::string piece(1 << 20, ' ');
    // The pattern repeats every 23 bytes, which does not divide a power of two, so a block written
    // at the wrong place shows: a shift of 4096 bytes moves the pattern by 2.
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('a' + i % 23);
    std::string expected;
    {
        auto writer = AtomicFileWriter::create(target);
        ASSERT_TRUE(writer.has_value()) << writer.error();
        for (int i = 0; i < 12; ++i) {
            // The first byte numbers the pieces from 'A' to 'Z' across both loops, so a lost,
            // doubled or swapped piece changes the result.
            piece[0] = static_cast<char>('A' + i);
            ASSERT_TRUE(writer->append(piece).has_value());
            expected += piece;
        }
        // The move falls between appends, after 12 of the 26 MiB, so the new owner has to carry on
        // a file already partly written.
        AtomicFileWriter moved = std::move(*writer);
        for (int i = 12; i < 26; ++i) {
            piece[0] = static_cast<char>('A' + i);
            ASSERT_TRUE(moved.append(piece).has_value());
            expected += piece;
        }
        ASSERT_TRUE(moved.commit().has_value());
    }
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 26 MiB on a
    // mismatch.
    EXPECT_TRUE(readWholeFile(target).value() == expected);
    EXPECT_EQ(folder.entryCount(), 1u);

    {
        auto writer = AtomicFileWriter::create(target);
        ASSERT_TRUE(writer.has_value());
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(writer->append(piece).has_value());
        writer->discard();
        EXPECT_FALSE(writer->commit().has_value());
    }
    EXPECT_TRUE(readWholeFile(target).value() == expected);
    EXPECT_EQ(folder.entryCount(), 1u);
}

TEST(AtomicFile, Writer_FailedWrite_KeepsFailingAndCleansUp) {
    TempFolder folder;
    const fs::path target = folder.path() / "big.qfx";
    writePlain(target, "old");
    {
        auto writer = AtomicFileWriter::create(target);
        ASSERT_TRUE(writer.has_value());
        // A file size limit imitates a full disk: write() fails with EFBIG instead of a signal.
        struct rlimit previous {};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // The default action of SIGXFSZ ends the process, so it stays ignored for as long as the
        // limit is in force.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = previous;
        // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it
        // again afterwards. Of the 10,000 bytes at most 4096 fit.
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const auto appended = writer->append(std::string(10'000, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        ASSERT_FALSE(appended.has_value());
        EXPECT_EQ(appended.error(), "File too large");
        // The limit is lifted by now and this piece would fit, so the error must come from the
        // writer remembering its first failure. Otherwise a commit could publish a file with a
        // gap.
        const auto later = writer->append("more");
        ASSERT_FALSE(later.has_value());
        EXPECT_EQ(later.error(), "File too large");
        const auto committed = writer->commit();
        ASSERT_FALSE(committed.has_value());
        EXPECT_EQ(committed.error(), "File too large");
    }
    EXPECT_EQ(readWholeFile(target).value_or("?"), "old");
    EXPECT_EQ(folder.entryCount(), 1u);
}

TEST(AtomicFile, Writer_FolderGoneBeforeCommit_Fails) {
    TempFolder folder;
    const fs::path inner = folder.path() / "inner";
    fs::create_directory(inner);
    auto writer = AtomicFileWriter::create(inner / "out.qfx");
    ASSERT_TRUE(writer.has_value());
    // This deletes the temporary file's name as well. An open file can still be written without a
    // name, so the append succeeds and the loss shows at commit, which needs the folder.
    fs::remove_all(inner);
    ASSERT_TRUE(writer->append("data").has_value());
    const auto committed = writer->commit();
    ASSERT_FALSE(committed.has_value());
    EXPECT_EQ(committed.error(), "No such file or directory");
    EXPECT_FALSE(fs::exists(inner));
}

TEST(AtomicFile, Read_Failures_GiveErrorText) {
    TempFolder folder;
    const fs::path file = folder.path() / "file";
    writePlain(file, "x");
    const fs::path fifo = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    struct Case {
        fs::path path;
        std::string message;
    };
    // /dev/zero never reaches an end, so reading it whole would not finish; it has to be refused
    // by its kind.
    const Case cases[] = {
        {folder.path() / "missing.json", "No such file or directory"},
        {folder.path(), "Is a directory"},
        {file / "below-a-file", "Not a directory"},
        {fifo, "Not a regular file"}, // would otherwise wait for a writer
        {"/dev/zero", "Not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto result = readWholeFile(c.path);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.message);
    }
}

// A killed writer's temporary file (up to a whole export) is removed by the next write into the
// folder, whatever its target; a temporary file another writer is still writing stays.
TEST(AtomicFile, NextWrite_RemovesTemporariesOfKilledWriters) {
    TempFolder folder;
    // A process that has ended: its pid is free until the system hands it out again.
    const pid_t gone = ::fork();
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, so the
    // child cannot repeat the test's output.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);

    auto inProgress = AtomicFileWriter::create(folder.path() / "big.qfx");
    ASSERT_TRUE(inProgress.has_value());
    ASSERT_TRUE(inProgress->append("half").has_value());
    // The number in the name is the process id of the writer, here one that has ended. The file
    // belongs to May.qfx, while the write below goes to June.qfx.
    const fs::path stale = folder.path() / (".May.qfx.colvaro-tmp-" + std::to_string(gone) + "-a1B2c3");
    writePlain(stale, std::string(100000, 'x'));
    // Carries the same ended process id but another marker before it, so the id alone must not be
    // enough to delete a file.
    const fs::path notOurs = folder.path() / (".notes.txt.tmp-" + std::to_string(gone) + "-a1B2c3");
    writePlain(notOurs, "someone else's");
    ASSERT_EQ(folder.entryCount(), 3u);

    ASSERT_TRUE(writeFileAtomically(folder.path() / "June.qfx", "done").has_value());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::exists(folder.path() / "June.qfx"));
    // Still three, but different ones: the stale file went and June.qfx came, beside the
    // unfinished writer's temporary file and the foreign one.
    EXPECT_EQ(folder.entryCount(), 3u) << "the writer in progress keeps its file";
    ASSERT_TRUE(inProgress->commit().has_value());
    EXPECT_EQ(readWholeFile(folder.path() / "big.qfx").value_or("?"), "half");
}
