#include "qfx/batch_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

// While armed, every allocation through operator new fails on the threads other than the one
// that armed it, as when memory runs out there. Replaced for this test program alone: the whole
// family of plain (not over-aligned) forms, so that every pair comes from the same heap.
namespace {
std::atomic<bool> allocationsFailElsewhere{false};
thread_local bool armingThread = false;

void *allocate(std::size_t size) noexcept {
    if (allocationsFailElsewhere.load(std::memory_order_relaxed) && !armingThread) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
void *allocateOrThrow(std::size_t size) {
    if (void *p = allocate(size)) return p;
    throw std::bad_alloc();
}
} // namespace

void *operator new(std::size_t size) { return allocateOrThrow(size); }
void *operator new[](std::size_t size) { return allocateOrThrow(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
// The compiler takes free() after operator new for a mismatch; here the two are the same heap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tv::qfx::detail {
namespace {

// Text written in pieces of many sizes, through room reserved well ahead and past several
// regrowths, reads back as written; so does a batch written again after clear().
TEST(BatchText, KeepsWhatIsWrittenAcrossGrowthAndReuse) {
    BatchText text;
    for (int round = 0; round < 2; ++round) {
        text.clear();
        std::string expected;
        for (std::size_t i = 0; expected.size() < (std::size_t{3} << 20); ++i) {
            const std::size_t size = (i * 37 + static_cast<std::size_t>(round)) % 300;
            const std::size_t room = i % 1000 == 999 ? (std::size_t{1} << 19) : size + 16;
            char *out = text.reserve(room);
            for (std::size_t k = 0; k < size; ++k) {
                out[k] = static_cast<char>('a' + (i + k) % 26);
                expected.push_back(out[k]);
            }
            text.commit(out + size);
        }
        ASSERT_EQ(text.view().size(), expected.size());
        EXPECT_TRUE(text.view() == expected) << "round " << round;
    }
}

class AllocationsFailOnOtherThreads {
public:
    AllocationsFailOnOtherThreads() {
        armingThread = true;
        allocationsFailElsewhere = true;
    }
    ~AllocationsFailOnOtherThreads() {
        allocationsFailElsewhere = false;
        armingThread = false;
    }
};

constexpr std::size_t kBatches = 64;

BatchRunner::Produce numbered() {
    return [](std::size_t batch, BatchText &text, BatchWorker &) {
        const std::string line = "batch " + std::to_string(batch) + "\n";
        char *out = text.reserve(line.size());
        text.commit(std::copy(line.begin(), line.end(), out));
    };
}

std::string takeAll(BatchRunner &runner) {
    std::string all;
    for (std::size_t k = 0; k < kBatches; ++k) all += runner.take(k);
    return all;
}

// A writing thread that cannot get memory for its own state leaves the batches to the others
// and the taking thread: the same text, and the program goes on.
TEST(BatchRunner, WorkersWithoutMemory_LeaveTheBatchesToTheTakingThread) {
    BatchRunner alone(kBatches, 1, numbered());
    const std::string expected = takeAll(alone);
    std::string taken;
    {
        const AllocationsFailOnOtherThreads failing;
        BatchRunner runner(kBatches, 4, numbered());
        taken = takeAll(runner);
    }
    EXPECT_EQ(taken, expected);
}

// A batch whose production throws, on whichever thread produced it, is thrown to the taker.
TEST(BatchRunner, FailedBatch_IsThrownToTheTaker) {
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const auto produce = numbered();
        BatchRunner runner(kBatches, threads, [&](std::size_t batch, BatchText &text, BatchWorker &worker) {
            if (batch == 40) throw std::runtime_error("no batch 40");
            produce(batch, text, worker);
        });
        EXPECT_THROW(takeAll(runner), std::runtime_error);
    }
}

} // namespace
} // namespace tv::qfx::detail
