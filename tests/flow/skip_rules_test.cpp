// Rules that leave rows out of the export, as the flow holds them: balance lines and rows without
// an amount (which would otherwise be error rows) show their own status, are counted apart, never
// hold the export back and are not written.
#include "flow_test_support.h"

#include "flow/preview_summary.h"

#include <gtest/gtest.h>

namespace tv::flow::test {
namespace {

using mapping::RenameCondition;
using mapping::RenameOperator;
using mapping::RenameRule;

// Rows 2 and 5 cannot be read (no date, no amount); row 4 reads, but is a balance line too.
const char *const kStatement = "Date,Description,Amount\n"
                               "01/05/2024,COFFEE SHOP,-4.50\n"
                               "Opening,Saldo iniziale,1000.00\n"
                               "01/06/2024,PAYROLL ACME,1250.00\n"
                               "01/31/2024,Saldo finale,2245.50\n"
                               "01/31/2024,PENDING CARD PAYMENT,\n";

RenameRule rule(const std::string &name, int column, RenameOperator op, const std::string &value, bool skip,
                const std::string &payee = {}) {
    RenameRule r;
    r.id = base::Uuid::random();
    r.name = name;
    RenameCondition condition;
    condition.id = base::Uuid::random();
    condition.columnIndex = column;
    condition.op = op;
    condition.value = value;
    r.conditions = {condition};
    r.payeeTemplate = payee;
    r.skip = skip;
    return r;
}

class SkipRulesTest : public FlowTest {
protected:
    ConversionFlowViewModel &open(std::vector<RenameRule> rules) {
        checking.renameRules = std::move(rules);
        auto &f = makeFlowWith(checking);
        writeFile(work.path() / "statement.csv", kStatement);
        f.openFile(work.path() / "statement.csv");
        return f;
    }

    std::string statusText(std::size_t sourceRowIndex) const {
        const auto *status = flow->rowStatuses().find(rowAt(sourceRowIndex).id);
        return status != nullptr ? status->text() : std::string("(none)");
    }
};

TEST_F(SkipRulesTest, LeftOutRows_HaveTheirStatusCountApartAndAreNotExported) {
    auto &f = open({rule("Coffee", 1, RenameOperator::contains, "COFFEE", false, "Coffee"),
                    rule("Balances", 1, RenameOperator::startsWith, "Saldo", true),
                    rule("No amount", 2, RenameOperator::isEmpty, "", true)});
    ASSERT_EQ(f.mappedRows().size(), 5u);

    const struct Case {
        std::size_t row;
        const char *status;
    } cases[] = {
        {0, "Included"},
        {1, "Left out by rule \u201CBalances\u201D"}, // no date: asked before it is read
        {2, "Included"},
        {3, "Left out by rule \u201CBalances\u201D"}, // reads, but is a balance line
        {4, "Left out by rule \u201CNo amount\u201D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(statusText(c.row), c.status);
        EXPECT_EQ(rowAt(c.row).leftOut() != nullptr, std::string_view(c.status).starts_with("Left out"));
    }
    ASSERT_NE(rowAt(0).transaction(), nullptr);
    EXPECT_EQ(rowAt(0).transaction()->payee.view(), "Coffee"); // renaming rules still rename

    const auto &summary = f.rowSummary();
    EXPECT_EQ(summary.total, 5u);
    EXPECT_EQ(summary.included, 2u);
    EXPECT_EQ(summary.leftOut, 3u);
    EXPECT_EQ(summary.errors, 0u);
    EXPECT_EQ(previewSummaryLine(summary), "5 rows \u00B7 2 will be exported \u00B7 3 left out by rules");
    EXPECT_FALSE(previewSummaryNeedsAttention(summary));

    ASSERT_TRUE(f.canExport());
    EXPECT_EQ(flow::exportableTransactions(f.mappedRows(), f.excludedRowIDs()).size(), 2u);
    const fs::path out = work.path() / "statement.qfx";
    ASSERT_TRUE(f.exportQFX(out).has_value());
    const std::string qfx = readFile(out);
    std::size_t transactions = 0;
    for (std::size_t at = qfx.find("<STMTTRN>"); at != std::string::npos; at = qfx.find("<STMTTRN>", at + 1))
        ++transactions;
    EXPECT_EQ(transactions, 2u);
    EXPECT_EQ(qfx.find("Saldo"), std::string::npos);
    EXPECT_EQ(qfx.find("PENDING"), std::string::npos);
    EXPECT_NE(qfx.find("PAYROLL ACME"), std::string::npos);
}

// Excluding a left-out row changes nothing; an error row still holds the export back, and a rule
// before the skip rule that matches the same row wins.
TEST_F(SkipRulesTest, ExclusionsErrorsAndRuleOrderKeepTheirMeaning) {
    auto &f = open({rule("Opening", 0, RenameOperator::equals, "Opening", false, "Opening balance"),
                    rule("Balances", 1, RenameOperator::startsWith, "Saldo", true)});
    // The first matching rule renames row 2, which then is an error (no date); row 5 has no amount.
    EXPECT_EQ(statusText(1), "Not exported \u2013 error");
    EXPECT_EQ(statusText(3), "Left out by rule \u201CBalances\u201D");
    EXPECT_EQ(statusText(4), "Not exported \u2013 error");
    EXPECT_FALSE(f.canExport());

    f.setExcludedRowIDs({rowAt(1).id, rowAt(3).id, rowAt(4).id});
    EXPECT_EQ(statusText(3), "Left out by rule \u201CBalances\u201D");
    EXPECT_EQ(f.rowSummary().leftOut, 1u);
    EXPECT_EQ(f.rowSummary().excluded, 0u) << "error and left-out rows keep their status when excluded";
    EXPECT_TRUE(f.canExport());
    EXPECT_EQ(flow::exportableTransactions(f.mappedRows(), f.excludedRowIDs()).size(), 2u);
}

} // namespace
} // namespace tv::flow::test
