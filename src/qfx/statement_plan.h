// The statement's plan: the order in which transactions are written, the occurrence number of
// each one's FITID key, and the batches they are written in. Templates over the transaction list,
// which is either the transactions themselves or pointers to them.
#pragma once

#include "mapping/transaction.h"
#include "qfx/batch_runner.h"
#include "qfx/document_text.h"
#include "qfx/day_occurrences.h"
#include "qfx/fitid.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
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

    PositionTable order(transactions.size());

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
// at the ends of the statement): within the limits each,
// ended at the last day boundary inside them where there is one. Appends their starts and whether
// each holds whole days.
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

// Days are independent of each other, so the statement is planned in parts that start at day
// boundaries, on as many threads as the writing; a day longer than a part stays in one part.
template <class List>
StatementPlan planStatement(const List &transactions, unsigned threads, BatchLimits limits) {
    StatementPlan plan;
    plan.limits = limits;
    plan.order = stableDateOrder(transactions);
    const std::size_t count = transactions.size();

    const auto dayAt = [&](std::size_t position) { return transactions[plan.at(position)].date; };
    std::vector<std::size_t> partStarts{0};
    const std::size_t parts = threads > 1 ? 4 * std::size_t{threads} : 1;
    for (std::size_t p = 1; p < parts; ++p) {
        std::size_t start = std::max(partStarts.back(), count * p / parts);
        while (start > 0 && start < count && dayAt(start) == dayAt(start - 1)) ++start;
        if (start > partStarts.back() && start < count) partStarts.push_back(start);
    }
    partStarts.push_back(count);
    const std::size_t partCount = partStarts.size() - 1;

    std::vector<std::vector<std::size_t>> batchStarts(partCount);
    std::vector<std::vector<char>> countsOwn(partCount);
    {
        BatchRunner runner(partCount, threads, [&](std::size_t part, BatchText &, BatchWorker &) {
            planBatches(transactions, plan, limits, partStarts[part], partStarts[part + 1], batchStarts[part],
                        countsOwn[part]);
        });
        for (std::size_t part = 0; part < partCount; ++part) runner.take(part);
    }
    std::vector<std::size_t> counted; // parts with a day cut into several batches
    for (std::size_t part = 0; part < partCount; ++part) {
        plan.batchStarts.insert(plan.batchStarts.end(), batchStarts[part].begin(), batchStarts[part].end());
        plan.countsOwn.insert(plan.countsOwn.end(), countsOwn[part].begin(), countsOwn[part].end());
        if (std::find(countsOwn[part].begin(), countsOwn[part].end(), char{0}) != countsOwn[part].end())
            counted.push_back(part);
    }
    plan.batchStarts.push_back(count);
    if (!counted.empty()) {
        plan.occurrences.resize(count);
        BatchRunner runner(counted.size(), threads, [&](std::size_t k, BatchText &, BatchWorker &) {
            countOccurrences(transactions, plan, partStarts[counted[k]], partStarts[counted[k] + 1]);
        });
        for (std::size_t k = 0; k < counted.size(); ++k) runner.take(k);
    }
    return plan;
}

// The FITID keys of one batch's transactions, in order: a batch of whole days counts the repeats
// of their base texts as it goes, the others take the plan's counts.
class BatchKeys {
public:
    // The counts start afresh at the batch's first day (no day is seen yet).
    BatchKeys(const StatementPlan &plan, std::size_t batch, DayOccurrences &occurrences)
        : plan_(plan), countsOwn_(plan.countsOwn[batch] != 0), occurrences_(occurrences) {}

    // The key "day|base text|occurrence" of the transaction at `position`, written into `key`.
    std::string_view key(BatchText &key, std::size_t position, std::string_view day,
                         const mapping::Transaction &transaction, std::string_view plainAmount) {
        key.clear();
        char *out = key.reserve(fitidKeyBound(day, transaction, plainAmount));
        out = base::copyShort(out, day.data(), day.size());
        *out++ = '|';
        char *const base = out;
        out = writeBaseText(out, transaction, plainAmount);
        std::uint32_t occurrence = 0;
        if (countsOwn_) {
            if (transaction.date != day_) {
                occurrences_.clear();
                day_ = transaction.date;
            }
            occurrence = static_cast<std::uint32_t>(occurrences_.countAndAdd(std::string_view(base, out - base)));
        } else {
            occurrence = plan_.occurrences[position];
        }
        *out++ = '|';
        key.commit(std::to_chars(out, out + std::numeric_limits<std::uint32_t>::digits10 + 1, occurrence).ptr);
        return key.view();
    }

private:
    const StatementPlan &plan_;
    const bool countsOwn_;
    DayOccurrences &occurrences_;
    std::optional<mapping::Day> day_;
};

// The FITIDs of one batch's transactions, in order: their keys (BatchKeys) hashed on the thread
// writing the batch.
class BatchFitids {
public:
    BatchFitids(const StatementPlan &plan, std::size_t batch, BatchWorker &worker)
        : keys_(plan, batch, worker.occurrences), worker_(worker) {}

    // The FITID of the transaction at `position` of the order, whose day text is `day`.
    Fitid next(std::size_t position, std::string_view day, const mapping::Transaction &transaction,
               std::string_view plainAmount) {
        return worker_.sha.fitid(keys_.key(worker_.key, position, day, transaction, plainAmount));
    }

private:
    BatchKeys keys_;
    BatchWorker &worker_;
};

} // namespace tv::qfx::detail
