#include "flow/sheet_release.h"

#include "mapping/balance_check.h"

#include <utility>

namespace tv::flow {

void mapReleasingSheet(import::SheetGrid &grid, std::size_t firstDataRow, import::RowView headerRow,
                       import::RowRange dataRows, const mapping::MappingProfile &profile,
                       mapping::MappingContext context, RowReview &review) {
    // Swapped out and destroyed, so that its buffers are freed (a string moved over keeps its
    // own buffer).
    const auto dropSheet = [&grid] { (void)std::exchange(grid, import::SheetGrid(grid.sheetName(), {})); };
    grid.releaseSpareRoom();
    // The balance cells are read as their rows are mapped, before the rows go.
    const mapping::BalanceColumn balanceColumn(profile);
    mapping::RowBalances balances(balanceColumn.isMapped() ? dataRows.size() : 0);
    try {
        review.map(headerRow, dataRows, profile, std::move(context), [&](std::size_t first, std::size_t last) {
            if (balanceColumn.isMapped()) mapping::readBalances(balanceColumn, dataRows, first, last, balances);
            grid.releaseRows(firstDataRow + first, last - first);
        });
    } catch (...) {
        // A sheet given up in part reads as blank rows there: neither it nor a part of its
        // rows may stay.
        dropSheet();
        review.clearRows();
        throw;
    }
    review.keepBalances(std::move(balances));
    dropSheet();
}

} // namespace tv::flow
