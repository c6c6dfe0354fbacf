// Saving profiles while other processes save into the same data folder: each writer is a process
// of its own that adds one profile through ProfileStore::change (lock, read, change, atomic
// write with its syncs). The counter `kept` is the number of profiles found afterwards; it must
// equal the number of writers.
#include "store/profile_store.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tv::mapping::MappingProfile;
using tv::store::ProfileStore;

fs::path freshFolder() {
    std::string pattern = (fs::temp_directory_path() / "tv-store-bench-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
}

void addOne(const ProfileStore &store, const std::string &name) {
    MappingProfile profile = MappingProfile::blank();
    profile.name = name;
    (void)store.change({}, [&profile](std::vector<MappingProfile> &list) {
        list.push_back(profile);
        return std::optional<std::string>();
    });
}

void ParallelWriters(benchmark::State &state) {
    const int writers = static_cast<int>(state.range(0));
    std::size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = freshFolder();
        const ProfileStore store(folder);
        state.ResumeTiming();
        std::vector<pid_t> children;
        for (int i = 0; i < writers; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                addOne(store, "Writer " + std::to_string(i));
                ::_exit(0);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) ::waitpid(child, nullptr, 0);
        state.PauseTiming();
        kept = store.load().size();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(ParallelWriters)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One save of one change into a list of N profiles, nobody else writing.
void OneChange(benchmark::State &state) {
    const fs::path folder = freshFolder();
    const ProfileStore store(folder);
    for (int i = 0; i < state.range(0); ++i) addOne(store, "Profile " + std::to_string(i));
    for (auto _ : state) {
        (void)store.change({}, [](std::vector<MappingProfile> &list) {
            list.back().accountSettings.bankID = list.back().accountSettings.bankID.empty() ? "1" : "";
            return std::optional<std::string>();
        });
    }
    fs::remove_all(folder);
}
BENCHMARK(OneChange)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
