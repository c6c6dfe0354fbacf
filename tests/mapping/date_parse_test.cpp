#include "mapping/date_parser.h"
#include "mapping/date_pattern.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace tv::mapping {
namespace {

constexpr int kCurrentYear = 2026; // two-digit years read as 1946..2045

std::optional<Day> ymd(int y, unsigned m, unsigned d) { return civilDay(y, m, d); }

struct DateCase {
    const char *text;
    std::optional<Day> expected;
};

// The reference patterns: both parsers must give these answers (DateParser::parseBase), and the
// fast one must also agree with ICU on every text.
const DateCase kCases[] = {
    // Month first wins when both readings exist; day first when the first number exceeds 12.
    {"03/04/2024", ymd(2024, 3, 4)},
    {"13/04/2024", ymd(2024, 4, 13)},
    {"04/13/2024", ymd(2024, 4, 13)},
    {"25/12/2024", ymd(2024, 12, 25)},
    {"2024-04-13", ymd(2024, 4, 13)},
    // Single-letter patterns: ICU's strict "dd" would have read 12/5/2024 day first.
    {"12/5/2024", ymd(2024, 12, 5)},
    {"05/4/2024", ymd(2024, 5, 4)},
    {"2024-4-5", ymd(2024, 4, 5)},
    {"1/5/2024", ymd(2024, 1, 5)},
    // Days that do not exist are rejected, never rolled over.
    {"02/30/2024", std::nullopt},
    {"2023-02-29", std::nullopt},
    {"2024-02-29", ymd(2024, 2, 29)},
    {"31/04/2024", std::nullopt},
    {"13/13/2024", std::nullopt},
    {"0/5/2024", std::nullopt},
    {"2/29/1500", std::nullopt}, // proleptic Gregorian: 1500 is no leap year
    {"10/10/1582", ymd(1582, 10, 10)}, // inside the Julian gap, exists in proleptic Gregorian
    // Two-digit years: the century window; three or more digits stay literal.
    {"1/5/24", ymd(2024, 1, 5)},
    {"6/12/15", ymd(2015, 6, 12)},
    {"12/31/99", ymd(1999, 12, 31)},
    {"1/1/45", ymd(2045, 1, 1)},
    {"1/1/46", ymd(1946, 1, 1)},
    {"1/5/00", ymd(2000, 1, 5)},
    {"24-1-5", std::nullopt}, // a first number of two digits is not a year
    {"024-1-5", ymd(24, 1, 5)},
    {"1/5/ 24", ymd(2024, 1, 5)},
    {"1/5/024", ymd(24, 1, 5)},
    {"1/5/0024", ymd(24, 1, 5)},
    {"1/5/2", ymd(2, 1, 5)},
    {"1/5/0", std::nullopt},
    {"1/5/0000", std::nullopt},
    {"1/5/144683", ymd(144683, 1, 5)},
    {"1/5/144684", std::nullopt},
    {"1/5/99999999999999999999", std::nullopt},
    // ICU quirks kept: white space after a separator, extra leading zeros, exponents.
    {"12/ 31/2024", ymd(2024, 12, 31)},
    {"2024- 4-  5", ymd(2024, 4, 5)},
    {"1/\t5/2024", ymd(2024, 1, 5)},
    {"003/04/2024", ymd(2024, 3, 4)},
    {"1/5/0000002024", ymd(2024, 1, 5)},
    {"1/5/1e3", ymd(1000, 1, 5)},
    {"1e0/5/2024", ymd(2024, 1, 5)},
    {"\xEF\xBC\x91/5/2024", ymd(2024, 1, 5)}, // fullwidth digit one
    // Not dates.
    {"", std::nullopt},
    {"12 /31/2024", std::nullopt},
    {"2024/04/13", std::nullopt},
    {"13.04.2024", std::nullopt},
    {"2024-04-13T10:00:00", std::nullopt},
    {"01/05/2024 10:30", std::nullopt},
    {"Jan 5, 2024", std::nullopt},
    {"45321", std::nullopt},
    {"-1/5/2024", std::nullopt},
    {"+1/5/2024", std::nullopt},
    {"1/5/-2024", std::nullopt},
    {"1/5/2024x", std::nullopt},
    {"1/5/2024/", std::nullopt},
    {"1//5/2024", std::nullopt},
    {"1/5-2024", std::nullopt},
    {"2024--4-5", std::nullopt},
    {"1/5", std::nullopt},
};

TEST(DateParser, TableOfCases_BothParsersAgreeWithExpected) {
    const IcuDateParser icu(kCurrentYear);
    const DateParser fast(kCurrentYear);
    const Day lastDay = *ymd(9999, 12, 31);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(icu.parse(c.text), c.expected);
        // The mapper's parser refuses years past 9999 (see below); ICU alone reads them.
        const bool pastLastYear = c.expected && *c.expected > lastDay;
        EXPECT_EQ(fast.parseBase(c.text), pastLastYear ? std::nullopt : c.expected);
    }
}

// Regression: "1/5/20245" was read as a date in the year 20245, and its DTPOSTED would have had
// nine digits; past 32767 the calendar arithmetic wrapped to another date altogether.
// Dates as banks write them beyond the reference patterns: read only where those patterns read
// nothing, so no date that read before reads differently.
TEST(DateParser, MoreForms_ReadWhereTheReferenceReadsNothing) {
    const DateParser parser(kCurrentYear);
    const DateCase cases[] = {
        // Dotted and dashed: day first; dashed month first only where it can only be that.
        {"25.10.2017", ymd(2017, 10, 25)},
        {"05.03.2021", ymd(2021, 3, 5)},
        {"1.4.22", ymd(2022, 4, 1)},
        {"25-10-2017", ymd(2017, 10, 25)},
        {"05-03-2021", ymd(2021, 3, 5)},
        {"10-25-2017", ymd(2017, 10, 25)},
        {"23-01-15", ymd(2015, 1, 23)}, // the mend: not 15 January 2023
        {"2017.10.25", ymd(2017, 10, 25)},
        {"2017/10/25", ymd(2017, 10, 25)},
        {"20171025", ymd(2017, 10, 25)},
        // English month names.
        {"04 Nov 2009", ymd(2009, 11, 4)},
        {"23-Jan-15", ymd(2015, 1, 23)},
        {"Nov 4, 2009", ymd(2009, 11, 4)},
        {"4 November 2009", ymd(2009, 11, 4)},
        {"SEPT 30 2020", ymd(2020, 9, 30)},
        {"2009-Nov-04", ymd(2009, 11, 4)},
        // A time of day after the date is dropped.
        {"2017-10-25 09:15:00", ymd(2017, 10, 25)},
        {"01.04.2022 05:27:35", ymd(2022, 4, 1)},
        {"2024-04-13T10:00:00Z", ymd(2024, 4, 13)},
        {"01/05/2024 10:30 PM", ymd(2024, 1, 5)},
        {"04 Nov 2009 13:05", ymd(2009, 11, 4)},
        // Still not dates.
        {"31.02.2020", std::nullopt},
        {"25.10.2017.", std::nullopt},
        {"25.10-2017", std::nullopt},
        {"2017.10", std::nullopt},
        {"45225", std::nullopt},
        {"Nov 2009", std::nullopt},
        {"04 Foo 2009", std::nullopt},
        {"2017-10-25 later", std::nullopt},
        {"1/5/10000 10:00", std::nullopt},
        {"20171325", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parser.parse(c.text), c.expected);
    }
    // What the reference reads is read as before.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        if (c.expected && *c.expected <= *ymd(9999, 12, 31)) {
            EXPECT_EQ(parser.parse(c.text), c.expected);
        }
    }
}

TEST(DateParser, ProfileFormats_OrderOrPattern) {
    struct Case {
        DateFormat format;
        const char *text;
        std::optional<Day> expected;
    };
    DateFormat dayFirst, monthFirst, yearFirst, dotted, named, german;
    dayFirst.order = DateOrder::dayFirst;
    monthFirst.order = DateOrder::monthFirst;
    yearFirst.order = DateOrder::yearFirst;
    dotted.pattern = "dd.MM.yyyy";
    named.pattern = "d MMM yyyy";
    german.pattern = "d. MMMM yyyy";
    german.locale = "de";
    const Case cases[] = {
        {dayFirst, "05/03/2021", ymd(2021, 3, 5)},   {dayFirst, "05-03-21", ymd(2021, 3, 5)},
        {dayFirst, "12/25/2021", std::nullopt},      {dayFirst, "2021-03-05", ymd(2021, 3, 5)},
        {monthFirst, "05.03.2021", ymd(2021, 5, 3)}, {monthFirst, "25.03.2021", std::nullopt},
        {yearFirst, "21/03/05", ymd(2021, 3, 5)},    {yearFirst, "2021/3/5 10:00", ymd(2021, 3, 5)},
        {dotted, "25.10.2017", ymd(2017, 10, 25)},   {dotted, "25.10.2017 09:15:00", ymd(2017, 10, 25)},
        {dotted, "10/25/2017", std::nullopt},        {dotted, "31.02.2017", std::nullopt},
        {named, "4 Nov 2009", ymd(2009, 11, 4)},     {german, "4. März 2009", ymd(2009, 3, 4)},
        {german, "4. March 2009", ymd(2009, 3, 4)},  // English as well
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.format.pattern);
        EXPECT_EQ(DateParser(kCurrentYear, c.format).parse(c.text), c.expected);
    }
}

// "September 15" with the pattern "MMMM d": once read in 1970 without a word. Now the latest year
// that does not put the date after today, which moves across New Year.
TEST(DateParser, PatternWithoutYear_LatestYearNotAfterToday) {
    struct Case {
        const char *pattern;
        const char *text;
        Day today;
        std::optional<Day> expected;
    };
    const Case cases[] = {
        {"MMMM d", "September 15", *ymd(2026, 10, 1), ymd(2026, 9, 15)},
        {"MMMM d", "October 1", *ymd(2026, 10, 1), ymd(2026, 10, 1)},   // today itself
        {"MMMM d", "October 2", *ymd(2026, 10, 1), ymd(2025, 10, 2)},   // tomorrow: last year
        {"MMM d", "Dec 30", *ymd(2027, 1, 4), ymd(2026, 12, 30)},       // across New Year
        {"MMM d", "Jan 3", *ymd(2027, 1, 4), ymd(2027, 1, 3)},
        {"dd.MM.", "29.02.", *ymd(2027, 1, 4), ymd(2024, 2, 29)},       // back to a leap year
        {"dd.MM.", "29.02.", *ymd(2028, 3, 1), ymd(2028, 2, 29)},
        {"dd.MM.", "30.02.", *ymd(2027, 1, 4), std::nullopt},
        {"MMMM d", "Septembre 15", *ymd(2026, 10, 1), std::nullopt},
        {"MMMM d", "September 15 09:30", *ymd(2026, 10, 1), ymd(2026, 9, 15)}, // time dropped
        {"MM/dd 'yy'", "09/15 yy", *ymd(2026, 10, 1), ymd(2026, 9, 15)},       // quoted letters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        DateFormat format;
        format.pattern = c.pattern;
        EXPECT_EQ(DateParser(kCurrentYear, format, false, c.today).parse(c.text), c.expected);
    }
}

TEST(DatePattern, FieldsAndPatternsThatNameNoDay) {
    struct Case {
        const char *pattern;
        bool year, day;
    };
    const Case cases[] = {
        {"dd.MM.yyyy", true, true}, {"MMMM d", false, true},   {"d MMM yy", true, true},
        {"MMMM yyyy", true, false}, {"HH:mm", false, false},   {"yyyy-DDD", true, true},
        {"'day' d 'of' MMMM", false, true}, {"'d M y'", false, false}, {"d. LLLL", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto fields = datePatternFields(c.pattern);
        EXPECT_EQ(fields.year, c.year);
        EXPECT_EQ(fields.day, c.day);
        EXPECT_EQ(datePatternProblem(c.pattern).has_value(), !c.day);
    }
    EXPECT_FALSE(datePatternProblem(""));
}

TEST(DateParser, ColumnOrder_EvidenceAndAmbiguousDatesReadDayFirst) {
    EXPECT_EQ(orderEvidence("25/03/2021"), OrderEvidence::dayFirstOnly);
    EXPECT_EQ(orderEvidence("03/25/2021"), OrderEvidence::monthFirstOnly);
    EXPECT_EQ(orderEvidence("05/03/2021"), OrderEvidence::none);
    EXPECT_EQ(orderEvidence("25.03.21"), OrderEvidence::dayFirstOnly);
    EXPECT_EQ(orderEvidence("2021-03-25"), OrderEvidence::none);
    EXPECT_EQ(orderEvidence("25/03/2021 10:00"), OrderEvidence::dayFirstOnly);
    EXPECT_EQ(orderEvidence("Coffee"), OrderEvidence::none);
    const DateParser column(kCurrentYear, {}, /*ambiguousDayFirst=*/true);
    EXPECT_EQ(column.parse("05/03/2021"), ymd(2021, 3, 5));
    EXPECT_EQ(column.parse("03/25/2021"), ymd(2021, 3, 25));
    EXPECT_EQ(DateParser(kCurrentYear).parse("05/03/2021"), ymd(2021, 5, 3));
}

TEST(DateParser, YearPast9999_IsNotADate) {
    const DateParser parser(kCurrentYear);
    EXPECT_EQ(parser.parse("12/31/9999"), ymd(9999, 12, 31));
    EXPECT_EQ(parser.parse("1/1/10000"), std::nullopt);
    EXPECT_EQ(parser.parse("1/5/20245"), std::nullopt);
    EXPECT_EQ(parser.parse("1/5/40000"), std::nullopt);
    EXPECT_EQ(parser.parse("1/5/1e5"), std::nullopt); // through ICU
}

// A day is held in 32 bits: a year past what that holds gives the last (or first) day, which the
// parser refuses, instead of a count that wraps round to some other day.
TEST(DateParser, CivilDay_YearsPastWhatADayHolds_GiveItsEnds) {
    using std::chrono::sys_days;
    const sys_days start = std::chrono::year(0) / 3 / 1;
    const auto twoThousandYears = sys_days(std::chrono::year(2000) / 3 / 1) - start;
    EXPECT_EQ(civilDay(5'000'000, 3, 1), Day(start + twoThousandYears * 2500));
    EXPECT_EQ(civilDay(6'000'000, 1, 1), Day::max());
    EXPECT_EQ(civilDay(std::int64_t{1} << 40, 1, 1), Day::max());
    EXPECT_EQ(civilDay(-6'000'000, 1, 1), Day::min());
}

TEST(DateParser, CommonForms_DecidedWithoutIcu) {
    const DateParser fast(kCurrentYear);
    Day day;
    for (const char *text : {"03/04/2024", "2024-04-13", "25/12/2024", "1/5/24", "02/30/2024",
                             "13.04.2024", "Coffee Shop", "2024-04-13T10:00:00", "-12.50"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(fast.parseFast(text, day), DateParser::Verdict::undecided);
    }
}

TEST(DateParser, TwoDigitYearWindow_FollowsCurrentYear) {
    EXPECT_EQ(DateParser(2026).parse("1/1/46"), ymd(1946, 1, 1));
    EXPECT_EQ(DateParser(2027).parse("1/1/46"), ymd(2046, 1, 1));
    EXPECT_EQ(IcuDateParser(2027).parse("1/1/46"), ymd(2046, 1, 1));
    EXPECT_EQ(DateParser(2100).parse("1/1/99"), ymd(2099, 1, 1));
    EXPECT_EQ(IcuDateParser(2100).parse("1/1/99"), ymd(2099, 1, 1));
    EXPECT_EQ(DateParser(2100).parse("1/1/19"), ymd(2119, 1, 1));
    EXPECT_EQ(IcuDateParser(2100).parse("1/1/19"), ymd(2119, 1, 1));
}

// Random texts from a small alphabet, half of them shaped like dates, so that both the accepted
// and the rejected neighbourhood of every form is covered.
std::string randomText(std::mt19937_64 &rng) {
    static const std::array<const char *, 24> noise{
        "/", "-", " ",  "\t", "\n", ".", ",", ":", "T", "e", "E", "+", "a", "%", "x", "0",
        "1", "2", "9",  "3",  "12", "\xC2\xA0", "\xEF\xBC\x92", "\v"};
    std::uniform_int_distribution<int> pick(0, 99);
    std::string text;
    if (pick(rng) < 50) {
        const int len = pick(rng) % 12;
        for (int i = 0; i < len; ++i) text += noise[std::size_t(pick(rng)) % noise.size()];
        return text;
    }
    const char separators[] = {'/', '/', '/', '-', '-', '.', ' '};
    const char sep = separators[std::size_t(pick(rng)) % sizeof separators];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            text += pick(rng) < 95 ? sep : separators[std::size_t(pick(rng)) % sizeof separators];
            while (pick(rng) < 8) text += pick(rng) < 70 ? " " : "\t";
        }
        if (pick(rng) < 3) text += pick(rng) < 50 ? "-" : "+";
        const bool yearField = k == (sep == '-' ? 0 : 2);
        int digits = pick(rng) % 8;
        if (pick(rng) < 70) digits = yearField ? (pick(rng) < 50 ? 2 : 4) : 1 + pick(rng) % 2;
        for (int i = 0; i < digits; ++i) {
            // Leading digits small, so that months and days are often in range.
            const int limit = i == 0 && !yearField && digits == 2 ? 4 : 10;
            text += char('0' + pick(rng) % limit);
        }
        if (pick(rng) < 3) text += noise[std::size_t(pick(rng)) % noise.size()];
    }
    return text;
}

TEST(DateParser, RandomTexts_FastParserMatchesIcu) {
    for (const int year : {2026, 2071}) {
        const IcuDateParser icu(year);
        const DateParser fast(year);
        std::mt19937_64 rng(20240105 + std::uint64_t(year));
        std::size_t accepted = 0, decidedFast = 0;
        Day scratch;
        for (int n = 0; n < 100'000; ++n) {
            const std::string text = randomText(rng);
            auto expected = icu.parse(text);
            if (expected && *expected > *ymd(9999, 12, 31)) expected.reset();
            ASSERT_EQ(fast.parseBase(text), expected) << "text: [" << text << "] year " << year;
            accepted += expected.has_value();
            decidedFast += fast.parseFast(text, scratch) != DateParser::Verdict::undecided;
        }
        // The comparison means little unless many texts are dates and most skip ICU.
        EXPECT_GT(accepted, 5'000u);
        EXPECT_GT(decidedFast, 60'000u);
    }
}

} // namespace
} // namespace tv::mapping
