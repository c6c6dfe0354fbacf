// Mapping on several threads: the rows, and the cells each pattern gave up on, are the same for
// any thread count and any run, also when patterns run away on some cells; a failure on a mapping
// thread reaches the caller instead of ending the program.
#include "mapping/map_rows.h"
#include "mapping/parts_in_order.h"

#include "support/failing_icu_allocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tv::mapping {
namespace {

using import::RowBuffer;

const RowBuffer kHeader{"Date", "Amount", "Description"};
constexpr const char *kCleanUp = "(a+)+$";
constexpr const char *kRenameCondition = "(x+x+)+y";

// The payee is the description without trailing a's; descriptions of x's ending in y are renamed.
MappingProfile runawayProfile() {
    MappingProfile p;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::amount}, {2, QFXField::payee}};
    p.fieldTemplates[QFXField::payee] = "{Description}";
    p.columnTransforms[QFXField::payee][2] = {ColumnTransformRule{kCleanUp, ""}};
    RenameRule rule;
    rule.name = "x then y";
    RenameCondition condition;
    condition.columnIndex = 2;
    condition.headerName = "Description";
    condition.op = RenameOperator::regex;
    condition.value = kRenameCondition;
    rule.conditions = {condition};
    rule.payeeTemplate = "Renamed";
    p.renameRules = {rule};
    return p;
}

// 40,000 rows (four threads' worth). Every thousandth row springs the clean-up's trap, another
// every thousandth the rename condition's; the others are cleaned, some renamed.
std::vector<RowBuffer> runawayRows() {
    std::vector<RowBuffer> rows;
    for (int i = 0; i < 40'000; ++i) {
        const std::string n = std::to_string(i);
        std::string description;
        if (i % 1000 == 999) description = std::string(40, 'a') + "!" + n;
        else if (i % 1000 == 500) description = std::string(30, 'x') + n;
        else if (i % 1000 == 250) description = "xxy " + n;
        else description = "SHOP " + std::to_string(i % 500) + " aaa";
        rows.push_back(RowBuffer{"1/2/2024", n + ".25", description});
    }
    return rows;
}

std::string payeeOf(const MappedRow &row) {
    const auto *t = row.transaction();
    return t != nullptr ? std::string(t->payee.view()) : "<error>";
}

TEST(ThreadedMapping, RunawayPatterns_SameRowsAndGiveUpsOnAnyThreadCountEveryTime) {
    const auto rows = runawayRows();
    const MappingProfile profile = runawayProfile();
    MappingContext context{2026};
    RegexGiveUps expectedGiveUps;
    context.giveUps = &expectedGiveUps;
    const auto expected = mapRows(kHeader, rows, profile, "USD", context);
    ASSERT_EQ(expected.size(), rows.size());
    // Each trap gives up on its own cells and nowhere else.
    EXPECT_EQ(expectedGiveUps, (RegexGiveUps{{kCleanUp, 40}, {kRenameCondition, 40}}));
    for (const std::size_t i : {0u, 998u, 1000u, 20'001u, 39'998u})
        EXPECT_EQ(payeeOf(expected[i]), "SHOP " + std::to_string(i % 500) + " ") << i;
    EXPECT_EQ(payeeOf(expected[39'999]), std::string(40, 'a') + "!39999");
    EXPECT_EQ(payeeOf(expected[39'500]), std::string(30, 'x') + "39500");
    EXPECT_EQ(payeeOf(expected[39'250]), "Renamed");

    for (int round = 0; round < 3; ++round)
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, round " << round);
            RegexGiveUps giveUps;
            context.threads = threads;
            context.giveUps = &giveUps;
            std::vector<MappedRow> mapped;
            if (round == 2) // part by part, as a one-time conversion maps
                mapRowsInto(mapped, kHeader, rows, profile, "USD", context, [](std::size_t, std::size_t) {});
            else
                mapRowsInto(mapped, kHeader, rows, profile, "USD", context);
            ASSERT_EQ(mapped.size(), expected.size());
            for (std::size_t i = 0; i < mapped.size(); ++i) {
                ASSERT_EQ(mapped[i].sourceRowIndex, expected[i].sourceRowIndex) << i;
                ASSERT_EQ(mapped[i].outcome, expected[i].outcome) << i;
            }
            EXPECT_EQ(giveUps, expectedGiveUps);
        }
}

// Rows whose reading fails on any thread but the test's own, as running out of memory there
// would; the test's thread waits until a mapping thread has failed, so that one always does.
class FailingOnOtherThreads {
public:
    explicit FailingOnOtherThreads(const std::vector<RowBuffer> &rows) : rows_(rows) {}
    std::size_t size() const { return rows_.size(); }
    import::RowView operator[](std::size_t i) const {
        if (std::this_thread::get_id() != owner_) {
            failed_ = true;
            throw std::bad_alloc();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!failed_ && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return rows_[i];
    }

private:
    const std::vector<RowBuffer> &rows_;
    std::thread::id owner_ = std::this_thread::get_id();
    mutable std::atomic<bool> failed_{false};
};

TEST(ThreadedMapping, FailureOnAMappingThread_IsThrownToTheCaller) {
    const auto rows = runawayRows();
    // A named date order: no look over the whole date column first, which would read every row
    // on the test's thread before any mapping thread starts.
    MappingProfile profile = runawayProfile();
    profile.dateFormat.order = DateOrder::monthFirst;
    for (const bool inParts : {false, true}) {
        SCOPED_TRACE(inParts ? "part by part" : "in place");
        const FailingOnOtherThreads failing(rows);
        MappingContext context{2026};
        context.threads = 4;
        std::vector<MappedRow> mapped;
        if (inParts)
            EXPECT_THROW(mapRowsInto(mapped, kHeader, failing, profile, "USD", context, [](std::size_t, std::size_t) {}),
                         std::bad_alloc);
        else
            EXPECT_THROW(mapRowsInto(mapped, kHeader, failing, profile, "USD", context), std::bad_alloc);
    }
}

// Rows read on mapping threads as they are; the test's thread waits until ICU ran out of memory
// on one of them, so that one always does.
class WaitingForIcuToFail {
public:
    explicit WaitingForIcuToFail(const std::vector<RowBuffer> &rows) : rows_(rows) {}
    std::size_t size() const { return rows_.size(); }
    import::RowView operator[](std::size_t i) const {
        if (std::this_thread::get_id() == owner_) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!test::FailingIcuAllocations::anyFailed() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        return rows_[i];
    }

private:
    const std::vector<RowBuffer> &rows_;
    std::thread::id owner_ = std::this_thread::get_id();
};

// A mapping thread whose patterns and date formats ICU has no memory for fails the mapping; its
// rows are not mapped as if the patterns were invalid.
TEST(ThreadedMapping, IcuOutOfMemoryOnAMappingThread_IsThrownToTheCaller) {
    const auto rows = runawayRows();
    MappingProfile profile = runawayProfile();
    profile.dateFormat.order = DateOrder::monthFirst; // see above
    MappingContext context{2026};
    (void)mapRows(kHeader, rows, profile, "USD", context); // ICU's data loaded on this thread first
    context.threads = 4;
    for (const bool inParts : {false, true}) {
        SCOPED_TRACE(inParts ? "part by part" : "in place");
        const test::FailingIcuAllocations failing(test::FailingIcuAllocations::Where::otherThreads);
        const WaitingForIcuToFail waiting(rows);
        std::vector<MappedRow> mapped;
        if (inParts)
            EXPECT_THROW(mapRowsInto(mapped, kHeader, waiting, profile, "USD", context, [](std::size_t, std::size_t) {}),
                         std::bad_alloc);
        else
            EXPECT_THROW(mapRowsInto(mapped, kHeader, waiting, profile, "USD", context), std::bad_alloc);
    }
}

// Parts of 64 rows on 4 threads, each row mapped as a bare MappedRow carrying its index; the first
// part runs `first` before its rows.
void mapHeldUp(std::vector<MappedRow> &out, const std::function<void()> &first,
               const std::function<void(std::size_t part)> &started) {
    constexpr std::size_t threads = 4, count = 64 * 8 * threads;
    const MappingContext context = MappingContext::current();
    detail::mapPartsInOrder(
        out, count, threads, kHeader, MappingProfile{}, "USD", context,
        [&](RowMapper &, std::size_t from, std::size_t to, std::vector<MappedRow> &into) {
            if (from == 0) first();
            else started(from / 64);
            for (std::size_t i = from; i < to; ++i) into.emplace_back().sourceRowIndex = i;
        },
        {});
}

// A part held up (as by a busy machine) once let every later part be mapped meanwhile: the rows
// then took their memory twice, in the parts and in the output, and the sheet could not go.
TEST(ThreadedMapping, HeldUpPart_LaterPartsWaitAFewPartsAhead) {
    std::atomic<std::size_t> furthest{0};
    std::size_t furthestWhileHeldUp = 0;
    std::vector<MappedRow> out;
    mapHeldUp(
        out,
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            furthestWhileHeldUp = furthest.load();
        },
        [&](std::size_t part) {
            for (std::size_t seen = furthest.load(); part > seen && !furthest.compare_exchange_weak(seen, part);) {
            }
        });
    EXPECT_LE(furthestWhileHeldUp, 5u); // a part for each of the 4 threads and two to spare
    ASSERT_EQ(out.size(), 64u * 8 * 4);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i].sourceRowIndex, i);
}

// The parts waiting for a part that fails must not wait for ever.
TEST(ThreadedMapping, HeldUpPartThatFails_IsThrownWhileTheOthersWait) {
    std::vector<MappedRow> out;
    EXPECT_THROW(mapHeldUp(
                     out,
                     [] {
                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                         throw std::runtime_error("part failed");
                     },
                     [](std::size_t) {}),
                 std::runtime_error);
}

} // namespace
} // namespace tv::mapping
