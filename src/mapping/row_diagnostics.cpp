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

// Duplicate keys with their first row number. Keys live back to back in one arena and the table
// holds offsets: no allocation per key, and a key seen before is simply cut off the arena again.
// Sized for the expected number of keys at a load of at most one half; it never grows.
class KeyTable {
public:
    explicit KeyTable(std::size_t expected) : slots_(tableSizeFor(expected)) {}

    // Appends a key with appendKey, then: the first row number when the key is known, otherwise
    // remembers it with rowNumber and gives nothing.
    std::optional<std::size_t> findOrInsert(const Transaction &t, std::size_t rowNumber) {
        const std::size_t start = arena_.size();
        appendKey(t, arena_);
        const std::string_view key(arena_.data() + start, arena_.size() - start);
        const std::size_t hash = std::hash<std::string_view>{}(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (slot.rowNumber == 0) {
                slot = Slot{hash, start, key.size(), rowNumber};
                return std::nullopt;
            }
            if (slot.hash == hash && slot.length == key.size() &&
                std::memcmp(arena_.data() + slot.offset, key.data(), key.size()) == 0) {
                arena_.resize(start);
                return slot.rowNumber;
            }
        }
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        std::size_t rowNumber = 0; // 0: free (row numbers start at 1)
    };

    std::string arena_;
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
    for (const MappedRow &row : mappedRows) {
        RowStatus status;
        if (const RowError *error = row.error()) {
            status.disposition = RowStatus::Error{error->message};
        } else {
            status.duplicateOfRow = keys.findOrInsert(*row.transaction(), row.sourceRowIndex + 1);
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
