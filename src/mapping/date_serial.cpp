#include "mapping/date_serial.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace tv::mapping {

namespace {

using namespace std::chrono;

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Day 1 of the 1900 system is 1900-01-01, but Lotus 1-2-3 (and so every spreadsheet since) took
// 1900 for a leap year: day 60 is 1900-02-29, and from day 61 (1900-03-01) on, the days count
// from 1899-12-30.
constexpr std::int64_t kBefore1900 = sys_days{year{1899} / December / 31}.time_since_epoch().count();
constexpr std::int64_t kFrom1900 = sys_days{year{1899} / December / 30}.time_since_epoch().count();
constexpr std::int64_t kFrom1904 = sys_days{year{1904} / January / 1}.time_since_epoch().count();
constexpr std::int64_t kLastDay = sys_days{year{9999} / December / 31}.time_since_epoch().count();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<double> readDateSerial(std::string_view text) {
    // from_chars also reads "inf", "nan" and hexadecimal-looking texts: only digits may start
    // the number (after a minus sign).
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= first || !(isDigit(text[first]) || text[first] == '.')) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Day> serialDay(double serial, import::DateSystem system) {
    const std::int64_t epoch = system == import::DateSystem::from1904 ? kFrom1904 : kFrom1900;
    if (!(serial >= 0) || serial > double(kLastDay - epoch + 1)) return std::nullopt;
    const auto milliseconds = static_cast<std::int64_t>(std::llround(serial * double(kMillisecondsPerDay)));
    const std::int64_t day = milliseconds / kMillisecondsPerDay;
    std::int64_t days = 0;
    if (system == import::DateSystem::from1904) {
        days = kFrom1904 + day;
    } else {
        if (day < 1 || day == 60) return std::nullopt;
        days = (day < 60 ? kBefore1900 : kFrom1900) + day;
    }
    if (days > kLastDay) return std::nullopt;
    return Day{Day::duration{static_cast<Day::rep>(days)}};
}

} // namespace tv::mapping
