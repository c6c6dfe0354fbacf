// The statement's plan: the order in which transactions are written, the batches they are
// written in, and the occurrence numbers of FITID keys in days cut into several batches. Templates over the transaction list,
// which is either the transactions themselves or pointers to them.
#pragma once

#include "mapping/transaction.h"
#include "qfx/batch_text.h"
#include "qfx/document_text.h"
#include "qfx/day_occurrences.h"
#include "qfx/fitid.h"
#include "qfx/qfx_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv::qfx::detail {

// Fixed text of one transaction's lines besides the payee and memo, for sizing batches.
constexpr std::size_t kTransactionBytes = 160;
// Positions or counts, one per transaction.
using PositionTable = std::vector<std::uint32_t>;

// Indices of the transactions sorted by date, equal dates in input order; nothing when they are
// in that order already (statements usually arrive so, and a million indices are 4 MB).
template <class List>
PositionTable stableDateOrder(const List &transactions) {
    bool sorted = true;
    for (std::size_t i = 1; i < transactions.size() && sorted; ++i)
        sorted = !(transactions[i].date < transactions[i - 1].date);
    if (sorted) return {};

    // Sorting (day, index) pairs packed into one integer keeps the sort out of the transactions'
    // memory; the index as the low half makes it stable.
    static_assert(sizeof(mapping::Day::rep) == 4, "a day and an index fill one 64-bit key");
    constexpr std::int64_t bias = std::int64_t{1} << 31;
    std::vector<std::uint64_t> keys;
    keys.reserve(transactions.size());
    for (std::uint32_t i = 0; i < transactions.size(); ++i) {
        const std::int64_t d = transactions[i].date.time_since_epoch().count();
        keys.push_back(static_cast<std::uint64_t>(d + bias) << 32 | i);
    }
    std::sort(keys.begin(), keys.end());
    PositionTable order(transactions.size());
    for (std::size_t k = 0; k < keys.size(); ++k) order[k] = static_cast<std::uint32_t>(keys[k]);
    return order;
}

// The order in which transactions are written (stable by date), where the batches start, and
// which batches count the repeats of their FITID keys themselves. Counting (see DayOccurrences)
// is the one step that depends on earlier transactions, and only on the same day's: a batch made
// of whole days counts its own as it is written. A day too long for one batch is cut into
// several, and its counts are made here beforehand, in `occurrences`; then every batch can be
// written on its own.
struct StatementPlan {
    PositionTable order;                  // empty: the input order
    std::vector<std::size_t> batchStarts; // positions in the order, then the count
    std::vector<char> countsOwn;          // per batch: it holds whole days and counts them itself
    PositionTable occurrences;            // by position, for the other batches (empty when none)
    BatchLimits limits;

    std::size_t batchCount() const { return batchStarts.size() - 1; }
    // The index of the transaction at a position of the order.
    std::size_t at(std::size_t position) const { return order.empty() ? position : order[position]; }
};

// The batches of positions [first, last) of the order, which begin and end at day boundaries (or
// at the ends of the statement): each within the limits, ended at the last day boundary inside
// them where there is one. Appends their starts and whether each holds whole days.
template <class List>
void planBatches(const List &transactions, const StatementPlan &plan, BatchLimits limits, std::size_t first,
                 std::size_t last, std::vector<std::size_t> &starts, std::vector<char> &countsOwn) {
    std::size_t batchStart = first;
    bool startsDay = true;
    std::size_t batchBytes = 0;
    std::size_t dayStart = first; // of the day of position i
    std::size_t dayBytes = 0;     // of [dayStart, i]
    for (std::size_t i = first; i < last; ++i) {
        const mapping::Transaction &transaction = transactions[plan.at(i)];
        if (i > first && transaction.date != transactions[plan.at(i - 1)].date) {
            dayStart = i;
            dayBytes = 0;
        }
        const std::size_t bytes = kTransactionBytes + transaction.payee.size() + transaction.memo.size();
        batchBytes += bytes;
        dayBytes += bytes;
        if (batchBytes < limits.bytes && i + 1 - batchStart < limits.transactions) continue;
        std::size_t cut = i + 1;
        bool endsDay = cut == last || transactions[plan.at(cut)].date != transaction.date;
        batchBytes = 0;
        if (!endsDay && dayStart > batchStart) {
            // The day of i goes to the next batch whole.
            cut = dayStart;
            endsDay = true;
            batchBytes = dayBytes;
        }
        starts.push_back(batchStart);
        countsOwn.push_back(startsDay && endsDay);
        batchStart = cut;
        startsDay = endsDay;
    }
    if (batchStart < last) {
        starts.push_back(batchStart);
        countsOwn.push_back(startsDay);
    }
}

// Occurrence numbers for positions [first, last) of the order, which begin and end at day
// boundaries.
template <class List>
void countOccurrences(const List &transactions, StatementPlan &plan, std::size_t first, std::size_t last) {
    DayOccurrences occurrences;
    std::optional<mapping::Day> currentDay;
    BatchText base;
    PlainAmountBuffer plainBuffer;
    std::string longPlain;
    for (std::size_t i = first; i < last; ++i) {
        const mapping::Transaction &transaction = transactions[plan.at(i)];
        if (transaction.date != currentDay) {
            occurrences.clear();
            currentDay = transaction.date;
        }
        const std::string_view plain = plainAmountText(transaction.amount, plainBuffer, longPlain);
        base.clear();
        base.commit(writeBaseText(base.reserve(baseTextBound(transaction, plain)), transaction, plain));
        plan.occurrences[i] = static_cast<std::uint32_t>(occurrences.countAndAdd(base.view()));
    }
}

// The plan of a statement: its order, its batches, and the counts of the days cut into several
// batches. Such days lie in runs of batches that do not count their own, and each run begins and
// ends at a day boundary (its neighbours hold whole days).
template <class List>
StatementPlan planStatement(const List &transactions, BatchLimits limits) {
    StatementPlan plan;
    plan.limits = limits;
    plan.order = stableDateOrder(transactions);
    const std::size_t count = transactions.size();
    planBatches(transactions, plan, limits, 0, count, plan.batchStarts, plan.countsOwn);
    plan.batchStarts.push_back(count);
    for (std::size_t batch = 0; batch < plan.batchCount(); ++batch) {
        if (plan.countsOwn[batch]) continue;
        std::size_t end = batch + 1;
        while (end < plan.batchCount() && !plan.countsOwn[end]) ++end;
        if (plan.occurrences.empty()) plan.occurrences.resize(count);
        countOccurrences(transactions, plan, plan.batchStarts[batch], plan.batchStarts[end]);
        batch = end;
    }
    return plan;
}

} // namespace tv::qfx::detail
