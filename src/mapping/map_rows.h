// Mapping a sheet's data rows: each non-blank row becomes one MappedRow (see RowMapper), in
// data-row order. Large inputs are mapped in parts on several threads; the output is the same
// for any thread count.
#pragma once

#include "mapping/parts_in_order.h"
#include "mapping/parts_on_threads.h"
#include "mapping/row_mapper.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tv::mapping {

namespace detail {

// The date order of a whole column, decided once: day first for the ambiguous dates when some
// dates can only be day first and none only month first. A column with no deciding date, or with
// both kinds, keeps the month-first reading (row by row). The look stops once both kinds are seen.
template <class Rows> DateColumnEvidence dateColumnEvidence(const Rows &rows, const MappingProfile &profile) {
    DateColumnEvidence evidence;
    if (!profile.dateFormat.isAutomatic()) return evidence;
    const ColumnList columns = columnList(profile);
    for (std::size_t i = 0; i < rows.size() && !(evidence.dayFirstOnly && evidence.monthFirstOnly); ++i) {
        const auto cell = cellText(QFXField::date, columns, rows[i]);
        if (!cell) continue;
        switch (orderEvidence(*cell)) {
        case OrderEvidence::dayFirstOnly: if (!evidence.dayFirstOnly) evidence.dayFirstOnly = i; break;
        case OrderEvidence::monthFirstOnly: if (!evidence.monthFirstOnly) evidence.monthFirstOnly = i; break;
        case OrderEvidence::none:
            if (!evidence.bothWays && readsBothWays(*cell)) evidence.bothWays = i;
            break;
        }
    }
    return evidence;
}

} // namespace detail

// Rows is any indexable sequence whose elements convert to RowView (RowRange,
// std::vector<RowView>, std::vector<RowBuffer>). Output in data-row order; blank rows leave gaps
// in sourceRowIndex. Every call gives every row a fresh id. `out` is replaced; its memory is kept
// when large enough, so that a remap writes into pages that are already mapped instead of asking
// the kernel for a hundred megabytes of fresh zeroed ones. `partDone`, when given, hears of the
// rows mapped so far (see MappedPartDone).
template <class Rows>
void mapRowsInto(std::vector<MappedRow> &out, RowView headerRow, const Rows &dataRows,
                 const MappingProfile &profile, std::string_view accountCurrency,
                 const MappingContext &givenContext = MappingContext::current(),
                 const MappedPartDone &partDone = {}) {
    MappingContext context = givenContext;
    const DateColumnEvidence evidence = detail::dateColumnEvidence(dataRows, profile);
    context.ambiguousDatesDayFirst = evidence.dayFirstOnly && !evidence.monthFirstOnly;
    if (context.dateEvidence != nullptr) *context.dateEvidence = evidence;
    const std::size_t count = dataRows.size();
    const std::size_t threads =
        count < minRowsPerThread * 2
            ? 1
            : std::clamp<std::size_t>(count / minRowsPerThread, 1, std::max(1u, context.threads));
    out.clear();
    detail::mapPartsInOrder(
        out, count, threads, headerRow, profile, accountCurrency, context,
        [&](RowMapper &mapper, std::size_t first, std::size_t last, std::vector<MappedRow> &into) {
            for (std::size_t i = first; i < last; ++i) {
                if ((i & 4095) == 0 && context.stopped()) break;
                if (!mapper.mapRowInto(dataRows[i], i, into.emplace_back())) into.pop_back();
            }
        },
        partDone);
}

template <class Rows>
std::vector<MappedRow> mapRows(RowView headerRow, const Rows &dataRows,
                               const MappingProfile &profile, std::string_view accountCurrency,
                               const MappingContext &context = MappingContext::current()) {
    std::vector<MappedRow> out;
    mapRowsInto(out, headerRow, dataRows, profile, accountCurrency, context);
    return out;
}

} // namespace tv::mapping
