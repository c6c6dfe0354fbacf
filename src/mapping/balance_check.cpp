/*
 * Turns a profile's balance cells into decimals and runs them against the exported amounts.
 * BalanceColumn picks the cell and parses it with the amount options; checkBalances then walks the
 * exported rows once, carrying an expected balance that each balance found replaces.
 */
#include "mapping/balance_check.h"

#include "mapping/row_mapper.h"

#include "mapping/amount_reader.h"

namespace tv::mapping {

BalanceColumn::BalanceColumn(const MappingProfile &profile) : format_(profile.amountFormat) {
    for (const auto &[column, field] : profile.columnMappings) // std::map: ascending columns
        if (field == QFXField::balance) columns_.push_back(column);
}

std::optional<std::string_view> BalanceColumn::cell(import::RowView row) const { return firstCell(columns_, row); }

std::optional<base::Decimal> BalanceColumn::read(std::string_view cell) const {
    auto balance = readAmount(cell, format_);
    // Zero is left as read, since negating it would change nothing in value.
    if (balance && format_.flipSign && !balance->isZero()) balance = -*balance;
    return balance;
}

std::optional<base::Decimal> BalanceColumn::balanceOf(import::RowView row) const {
    const auto text = cell(row);
    if (!text) return std::nullopt;
    return read(*text);
}

BalanceCheck checkBalances(std::span<const MappedRow> rows, const RowDiagnostics::ExcludedIDs &excluded,
                           const RowBalances &balances) {
    const auto exported = [&](const MappedRow &row) {
        return row.transaction() != nullptr && (excluded.empty() || excluded.count(row.id) == 0);
    };
    // Trimming both ends to exported rows lets the direction test below dereference their
    // transactions.
    std::size_t first = 0;
    while (first < rows.size() && !exported(rows[first])) ++first;
    std::size_t last = rows.size();
    while (last > first && !exported(rows[last - 1])) --last;

    BalanceCheck check;
    // Equal dates at both ends count as top down.
    if (first == last) return check;
    // Newest first: the statement runs from the bottom up.
    const bool upwards = rows[last - 1].transaction()->date < rows[first].transaction()->date;
    std::optional<base::Decimal> expected; // the last balance plus the amounts since
    for (std::size_t k = 0; k < last - first; ++k) {
        const MappedRow &row = rows[upwards ? last - 1 - k : first + k];
        if (!exported(row)) continue;
        const Transaction &transaction = *row.transaction();
        // If the sum yields nothing, the next balance is not compared and only restarts the run.
        if (expected) expected = base::Decimal::tryAdd(*expected, transaction.amount);
        const std::optional<base::Decimal> *balance =
            row.sourceRowIndex < balances.size() ? &balances[row.sourceRowIndex] : nullptr;
        if (balance == nullptr || !*balance) continue;
        if (expected) {
            ++check.rowsCompared;
            if (*expected != **balance) {
                ++check.rowsNotAddingUp;
                // Walking upwards meets higher indexes first, so the lowest is kept.
                if (!check.firstNotAddingUp || row.sourceRowIndex < *check.firstNotAddingUp)
                    check.firstNotAddingUp = row.sourceRowIndex;
            }
        }
        // After 80.00, amounts -5.00 (no balance) and -10.00 expect 65.00; a cell of 60.00 counts
        // once, and the run goes on from 60.00.
        expected = **balance;
        // On equal dates the row reached later wins.
        if (!check.closing || !(transaction.date < check.closing->asOf))
            check.closing = LedgerBalance{**balance, transaction.date};
    }
    return check;
}

} // namespace tv::mapping
