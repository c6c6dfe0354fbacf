#include "mapping/row_diagnostics.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace tv::mapping {

namespace {

void appendKey(const Transaction &t, std::string &key) {
    key += std::to_string(t.date.time_since_epoch().count()); // midnight: whole days exactly
    key += '|';
    key += t.amount.toPlainString();
    key += '|';
    key += t.payee;
    key += '|';
    key += t.memo;
}

std::size_t tableSizeFor(std::size_t count) {
    std::size_t size = 16;
    while (size < count * 2) size *= 2; // load factor at most one half
    return size;
}

// Duplicate keys with their first row number. All keys are built first, back to back in one
// arena (no allocation per key); the lookups then run in a second pass that prefetches the table
// slot of a key a few rows ahead, since at 100,000 rows nearly every probe misses the cache.
// Sized for the number of keys at a load of at most one half; it never grows.
class KeyTable {
public:
    explicit KeyTable(std::size_t expected) : slots_(tableSizeFor(expected)) {
        keys_.reserve(expected);
    }

    void add(const Transaction &t) {
        const std::size_t start = arena_.size();
        appendKey(t, arena_);
        const std::string_view key(arena_.data() + start, arena_.size() - start);
        keys_.push_back(Key{std::hash<std::string_view>{}(key), start, key.size()});
    }

    // Keys in the order added: the first row number of key k's text when an earlier key had it,
    // otherwise nothing, and key k is remembered with rowNumber.
    std::optional<std::size_t> resolve(std::size_t k, std::size_t rowNumber) {
        constexpr std::size_t ahead = 8;
        const std::size_t mask = slots_.size() - 1;
        if (k + ahead < keys_.size()) __builtin_prefetch(&slots_[keys_[k + ahead].hash & mask]);
        const Key &key = keys_[k];
        for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (slot.rowNumber == 0) {
                slot = Slot{key.hash, k, rowNumber};
                return std::nullopt;
            }
            const Key &other = keys_[slot.key];
            if (slot.hash == key.hash && other.length == key.length &&
                std::memcmp(arena_.data() + other.offset, arena_.data() + key.offset, key.length) == 0)
                return slot.rowNumber;
        }
    }

private:
    struct Key {
        std::size_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    struct Slot {
        std::size_t hash = 0;
        std::size_t key = 0;
        std::size_t rowNumber = 0; // 0: free (row numbers start at 1)
    };

    std::string arena_;
    std::vector<Key> keys_;
    std::vector<Slot> slots_;
};

} // namespace

std::size_t RowDiagnostics::Statuses::slotOf(const base::Uuid &id) const {
    // Random ids are uniform already; the multiply spreads crafted ones.
    std::uint64_t h;
    std::memcpy(&h, id.bytes().data(), sizeof h);
    std::uint64_t h2;
    std::memcpy(&h2, id.bytes().data() + 8, sizeof h2);
    h = (h ^ (h2 * 0x9E3779B97F4A7C15ULL)) * 0x9E3779B97F4A7C15ULL;
    return std::size_t(h >> 32) & (slots_.size() - 1);
}

const RowDiagnostics::RowStatus *RowDiagnostics::Statuses::find(const base::Uuid &id) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(id);; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) return nullptr;
        if (entries_[slot - 1].id == id) return &entries_[slot - 1].status;
    }
}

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

void RowDiagnostics::Statuses::insertOrAssign(const base::Uuid &id, RowStatus status) {
    if ((entries_.size() + 1) * 2 > slots_.size()) reserve(std::max<std::size_t>(16, entries_.size() * 2));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(id);; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) {
            entries_.push_back(Entry{id, std::move(status)});
            slots_[i] = std::uint32_t(entries_.size());
            return;
        }
        if (entries_[slot - 1].id == id) {
            entries_[slot - 1].status = std::move(status);
            return;
        }
    }
}

bool operator==(const RowDiagnostics::Statuses &a, const RowDiagnostics::Statuses &b) {
    if (a.size() != b.size()) return false;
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
    Statuses result;
    result.reserve(mappedRows.size());
    KeyTable keys(mappedRows.size());
    for (const MappedRow &row : mappedRows)
        if (const Transaction *t = row.transaction()) keys.add(*t);
    std::size_t k = 0;
    for (const MappedRow &row : mappedRows) {
        RowStatus status;
        if (const RowError *error = row.error()) {
            status.disposition = RowStatus::Error{error->message};
        } else {
            status.duplicateOfRow = keys.resolve(k++, row.sourceRowIndex + 1);
            if (!excludedRowIDs.empty() && excludedRowIDs.contains(row.id))
                status.disposition = RowStatus::ExcludedByUser{};
            else
                status.disposition = RowStatus::Included{};
        }
        result.insertOrAssign(row.id, std::move(status));
    }
    return result;
}

RowDiagnostics::Summary RowDiagnostics::summary(const Statuses &statuses) {
    Summary s;
    s.total = statuses.size();
    for (const auto &[id, status] : statuses) {
        switch (status.disposition.index()) {
        case 0: ++s.errors; break;
        case 1: ++s.included; break;
        default: ++s.excluded; break;
        }
        if (status.duplicateOfRow) ++s.duplicates;
    }
    return s;
}

RowDiagnostics::Summary RowDiagnostics::summary(std::span<const MappedRow> mappedRows,
                                                const ExcludedIDs &excludedRowIDs) {
    return summary(statuses(mappedRows, excludedRowIDs));
}

std::string RowDiagnostics::RowStatus::text() const {
    static constexpr std::string_view enDash = "\xE2\x80\x93";
    const std::string n = duplicateOfRow ? std::to_string(*duplicateOfRow) : std::string();
    switch (disposition.index()) {
    case 0: return "Not exported " + std::string(enDash) + " error";
    case 1:
        return duplicateOfRow ? "Included " + std::string(enDash) + " duplicate of row " + n
                              : "Included";
    default:
        return duplicateOfRow ? "Excluded by you (duplicate of row " + n + ")" : "Excluded by you";
    }
}

} // namespace tv::mapping
