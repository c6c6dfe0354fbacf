// generate_bank_csv ROWS OUT.csv [SEED]: writes a generated bank export for benchmarks.
#include "generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Checks the argument count and ROWS before it writes anything, and exits with 2 for wrong usage,
// 1 when the file cannot be written and 0 on success.
int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: generate_bank_csv ROWS OUT.csv [SEED]\n");
        return 2;
    }
    char *end = nullptr;
    const unsigned long long rows = std::strtoull(argv[1], &end, 10);
    // Catches both an empty argument and trailing text: "100k" stops at the "k".
    if (end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "ROWS must be a whole number\n");
        return 2;
    }
    const unsigned long long seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (!tv::bench::writeBankCsv(argv[2], rows, seed)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
