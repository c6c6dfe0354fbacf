// The mapped rows are filled once from start to end. Where the system offers transparent huge
// pages, asking for them cuts the page faults of a 100 MB buffer from ~25,000 to ~50, which on
// virtual machines is a large share of the mapping's time.
#pragma once

#include "base/huge_pages.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tv::import {

using base::adviseHugePages;

// Faults in the pages of [from, to) of a fresh buffer on helper threads, so that the kernel
// zeroes them there while the calling thread fills the buffer from its start, or before it
// constructs objects in it (on virtual machines fresh pages are a large share of an import's or
// a mapping's time). Each helper takes an equal share and walks it from its end towards its
// start, a huge page at a time, so that a calling thread filling the buffer from the front meets
// the first helper wherever their speeds make them meet, instead of faulting a fixed share of its
// own. stop() lets the helpers leave the pages they have not reached yet (the caller has filled
// them); the destructor waits for the helpers. Only advice: where the system cannot populate
// pages ahead, the calling thread simply faults them in itself.
class PageFaulter {
public:
    PageFaulter(char *data, std::size_t from, std::size_t to, unsigned helpers) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        constexpr std::uintptr_t page = 4096;
        const auto base = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t begin = (base + from + page - 1) & ~(page - 1), end = (base + to) & ~(page - 1);
        if (helpers == 0 || end <= begin) return;
        const std::uintptr_t share = ((end - begin) / helpers + page - 1) & ~(page - 1);
        try {
            for (std::uintptr_t at = begin; at < end; at += share) {
                const std::uintptr_t stop = std::min(end, at + share);
                threads_.emplace_back([this, at, stop] {
                    constexpr std::uintptr_t step = base::kHugePageBytes;
                    // Down to the huge page boundary below, or to the share's start.
                    for (std::uintptr_t high = stop; high > at && !stopping_.load(std::memory_order_relaxed);) {
                        const std::uintptr_t low = high - at > step ? (high - 1) & ~(step - 1) : at;
                        ::madvise(reinterpret_cast<void *>(low), high - low, MADV_POPULATE_WRITE);
                        high = low;
                    }
                });
            }
        } catch (...) {
            // No thread to be had: the pages are faulted in as they are filled.
        }
#else
        (void)data, (void)from, (void)to, (void)helpers;
#endif
    }
    ~PageFaulter() {
        for (auto &thread : threads_) thread.join();
    }
    PageFaulter(const PageFaulter &) = delete;
    PageFaulter &operator=(const PageFaulter &) = delete;

    void stop() { stopping_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

} // namespace tv::import
