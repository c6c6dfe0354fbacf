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
// One mend to that reference: a first number of one or two digits is never a year, so "23-01-15"
// is not read year first (it is 23 January 2015 among the forms below).
//
// ICU parses one text in microseconds and a remap reads every row, so DateParser reads the plain
// numeric forms itself and hands everything else (letters, signs, non-ASCII digits...) to ICU. The
// differential test holds both to identical results (parseBase).
//
// Texts that none of those patterns reads are then tried in more forms, so that nothing that read
// before reads differently: day first with dots or dashes ("25.10.2017", "25-10-2017"), year first
// with slashes or dots ("2017/10/25"), eight digits ("20171025"), English month names ("04 Nov
// 2009", "23-Jan-15", "Nov 4, 2009", "4 November 2009"), and any of these followed by a time of
// day, which is dropped ("2017-10-25 09:15:00", "01.04.2022 05:27:35"). A profile's DateFormat
// may instead fix the order of numeric dates or give an ICU pattern.
#pragma once

#include "mapping/date_format.h"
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

// Which order a numeric date with two numbers of one or two digits before its year can only be
// read in: "25/03/2021" only day first, "03/25/2021" only month first; nothing when both readings
// (or neither) exist. What decides a date column's order.
enum class OrderEvidence { none, dayFirstOnly, monthFirstOnly };
OrderEvidence orderEvidence(std::string_view text);
// Whether such a date reads as two different days day first and month first ("05/03/2021", not
// "05/05/2021" or "25/03/2021").
bool readsBothWays(std::string_view text);

// Fast path for ASCII digit-and-separator texts, ICU for the rest. Build once per mapping run.
class DateParser {
public:
    // `ambiguousDayFirst`: automatic reading of a column whose dates can only be day first where
    // they are not ambiguous; its ambiguous dates ("05/03/2021") are then read day first too.
    // `today` places the dates of a pattern without a year (see date_pattern.h); without it, the
    // last day of `currentYear`.
    explicit DateParser(int currentYear, const DateFormat &format = {}, bool ambiguousDayFirst = false,
                        std::optional<Day> today = std::nullopt);
    DateParser(DateParser &&) noexcept;
    DateParser &operator=(DateParser &&) noexcept;
    ~DateParser();

    // The text should already be trimmed.
    std::optional<Day> parse(std::string_view text) const;
    // The reference patterns alone (with the mend), as ICU reads them.
    std::optional<Day> parseBase(std::string_view text) const;

    // What the fast path decides alone: a day, a definite failure, or "ask ICU".
    enum class Verdict { parsed, failed, undecided };
    Verdict parseFast(std::string_view text, Day &out) const;

    // The largest year ICU's Gregorian calendar accepts.
    static constexpr int maxYear = 144683;

private:
    std::optional<Day> parseMore(std::string_view text, std::optional<DateOrder> order) const;
    std::optional<Day> parseDateAlone(std::string_view text, std::optional<DateOrder> order) const;
    std::int64_t yearOf(std::uint64_t value, std::size_t digits) const;

    int centuryStart_; // first year of the two-digit window
    DateFormat format_;
    bool ambiguousDayFirst_ = false;
    IcuDateParser icu_;
    struct Pattern;
    std::unique_ptr<Pattern> pattern_; // the profile's ICU pattern, when it has one
};

} // namespace tv::mapping
