#include "flow/row_review.h"

#include "base/text.h"
#include "mapping/amount_reader.h"
#include "mapping/map_rows.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace tv::flow {

using mapping::MappingProfile;

void RowReview::map(import::RowView headerRow, import::RowRange dataRows, const MappingProfile &profile,
                    mapping::MappingContext context, const mapping::MappedPartDone &partDone) {
    statuses_.reset();
    patternGiveUps_.clear();
    dateEvidence_ = {};
    ++mappingCount_;
    context.giveUps = &patternGiveUps_;
    context.dateEvidence = &dateEvidence_;
    // The old rows go first (a million of them need not live beside the new ones); their
    // memory takes the new ones when it is large enough.
    try {
        mapping::mapRowsInto(mappedRows_, headerRow, dataRows, profile, profile.accountSettings.currency, context,
                             partDone);
    } catch (...) {
        // A mapping that failed part way (out of memory on a mapping thread, say) leaves no rows:
        // half a statement must not be exported as if it were the file.
        mappedRows_.clear();
        patternGiveUps_.clear();
        dateEvidence_ = {};
        throw;
    }
}

bool RowReview::mapUnlessCancelled(import::RowView headerRow, import::RowRange dataRows, const MappingProfile &profile,
                                   mapping::MappingContext context) {
    std::vector<mapping::MappedRow> rows;
    mapping::RegexGiveUps giveUps;
    mapping::DateColumnEvidence evidence;
    context.giveUps = &giveUps;
    context.dateEvidence = &evidence;
    mapping::mapRowsInto(rows, headerRow, dataRows, profile, profile.accountSettings.currency, context);
    if (context.stopped()) return false;
    replace(std::move(rows), std::move(giveUps), evidence);
    return true;
}

void RowReview::replace(std::vector<mapping::MappedRow> rows, mapping::RegexGiveUps giveUps,
                        mapping::DateColumnEvidence evidence) {
    ++mappingCount_;
    mappedRows_ = std::move(rows);
    patternGiveUps_ = std::move(giveUps);
    dateEvidence_ = evidence;
    clearExclusions();
}

void RowReview::clearRows() {
    mappedRows_.clear();
    patternGiveUps_.clear();
    dateEvidence_ = {};
    statuses_.reset();
}

void RowReview::keepBalances(mapping::RowBalances balances) {
    balances_ = KeptBalances{mappingCount_, std::move(balances)};
}

void RowReview::clearExclusions() {
    excludedRowIDs_.clear();
    statuses_.reset();
}

void RowReview::setExcludedRowIDs(ExcludedIDs ids) {
    excludedRowIDs_ = std::move(ids);
    statuses_.reset();
}

bool RowReview::setRowExcluded(std::size_t row, bool excluded) {
    if (row >= mappedRows_.size()) return false;
    const mapping::MappedRow &mapped = mappedRows_[row];
    const bool was = excludedRowIDs_.count(mapped.id) != 0;
    if (was == excluded) return false;
    if (excluded)
        excludedRowIDs_.insert(mapped.id);
    else
        excludedRowIDs_.erase(mapped.id);
    if (statuses_) {
        // Only this row's disposition moves: an error stays an error, and an excluded row keeps
        // its duplicate key, so no other row's duplicate mark changes.
        if (const auto *status = statuses_->statuses.find(mapped.id);
            status != nullptr && !std::holds_alternative<mapping::RowDiagnostics::RowStatus::Error>(status->disposition)) {
            mapping::RowDiagnostics::RowStatus next = *status;
            auto &summary = statuses_->summary;
            if (excluded) {
                next.disposition = mapping::RowDiagnostics::RowStatus::ExcludedByUser{};
                --summary.included;
                ++summary.excluded;
            } else {
                next.disposition = mapping::RowDiagnostics::RowStatus::Included{};
                ++summary.included;
                --summary.excluded;
            }
            statuses_->statuses.insertOrAssign(mapped.id, std::move(next));
        }
    }
    return true;
}

void RowReview::excludeSourceRows(const std::unordered_set<int> &sourceRowIndices) {
    for (const auto &row : mappedRows_)
        if (sourceRowIndices.count(static_cast<int>(row.sourceRowIndex)) != 0) excludedRowIDs_.insert(row.id);
    statuses_.reset();
}

std::vector<int> RowReview::excludedSourceRows() const {
    std::vector<int> indices;
    if (!excludedRowIDs_.empty()) {
        for (const auto &row : mappedRows_)
            if (excludedRowIDs_.count(row.id) != 0) indices.push_back(static_cast<int>(row.sourceRowIndex));
    }
    return indices;
}

const RowReview::KeptStatuses &RowReview::keptStatuses() const {
    if (!statuses_) {
        auto statuses = mapping::RowDiagnostics::statuses(mappedRows_, excludedRowIDs_);
        auto summary = mapping::RowDiagnostics::summary(statuses);
        statuses_ = KeptStatuses{std::move(statuses), summary};
    }
    return *statuses_;
}

std::vector<const mapping::Transaction *> RowReview::exportableTransactionRefs() const {
    std::vector<const mapping::Transaction *> out;
    out.reserve(mappedRows_.size());
    for (const auto &row : mappedRows_) {
        if (!excludedRowIDs_.empty() && excludedRowIDs_.count(row.id) != 0) continue;
        if (const auto *t = row.transaction()) out.push_back(t);
    }
    return out;
}

std::optional<mapping::RowTransactions> RowReview::allRowsExportable() const {
    if (!excludedRowIDs_.empty()) return std::nullopt;
    if (!rowsChecked_ || rowsChecked_->mapping != mappingCount_ || rowsChecked_->data != mappedRows_.data() ||
        rowsChecked_->size != mappedRows_.size())
        rowsChecked_ = RowsChecked{mappingCount_, mappedRows_.data(), mappedRows_.size(),
                                   mapping::RowTransactions::of(mappedRows_)};
    return rowsChecked_->transactions;
}

std::vector<mapping::Transaction> RowReview::exportableTransactions() const {
    return flow::exportableTransactions(mappedRows_, excludedRowIDs_);
}

std::vector<mapping::Transaction> exportableTransactions(std::span<const mapping::MappedRow> rows,
                                                         const RowReview::ExcludedIDs &excluded) {
    std::vector<mapping::Transaction> out;
    out.reserve(rows.size());
    for (const auto &row : rows) {
        if (!excluded.empty() && excluded.count(row.id) != 0) continue;
        if (const auto *t = row.transaction()) out.push_back(*t);
    }
    return out;
}

bool RowReview::canExport() const {
    if (mappedRows_.empty()) return false;
    if (excludedRowIDs_.empty() && allRowsExportable()) return true;
    bool anyIncluded = false;
    for (const auto &row : mappedRows_) {
        if (row.leftOut() != nullptr) continue; // never exported, never in the way
        if (!excludedRowIDs_.empty() && excludedRowIDs_.count(row.id) != 0) continue;
        if (row.error() != nullptr) return false;
        anyIncluded = true;
    }
    return anyIncluded;
}

const mapping::RowBalances &RowReview::rowBalances(const MappingProfile *profile, import::RowRange rows) const {
    if (!balances_ || balances_->mapping != mappingCount_) {
        // A given-up sheet's balances were read while it was mapped; it is never mapped again.
        mapping::RowBalances balances;
        if (profile != nullptr) {
            const mapping::BalanceColumn column(*profile);
            if (column.isMapped()) {
                balances.resize(rows.size());
                mapping::readBalances(column, rows, 0, rows.size(), balances);
            }
        }
        balances_ = KeptBalances{mappingCount_, std::move(balances)};
    }
    return balances_->balances;
}

std::optional<mapping::BalanceCheck> RowReview::balanceCheck(const MappingProfile *profile,
                                                             import::RowRange dataRows) const {
    if (profile == nullptr || !mapping::BalanceColumn(*profile).isMapped()) return std::nullopt;
    return mapping::checkBalances(mappedRows_, excludedRowIDs_, rowBalances(profile, dataRows));
}

std::optional<mapping::AmountFormat> RowReview::suggestedAmountFormat(const MappingProfile *profile,
                                                                      import::RowRange rows) const {
    if (profile == nullptr) return std::nullopt;
    // A balance column is read with the same format, so its cells count too.
    const bool unread = std::any_of(mappedRows_.begin(), mappedRows_.end(), [](const mapping::MappedRow &row) {
        return row.error() != nullptr && (row.error()->message.starts_with("Could not parse amount '") ||
                                          row.error()->message.starts_with("Could not parse balance '"));
    });
    if (!unread) return std::nullopt;
    std::vector<int> columns;
    for (const auto &[column, field] : profile->columnMappings)
        if (field == mapping::QFXField::amount || field == mapping::QFXField::debit ||
            field == mapping::QFXField::credit || field == mapping::QFXField::balance)
            columns.push_back(column);
    std::vector<std::string_view> cells;
    for (std::size_t i = 0; i < rows.size() && cells.size() < 1000; ++i)
        for (const int column : columns)
            if (column >= 0 && std::size_t(column) < rows[i].size() && !base::isBlank(rows[i][std::size_t(column)]))
                cells.push_back(rows[i][std::size_t(column)]);
    return mapping::suggestAmountFormat(cells, profile->amountFormat);
}

} // namespace tv::flow
