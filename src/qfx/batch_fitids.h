// The FITIDs of one batch of the statement, in the plan's order: the writer's route to the rule
// of fitid_rule.h, on whichever thread writes the batch.
#pragma once

#include "base/short_copy.h"
#include "mapping/transaction.h"
#include "qfx/batch_worker.h"
#include "qfx/day_occurrences.h"
#include "qfx/fitid.h"
#include "qfx/statement_plan.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tv::qfx::detail {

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
