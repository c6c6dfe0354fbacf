/*
 * Checks the short texts and numbers shown with the preview, using hand-made values and no flow or
 * files. Row counts go in and come out as one summary line and a flag for whether it needs
 * attention; a map of slow patterns comes out as hint lines. The cases share no state, so each
 * table row can be changed alone.
 */
#include "flow/preview_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The counts are total, included, excluded, errors and duplicates. Duplicates are still
    // exported: 4 rows with 1 duplicate give 4 exported. Errors and duplicates ask for attention,
    // the user's own exclusions do not.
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
    // The stored index starts at zero, so 4 is shown as row 5, for an error row too.
    const tv::mapping::MappedRow row{tv::base::Uuid{}, 4, tv::mapping::RowError{"x"}};
    EXPECT_EQ(tv::flow::previewRowNumber(row), 5u);
}

TEST(PreviewSummaryTest, PatternHintsNameEachPatternThenCountTheRest) {
    using tv::mapping::RegexGiveUps;
    using Lines = std::vector<std::string>;
    struct Case {
        RegexGiveUps giveUps;
        Lines lines;
    };
    // Lines follow the pattern's order, not the cell count: a with 3 cells comes before b with 20.
    // With five patterns, three are named and the last line counts the two remaining patterns, not
    // their 9 cells.
    const Case cases[] = {
        {{}, {}},
        {{{"(a+)+$", 1}}, {"The pattern \u201C(a+)+$\u201D took too long on 1 cell, which was left as it was."}},
        {{{"b", 20}, {"a", 3}},
         {"The pattern \u201Ca\u201D took too long on 3 cells, which were left as they were.",
          "The pattern \u201Cb\u201D took too long on 20 cells, which were left as they were."}},
        {{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}},
         {"The pattern \u201Ca\u201D took too long on 1 cell, which was left as it was.",
          "The pattern \u201Cb\u201D took too long on 2 cells, which were left as they were.",
          "The pattern \u201Cc\u201D took too long on 3 cells, which were left as they were.",
          "\u2026 and 2 more patterns that took too long on some cells."}},
    };
    for (const auto &c : cases) EXPECT_EQ(tv::flow::patternGiveUpLines(c.giveUps), c.lines);
}

} // namespace
