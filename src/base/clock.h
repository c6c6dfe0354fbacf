// The one source of "now": everything that stamps a time takes a Clock, so tests and reproducible
// builds can pin it.
#pragma once

#include <chrono>

namespace tv::base {

class Clock {
public:
    virtual ~Clock();
    virtual std::chrono::system_clock::time_point now() const = 0;
};

// The real time, unless SOURCE_DATE_EPOCH (whole seconds since 1970-01-01 UTC, digits only) is
// set and valid when the clock is created; then always that instant.
class SystemClock final : public Clock {
public:
    SystemClock();
    std::chrono::system_clock::time_point now() const override;

private:
    bool pinned_ = false;
    std::chrono::system_clock::time_point pinnedTime_;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::system_clock::time_point time) : time_(time) {}
    std::chrono::system_clock::time_point now() const override { return time_; }
    void set(std::chrono::system_clock::time_point time) { time_ = time; }

private:
    std::chrono::system_clock::time_point time_;
};

} // namespace tv::base
