/*
 * Recognises the rows of a mapped sheet that an earlier export already wrote, so that they can be
 * left out or written again with their first FITIDs. Cell keys are gathered while the sheet is at
 * hand (startKeys, keyRows); recognise then turns them into row keys and matches those with the
 * stored history day by day. The result is held by mapped-row position: hits_ points into
 * earlier_, which points into exports_, and the status, exclusion and planning methods read it
 * through earlier(). They therefore need the same rows in the same order as the last recognise
 * call. For an export, planExport chooses the FITIDs and record stores them and updates the
 * in-memory state to match.
 */
#include "flow/export_memory.h"

#include "mapping/bytes_hash.h"
#include "flow/export_check.h"
#include "qfx/qfx_writer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace tv::flow {

namespace {

using mapping::MappedRow;
using Status = mapping::RowDiagnostics::RowStatus;

// Days since 1970-01-01, the form in which days are compared with the history and stored in it:
// Jan 5, 2024 gives 19727, and days before 1970 are negative.
std::int32_t dayNumber(mapping::Day day) { return day.time_since_epoch().count(); }

// The first 8 of the 20 characters as one integer, so that FITIDs sort and compare cheaply. The
// value depends on the machine's byte order, so it serves only for comparisons in memory and must
// not be stored.
std::uint64_t prefix(const ExportMemory::Fitid &fitid) {
    std::uint64_t out;
    std::memcpy(&out, fitid.data(), sizeof out);
    return out;
}

// `sorted` must be in ascending order, as the binary search relies on it. Two FITIDs that differ
// only after their eighth character count as the same here.
bool knownFitid(const std::vector<std::uint64_t> &sorted, const ExportMemory::Fitid &fitid) {
    return std::binary_search(sorted.begin(), sorted.end(), prefix(fitid));
}

} // namespace

ExportMemory::ExportMemory(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}
ExportMemory::~ExportMemory() = default;
ExportMemory::ExportMemory(ExportMemory &&) noexcept = default;
ExportMemory &ExportMemory::operator=(ExportMemory &&) noexcept = default;

// The separators keep neighbouring cells apart: "ab" and "c" give another text than "a" and "bc".
// A negative column adds its field code with an empty cell. These keys lead to the ones stored in
// the history, so a change to this text, or to the hash, makes rows recorded earlier
// unrecognisable.
std::uint64_t ExportMemory::cellKey(const mapping::MappingProfile &profile, import::RowView row) {
    // Field code, a unit separator, the cell, a record separator: for every mapped column in
    // column order. The same cells under the same mapping give the same key in every run.
    std::string text;
    for (const auto &[column, field] : profile.columnMappings) {
        text += static_cast<char>('A' + static_cast<int>(field));
        text += '\x1F';
        if (column >= 0) text += row.cellOrEmpty(static_cast<std::size_t>(column));
        text += '\x1E';
    }
    return mapping::detail::bytesHash(text);
}

// Mixing in the occurrence gives identical rows different keys: the first uses occurrence 0, the
// second 1. The result is stored, so the formula has to stay the same from run to run.
std::uint64_t ExportMemory::rowKey(std::uint64_t cellKey, std::uint32_t occurrence) {
    return mapping::detail::mix64(cellKey ^ mapping::detail::mix64(std::uint64_t{occurrence} + 0x9E3779B97F4A7C15ULL));
}

// Without a history file the vector stays empty, so hasKeys() is false. Otherwise the slots start
// at 0 and keyRows fills them.
void ExportMemory::startKeys(std::size_t rows) {
    cellKeys_.assign(active() ? rows : 0, 0);
}

// `first` and `last` index the whole of `rows`, not a part of it, and the key goes to the same
// index, which recognise later looks up by sourceRowIndex. A `last` beyond the end is cut to the
// number of rows.
void ExportMemory::keyRows(const mapping::MappingProfile &profile, import::RowRange rows, std::size_t first,
                           std::size_t last) {
    if (!active()) return;
    if (cellKeys_.size() < rows.size()) cellKeys_.resize(rows.size(), 0);
    for (std::size_t i = first; i < last && i < rows.size(); ++i) cellKeys_[i] = cellKey(profile, rows[i]);
}

// Leaves cellKeys_ and the open history alone: recognise calls this first and then still needs the
// keys gathered during the mapping.
void ExportMemory::clear() {
    rowKeys_.clear();
    sources_.clear();
    hits_.clear();
    earlier_.clear();
    exports_.clear();
    recognisedCount_ = 0;
    includedAgain_.clear();
    leftOut_.reset();
}

// Callers must test history_ afterwards and not the returned text, since a problem can come back
// with or without a usable history. openTried_ is set before the attempt, so a failed open is
// reported once and later calls return quietly. The damage paths in recognise and record reset it
// to allow another attempt.
std::optional<std::string> ExportMemory::ensureOpen(std::chrono::system_clock::time_point now) {
    if (history_ || !file_) return std::nullopt;
    if (openTried_) return std::nullopt;
    openTried_ = true;
    auto opened = store::ExportHistory::open(*file_, now);
    history_ = std::move(opened.history);
    return opened.problem;
}

// Works in three steps: number identical rows and build their keys, merge those with the history's
// rows for the same days, then fill hits_, earlier_ and exports_. An early return leaves the rows
// as new, because clear() has run and hits_ is empty or zero.
std::optional<std::string> ExportMemory::recognise(const mapping::MappingProfile *profile,
                                                   std::span<const MappedRow> rows,
                                                   std::chrono::system_clock::time_point now) {
    clear();
    if (!active() || profile == nullptr || rows.empty()) return std::nullopt;
    profileID_ = profile->id.toString();
    // The keys: cells and occurrence of identical cells among the rows before. Sorted runs, not
    // hash tables: a million rows' keys are counted and matched in a few passes over arrays.
    rowKeys_.assign(rows.size(), 0);
    sources_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) sources_[i] = rows[i].sourceRowIndex;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byCells; // (cells, position)
    byCells.reserve(rows.size());
    // Rows without a transaction, or without a gathered cell key, are skipped. They keep row key 0
    // and do not count as an occurrence.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].transaction() != nullptr && rows[i].sourceRowIndex < cellKeys_.size())
            byCells.emplace_back(cellKeys_[rows[i].sourceRowIndex], static_cast<std::uint32_t>(i));
    // Sorting by key and then position numbers identical rows in file order: equal cells at
    // positions 2, 5 and 9 get occurrences 0, 1 and 2.
    std::sort(byCells.begin(), byCells.end());
    // The file's rows by (day, key) in the order the history's index gives them: keys as signed
    // integers, as SQLite stores them.
    struct Keyed {
        std::int32_t day;
        std::int64_t key;
        std::uint32_t position;
    };
    std::vector<Keyed> byDay;
    byDay.reserve(byCells.size());
    for (std::size_t i = 0; i < byCells.size();) {
        std::size_t j = i;
        for (std::uint32_t occurrence = 0; j < byCells.size() && byCells[j].first == byCells[i].first; ++j, ++occurrence) {
            const std::uint32_t position = byCells[j].second;
            std::uint64_t key = rowKey(byCells[j].first, occurrence);
            if (key == 0) key = 1; // 0 marks "no transaction"
            rowKeys_[position] = key;
            byDay.push_back({dayNumber(rows[position].transaction()->date), static_cast<std::int64_t>(key), position});
        }
        i = j;
    }
    // Swapping with an empty vector gives the memory back now, before the merge needs its own;
    // clear() would keep the capacity.
    std::vector<std::pair<std::uint64_t, std::uint32_t>>().swap(byCells);
    // The signed comparison matters: a key with its top bit set is negative and comes before the
    // small positive ones. In unsigned order the merge below would step past matches.
    std::sort(byDay.begin(), byDay.end(), [](const Keyed &a, const Keyed &b) {
        return a.day != b.day ? a.day < b.day : a.key < b.key;
    });
    // byDay is sorted by day, so comparing with the last entry is enough to get distinct days in
    // ascending order.
    std::vector<std::int32_t> days;
    for (const Keyed &k : byDay)
        if (days.empty() || days.back() != k.day) days.push_back(k.day);

    // A history that was never started has nothing to recognise: it is made by the first export.
    std::error_code ec;
    if (!history_ && !std::filesystem::exists(*file_, ec)) return std::nullopt;
    std::optional<std::string> problem = ensureOpen(now);
    if (!history_) return problem;
    hits_.assign(rows.size(), 0);
    struct Hit {
        std::uint32_t position;
        Fitid fitid;
        std::int64_t exportID;
    };
    std::vector<Hit> found;
    // The history gives each day's rows in key order, the days ascending: one merge with byDay.
    std::size_t at = 0;
    // `at` only moves forward and stays on a match. With file keys 3 and 8 and history keys 3, 3,
    // 5, 8 on one day, both 3s match the first row, 5 moves `at` on to 8 without a match, and 8
    // matches. A row may thus be found twice.
    auto read = history_->rowsOnDays(profileID_, days, [&](std::span<const store::KnownRow> day) {
        const std::int32_t d = day.front().day;
        while (at < byDay.size() && byDay[at].day < d) ++at;
        for (const store::KnownRow &known : day) {
            const auto key = static_cast<std::int64_t>(known.key);
            while (at < byDay.size() && byDay[at].day == d && byDay[at].key < key) ++at;
            if (at == byDay.size() || byDay[at].day != d) break; // nothing of the file's left on this day
            if (byDay[at].key == key) found.push_back({byDay[at].position, known.fitid, known.exportID});
        }
    });
    // Whatever was found before the failure is dropped, so the rows count as new. A damaged
    // history is closed and opened afresh, but the lookup is not repeated.
    if (!read) {
        if (history_->damaged()) {
            history_.reset();
            openTried_ = false;
            auto again = ensureOpen(now);
            return again ? again : problem;
        }
        return "The export history could not be read: " + read.error() + ".";
    }
    if (found.empty()) return problem;
    // If the list of exports cannot be read, the rows are still recognised with their FITIDs; they
    // then refer to the empty entry at index 0.
    auto exports = history_->exports(profileID_);
    std::unordered_map<std::int64_t, std::uint32_t> byID;
    exports_.push_back({}); // an export whose entry went meanwhile
    if (exports)
        for (const auto &e : *exports) {
            byID.emplace(e.id, static_cast<std::uint32_t>(exports_.size()));
            exports_.push_back({e.exportedAt, e.file});
        }
    earlier_.reserve(found.size());
    for (const Hit &hit : found) {
        // The first hit for a row wins, so earlier_ has one entry per recognised row and its size
        // can serve as recognisedCount_.
        if (hits_[hit.position] != 0) continue;
        Earlier e;
        e.fitid = hit.fitid;
        if (const auto it = byID.find(hit.exportID); it != byID.end()) e.exportIndex = it->second;
        earlier_.push_back(e);
        // Taken after the push, so this is the index plus one, which leaves 0 free to mean a new
        // row.
        hits_[hit.position] = static_cast<std::uint32_t>(earlier_.size());
    }
    recognisedCount_ = earlier_.size();
    return problem;
}

// Also answers for positions beyond hits_, which is empty until a history has been read or an
// export recorded. The pointer goes into earlier_, so the next recognise, clear or record may
// invalidate it.
const ExportMemory::Earlier *ExportMemory::earlier(std::size_t position) const {
    if (position >= hits_.size() || hits_[position] == 0) return nullptr;
    return &earlier_[hits_[position] - 1];
}

void ExportMemory::setIncludedAgain(const base::Uuid &id, bool included) {
    if (included)
        includedAgain_.insert(id);
    else
        includedAgain_.erase(id);
    // leftOut() checks only the user's set for changes, so a change to includedAgain_ has to drop
    // the cached result here.
    leftOut_.reset();
}

// Afterwards includedAgain_ is as large as recognisedCount_, which lets leftOut() hand back the
// user's own set.
void ExportMemory::includeAllAgain(std::span<const MappedRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (earlier(i) != nullptr) includedAgain_.insert(rows[i].id);
    leftOut_.reset();
}

// Rows the user excluded are not counted, even when recognised: with 5 recognised, 1 included
// again and 1 other excluded by the user, the result is 3.
std::size_t ExportMemory::leftOutCount(std::span<const MappedRow> rows, const ExcludedIDs &excluded) const {
    std::size_t count = 0;
    if (recognisedCount_ == 0) return 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (earlier(i) != nullptr && !includedAgain(rows[i].id) && excluded.count(rows[i].id) == 0) ++count;
    return count;
}

// The reference is either to `excluded` itself or to the cached set, which the next change to the
// included rows replaces; callers should not keep it. Comparing the two counts works only while
// includedAgain_ holds nothing but ids of recognised rows.
const ExportMemory::ExcludedIDs &ExportMemory::leftOut(std::span<const MappedRow> rows,
                                                       const ExcludedIDs &excluded) const {
    if (recognisedCount_ == 0 || recognisedCount_ == includedAgain_.size()) return excluded;
    // Kept while the user's set is the same one (by address and size) and nothing was included
    // again meanwhile; the flow's every change of the set goes through one of those.
    if (!leftOut_ || leftOutFrom_ != &excluded || leftOutFromSize_ != excluded.size()) {
        ExcludedIDs ids = excluded;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (earlier(i) != nullptr && !includedAgain(rows[i].id)) ids.insert(rows[i].id);
        leftOut_ = std::move(ids);
        leftOutFrom_ = &excluded;
        leftOutFromSize_ = excluded.size();
    }
    return *leftOut_;
}

void ExportMemory::markStatuses(std::span<const MappedRow> rows, mapping::RowDiagnostics::Statuses &statuses) const {
    const std::string &locale = locale_;
    if (recognisedCount_ == 0) return;
    // The date text is made once per export day and reused, as formatting it for each row would
    // repeat the same locale work.
    std::unordered_map<std::int64_t, std::string> shownDays; // a few exports, many rows
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Earlier *e = earlier(i);
        if (e == nullptr || includedAgain(rows[i].id)) continue;
        const Status *status = statuses.find(rows[i].id);
        if (status == nullptr || !std::holds_alternative<Status::Included>(status->disposition)) continue;
        const Export &from = exportOf(*e);
        // The day is cut in UTC, so an export at 23:30 UTC on March 4 shows March 4 whatever the
        // user's time zone.
        const auto day = std::chrono::floor<std::chrono::days>(from.exportedOn);
        auto shown = shownDays.find(day.time_since_epoch().count());
        if (shown == shownDays.end())
            shown = shownDays.emplace(day.time_since_epoch().count(),
                                      mediumDate(mapping::Day(day), locale)).first;
        // Copied so that only the disposition changes and the rest of the row's status is kept.
        Status next = *status;
        next.disposition = Status::ExportedBefore{day, shown->second, from.exportedTo};
        statuses.insertOrAssign(rows[i].id, std::move(next));
    }
}

// Changes nothing in the memory itself; record() does that from the returned plan. Each position
// in `written` must name a row with a transaction. `written`, `list` and plan.fitids run in
// parallel, so one index serves them all.
ExportMemory::ExportPlan ExportMemory::planExport(std::span<const MappedRow> rows, std::vector<std::size_t> written,
                                                  unsigned threads) const {
    ExportPlan plan;
    std::vector<const mapping::Transaction *> list;
    list.reserve(written.size());
    for (const std::size_t p : written) list.push_back(rows[p].transaction());
    plan.fitids = qfx::QFXWriter::makeFitidTexts(list, threads);
    // FITIDs already taken: those recorded on these days, and the ones this export gives.
    std::vector<Fitid> taken;
    // A recognised row gets the FITID it was first written with in place of the one just computed,
    // even if its computed one has changed since.
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (const Earlier *e = earlier(written[i])) {
            plan.fitids[i] = e->fitid;
            ++plan.again;
        }
    }
    // The FITIDs the rows of this file were first written with: a new row identical to one of
    // them (left out, so the new one took its occurrence) must not take its FITID.
    std::vector<std::uint64_t> knownFitids;
    knownFitids.reserve(earlier_.size());
    for (const Earlier &e : earlier_) knownFitids.push_back(prefix(e.fitid));
    std::sort(knownFitids.begin(), knownFitids.end());
    std::vector<std::size_t> clashing;
    // Only new rows can clash; a recognised row rightfully holds its recorded FITID.
    if (!knownFitids.empty())
        for (std::size_t i = 0; i < written.size(); ++i)
            if (earlier(written[i]) == nullptr && knownFitid(knownFitids, plan.fitids[i])) clashing.push_back(i);
    if (!clashing.empty()) {
        // A new row whose rule FITID belongs to a recorded row (an identical row exported before
        // was left out, so this one took its occurrence) takes the next free occurrence.
        std::unordered_set<std::string_view> used;
        used.reserve(written.size());
        for (const auto &f : plan.fitids) used.emplace(f.data(), f.size());
        for (const std::size_t i : clashing) {
            // Tries occurrences 1, 2, 3 and so on: if 1 gives a recorded FITID and 2 a free one,
            // the row gets 2. Recorded FITIDs are compared by prefix, those of this export by all
            // 20 characters.
            for (std::uint32_t n = 1;; ++n) {
                const Fitid next = qfx::QFXWriter::fitidWithOccurrence(*list[i], n);
                const std::string_view text(next.data(), next.size());
                if (!knownFitid(knownFitids, next) && used.count(text) == 0) {
                    plan.fitids[i] = next;
                    used.emplace(plan.fitids[i].data(), plan.fitids[i].size());
                    break;
                }
            }
        }
    }
    // Moved last, because the loops above still index `written`.
    plan.positions = std::move(written);
    return plan;
}

// `plan` must come from planExport for the same rows, with no recognise call in between, since its
// positions index rowKeys_ and hits_.
std::optional<std::string> ExportMemory::record(const mapping::MappingProfile &profile,
                                                std::span<const MappedRow> rows, const ExportPlan &plan,
                                                const std::filesystem::path &file,
                                                std::chrono::system_clock::time_point now) {
    if (!active()) return std::nullopt;
    std::error_code ignored;
    // The directory has to be there before the first export can create the history in it.
    std::filesystem::create_directories(file_->parent_path(), ignored);
    std::optional<std::string> problem = ensureOpen(now);
    if (!history_) return problem;
    if (rowKeys_.size() != rows.size()) {
        // Not recognised after the mapping (no profile then): no keys to record by.
        return problem;
    }
    std::vector<store::RecordedRow> recorded;
    // Rows written again are not recorded a second time: 10 written with 4 again reserves 6. The
    // min keeps the unsigned subtraction from wrapping round.
    recorded.reserve(plan.positions.size() - std::min(plan.positions.size(), plan.again));
    for (std::size_t i = 0; i < plan.positions.size(); ++i) {
        const std::size_t p = plan.positions[i];
        if (earlier(p) != nullptr) continue; // recorded with its first export
        const auto *t = rows[p].transaction();
        recorded.push_back({dayNumber(t->date), rowKeys_[p], plan.fitids[i], t->amount.toPlainString()});
    }
    const auto at = std::chrono::floor<std::chrono::seconds>(now);
    const std::string id = profile.id.toString();
    // The count covers everything written, including rows written again, while `recorded` holds
    // only the new ones: for 10 written with 4 again, the count is 10 with 6 rows.
    auto entry = history_->record(id, at, file.string(), static_cast<std::int64_t>(plan.positions.size()), recorded);
    // A damaged history is reopened and the same export recorded once more, with no further
    // attempt. If no history opens, `entry` keeps the first error for the message below.
    if (!entry && history_->damaged()) {
        history_.reset();
        openTried_ = false;
        auto again = ensureOpen(now);
        if (history_) entry = history_->record(id, at, file.string(), static_cast<std::int64_t>(plan.positions.size()), recorded);
        if (again) problem = again;
    }
    // Returns before the in-memory state is touched, so rows that were not recorded still count as
    // new.
    if (!entry) {
        const std::string why = "This export was not recorded in the export history: " + entry.error() + ".";
        return problem ? *problem + " " + why : why;
    }
    // What was written now counts as exported before.
    if (hits_.size() != rows.size()) hits_.assign(rows.size(), 0);
    // Index 0 stays reserved for an unknown export, as in recognise.
    if (exports_.empty()) exports_.push_back({});
    exports_.push_back({at, file.string()});
    const auto exportIndex = static_cast<std::uint32_t>(exports_.size() - 1);
    for (std::size_t i = 0; i < plan.positions.size(); ++i) {
        const std::size_t p = plan.positions[i];
        // A row written again keeps its first export and FITID, just as the history does.
        if (hits_[p] != 0) continue;
        earlier_.push_back({plan.fitids[i], exportIndex});
        hits_[p] = static_cast<std::uint32_t>(earlier_.size());
    }
    recognisedCount_ = earlier_.size();
    // Choices to include again hold for one export; afterwards these rows are left out again by
    // default.
    includedAgain_.clear();
    leftOut_.reset();
    return problem;
}

// The two mappings are matched by source row and not by position, as the same data row may stand
// elsewhere, or hold no transaction, in one of them.
std::size_t ExportMemory::fitidsChangedBy(std::span<const MappedRow> before, std::span<const MappedRow> edited,
                                          unsigned threads) const {
    if (recognisedCount_ == 0) return 0;
    // Data rows exported before, by their index among the data rows.
    std::unordered_set<std::size_t> known;
    for (std::size_t i = 0; i < sources_.size(); ++i)
        if (earlier(i) != nullptr) known.insert(sources_[i]);
    // The rule's FITID of each such row under one mapping.
    const auto fitidsOf = [&](std::span<const MappedRow> rows) {
        std::vector<const mapping::Transaction *> list;
        std::vector<std::size_t> sources;
        for (const auto &row : rows)
            if (const auto *t = row.transaction()) {
                list.push_back(t);
                sources.push_back(row.sourceRowIndex);
            }
        // FITIDs are made from the full list and filtered afterwards, since identical rows are
        // told apart by their occurrence within it.
        const auto fitids = qfx::QFXWriter::makeFitidTexts(list, threads);
        std::unordered_map<std::size_t, Fitid> out;
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (known.count(sources[i]) != 0) out.emplace(sources[i], fitids[i]);
        return out;
    };
    const auto was = fitidsOf(before);
    const auto now = fitidsOf(edited);
    std::size_t changed = 0;
    for (const std::size_t source : known) {
        const auto a = was.find(source);
        const auto b = now.find(source);
        // Counts a row that has a transaction under just one mapping, or different FITIDs under
        // both. A row with no transaction under either is not counted.
        if ((a == was.end()) != (b == now.end()) || (a != was.end() && a->second != b->second)) ++changed;
    }
    return changed;
}

} // namespace tv::flow
