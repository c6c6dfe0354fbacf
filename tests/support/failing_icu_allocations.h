// Makes ICU's allocations fail while a guard lives, as when memory runs out: on the thread that
// made the guard, or on every other thread. ICU's data and caches should be loaded before (use
// what is tested once first): a cache ICU fails to make is given up for the whole program.
#pragma once

#include <unicode/uclean.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace tv::test {

class FailingIcuAllocations {
public:
    enum class Where { thisThread, otherThreads };

    explicit FailingIcuAllocations(Where where) {
        install();
        owner() = std::this_thread::get_id();
        failed() = false;
        mode() = where == Where::thisThread ? kThisThread : kOtherThreads;
    }
    ~FailingIcuAllocations() { mode() = kNone; }
    FailingIcuAllocations(const FailingIcuAllocations &) = delete;
    FailingIcuAllocations &operator=(const FailingIcuAllocations &) = delete;

    // Whether an allocation failed since the guard was made.
    static bool anyFailed() { return failed(); }

private:
    static constexpr int kNone = 0, kThisThread = 1, kOtherThreads = 2;
    static std::atomic<int> &mode() {
        static std::atomic<int> m{kNone};
        return m;
    }
    static std::atomic<std::thread::id> &owner() {
        static std::atomic<std::thread::id> id{};
        return id;
    }
    static std::atomic<bool> &failed() {
        static std::atomic<bool> f{false};
        return f;
    }
    static bool failsHere() {
        const int m = mode();
        if (m == kNone) return false;
        const bool mine = std::this_thread::get_id() == owner().load();
        if (mine != (m == kThisThread)) return false;
        failed() = true;
        return true;
    }
    static void *allocate(const void *, std::size_t size) { return failsHere() ? nullptr : std::malloc(size); }
    static void *reallocate(const void *, void *p, std::size_t size) {
        return failsHere() ? nullptr : std::realloc(p, size);
    }
    static void release(const void *, void *p) { std::free(p); }
    // ICU's default functions are malloc, realloc and free too, so blocks it allocated before
    // are freed the same way.
    static void install() {
        static const bool installed = [] {
            UErrorCode status = U_ZERO_ERROR;
            u_setMemoryFunctions(nullptr, allocate, reallocate, release, &status);
            if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
            return true;
        }();
        (void)installed;
    }
};

} // namespace tv::test
