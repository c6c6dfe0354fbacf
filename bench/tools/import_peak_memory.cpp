// import_peak_memory FILE.csv [THREADS]: imports the file once and prints the time taken, the peak
// resident memory of the process (getrusage) and its ratio to the file's size. THREADS (default 1,
// as the window imports) splits the text on that many threads, as the command-line tool does.
#include "import/csv_importer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
#if defined(__APPLE__)
    return static_cast<double>(usage.ru_maxrss) / (1024.0 * 1024.0); // bytes there
#else
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB here
#endif
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: import_peak_memory FILE.csv [THREADS]\n");
        return 2;
    }
    const long threadCount = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1;
    if (threadCount < 1 || threadCount > 64) {
        std::fprintf(stderr, "THREADS must be 1 to 64\n");
        return 2;
    }
    tv::import::CSVImportThreads threads;
    threads.workers = static_cast<unsigned>(threadCount - 1);
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(argv[1], error);
    if (error) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const double before = peakMiB();
    const auto start = std::chrono::steady_clock::now();
    const auto grids = tv::import::CSVImporter::importGrids(argv[1], threads);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!grids) {
        std::fprintf(stderr, "import failed: %.*s\n", static_cast<int>(description(grids.error()).size()),
                     description(grids.error()).data());
        return 1;
    }
    const double fileMiB = static_cast<double>(fileBytes) / (1024.0 * 1024.0);
    const double peak = peakMiB();
    const auto &grid = grids->front();
    std::printf("file        %.1f MiB, %zu rows, %zu cells, %ld thread%s\n", fileMiB, grid.rowCount(),
                grid.cellCount(), threadCount, threadCount == 1 ? "" : "s");
    std::printf("time        %.3f s (%.0f MB/s)\n", seconds, static_cast<double>(fileBytes) / seconds / 1e6);
    std::printf("grid        %.1f MiB held\n", static_cast<double>(grid.memoryBytes()) / (1024.0 * 1024.0));
    std::printf("peak RSS    %.1f MiB (%.1f MiB before import)\n", peak, before);
    std::printf("peak/file   %.2f (import's own growth %.2f)\n", peak / fileMiB, (peak - before) / fileMiB);
    return 0;
}
