// The mapped rows' review on its own: a row's exclusion switched one at a time keeps the statuses
// and counts worked out earlier exactly as a fresh working-out over the same exclusions gives
// them, duplicates and error rows included.
#include "flow/row_review.h"

#include "import/sheet_grid.h"
#include "mapping/mapping_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::flow {
namespace {

using mapping::QFXField;

TEST(RowReview, SwitchingRowsOneByOne_MatchesStatusesWorkedOutAfresh) {
    const import::SheetGrid grid("Sheet", {{"Date", "Payee", "Amount"},
                                           {"01/05/2024", "Coffee", "-4.50"},
                                           {"01/05/2024", "Coffee", "-4.50"}, // duplicate of the row above
                                           {"not a date", "Shop", "-1.00"},   // error
                                           {"01/06/2024", "Pay", "100"}});
    mapping::MappingProfile profile = mapping::MappingProfile::blank();
    profile.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};

    RowReview review;
    review.map(grid.row(0), grid.rowsFrom(1), profile, mapping::MappingContext::at({}));
    ASSERT_EQ(review.mappedRows().size(), 4u);
    (void)review.rowStatuses(); // worked out now, then kept up to date row by row

    struct Step {
        std::size_t row;
        bool excluded;
        bool changes;
    };
    const Step steps[] = {{0, true, true}, {0, true, false}, {2, true, true}, {1, true, true},
                          {0, false, true}, {3, true, true},  {2, false, true}, {9, true, false}};
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.row << (s.excluded ? " excluded" : " included"));
        EXPECT_EQ(review.setRowExcluded(s.row, s.excluded), s.changes);
        const auto fresh = mapping::RowDiagnostics::statuses(review.mappedRows(), review.excludedRowIDs());
        EXPECT_TRUE(review.rowStatuses() == fresh);
        EXPECT_EQ(review.rowSummary(), mapping::RowDiagnostics::summary(fresh));
    }
    EXPECT_EQ(review.excludedSourceRows(), (std::vector<int>{1, 3}));
    EXPECT_FALSE(review.canExport()) << "the error row (source 2) is included";
    review.setRowExcluded(2, true);
    EXPECT_TRUE(review.canExport());
    EXPECT_EQ(review.exportableTransactions().size(), 1u);
}

} // namespace
} // namespace tv::flow
