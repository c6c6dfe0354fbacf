/*
 * Gives mapped rows their statuses, then counts or words them. The bulk pass walks the rows in
 * order with two hash tables: one finds an earlier row with the same transaction, the other maps
 * row ids to statuses. The id map keeps its entries in a vector and reaches them through a table
 * of positions with linear probing, so room has to be reserved before the bulk pass inserts.
 * Counting and wording work from the finished statuses and switch on the variant's index, which
 * ties them to the order in which the alternatives are declared.
 */
#include "mapping/row_diagnostics.h"

#include "mapping/duplicate_table.h"
#include "mapping/rows_ahead.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace tv::mapping {

namespace {

// The duplicate rule: rows with equal keys are duplicates. The statuses pass never spells keys
// out; detail::DuplicateTable is its fast form.
void appendKey(const Transaction &t, std::string &key) {
    key += std::to_string(t.date.time_since_epoch().count()); // midnight: whole days exactly
    key += '|';
    key += t.amount.toPlainString();
    key += '|';
    key += t.payee;
    key += '|';
    key += t.memo;
}

// Doubling from 16 keeps the size a power of two, which the slot masks rely on: 8 entries get 16
// slots, 9 get 32.
std::size_t tableSizeFor(std::size_t count) {
    std::size_t size = 16;
    while (size < count * 2) size *= 2; // load factor at most one half
    return size;
}

// Copies the bytes because the pointer need not be aligned for a 64-bit read.
std::uint64_t load64(const char *p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

bool sameId(const base::Uuid &a, const base::Uuid &b) {
    const auto *x = reinterpret_cast<const char *>(a.bytes().data());
    const auto *y = reinterpret_cast<const char *>(b.bytes().data());
    // Each XOR is zero only for equal halves, so the OR is zero only when all 16 bytes agree; one
    // test covers both words.
    return ((load64(x) ^ load64(y)) | (load64(x + 8) ^ load64(y + 8))) == 0;
}

} // namespace

// Needs a non-empty slot table, since the mask is its size minus one.
std::size_t RowDiagnostics::Statuses::slotOf(const base::Uuid &id) const {
    // Random ids are uniform already; the multiply spreads crafted ones.
    std::uint64_t h;
    std::memcpy(&h, id.bytes().data(), sizeof h);
    std::uint64_t h2;
    std::memcpy(&h2, id.bytes().data() + 8, sizeof h2);
    h = (h ^ (h2 * 0x9E3779B97F4A7C15ULL)) * 0x9E3779B97F4A7C15ULL;
    // Takes the product's upper half because a multiply carries differences upwards: its low bits
    // depend only on the low bits of the input.
    return std::size_t(h >> 32) & (slots_.size() - 1);
}

const RowDiagnostics::RowStatus *RowDiagnostics::Statuses::find(const base::Uuid &id) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    // The probe ends because at least half of the slots are free; the mask wraps it from the last
    // slot to the first.
    for (std::size_t i = slotOf(id);; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) return nullptr;
        if (sameId(entries_[slot - 1].id, id)) return &entries_[slot - 1].status;
    }
}

// Only ever grows the table. Slots depend on the mask, so a larger table is cleared and every
// entry is placed anew; entries keep their order.
void RowDiagnostics::Statuses::reserve(std::size_t count) {
    entries_.reserve(count);
    if (slots_.size() < tableSizeFor(count)) {
        slots_.assign(tableSizeFor(count), 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            std::size_t i = slotOf(entries_[e].id);
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = std::uint32_t(e + 1);
        }
    }
}

// The caller must have reserved room: without a free slot the probe for a new id would not end,
// and an empty table has no valid mask.
inline void RowDiagnostics::Statuses::assignReserved(const base::Uuid &id, RowStatus status) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(id);; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) {
            entries_.push_back(Entry{id, std::move(status)});
            // Read after the push, the size is the new entry's index plus one, which keeps 0 for
            // free slots.
            slots_[i] = std::uint32_t(entries_.size());
            return;
        }
        if (sameId(entries_[slot - 1].id, id)) {
            // The entry stays where the id first appeared; only its status changes.
            entries_[slot - 1].status = std::move(status);
            return;
        }
    }
}

void RowDiagnostics::Statuses::prefetchSlot(const base::Uuid &id) const { __builtin_prefetch(&slots_[slotOf(id)]); }

void RowDiagnostics::Statuses::insertOrAssign(const base::Uuid &id, RowStatus status) {
    // Grows before the insertion would fill more than half of the slots. An empty map reserves 16
    // entries and gets 32 slots; the 17th id makes 34 > 32, so 32 entries are reserved with 64
    // slots.
    if ((entries_.size() + 1) * 2 > slots_.size()) reserve(std::max<std::size_t>(16, entries_.size() * 2));
    assignReserved(id, std::move(status));
}

bool operator==(const RowDiagnostics::Statuses &a, const RowDiagnostics::Statuses &b) {
    if (a.size() != b.size()) return false;
    // Ids are unique within a map, so with equal sizes it is enough to find each entry of one in
    // the other.
    for (const auto &entry : a) {
        const auto *other = b.find(entry.id);
        if (!other || !(*other == entry.status)) return false;
    }
    return true;
}

std::string RowDiagnostics::duplicateKey(const Transaction &transaction) {
    std::string key;
    appendKey(transaction, key);
    return key;
}

RowDiagnostics::Statuses RowDiagnostics::statuses(std::span<const MappedRow> mappedRows,
                                                  const ExcludedIDs &excludedRowIDs) {
    // Positions in a row span and in the slot tables are 32-bit; no machine holds that many
    // mapped rows.
    Statuses result;
    // Gives at least 16 slots even for no rows, and keeps the table from being rebuilt during the
    // pass, so prefetched slots stay the right ones.
    result.reserve(mappedRows.size());
    detail::DuplicateTable keys(mappedRows);
    // One pass in row order; a row's key hash and its table slots are looked up ahead of its turn.
    const auto look = [&](const MappedRow &row) -> std::uint64_t {
        result.prefetchSlot(row.id);
        const Transaction *t = row.transaction();
        // Without a transaction there is nothing to hash; the 0 is not used, as the error and
        // left-out branches below ignore the hash.
        if (t == nullptr) return 0;
        const std::uint64_t hash = keys.hash(*t);
        keys.prefetch(hash);
        return hash;
    };
    detail::forEachRowAhead(mappedRows, look, [&](const MappedRow &row, std::size_t at, std::uint64_t hash) {
        RowStatus status;
        if (const RowError *error = row.error()) {
            status.disposition = RowStatus::Error{error->message};
        } else if (const LeftOutByRule *leftOut = row.leftOut()) {
            status.disposition = RowStatus::LeftOutByRule{leftOut->ruleName};
        } else {
            // Resolved before the exclusion test, so an excluded row can still be the first of its
            // kind: if rows 3 and 7 match and row 3 is excluded, row 7 still points at 3.
            status.duplicateOfRow = keys.resolve(hash, at, *row.transaction());
            if (!excludedRowIDs.empty() && excludedRowIDs.contains(row.id))
                status.disposition = RowStatus::ExcludedByUser{};
            else
                status.disposition = RowStatus::Included{};
        }
        result.assignReserved(row.id, std::move(status));
    });
    return result;
}

RowDiagnostics::Summary RowDiagnostics::summary(const Statuses &statuses) {
    Summary s;
    s.total = statuses.size();
    for (const auto &[id, status] : statuses) {
        // Handled ahead of the switch, whose default would count these rows as excluded.
        if (std::holds_alternative<RowStatus::ExportedBefore>(status.disposition)) {
            ++s.exportedBefore;
            if (status.duplicateOfRow) ++s.duplicates;
            continue;
        }
        switch (status.disposition.index()) {
        case 0: ++s.errors; break;
        case 1: ++s.included; break;
        case 3: ++s.leftOut; break;
        default: ++s.excluded; break;
        }
        if (status.duplicateOfRow) ++s.duplicates;
    }
    return s;
}

// exportedBefore stays 0 here, because the pass over the rows never sets that disposition.
RowDiagnostics::Summary RowDiagnostics::summary(std::span<const MappedRow> mappedRows,
                                                const ExcludedIDs &excludedRowIDs) {
    return summary(statuses(mappedRows, excludedRowIDs));
}

std::string RowDiagnostics::RowStatus::text() const {
    static constexpr std::string_view enDash = "\xE2\x80\x93";
    const std::string n = duplicateOfRow ? std::to_string(*duplicateOfRow) : std::string();
    // Comes first because the switch's default would word it as excluded by the user. Only the
    // last part of the path is shown, and a duplicate flag is not mentioned.
    if (const auto *before = std::get_if<ExportedBefore>(&disposition))
        return "Exported on " + before->exportedOnText + " (" +
               std::filesystem::path(before->exportedTo).filename().string() + ")";
    switch (disposition.index()) {
    case 0: return "Not exported " + std::string(enDash) + " error";
    case 3: return "Left out by rule \u201C" + std::get<LeftOutByRule>(disposition).ruleName + "\u201D";
    case 1:
        return duplicateOfRow ? "Included " + std::string(enDash) + " duplicate of row " + n
                              : "Included";
    default:
        return duplicateOfRow ? "Excluded by you (duplicate of row " + n + ")" : "Excluded by you";
    }
}

} // namespace tv::mapping
