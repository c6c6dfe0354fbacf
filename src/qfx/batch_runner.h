// The writing threads: numbered batches of text produced on several threads and taken in order by
// one, so that the document is the same for any number of threads.
#pragma once

#include "qfx/batch_text.h"
#include "qfx/batch_worker.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tv::qfx::detail {

// Produces numbered batches on `threads` threads, at most a window of them ahead of the batch
// taken, and hands them to the one thread that takes them, in order. That thread produces
// batches too while it waits, so the work completes even when the workers get no processor (a
// busy machine), and what a batch holds never depends on which thread produced it. With one
// thread there are no workers: the taking thread produces every batch itself, in order.
class BatchRunner {
public:
    using Produce = std::function<void(std::size_t batch, BatchText &text, BatchWorker &worker)>;

    BatchRunner(std::size_t batches, unsigned threads, Produce produce);
    BatchRunner(const BatchRunner &) = delete;
    BatchRunner &operator=(const BatchRunner &) = delete;
    ~BatchRunner();

    // The text of batch k. Batches are taken in order, each once; the text stays until the next
    // take(). A batch whose production threw rethrows here.
    std::string_view take(std::size_t k);

private:
    // A cache line each: a producer moves its batch's end on every transaction, and slots side
    // by side would bounce one line between the threads writing them.
    struct alignas(64) Slot {
        BatchText text;
        bool done = false;
    };

    bool claimable() const { return next_ < batches_ && next_ < taken_ + slots_.size(); }

    // Claims the next batch and produces it without holding the lock.
    void produceNext(std::unique_lock<std::mutex> &lock, BatchWorker &worker);

    void work();

    const std::size_t batches_;
    const Produce produce_;
    std::vector<Slot> slots_;
    BatchWorker mine_; // the taking thread's
    std::mutex mutex_;
    std::condition_variable wake_; // a slot came free, or stopping
    std::condition_variable done_; // a batch is done
    std::size_t next_ = 0;         // the next batch to claim
    std::size_t taken_ = 0;        // batches before this one have been used
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_; // last: they start once everything above exists
};

} // namespace tv::qfx::detail
