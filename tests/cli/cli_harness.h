// The harness of the colvaro-cli tests: the built binary run directly, with its own data folder
// (XDG_DATA_HOME), a fixed time (SOURCE_DATE_EPOCH) and an English (United States) locale.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Gives a test an emptied folder of its own and a way to run a program there and look at the
// result. SetUp() prepares the folder, start() launches the program with a controlled environment
// and its output sent to files, and finish() waits for it and reads back the exit code and both
// outputs; run() is the two in a row. Tests adjust the environment through extraEnv before a run,
// and compare two dataSnapshot() results to show what a command left alone.
extern char **environ;

namespace cli_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using nlohmann::json;

const fs::path fixtures = fs::path(COLVARO_FIXTURES) / "cli";

// A file that cannot be opened reads as an empty string, so a missing output shows up as a
// mismatch in the test's comparison.
inline std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct Outcome {
    // Real exit codes lie between 0 and 255, so -1 stands apart: finish() gives it for a child
    // ended by a signal.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the test alone, so test names must differ between suites too.
        // It is emptied before the test and left in place afterwards.
        root = fs::path(COLVARO_BINARY_DIR) / "tests_cli_tmp" / info->name();
        fs::remove_all(root);
        fs::create_directories(root / "home");
        fs::create_directories(root / "data");
        dataFolder = root / "data" / "Tallyvane";
    }

    // Runs the binary directly (no shell) with the test's environment.
    Outcome run(const std::vector<std::string> &args, const std::string &program = COLVARO_CLI) {
        return finish(start(args, "", program));
    }

    // A run that goes on while the test does something else (other runs: parallel writers);
    // `tag` names its own output files. finish() waits for it.
    struct Started {
        pid_t pid = -1;
        fs::path outPath, errPath;
    };
    Started start(const std::vector<std::string> &args, const std::string &tag,
                  const std::string &program = COLVARO_CLI) {
        std::map<std::string, std::string> env;
        for (char **e = environ; *e != nullptr; ++e) {
            std::string entry(*e);
            const auto eq = entry.find('=');
            env[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
        }
        // Both would take precedence over the LANG set next.
        env.erase("LC_ALL");
        env.erase("LC_TIME");
        env["LANG"] = "en_US.UTF-8";
        env["HOME"] = (root / "home").string();
        env["XDG_DATA_HOME"] = (root / "data").string();
        env["SOURCE_DATE_EPOCH"] = "1712000000"; // 2024-04-01 19:33:20 UTC
        // A program a test puts into its bin folder is found before the system's.
        env["PATH"] = (root / "bin").string() + ":" + env["PATH"];
        // Applied last, so that a test can replace even the fixed values above.
        for (const auto &[k, v] : extraEnv) env[k] = v;
        std::vector<std::string> envText;
        for (const auto &[k, v] : env) envText.push_back(k + "=" + v);
        // These pointers refer into envText, which must not grow once they are taken.
        std::vector<char *> envp;
        for (auto &e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText{program};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : argText) argv.push_back(a.data());
        argv.push_back(nullptr);

        Started started;
        // Runs with the same tag overwrite each other's files, so runs going on together need
        // different tags.
        started.outPath = root / ("stdout" + tag);
        started.errPath = root / ("stderr" + tag);
        started.pid = fork();
        // The child does not leave this block: execve replaces it, or _exit ends it without the
        // test process's exit handlers.
        if (started.pid == 0) {
            const int out = ::open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::chdir(root.c_str());
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return started;
    }

    Outcome finish(const Started &started) {
        int status = 0;
        ::waitpid(started.pid, &status, 0);
        Outcome result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(started.outPath);
        result.err = readFile(started.errPath);
        return result;
    }

    std::string fixture(const std::string &name) const { return (fixtures / name).string(); }

    // A failed assertion returns from this helper only; the calling test goes on.
    void importProfile(const std::string &name) {
        const Outcome r = run({"profiles", "import", fixture(name)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // Every file under the data folder with its bytes: what the read-only commands must not touch.
    std::map<std::string, std::string> dataSnapshot() const {
        std::map<std::string, std::string> files;
        if (!fs::exists(root / "data")) return files;
        for (const auto &entry : fs::recursive_directory_iterator(root / "data"))
            files[entry.path().string()] = entry.is_regular_file() ? readFile(entry.path()) : "<dir>";
        return files;
    }

    fs::path root;
    fs::path dataFolder;
    std::map<std::string, std::string> extraEnv;
};

} // namespace cli_test
