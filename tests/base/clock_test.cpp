/*
 * Pins down which time each clock reports. The SystemClock tests change the process environment
 * through a scoped guard, build the clock while the guard lives, then compare its reading with the
 * pinned second or with real time taken around the call.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace std::chrono;
using tv::base::FixedClock;
using tv::base::SystemClock;

namespace {

// Sets SOURCE_DATE_EPOCH for one test and restores the previous state afterwards.
class SourceDateEpoch {
public:
    explicit SourceDateEpoch(const char *value) {
        // Copied into a string before the change, since setenv and unsetenv may invalidate the
        // pointer from getenv.
        if (const char *old = std::getenv("SOURCE_DATE_EPOCH")) previous_ = old;
        if (value)
            ::setenv("SOURCE_DATE_EPOCH", value, 1);
        else
            ::unsetenv("SOURCE_DATE_EPOCH");
    }
    ~SourceDateEpoch() {
        if (previous_)
            ::setenv("SOURCE_DATE_EPOCH", previous_->c_str(), 1);
        else
            ::unsetenv("SOURCE_DATE_EPOCH");
    }

private:
    // Empty means the variable was not set, which differs from set to an empty string.
    std::optional<std::string> previous_;
};

} // namespace

TEST(Clock, SystemClock_ValidSourceDateEpoch_PinsTime) {
    for (const char *value : {"1700000000", "0"}) {
        SCOPED_TRACE(value);
        SourceDateEpoch env(value);
        const SystemClock clock;
        EXPECT_EQ(clock.now(), system_clock::time_point(seconds(std::stoll(value))));
    }
}

TEST(Clock, SystemClock_UnsetOrInvalidSourceDateEpoch_GivesRealTime) {
    // The null pointer unsets the variable. The twenty-digit number overflows 64 bits;
    // 9999999999999 fits as seconds, but not once scaled to nanoseconds.
    for (const char *value : {static_cast<const char *>(nullptr), "", "-5", "+5", "17e8", " 1700000000",
                              "1700000000 ", "1.5", "abc", "99999999999999999999", "9999999999999"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        SourceDateEpoch env(value);
        const SystemClock clock;
        const auto before = system_clock::now();
        const auto now = clock.now();
        EXPECT_GE(now, before);
        EXPECT_LE(now, system_clock::now());
    }
}

TEST(Clock, FixedClock_GivesItsTime) {
    const system_clock::time_point t(seconds(1704067200));
    FixedClock clock(t);
    EXPECT_EQ(clock.now(), t);
    clock.set(t + hours(1));
    EXPECT_EQ(clock.now(), t + hours(1));
}
