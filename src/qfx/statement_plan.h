// The statement's plan: the order in which transactions are written, the occurrence number of
// each one's FITID key, and the batches they are written in. Templates over the transaction list,
// which is either the transactions themselves or pointers to them.
#pragma once

#include "base/huge_pages.h"
#include "mapping/transaction.h"
#include "qfx/batch_runner.h"
#include "qfx/document_text.h"
#include "qfx/fitid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv::qfx::detail {

// Transactions are keyed, hashed and written in batches of at most kBatch transactions and about
// kBatchBytes of text: large enough to keep the threads busy between hand-overs, small enough
// that a million transactions' texts are never held twice, whatever the length of their payees.
constexpr std::size_t kBatch = 8192;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// Fixed text of one transaction's lines besides the payee and memo, for sizing batches.
constexpr std::size_t kTransactionBytes = 160;
// Positions or counts, one per transaction, each written once: a million of them are neither
// zero-filled first nor faulted in 4 KiB at a time.
using PositionTable = std::vector<std::uint32_t, base::UninitialisedHugePageAllocator<std::uint32_t>>;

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
    std::vector<std::uint64_t, base::HugePageAllocator<std::uint64_t>> keys;
    keys.reserve(transactions.size());
    for (std::uint32_t i = 0; i < transactions.size(); ++i) {
        const std::int64_t d = transactions[i].date.time_since_epoch().count();
        keys.push_back(static_cast<std::uint64_t>(d + bias) << 32 | i);
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t k = 0; k < keys.size(); ++k) order[k] = static_cast<std::uint32_t>(keys[k]);
    return order;
}

// The order in which transactions are written (stable by date), the occurrence number of each
// one's FITID key (see DayOccurrences), and where the batches start. Counting is the one step that
// depends on earlier transactions; once it is done, every batch can be written on its own.
struct StatementPlan {
    PositionTable order;                  // empty: the input order
    PositionTable occurrences;            // by position in the order
    std::vector<std::size_t> batchStarts; // positions in the order, then the count

    std::size_t batchCount() const { return batchStarts.size() - 1; }
    // The index of the transaction at a position of the order.
    std::size_t at(std::size_t position) const { return order.empty() ? position : order[position]; }
};

// The texts of a transaction some positions ahead are asked for before they are read: they lie
// in the mapping threads' arenas, and walking the statement reaches each text's first bytes cold.
constexpr std::size_t kTextsAhead = 8;
inline void prefetchTexts(const mapping::Transaction &transaction) {
    __builtin_prefetch(transaction.payee.storage());
    __builtin_prefetch(transaction.memo.storage());
    __builtin_prefetch(transaction.originalPayee.storage());
    __builtin_prefetch(transaction.originalMemo.storage());
}

// Occurrence numbers and batch starts for positions [first, last) of the order, which begin and
// end at day boundaries (or at the ends of the statement).
template <class List>
std::vector<std::size_t> planPart(const List &transactions, StatementPlan &plan, std::size_t first,
                                  std::size_t last) {
    std::vector<std::size_t> batchStarts;
    DayOccurrences occurrences;
    std::optional<mapping::Day> currentDay;
    BatchText base;
    PlainAmountBuffer plainBuffer;
    std::string longPlain;
    std::size_t batchStart = first;
    std::size_t batchBytes = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (i + kTextsAhead < last) prefetchTexts(transactions[plan.at(i + kTextsAhead)]);
        const mapping::Transaction &transaction = transactions[plan.at(i)];
        if (transaction.date != currentDay) {
            occurrences.clear();
            currentDay = transaction.date;
        }
        const std::string_view plain = plainAmountText(transaction.amount, plainBuffer, longPlain);
        base.clear();
        base.commit(writeBaseText(base.reserve(baseTextBound(transaction, plain)), transaction, plain));
        plan.occurrences[i] = static_cast<std::uint32_t>(occurrences.countAndAdd(base.view()));

        if (i == batchStart) batchStarts.push_back(i);
        batchBytes += kTransactionBytes + transaction.payee.size() + transaction.memo.size();
        if (batchBytes >= kBatchBytes || i + 1 - batchStart == kBatch) {
            batchStart = i + 1;
            batchBytes = 0;
        }
    }
    return batchStarts;
}

// Days are independent of each other, so the statement is planned in parts that start at day
// boundaries, on as many threads as the writing; a day longer than a part stays in one part.
template <class List>
StatementPlan planStatement(const List &transactions, unsigned threads) {
    StatementPlan plan;
    plan.order = stableDateOrder(transactions);
    const std::size_t count = transactions.size();
    plan.occurrences.resize(count);

    const auto dayAt = [&](std::size_t position) { return transactions[plan.at(position)].date; };
    std::vector<std::size_t> partStarts{0};
    const std::size_t parts = threads > 1 ? 4 * std::size_t{threads} : 1;
    for (std::size_t p = 1; p < parts; ++p) {
        std::size_t start = std::max(partStarts.back(), count * p / parts);
        while (start > 0 && start < count && dayAt(start) == dayAt(start - 1)) ++start;
        if (start > partStarts.back() && start < count) partStarts.push_back(start);
    }
    partStarts.push_back(count);

    std::vector<std::vector<std::size_t>> batchStarts(partStarts.size() - 1);
    {
        BatchRunner runner(batchStarts.size(), threads, [&](std::size_t part, BatchText &, BatchWorker &) {
            batchStarts[part] = planPart(transactions, plan, partStarts[part], partStarts[part + 1]);
        });
        for (std::size_t part = 0; part < batchStarts.size(); ++part) runner.take(part);
    }
    for (const auto &starts : batchStarts) plan.batchStarts.insert(plan.batchStarts.end(), starts.begin(), starts.end());
    plan.batchStarts.push_back(count);
    return plan;
}

} // namespace tv::qfx::detail
