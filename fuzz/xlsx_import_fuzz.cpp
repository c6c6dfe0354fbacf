// XLSX import from raw bytes: damaged ZIP structure, damaged XML, hostile cell references and
// part paths. The importer reads a path, so each input goes through one temporary file.
// Limits are lowered so that a small input inflating to a huge part is refused quickly.
// Each input is read twice, in order and in segments of a few bytes on helper threads: both
// readings must give the same grids or the same failure.
// Links: tv_import
#include "import/xlsx_importer.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tv::import;

namespace {

const std::filesystem::path &scratchFile() {
    static const std::filesystem::path path = [] {
        const char *dir = std::getenv("TMPDIR");
        std::filesystem::path p = dir != nullptr && *dir != '\0' ? dir : "/tmp";
        p /= "colvaro-xlsx-fuzz-" + std::to_string(::getpid()) + ".xlsx";
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto &path = scratchFile();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    XLSXImportLimits limits;
    limits.partBytes = 8u << 20;
    limits.packageBytes = 32u << 20;
    limits.gridBytes = 16u << 20;
    auto grids = XLSXImporter::importGrids(path, limits, XLSXImportThreads{});
    XLSXImportThreads threads;
    threads.workers = 2;
    threads.segmentBytes = 1 + size % 97;
    threads.headBytes = 8 + size % 61;
    threads.minPartBytes = 0;
    const auto split = XLSXImporter::importGrids(path, limits, threads);
    if (grids.has_value() != split.has_value()) std::abort();
    if (grids ? *grids != *split : grids.error() != split.error()) std::abort();
    if (grids) {
        if (grids->empty()) std::abort(); // success always brings at least one grid
        std::size_t cells = 0;
        for (const auto &grid : *grids) cells += grid.cellCount();
        (void)cells;
    } else {
        if (grids.error().description().empty()) std::abort(); // every failure has its sentence
    }
    std::filesystem::remove(path);
    return 0;
}
