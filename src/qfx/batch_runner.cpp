#include "qfx/batch_runner.h"

#include <optional>
#include <utility>

namespace tv::qfx::detail {

BatchRunner::BatchRunner(std::size_t batches, unsigned threads, Produce produce)
    : batches_(batches), produce_(std::move(produce)),
      slots_(threads > 1 ? 2 * std::size_t{threads} + 2 : 1) {
    if (threads > 1 && batches > 1) {
        workers_.reserve(threads);
        try {
            for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
        } catch (...) {
            // No thread to be had: the workers that started and the taking thread produce every
            // batch. (Thrown out of here, the running workers would outlive the runner and their
            // vector would end the program.)
        }
    }
}

BatchRunner::~BatchRunner() {
    {
        // Without the lock, a worker between its check and its wait could miss the wake-up, and
        // join() would hang.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &worker : workers_) worker.join();
}

std::string_view BatchRunner::take(std::size_t k) {
    std::unique_lock lock(mutex_);
    if (k > 0) {
        // The previous batch has been used: its slot is free for a batch further ahead.
        slots_[(k - 1) % slots_.size()].done = false;
        taken_ = k;
        wake_.notify_all();
    }
    Slot &slot = slots_[k % slots_.size()];
    while (!slot.done) {
        if (claimable()) {
            produceNext(lock, mine_);
        } else {
            done_.wait(lock);
        }
    }
    // The failure may come from a batch after k; the exchange lets it surface once.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return slot.text.view();
}

void BatchRunner::produceNext(std::unique_lock<std::mutex> &lock, BatchWorker &worker) {
    const std::size_t k = next_++;
    Slot &slot = slots_[k % slots_.size()];
    // Batch k was claimed under the lock by this thread alone, so others can produce meanwhile.
    lock.unlock();
    std::exception_ptr failure;
    try {
        slot.text.clear();
        produce_(k, slot.text, worker);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure && !failure_) failure_ = failure;
    // Marked done even after a failure, so that the taking thread is never left waiting.
    slot.done = true;
    done_.notify_all();
}

void BatchRunner::work() {
    // A worker's own state takes memory (its key counts' table). Without it the worker leaves,
    // as one that could not be started: the others and the taking thread produce every batch.
    std::optional<BatchWorker> made;
    try {
        made.emplace();
    } catch (...) {
        return;
    }
    BatchWorker &worker = *made;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || claimable(); });
        if (stopping_) return;
        produceNext(lock, worker);
    }
}

} // namespace tv::qfx::detail
