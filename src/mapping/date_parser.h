// Posting dates as bank exports write them: month/day/year, year-month-day or day/month/year,
// read strictly (no rollover of 02/30 into March), the whole text consumed, in that order.
//
// The reference is ICU's strict SimpleDateFormat (en_US_POSIX, UTC, proleptic Gregorian) with the
// patterns "M/d/y", "y-M-d", "d/M/y". Single letters because ICU 72 in strict mode demands two
// digits for "dd" but not for "MM": the two-letter patterns would read 12/5/2024 as 12 May.
// ICU's "y" reads a year like "yyyy" except that a year written with exactly two digits lands in
// the 100-year window starting 80 years before the current year (6/12/15 is 2015, 12/31/99 is
// 1999), as spreadsheets do; three or more digits stay literal ("024" is the year 24).
//
// ICU parses one text in microseconds and a remap reads every row, so DateParser reads the plain
// numeric forms itself and hands everything else (letters, signs, non-ASCII digits...) to ICU. The
// differential test holds both to identical results.
#pragma once

#include "mapping/transaction.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tv::mapping {

// Days since 1970-01-01 of a proleptic Gregorian date; any year (no range check).
Day civilDay(std::int64_t year, unsigned month, unsigned day);

// ICU's own answer. Not thread-safe (ICU formats keep parse state): one per thread.
class IcuDateParser {
public:
    explicit IcuDateParser(int currentYear);
    IcuDateParser(IcuDateParser &&) noexcept;
    IcuDateParser &operator=(IcuDateParser &&) noexcept;
    ~IcuDateParser();

    // The text should already be trimmed.
    std::optional<Day> parse(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Fast path for ASCII digit-and-separator texts, ICU for the rest. Build once per mapping run.
class DateParser {
public:
    explicit DateParser(int currentYear);

    // The text should already be trimmed.
    std::optional<Day> parse(std::string_view text) const;

    // What the fast path decides alone: a day, a definite failure, or "ask ICU".
    enum class Verdict { parsed, failed, undecided };
    Verdict parseFast(std::string_view text, Day &out) const;

    // The largest year ICU's Gregorian calendar accepts.
    static constexpr int maxYear = 144683;

private:
    int centuryStart_; // first year of the two-digit window
    IcuDateParser icu_;
};

} // namespace tv::mapping
