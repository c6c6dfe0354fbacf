/*
 * Yields either the running system time or one instant fixed when the clock is constructed. The
 * environment is read only in the constructor, so changing the variable later leaves an existing
 * clock as it was.
 */
#include "base/clock.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace tv::base {

namespace {

// system_clock counts nanoseconds in an int64 (up to the year 2262); a later value would overflow
// and is treated as not set.
constexpr std::int64_t kLatestEpochSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max())
        .count();

std::optional<std::int64_t> sourceDateEpoch() {
    const char *value = std::getenv("SOURCE_DATE_EPOCH");
    if (!value) return std::nullopt;
    const std::string_view text(value);
    // The digit test comes first because from_chars would accept a minus sign for a signed type.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars reports values beyond int64; the last test catches those that fit int64 but not
    // the clock's range.
    if (error != std::errc() || end != text.data() + text.size() || seconds > kLatestEpochSeconds)
        return std::nullopt;
    return seconds;
}

} // namespace

Clock::~Clock() = default;

SystemClock::SystemClock() {
    if (const auto seconds = sourceDateEpoch()) {
        pinned_ = true;
        pinnedTime_ = std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
    }
}

std::chrono::system_clock::time_point SystemClock::now() const {
    return pinned_ ? pinnedTime_ : std::chrono::system_clock::now();
}

} // namespace tv::base
