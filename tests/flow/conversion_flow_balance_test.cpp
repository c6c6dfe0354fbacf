// A profile's balance column through the flow: the closing balance and the rows that do not add
// up follow the exclusions, reach the export check, the preview's hints and the written file, and
// are the same when a one-time conversion gives its sheet up as it maps.
#include "flow_test_support.h"

#include "cli/one_time_conversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tv::flow::test {
namespace {

using ::testing::_;
using ::testing::Return;

class BalanceTest : public FlowTest {
protected:
    void SetUp() override {
        card.accountSettings = {"", "4111111111111111", mapping::AccountType::creditCard, "USD"};
        card.columnMappings[3] = QFXField::balance;
    }

    std::string exported(ConversionFlowViewModel &f, const std::string &name) {
        const fs::path out = work.path() / name;
        EXPECT_CALL(questions, chooseExportDestination(_)).WillOnce(Return(ExportDestination{out, false}));
        EXPECT_EQ(f.exportConfirmed(), ConversionFlowViewModel::ExportOutcome::exported);
        return readFile(out);
    }

    MappingProfile card = profileNamed("Card", "4111111111111111");
};

TEST_F(BalanceTest, ExclusionsMoveTheClosingBalanceAndTheCount) {
    const fs::path input = work.path() / "card.csv";
    writeFile(input, "Date,Description,Amount,Balance\n"
                     "03/01/2024,Opening,-5.00,95.00\n"
                     "03/02/2024,Shop,-5.00,90.00\n"
                     "03/03/2024,Refund,10.00,100.00\n"
                     "03/04/2024,Pending,-1.00,\n");
    ConversionFlowViewModel &f = makeFlow(false);
    f.setSelectedProfile(card);
    f.openFile(input);
    ASSERT_EQ(f.mappedRows().size(), 4u);

    auto found = f.balanceCheck();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->closing, (mapping::LedgerBalance{base::Decimal(100), mapping::Day{std::chrono::sys_days{
                                                                            std::chrono::year{2024} / 3 / 3}}}));
    EXPECT_EQ(found->rowsNotAddingUp, 0u);
    EXPECT_TRUE(f.hints().empty());
    flow::ExportCheck check = f.makeExportCheck();
    ASSERT_TRUE(check.balance);
    EXPECT_EQ(check.balance->closing, "100 USD on Mar 3, 2024");
    EXPECT_EQ(check.accountSummary, "CREDITCARD \u20261111");
    std::string qfx = exported(f, "all.qfx");
    EXPECT_NE(qfx.find("<CCACCTFROM>\n<ACCTID>4111111111111111\n</CCACCTFROM>"), std::string::npos);
    EXPECT_NE(qfx.find("<BALAMT>100.00\n<DTASOF>20240303000000\n"), std::string::npos);

    // Leaving the shop out: the refund no longer adds up, and the closing balance stays the file's.
    f.setRowExcluded(1, true);
    found = f.balanceCheck();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->rowsNotAddingUp, 1u);
    ASSERT_EQ(f.hints().size(), 1u);
    EXPECT_EQ(f.hints()[0].code, "balanceDisagrees");
    EXPECT_EQ(f.hints()[0].message, "1 row does not add up to its balance: row 3.");
    EXPECT_EQ(f.hints()[0].row, 3u);
    check = f.makeExportCheck();
    EXPECT_EQ(check.balance->rowsNotAddingUp, 1u);

    // Leaving the refund out too: the closing balance is the latest one still exported.
    f.setRowExcluded(2, true);
    qfx = exported(f, "fewer.qfx");
    EXPECT_NE(qfx.find("<BALAMT>95.00\n<DTASOF>20240301000000\n"), std::string::npos);

    // Without the balance column nothing of it is left.
    MappingProfile plain = card;
    plain.columnMappings.erase(3);
    f.setSelectedProfile(plain);
    EXPECT_FALSE(f.balanceCheck());
    EXPECT_FALSE(f.makeExportCheck().balance);
    EXPECT_NE(exported(f, "plain.qfx").find("<BALAMT>0.00\n<DTASOF>20240304000000\n"), std::string::npos);
}

// Balances written with a currency sign while the amounts have none: error rows, and the format
// that reads them is suggested as for unreadable amounts.
TEST_F(BalanceTest, UnreadableBalances_SuggestTheFormatThatReadsThem) {
    const fs::path input = work.path() / "signs.csv";
    writeFile(input, "Date,Description,Amount,Balance\n"
                     "08/04/2022,PAYPAL,-57.27,\"$1,036.47\"\n"
                     "08/09/2022,Check Paid #558,-75.00,$961.47\n");
    ConversionFlowViewModel &f = makeFlow(false);
    f.setSelectedProfile(card);
    f.openFile(input);
    ASSERT_EQ(f.mappedRows().size(), 2u);
    ASSERT_NE(f.mappedRows()[0].error(), nullptr);
    EXPECT_EQ(f.mappedRows()[0].error()->message, "Could not parse balance '$1,036.47'");
    const auto suggestion = f.suggestedAmountFormat();
    ASSERT_TRUE(suggestion);
    EXPECT_TRUE(suggestion->currencySigns);

    MappingProfile fixed = card;
    fixed.amountFormat = *suggestion;
    f.setSelectedProfile(fixed);
    const auto found = f.balanceCheck();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->rowsCompared, 1u);
    EXPECT_EQ(found->rowsNotAddingUp, 0u);
}

// Many parts, several threads: the balances read while the sheet goes are the ones read from the
// kept sheet, so the check and the file are the same.
TEST_F(BalanceTest, GivingUpTheSheet_SameBalancesCheckAndFile) {
    const auto money = [](long cents) {
        const long whole = std::labs(cents);
        return std::string(cents < 0 ? "-" : "") + std::to_string(whole / 100) + "." + (whole % 100 < 10 ? "0" : "") +
               std::to_string(whole % 100);
    };
    std::string csv = "Date,Description,Amount,Balance\n";
    long balance = 100'000;
    for (int i = 0; i < 30'000; ++i) {
        const long amount = (i % 2 == 0 ? -1 : 1) * (i % 50 * 100 + 5);
        balance += amount;
        csv += std::to_string(1 + i * 12 / 30'000) + "/" + std::to_string(1 + i % 28) + "/2024,SHOP " +
               std::to_string(i % 97) + "," + money(amount) + ",";
        // A blank balance now and then, and one wrong one.
        csv += (i % 7 == 3 ? "" : money(i == 20'000 ? balance + 1 : balance)) + "\n";
    }
    const fs::path input = work.path() / "large.csv";
    writeFile(input, csv);

    FlowServices kept = services(false);
    kept.mappingThreads = 2;
    ConversionFlowViewModel window(support.path(), kept);
    window.setSelectedProfile(card);
    window.openFile(input);
    ASSERT_EQ(window.mappedRows().size(), 30'000u);
    const auto expected = window.balanceCheck();
    ASSERT_TRUE(expected);
    EXPECT_EQ(expected->rowsNotAddingUp, 2u);
    const std::string expectedFile = exported(window, "kept.qfx");

    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        FlowServices s = services(false);
        s.mappingThreads = threads;
        cli::OneTimeConversion conversion;
        s.mappingScheduler = &conversion;
        ConversionFlowViewModel f(support.path(), s);
        f.setSelectedProfile(card);
        conversion.openFile(f, input);
        conversion.mapDueRows(f, cli::SheetAfterMapping::giveUp);
        EXPECT_TRUE(f.currentGridRows().empty());
        EXPECT_EQ(f.balanceCheck(), expected);
        EXPECT_TRUE(exported(f, "given-up.qfx") == expectedFile) << "the two exports differ";
    }
}

} // namespace
} // namespace tv::flow::test
