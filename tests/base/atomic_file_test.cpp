#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using tv::base::readWholeFile;
using tv::base::writeFileAtomically;

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tv-atomic-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
    }

private:
    fs::path path_;
};

void writePlain(const fs::path &file, const std::string &bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

mode_t modeOf(const fs::path &file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(AtomicFile, Write_NewFile_HasContentAndDefaultMode) {
    TempFolder folder;
    const fs::path target = folder.path() / "profiles.json";
    std::string bytes = "{\"a\":1}";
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
    writePlain(target, "old content that is longer than the new one");
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(writeFileAtomically(target, "new").has_value());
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
    fs::current_path(previous);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(readWholeFile(folder.path() / "relative.txt").value_or("?"), "here");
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
