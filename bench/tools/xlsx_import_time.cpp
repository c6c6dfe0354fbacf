// xlsx_import_time FILE.xlsx [RUNS]: imports a workbook RUNS times (default 5) and prints the best
// wall and CPU times, the grids' own size and the process's peak resident memory above what it
// held before the first import. Run each file in a fresh process: the peak is per process. On a
// shared machine compare CPU times: wall times carry other processes' load.
#include "import/xlsx_importer.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Current resident set in KiB (Linux /proc), for the baseline before the first import.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: xlsx_import_time FILE.xlsx [RUNS]\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    const long baseline = residentKiB();
    double best = 1e300;
    double bestCpu = 1e300;
    std::size_t rows = 0, cells = 0, gridBytes = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        // As colvaro-cli reads it: parsing on helper threads where there are cores for them.
        const auto grids = tv::import::XLSXImporter::importGrids(
            argv[1], {}, tv::import::XLSXImportThreads::automatic());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!grids) {
            std::fprintf(stderr, "%s\n", grids.error().description().c_str());
            return 1;
        }
        best = std::min(best, seconds);
        bestCpu = std::min(bestCpu, cpuSeconds() - cpuStart);
        rows = cells = gridBytes = 0;
        for (const auto &g : *grids) {
            rows += g.rowCount();
            cells += g.cellCount();
            gridBytes += g.memoryBytes();
        }
    }
    const double peakAbove = static_cast<double>(peakKiB() - baseline) / 1024.0;
    const double grid = static_cast<double>(gridBytes) / (1024.0 * 1024.0);
    std::printf("%s: %zu rows, %zu cells; best of %d: %.3f s wall, %.3f s CPU; grids %.1f MiB; "
                "peak RSS above start %.1f MiB (%.2f x grids)\n",
                argv[1], rows, cells, runs, best, bestCpu, grid, peakAbove, peakAbove / grid);
    return 0;
}
