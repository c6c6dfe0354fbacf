#include "import/xlsx_styles.h"

#include <gtest/gtest.h>

#include <string>

namespace tv::import::xlsx {
namespace {

TEST(XLSXStyles, FormatCodesThatShowADate) {
    struct Case {
        const char *code;
        bool date;
    };
    const Case cases[] = {
        {"dd.mm.yyyy", true},
        {"yyyy-mm-dd hh:mm", true},
        {"DD/MM/YYYY", true}, // letter case does not matter
        {"mmm-yy", true},
        {"mmmm", true},       // a month alone
        {"d", true},
        {"[$-409]mmmm d, yyyy;@", true},
        {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
        {"yyyy\\-mm\\-dd", true},
        {"[Red]dd/mm/yyyy", true},
        {"hh:mm dd.mm", true}, // minutes after the hour, then the month
        {"0.00", false},
        {"#,##0", false},
        {"General", false},
        {"@", false},
        {"0.00\" days\"", false}, // quoted text
        {"#,##0.00\\ \\d", false}, // an escaped d
        {"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", false},
        {"#,##0.00 [$\xE2\x82\xAC-407]", false}, // a currency in brackets
        {"[Red]0.00", false},
        {"0.00E+00", false},
        {"h:mm", false},         // a time of day has no day
        {"h:mm:ss AM/PM", false}, // AM/PM holds no month
        {"mm:ss", false},        // minutes before seconds
        {"[h]:mm:ss", false},    // elapsed time
        {"[mm]:ss", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isDateFormatCode(c.code), c.date);
    }
}

TEST(XLSXStyles, BuiltInDateFormats) {
    std::string dates;
    for (std::uint32_t id = 0; id < 164; ++id)
        if (isBuiltInDateFormat(id)) dates += std::to_string(id) + " ";
    EXPECT_EQ(dates, "14 15 16 17 22 27 28 29 30 31 34 35 36 50 51 52 53 54 55 56 57 58 ");
}

} // namespace
} // namespace tv::import::xlsx
