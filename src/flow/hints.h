// What the preview points out without blocking an export, gathered from the last mapping, the
// balance column's findings and what reading the file noticed.
#pragma once

#include "import/sheet_grid.h"
#include "mapping/balance_check.h"
#include "mapping/icu_regex.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_mapper.h"
#include "mapping/transaction.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tv::flow {

struct Hint {
    std::string code;
    std::string message;
    std::optional<std::size_t> row; // as the preview numbers rows, from 1
    // datesDisagree: a row whose date can only be day first (`row` has one only month first).
    std::optional<std::size_t> dayFirstRow;
    // datesWithoutYear: the years the dates were read in, in order.
    std::vector<int> years = {};
    friend bool operator==(const Hint &, const Hint &) = default;
};

struct HintSources {
    const mapping::RegexGiveUps &giveUps;
    const mapping::DateColumnEvidence &dateEvidence;
    const std::optional<mapping::BalanceCheck> &balances;
    const import::SheetGrid *grid;  // the sheet in use; null when none
    const mapping::MappingProfile *profile; // the selected one; null when none
    const std::vector<mapping::MappedRow> &rows;
    const std::unordered_set<base::Uuid> &excluded;
    const std::string &locale;      // the user's: whether month-first dates are what they expect
    std::size_t firstDataRow;       // within the sheet
};

// In this order: patterns that took too long on some cells (code "patternTooSlow"), a date column
// written both day first and month first ("datesDisagree", with the first row that can only be
// month first), dates of a pattern without a year ("datesWithoutYear"), dates that all read both
// ways where the user writes day first ("datesAmbiguous"), rows that do not add up to their balance
// ("balanceDisagrees", with the first of them), text the file's form cannot hold
// ("textNotInEncoding"), how the text was read ("encodingLooksWrong", "bytesNotUtf8",
// "unmarkedUtf16": see readingHints), rows the workbook hides ("hiddenRows"), a quote never closed
// that took the rest of the file ("unclosedQuote", with its row if a data row).
std::vector<Hint> collectHints(const HintSources &sources);

} // namespace tv::flow
