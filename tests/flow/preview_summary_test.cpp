/*
 * Checks the text that sums up a preview, the flag that asks for the user's attention, and the row
 * number shown to the user. A table pairs counts with the exact line and flag expected, and a
 * single mapped row covers the numbering.
 */
#include "flow/preview_summary.h"

#include <gtest/gtest.h>

namespace {

using tv::flow::previewSummaryLine;
using tv::flow::previewSummaryNeedsAttention;
using Summary = tv::mapping::RowDiagnostics::Summary;

TEST(PreviewSummaryTest, LinePartsAppearOnlyWhenCounted) {
    struct Case {
        Summary summary;
        const char *line;
        bool attention;
    };
    // The counts stand in the order total, exported, excluded, errors, duplicates. Duplicates are
    // still exported, as in 4 of 4 with 1 duplicate. Errors or duplicates raise the flag;
    // exclusions alone do not.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, "0 rows · 0 will be exported", false},
        {{1, 1, 0, 0, 0}, "1 rows · 1 will be exported", false},
        {{5, 3, 2, 0, 0}, "5 rows · 3 will be exported · 2 excluded by you", false},
        {{4, 3, 0, 1, 0}, "4 rows · 3 will be exported · 1 with errors (not exported)", true},
        {{4, 4, 0, 0, 1}, "4 rows · 4 will be exported · 1 duplicate of an earlier row", true},
        {{4, 4, 0, 0, 2}, "4 rows · 4 will be exported · 2 duplicates of an earlier row", true},
        {{120, 116, 2, 1, 3},
         "120 rows · 116 will be exported · 2 excluded by you · 1 with errors (not exported) · 3 duplicates of an "
         "earlier row",
         true},
        {{1234567, 1234567, 0, 0, 0}, "1234567 rows · 1234567 will be exported", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(previewSummaryLine(c.summary), c.line);
        EXPECT_EQ(previewSummaryNeedsAttention(c.summary), c.attention) << c.line;
    }
}

TEST(PreviewSummaryTest, RowNumberCountsDataRowsFromOne) {
    // Index 4 counts from zero, so the number shown is 5.
    const tv::mapping::MappedRow row{tv::base::Uuid{}, 4, tv::mapping::RowError{"x"}};
    EXPECT_EQ(tv::flow::previewRowNumber(row), 5u);
}

} // namespace
