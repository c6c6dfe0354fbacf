/*
 * Maps a sheet into rows, applies the user's choices and the export history to them, and answers
 * what an export may take. A mapping fills mappedRows_ and gives memory_ a key per row;
 * recogniseExported() then matches the rows with the history. The switches edit excludedRowIDs_
 * and the included-again marks in memory_, and leftOutIDs() joins the two for the export methods.
 * Results are kept in two ways: statuses_ is reset by whatever changes it, while balances_ and
 * rowsChecked_ carry the mappingCount_ they were made for and are ignored once it moves on.
 */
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
    // Makes the kept balances and the kept all-rows check stale without touching them.
    ++mappingCount_;
    // The mapping writes its findings straight into the members, which is why they were emptied
    // above and are emptied again if it fails.
    context.giveUps = &patternGiveUps_;
    context.dateEvidence = &dateEvidence_;
    // The old rows go first (a million of them need not live beside the new ones); their
    // memory takes the new ones when it is large enough.
    memory_.clear();
    // Room for the keys has to be there before the mapping starts, since keyThenPart fills them in
    // part by part.
    memory_.startKeys(dataRows.size());
    // The rows' keys for the export history, taken before a given-up part of the sheet goes.
    const auto keyThenPart = [&](std::size_t first, std::size_t last) {
        memory_.keyRows(profile, dataRows, first, last);
        partDone(first, last);
    };
    try {
        // keyThenPart is handed over only when the caller gave a partDone; wrapped regardless, it
        // would call an empty function. Without one the sheet stays, and the keys are taken in one
        // pass afterwards.
        mapping::mapRowsInto(mappedRows_, headerRow, dataRows, profile, profile.accountSettings.currency, context,
                             partDone ? mapping::MappedPartDone(keyThenPart) : mapping::MappedPartDone());
        if (!partDone) memory_.keyRows(profile, dataRows, 0, dataRows.size());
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
    // Everything goes into locals first, so a cancelled mapping, or one that throws, leaves the
    // rows, findings and exclusions in use untouched.
    std::vector<mapping::MappedRow> rows;
    mapping::RegexGiveUps giveUps;
    mapping::DateColumnEvidence evidence;
    context.giveUps = &giveUps;
    context.dateEvidence = &evidence;
    mapping::mapRowsInto(rows, headerRow, dataRows, profile, profile.accountSettings.currency, context);
    // Asked before anything is put in place, because a stopped mapping may have left the list
    // incomplete.
    if (context.stopped()) return false;
    replace(std::move(rows), std::move(giveUps), evidence);
    // The rows' keys for the export history.
    memory_.startKeys(dataRows.size());
    memory_.keyRows(profile, dataRows, 0, dataRows.size());
    return true;
}

// Does not renew the row keys in memory_; mapUnlessCancelled() does that right after the call. The
// statuses go by way of clearExclusions().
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
    memory_.clear();
    patternGiveUps_.clear();
    dateEvidence_ = {};
    statuses_.reset();
}

void RowReview::keepBalances(mapping::RowBalances balances) {
    // Stamped with the current count, so this has to be called after map() has counted up and
    // before the next mapping; under an older stamp rowBalances() would read the cells again.
    balances_ = KeptBalances{mappingCount_, std::move(balances)};
}

// Drops both kinds of decision: the rows the user switched off and the exported rows the user took
// in again.
void RowReview::clearExclusions() {
    excludedRowIDs_.clear();
    memory_.clearIncludedAgain();
    statuses_.reset();
}

void RowReview::setExcludedRowIDs(ExcludedIDs ids) {
    excludedRowIDs_ = std::move(ids);
    statuses_.reset();
}

bool RowReview::setRowExcluded(std::size_t row, bool excluded) {
    if (row >= mappedRows_.size()) return false;
    const mapping::MappedRow &mapped = mappedRows_[row];
    if (memory_.earlier(row) != nullptr) {
        // Exported before: the switch leaves it out again or includes it again.
        if (rowLeftOut(row) == excluded) return false;
        // The included-again mark alone now decides. The user's exclusion is erased with it,
        // because rowLeftOut() looks at that first: taking a row in again would otherwise still
        // leave it out.
        memory_.setIncludedAgain(mapped.id, !excluded);
        excludedRowIDs_.erase(mapped.id);
        statuses_.reset();
        return true;
    }
    const bool was = excludedRowIDs_.count(mapped.id) != 0;
    if (was == excluded) return false;
    if (excluded)
        excludedRowIDs_.insert(mapped.id);
    else
        excludedRowIDs_.erase(mapped.id);
    // Patches the kept statuses instead of dropping them, which would cost a pass over all rows
    // for one click. With 10 included and 2 excluded, switching a row off gives 9 and 3. If
    // nothing is kept yet, the next asking works it out.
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

// Adds to the exclusions already there. Row ids change with each mapping while source row indices
// do not, so this and excludedSourceRows() carry exclusions across a remap or a restart.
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
        // Has to come before the summary, which is counted from the statuses as marked by the
        // history.
        memory_.markStatuses(mappedRows_, statuses);
        auto summary = mapping::RowDiagnostics::summary(statuses);
        statuses_ = KeptStatuses{std::move(statuses), summary};
    }
    return *statuses_;
}

// The pointers lead into mappedRows_ and are good until the rows are next mapped, replaced or
// cleared. Rows without a transaction are passed over silently, so canExport() is the place to
// learn of errors.
std::vector<const mapping::Transaction *> RowReview::exportableTransactionRefs() const {
    std::vector<const mapping::Transaction *> out;
    out.reserve(mappedRows_.size());
    const ExcludedIDs &leftOut = leftOutIDs();
    for (const auto &row : mappedRows_) {
        if (!leftOut.empty() && leftOut.count(row.id) != 0) continue;
        if (const auto *t = row.transaction()) out.push_back(t);
    }
    return out;
}

std::optional<mapping::RowTransactions> RowReview::allRowsExportable() const {
    if (!leftOutIDs().empty()) return std::nullopt;
    // The exclusions are checked afresh on each call; what is kept is the pass over the rows,
    // including a negative answer. Address and size are compared besides the count because
    // clearRows() empties the list without counting up.
    if (!rowsChecked_ || rowsChecked_->mapping != mappingCount_ || rowsChecked_->data != mappedRows_.data() ||
        rowsChecked_->size != mappedRows_.size())
        rowsChecked_ = RowsChecked{mappingCount_, mappedRows_.data(), mappedRows_.size(),
                                   mapping::RowTransactions::of(mappedRows_)};
    return rowsChecked_->transactions;
}

std::vector<mapping::Transaction> RowReview::exportableTransactions() const {
    return flow::exportableTransactions(mappedRows_, leftOutIDs());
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
    const ExcludedIDs &leftOut = leftOutIDs();
    // Spares the loop in the common case where nothing is excluded and each row holds a
    // transaction.
    if (leftOut.empty() && allRowsExportable()) return true;
    bool anyIncluded = false;
    for (const auto &row : mappedRows_) {
        // This is the mapping's own mark on the row, separate from the leftOut set of ids. With
        // one such row, one excluded row with an error and one good row, the answer is true;
        // without the good row it is false.
        if (row.leftOut() != nullptr) continue; // never exported, never in the way
        if (!leftOut.empty() && leftOut.count(row.id) != 0) continue;
        if (row.error() != nullptr) return false;
        anyIncluded = true;
    }
    return anyIncluded;
}

std::optional<std::string> RowReview::recogniseExported(const MappingProfile *profile,
                                                       std::chrono::system_clock::time_point now) {
    // Recognising changes which rows count as exported before, and the kept statuses carry those
    // marks.
    statuses_.reset();
    return memory_.recognise(profile, mappedRows_, now);
}

bool RowReview::rowLeftOut(std::size_t row) const {
    if (row >= mappedRows_.size()) return false;
    const auto &id = mappedRows_[row].id;
    // The user's exclusion wins, even over a row marked as included again.
    if (excludedRowIDs_.count(id) != 0) return true;
    return memory_.earlier(row) != nullptr && !memory_.includedAgain(id);
}

bool RowReview::everyRowExportedBefore() const {
    // Without this, a file whose rows were all excluded by hand would pass too. At least one row
    // must be out because of the history; the others may be out for either reason.
    if (exportedBeforeLeftOut() == 0) return false;
    for (std::size_t i = 0; i < mappedRows_.size(); ++i)
        if (mappedRows_[i].leftOut() == nullptr && !rowLeftOut(i)) return false;
    return true;
}

// Leaves excludedRowIDs_ alone, so rows the user excluded stay out.
void RowReview::includeExportedAgain() {
    memory_.includeAllAgain(mappedRows_);
    statuses_.reset();
}

const mapping::RowBalances &RowReview::rowBalances(const MappingProfile *profile, import::RowRange rows) const {
    // The count is the whole test, so the profile and rows passed in should be those of the last
    // mapping: another profile changes nothing until the rows are mapped again. Changing
    // exclusions does not cause a new read. An empty result, for no profile or no balance column,
    // is kept as well.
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
        const mapping::RowError *error = row.error();
        return error != nullptr && (error->kind == mapping::RowErrorKind::amountUnreadable ||
                                    error->kind == mapping::RowErrorKind::balanceUnreadable);
    });
    if (!unread) return std::nullopt;
    std::vector<int> columns;
    for (const auto &[column, field] : profile->columnMappings)
        if (field == mapping::QFXField::amount || field == mapping::QFXField::debit ||
            field == mapping::QFXField::credit || field == mapping::QFXField::balance)
            columns.push_back(column);
    std::vector<std::string_view> cells;
    // The limit is tested per row, so a row is taken whole: with 999 cells gathered and three
    // filled columns, the sample ends at 1002. Short rows and negative column numbers are skipped,
    // the sign being tested before the cast to an unsigned type.
    for (std::size_t i = 0; i < rows.size() && cells.size() < 1000; ++i)
        for (const int column : columns)
            if (column >= 0 && std::size_t(column) < rows[i].size() && !base::isBlank(rows[i][std::size_t(column)]))
                cells.push_back(rows[i][std::size_t(column)]);
    return mapping::suggestAmountFormat(cells, profile->amountFormat);
}

std::optional<std::string> RowReview::recordExport(const MappingProfile &profile, const ExportMemory::ExportPlan &plan,
                                                   const std::filesystem::path &file,
                                                   std::chrono::system_clock::time_point now) {
    std::error_code ec;
    // The history gets a full path with "." and ".." resolved by text alone. If the current folder
    // cannot be found, the path is used as given rather than the record being lost.
    std::filesystem::path target = std::filesystem::absolute(file, ec);
    if (ec) target = file;
    auto problem = memory_.record(profile, mappedRows_, plan, target.lexically_normal(), now);
    // Runs even when record() reports a problem, so the statuses are worked out anew in either
    // case.
    exportRecorded();
    return problem;
}

std::size_t RowReview::exportedRowsWithOtherFitids(const MappingProfile &edited, const MappingProfile *before,
                                                   import::RowView headerRow, import::RowRange dataRows,
                                                   const mapping::MappingContext &context) const {
    // With no recognised row there is nothing to compare, and up to two full mappings are saved.
    if (memory_.recognisedCount() == 0) return 0;
    // Maps into a list of its own, leaving the rows on show and their exclusions as they are.
    const auto mapWith = [&](const MappingProfile &profile) {
        std::vector<mapping::MappedRow> rows;
        mapping::mapRowsInto(rows, headerRow, dataRows, profile, profile.accountSettings.currency, context);
        return rows;
    };
    const auto editedRows = mapWith(edited);
    if (before == nullptr) return memory_.fitidsChangedBy(mappedRows_, editedRows, context.threads);
    return memory_.fitidsChangedBy(mapWith(*before), editedRows, context.threads);
}

} // namespace tv::flow
