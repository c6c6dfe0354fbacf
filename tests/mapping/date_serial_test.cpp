/*
 * Tests the reading of spreadsheet day numbers as calendar days, counted from 1900 or from 1904.
 * The work has two steps: readDateSerial turns text into a number, then serialDay turns the number
 * into a day or nothing. A number out of range, such as -1 or 1e300, passes the first step and
 * fails the second, while the last test covers texts refused by the first.
 */
#include "mapping/date_serial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace tv::mapping {
namespace {

using import::DateSystem;

// Gives a missing day the text "none", so that the table can hold both outcomes as plain strings.
std::string dayText(std::optional<Day> day) {
    if (!day) return "none";
    const std::chrono::year_month_day ymd{std::chrono::sys_days{*day}};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return out;
}

TEST(DateSerial, DaysOfBothSystems) {
    struct Case {
        const char *text;
        DateSystem system;
        const char *day;
    };
    // The systems lie 1462 days apart: 45225 and 43763 are the same day. Times round to the
    // millisecond before being dropped, so .999999 stays on its day while .9999999999, under 0.01
    // ms short of midnight, moves to the next.
    const Case cases[] = {
        {"45225", DateSystem::from1900, "2023-10-26"},
        {"45292", DateSystem::from1900, "2024-01-01"},
        {"45225.77083333334", DateSystem::from1900, "2023-10-26"}, // the time is dropped
        {"45225.999999", DateSystem::from1900, "2023-10-26"},      // 23:59:59.9136
        {"45225.9999999999", DateSystem::from1900, "2023-10-27"},  // midnight, to the millisecond
        {"4.5225E4", DateSystem::from1900, "2023-10-26"},
        {"1", DateSystem::from1900, "1900-01-01"},
        {"59", DateSystem::from1900, "1900-02-28"},
        {"60", DateSystem::from1900, "none"}, // the fictitious 1900-02-29
        {"61", DateSystem::from1900, "1900-03-01"},
        {"0", DateSystem::from1900, "none"},   // 1900-01-00
        {"0.5", DateSystem::from1900, "none"}, // a time on day 0
        {"2958465", DateSystem::from1900, "9999-12-31"},
        {"2958466", DateSystem::from1900, "none"},
        {"-1", DateSystem::from1900, "none"},
        {"43763", DateSystem::from1904, "2023-10-26"},
        {"0", DateSystem::from1904, "1904-01-01"},
        {"59", DateSystem::from1904, "1904-02-29"}, // 1904 is a leap year
        {"60", DateSystem::from1904, "1904-03-01"},
        {"2957003", DateSystem::from1904, "9999-12-31"},
        {"2957004", DateSystem::from1904, "none"},
        {"-0.5", DateSystem::from1904, "none"},
        {"1e300", DateSystem::from1900, "none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.system == DateSystem::from1904 ? " (1904)" : " (1900)"));
        const auto serial = readDateSerial(c.text);
        // Must be an ASSERT, since the next line dereferences serial.
        ASSERT_TRUE(serial.has_value());
        EXPECT_EQ(dayText(serialDay(*serial, c.system)), c.day);
    }
}

TEST(DateSerial, TextsThatAreNoSerial) {
    // The whole text has to be a number: "45225 " and "1e" fail although they begin with one.
    for (const char *text : {"", "-", "abc", "inf", "-inf", "nan", "1,5", "+45225", "45225 ", "0x1A", "2023-10-26", "1e"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readDateSerial(text).has_value());
    }
}

} // namespace
} // namespace tv::mapping
