// The row mapper: every non-blank data row of a sheet becomes one MappedRow, a transaction or the
// reason it cannot be exported. Pure: reads its arguments only and never fails as a whole.
//
// Checks run in a fixed order and the first failure decides the row's message: date, amount,
// currency, balance (only when a balance column is mapped), payee template, memo template.
// Rename rules then rewrite payee and memo.
//
// A workbook's date serial (a number in a cell formatted as a date, see SheetGrid) in the date
// column gives its day; everywhere else such a cell is its stored text.
#pragma once

#include "base/clock.h"
#include "base/decimal.h"
#include "import/memory_advice.h"
#include "import/sheet_grid.h"
#include "mapping/amount_reader.h"
#include "mapping/date_parser.h"
#include "mapping/icu_regex.h"
#include "mapping/mapping_profile.h"
#include "mapping/transaction.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tv::mapping {

using import::RowView;

// What a mapping run needs besides its data: the current year places years written with two
// digits in the 100 years starting 80 years before it.
struct MappingContext {
    int currentYear = 2000;
    // Threads for mapRows on large inputs. Rows map independently, so the output is the same for
    // any count; 1 keeps all work on the calling thread.
    unsigned threads = 1;
    // Set from another thread to abandon a run (the window's Cancel): mapRowsInto then stops
    // within a few thousand rows and leaves `out` incomplete, for the caller to drop.
    const std::atomic<bool> *cancel = nullptr;
    bool stopped() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
    // When set, receives the cells each pattern gave up on during the run (added to what it
    // holds), the same for any thread count.
    RegexGiveUps *giveUps = nullptr;
    // Set by mapRowsInto for an automatic date column whose unambiguous dates are all day first
    // ("25/03/2021"): its ambiguous ones ("05/03/2021") are then read day first too.
    bool ambiguousDatesDayFirst = false;
    // When set, receives what decided that (see DateColumnEvidence).
    struct DateColumnEvidence *dateEvidence = nullptr;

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

inline constexpr std::size_t minRowsPerThread = 10'000;

// Rows is any indexable sequence whose elements convert to RowView (RowRange,
// std::vector<RowView>, std::vector<RowBuffer>). Output in data-row order; blank rows leave gaps
// in sourceRowIndex. Every call gives every row a fresh id.
// `out` is replaced; its memory is kept when large enough, so that a remap writes into pages
// that are already mapped instead of asking the kernel for a hundred megabytes of fresh zeroed
// ones.
// `partDone(first, last)`, when given, hears on a mapping thread that data rows [first, last)
// are mapped and will not be read again (their memory can go): in order, one call at a time, each
// range starting where the one before ended, the last ending at the last row. The rows then go in
// parts even on one thread, and `out` grows part by part instead of being made whole first.
using MappedPartDone = std::function<void(std::size_t first, std::size_t last)>;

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
        case OrderEvidence::none: break;
        }
    }
    return evidence;
}

// Calls mapPart(mapper, part, first, last) for parts [0, parts) of `count` rows, each claimed in
// order by whichever of `threads` threads is free, so that a thread whose rows take longer (more
// distinct texts for the matchers) does not leave the other waiting. Each thread prepares its own
// matchers on its first part: ICU matchers cannot be shared. Whatever a part throws (out of
// memory, say) stops the parts not yet claimed and is thrown again here, on the calling thread,
// once every thread has ended; the first one thrown wins.
template <class MapPart>
void mapInParts(std::size_t count, std::size_t parts, std::size_t threads, RowView headerRow,
                const MappingProfile &profile, std::string_view accountCurrency, const MappingContext &context,
                const MapPart &mapPart) {
    std::atomic<std::size_t> nextPart{0};
    std::mutex ending;
    std::exception_ptr failure;
    auto fillParts = [&] {
        try {
            std::optional<RowMapper> mapper;
            for (std::size_t part; (part = nextPart.fetch_add(1, std::memory_order_relaxed)) < parts;) {
                if (!mapper) mapper.emplace(headerRow, profile, accountCurrency, context);
                mapPart(*mapper, part, count * part / parts, count * (part + 1) / parts);
            }
            if (mapper && context.giveUps != nullptr) {
                const std::lock_guard guard(ending);
                mapper->addGiveUps(*context.giveUps);
            }
        } catch (...) {
            nextPart.store(parts, std::memory_order_relaxed);
            const std::lock_guard guard(ending);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        try {
            for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(fillParts);
        } catch (...) {
            // No thread to be had: the threads that started and this one map every part.
        }
        fillParts();
    } // the workers join here
    if (failure) std::rethrow_exception(failure);
}

// Each part is mapped into a buffer of its own, handed to the caller, and appended to `out` in
// order by whichever thread finishes the part that comes next, so that the rows' memory grows as
// the memory the caller lets go shrinks. Appended parts' buffers are emptied and mapped into
// again: fresh pages cost a fault each (on virtual machines about 10 µs per 4 KiB).
template <class Rows>
void mapPartsInOrder(std::vector<MappedRow> &out, RowView headerRow, const Rows &dataRows,
                     const MappingProfile &profile, std::string_view accountCurrency,
                     const MappingContext &context, std::size_t threads, const MappedPartDone &partDone) {
    const std::size_t count = dataRows.size();
    if (out.capacity() < count) {
        std::vector<MappedRow>().swap(out);
        out.reserve(count);
        import::adviseHugePages(out.data(), count * sizeof(MappedRow));
    }
    // Parts of about 8,000 rows: their buffers (640 KB, two or three of them) are what the rows
    // cost beyond their own memory.
    const std::size_t parts = std::max<std::size_t>({1, std::min<std::size_t>(count / 64, threads * 8), count / 8'192});
    const std::size_t longestPart = (count + parts - 1) / parts;
    using PartRows = std::vector<MappedRow>;
    std::vector<std::optional<PartRows>> finished(parts);
    std::vector<PartRows> spare;
    std::size_t appended = 0;
    std::size_t reported = 0; // rows before this one were handed to partDone
    std::mutex appending;
    mapInParts(count, parts, threads, headerRow, profile, accountCurrency, context,
               [&](RowMapper &mapper, std::size_t part, std::size_t first, std::size_t last) {
                   PartRows rows;
                   {
                       const std::lock_guard guard(appending);
                       if (!spare.empty()) {
                           rows = std::move(spare.back());
                           spare.pop_back();
                       }
                   }
                   // A buffer taken again keeps its pages; a new one is faulted in at once. Parts
                   // differ by a row: each buffer has room for the longest, so that none is made
                   // again for one row more.
                   const bool fresh = rows.capacity() < longestPart;
                   rows.reserve(longestPart);
                   if (fresh) base::populatePages(rows.data(), longestPart * sizeof(MappedRow));
                   for (std::size_t i = first; i < last; ++i)
                       if (!mapper.mapRowInto(dataRows[i], i, rows.emplace_back())) rows.pop_back();
                   const std::lock_guard guard(appending);
                   finished[part] = std::move(rows);
                   for (; appended < parts && finished[appended]; ++appended) {
                       auto &ready = *finished[appended];
                       // Where the part goes: fresh pages, huge ones except at the ends.
                       base::populatePages(out.data() + out.size(), ready.size() * sizeof(MappedRow));
                       out.insert(out.end(), std::make_move_iterator(ready.begin()),
                                  std::make_move_iterator(ready.end()));
                       ready.clear();
                       spare.push_back(std::move(ready));
                       finished[appended].reset();
                   }
                   // The rows mapped so far, in order, in spans of at least kReportedRows: giving
                   // memory back costs a system call per span and buffer, which on a virtual
                   // machine also interrupts the other processors (0.3 ms each measured here).
                   // Within the last span every part is handed over: the caller's memory and the
                   // rows' are both near their largest there.
                   constexpr std::size_t kReportedRows = 65'536;
                   const std::size_t mapped = appended == parts ? count : count * appended / parts;
                   if (mapped > reported && (mapped - reported >= kReportedRows || count - mapped < kReportedRows)) {
                       partDone(reported, mapped);
                       reported = mapped;
                   }
               });
}

} // namespace detail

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
    if (partDone) {
        detail::mapPartsInOrder(out, headerRow, dataRows, profile, accountCurrency, context, threads, partDone);
        return;
    }
    // Rows are mapped straight into their final slots, in place, so nothing is moved afterwards;
    // the slots a part's blank rows would have taken stay at the end of the part and are closed
    // up at the end.
    // Fresh memory is reserved first so that it can be asked for in huge pages before the rows
    // are constructed: a million rows are 96 MB, otherwise ~23,000 page faults on this thread.
    if (out.capacity() < count || out.capacity() / 2 > count + minRowsPerThread) {
        std::vector<MappedRow>().swap(out);
        out.reserve(count);
        import::adviseHugePages(out.data(), count * sizeof(MappedRow));
        // Fresh pages are faulted in (and zeroed by the kernel) on as many threads as map, before
        // the rows are constructed in them: 96 MB took 50 ms on one thread.
        if (threads > 1) {
            const import::PageFaulter faulter(reinterpret_cast<char *>(out.data()), 0, count * sizeof(MappedRow),
                                              static_cast<unsigned>(threads));
        }
    }
    out.resize(count);
    // The rows go in parts, claimed in order by whichever thread is free.
    const std::size_t parts = threads == 1 ? 1 : std::min(threads * 8, count / (minRowsPerThread / 4));
    std::vector<std::size_t> filled(parts);
    detail::mapInParts(count, parts, threads, headerRow, profile, accountCurrency, context,
                       [&](RowMapper &mapper, std::size_t part, std::size_t first, std::size_t last) {
                           std::size_t next = first;
                           for (std::size_t i = first; i < last; ++i) {
                               if ((i & 4095) == 0 && context.stopped()) break;
                               if (mapper.mapRowInto(dataRows[i], i, out[next])) ++next;
                           }
                           filled[part] = next - first;
                       });
    std::size_t end = filled[0];
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t first = count * part / parts;
        if (end != first)
            std::move(out.begin() + std::ptrdiff_t(first), out.begin() + std::ptrdiff_t(first + filled[part]),
                      out.begin() + std::ptrdiff_t(end));
        end += filled[part];
    }
    out.erase(out.begin() + std::ptrdiff_t(end), out.end());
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
