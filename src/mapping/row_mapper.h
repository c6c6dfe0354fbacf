// The row mapper: every non-blank data row of a sheet becomes one MappedRow, a transaction or the
// reason it cannot be exported. Pure: reads its arguments only and never fails as a whole.
//
// Checks run in a fixed order and the first failure decides the row's message: the profile's
// limits (see WorkLimits), date, amount, currency, balance (only when a balance column is mapped),
// payee template and its length, memo template and its length. Rename rules then rewrite payee and
// memo, and the texts they give are held to the same length. Control characters in payee and memo
// texts (from cells, templates or rules) become spaces, one for each run of them
// (base/control_characters.h).
//
// A workbook's date serial (a number in a cell formatted as a date, see SheetGrid) in the date
// column gives its day; everywhere else such a cell is its stored text.
#pragma once

#include "base/clock.h"
#include "base/decimal.h"
#include "import/sheet_grid.h"
#include "mapping/amount_reader.h"
#include "mapping/date_parser.h"
#include "mapping/icu_regex.h"
#include "mapping/mapping_profile.h"
#include "mapping/transaction.h"
#include "mapping/work_limits.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tv::mapping {

using import::RowView;

// What a mapping run needs besides its data: the current year places years written with two
// digits in the 100 years starting 80 years before it; today places dates written without a year.
struct MappingContext {
    int currentYear = 2000;
    // Today's date, for a date pattern without a year; without it, the last day of currentYear.
    std::optional<Day> today = std::nullopt;
    // Threads for mapRows on large inputs. Rows map independently, so the output is the same for
    // any count; 1 keeps all work on the calling thread.
    unsigned threads = 1;
    // Asked now and then during a run; true abandons it (the window's Cancel, set from another
    // thread): mapRowsInto then stops within a few thousand rows and leaves `out` incomplete, for
    // the caller to drop.
    std::function<bool()> cancelled = {};
    bool stopped() const { return cancelled && cancelled(); }
    // When set, receives the cells each pattern gave up on during the run (added to what it
    // holds), the same for any thread count.
    RegexGiveUps *giveUps = nullptr;
    // Set by mapRowsInto for an automatic date column whose unambiguous dates are all day first
    // ("25/03/2021"): its ambiguous ones ("05/03/2021") are then read day first too.
    bool ambiguousDatesDayFirst = false;
    // When set, receives what decided that (see DateColumnEvidence).
    struct DateColumnEvidence *dateEvidence = nullptr;
    // What the profile may ask of the run (see WorkLimits): a payee or memo past its length is
    // the row's error, and a profile past its counts makes every row an error.
    WorkLimits limits = {};

    static MappingContext at(std::chrono::system_clock::time_point now);
    static MappingContext from(const base::Clock &clock) { return at(clock.now()); }
    // The year of base::SystemClock (SOURCE_DATE_EPOCH pins it).
    static MappingContext current();
};

// (column index, field) pairs of the profile's mapping, `ignore` left out, in ascending column
// order: when two columns carry the same field, the lower index is asked first.
using ColumnList = std::vector<std::pair<int, QFXField>>;
ColumnList columnList(const MappingProfile &profile);

// The trimmed cell of the first column of `field` that lies within the row; nothing when that cell
// is blank (later columns of the field are not asked) or no column fits.
std::optional<std::string_view> cellText(QFXField field, const ColumnList &columns, RowView row);
// The same for a field's columns listed ahead, ascending.
std::optional<std::string_view> firstCell(const std::vector<int> &columns, RowView row);

// Month first, ISO, day first, strictly, whole text. Builds its parsers per call: mapRows keeps
// one DateParser for the run instead.
std::optional<Day> parseDate(std::string_view text,
                             const MappingContext &context = MappingContext::current());

// readAmount with the default format (see amount_reader.h).
std::optional<base::Decimal> readAmount(std::string_view text);

// The first data rows (from 0) of an automatic date column whose dates can only be read day first
// or only month first; both set means the column is written both ways and is read row by row.
struct DateColumnEvidence {
    std::optional<std::size_t> dayFirstOnly;
    std::optional<std::size_t> monthFirstOnly;
    // The first row whose date reads as two different days (see readsBothWays).
    std::optional<std::size_t> bothWays;
    friend bool operator==(const DateColumnEvidence &, const DateColumnEvidence &) = default;
};

// One mapping run's prepared state: column list, compiled templates, transforms, rename rules and
// date parsers, built once and used for every row. Holds ICU matchers: one per run and thread.
class RowMapper {
public:
    RowMapper(RowView headerRow, const MappingProfile &profile, std::string_view accountCurrency,
              const MappingContext &context);
    RowMapper(RowMapper &&) noexcept;
    RowMapper &operator=(RowMapper &&) noexcept;
    ~RowMapper();

    // Appends the row's MappedRow (with a fresh id) to out; a blank row appends nothing.
    void mapRow(RowView row, std::size_t sourceRowIndex, std::vector<MappedRow> &out);
    // The same into a slot holding a default MappedRow, in place; false (the slot untouched) for
    // a blank row.
    bool mapRowInto(RowView row, std::size_t sourceRowIndex, MappedRow &slot);
    // The outcome alone; nothing for a blank row.
    std::optional<MappedRow::Outcome> outcome(RowView row);
    // The cells each pattern gave up on in the rows mapped so far.
    void addGiveUps(RegexGiveUps &out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tv::mapping
