// A profile's running-balance column: each row's balance after it, read with the profile's amount
// options, gives the statement's true closing balance and lets the amounts be checked against the
// balances before the file goes to a finance program (a wrong sign, a missed row or a misread
// format shows as rows that do not add up). Pure functions of their arguments.
#pragma once

#include "base/decimal.h"
#include "import/sheet_grid.h"
#include "mapping/amount_format.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_diagnostics.h"
#include "mapping/transaction.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tv::mapping {

// The statement's closing balance and its day: the QFX ledger balance.
struct LedgerBalance {
    base::Decimal amount;
    Day asOf;
    friend bool operator==(const LedgerBalance &, const LedgerBalance &) = default;
};

// The profile's columns mapped to `balance`, lowest index first, and how its amounts are written.
class BalanceColumn {
public:
    explicit BalanceColumn(const MappingProfile &profile);

    bool isMapped() const { return !columns_.empty(); }
    // The trimmed cell of the first balance column within the row; nothing when that cell is blank
    // or no balance column lies within the row (as the other fields' cells are found).
    std::optional<std::string_view> cell(import::RowView row) const;
    // The balance the cell writes, or nothing when it cannot be read. The profile's sign flip
    // applies to it as to the amounts: a card export that lists purchases as positive lists what
    // is owed as positive too, and the balance must run in the exported amounts' sense.
    std::optional<base::Decimal> read(std::string_view cell) const;
    // Nothing for a blank or unreadable cell.
    std::optional<base::Decimal> balanceOf(import::RowView row) const;

private:
    std::vector<int> columns_;
    AmountFormat format_;
};

// The balance of each data row, by its index among the data rows (MappedRow::sourceRowIndex);
// nothing where the cell is blank or unreadable.
using RowBalances = std::vector<std::optional<base::Decimal>>;

// Data rows [first, last) of `rows` into out[first, last), which must be that long already.
template <class Rows>
void readBalances(const BalanceColumn &column, const Rows &rows, std::size_t first, std::size_t last,
                  RowBalances &out) {
    for (std::size_t i = first; i < last; ++i) out[i] = column.balanceOf(rows[i]);
}

struct BalanceCheck {
    // The balance of the latest-dated exported row that has one (of that day's rows, the one the
    // statement reaches last); nothing when no exported row has a balance.
    std::optional<LedgerBalance> closing;
    // Rows with a balance that had an earlier one to be compared with.
    std::size_t rowsCompared = 0;
    // Of those, the rows where the earlier balance plus the amounts since (this row's included)
    // differ from the row's own balance.
    std::size_t rowsNotAddingUp = 0;
    // The first of them as the preview lists rows (its sourceRowIndex).
    std::optional<std::size_t> firstNotAddingUp;
    friend bool operator==(const BalanceCheck &, const BalanceCheck &) = default;
};

// Over the rows that are exported (transactions not excluded), in the order the statement runs:
// from the top down, or from the bottom up when the file lists its newest rows first (its last
// exported row is dated before its first). Rows without a balance add their amount to the next
// comparison; each compared row's own balance is where the next comparison starts, so one missed
// row counts once. `balances` are by sourceRowIndex; rows past its end have no balance.
BalanceCheck checkBalances(std::span<const MappedRow> rows, const RowDiagnostics::ExcludedIDs &excluded,
                           const RowBalances &balances);

} // namespace tv::mapping
