// The writer's FITIDs against the rule stated plainly, on random statements: repeats on the same
// day, in and out of date order, amounts written in several forms, texts that join to the same
// base text, and batches small enough that days are cut at their boundaries and days too long for
// one batch are cut inside, on one thread and on several.
#include "qfx/fitid_rule.h"
#include "qfx/qfx_writer.h"
#include "qfx_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace tv::qfx {
namespace {

using namespace tv::qfx::test;
using mapping::Transaction;

std::vector<Transaction> randomStatement(std::mt19937 &random) {
    static const char *const amounts[] = {"-4.5", "-4.50", "-45e-1", "0", "0.00", "12", "-0.07", "1234.567"};
    static const char *const payees[] = {"Coffee", "a|b", "a", "", "Caf\xC3\xA9 & <Co>"};
    static const char *const memos[] = {"", "Latte", "b|c", "c"};
    const std::size_t count = random() % 60;
    const unsigned days = 1 + random() % 4;
    const bool inDateOrder = random() % 2 == 0;
    std::vector<Transaction> out;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned n = inDateOrder ? static_cast<unsigned>(i * days / std::max<std::size_t>(count, 1))
                                       : static_cast<unsigned>(random() % days);
        Transaction t = txn(day(2024, 2, 27 + n), amounts[random() % std::size(amounts)],
                            payees[random() % std::size(payees)], memos[random() % std::size(memos)]);
        if (random() % 4 == 0) t.payee = "Renamed";
        out.push_back(std::move(t));
    }
    return out;
}

// The identifiers of the transactions in the order the document lists them: by date, equal dates
// in input order.
std::vector<std::string> inDocumentOrder(const std::vector<Transaction> &transactions,
                                         const std::vector<std::string> &fitids) {
    std::vector<std::size_t> order(transactions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return transactions[a].date < transactions[b].date; });
    std::vector<std::string> out;
    for (const std::size_t i : order) out.push_back(fitids[i]);
    return out;
}

std::vector<std::string> writtenFITIDs(const std::string &document) {
    std::vector<std::string> out;
    for (const std::string &line : splitLines(document))
        if (line.starts_with("<FITID>")) out.push_back(line.substr(7));
    return out;
}

TEST(FitidRule, WriterAgreesWithTheRule_OnRandomStatementsInSmallBatches) {
    std::mt19937 random(30);
    const mapping::AccountSettings settings;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<Transaction> input = randomStatement(random);
        const unsigned threads = 1 + random() % 3;
        const detail::BatchLimits limits{1 + random() % 8, 1 + random() % 2000};
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << input.size() << " transactions, "
                                        << threads << " threads, batches of " << limits.transactions
                                        << " and " << limits.bytes << " bytes");
        const std::vector<std::string> expected = fitidsByTheRule(input);
        ASSERT_EQ(detail::makeFITIDs(input, threads, limits), expected);
        ASSERT_EQ(writtenFITIDs(detail::makeDocument(settings, input, {}, threads, limits)),
                  inDocumentOrder(input, expected));
    }
}

TEST(FitidRule, PublicFunctions_AgreeWithTheRule) {
    std::mt19937 random(31);
    for (int round = 0; round < 200; ++round) {
        const std::vector<Transaction> input = randomStatement(random);
        EXPECT_EQ(QFXWriter::makeFITIDs(input), fitidsByTheRule(input));
    }
}

// The worked example of the rule.
TEST(FitidRule, WorkedExample) {
    const Transaction coffee = txn(day(2024, 3, 5), "-4.5", "Coffee", "Latte");
    EXPECT_EQ(fitidsByTheRule(std::vector{coffee, coffee}),
              (std::vector<std::string>{"BA6DF6FF0487D8B86F4E", "7F150617A1B094C0565F"}));
}

} // namespace
} // namespace tv::qfx
