#include "mapping/row_diagnostics.h"

#include <cstring>
#include <functional>
#include <limits>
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

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

// Consistent with numeric equality: equal values have the same normalized form.
std::uint64_t amountHash(const base::Decimal &amount) {
    const base::Decimal n = amount.normalized();
    const base::Decimal::BigInt c = n.coefficient();
    std::uint64_t h = static_cast<std::uint32_t>(n.exponent());
    if (c >= std::numeric_limits<std::int64_t>::min() && c <= std::numeric_limits<std::int64_t>::max())
        h ^= mix(static_cast<std::uint64_t>(c.convert_to<std::int64_t>()));
    else
        h ^= static_cast<std::uint64_t>(n.sign()); // beyond int64: rare, equality sorts them out
    return mix(h);
}

bool holdsSeparator(const std::string &text) { return text.find('|') != std::string::npos; }

// Hash of "payee|memo". Texts without "|" can only equal other texts without "|" (the joined
// texts then hold exactly one), so those hash field by field, without joining.
std::uint64_t textHash(const Transaction &t) {
    if (holdsSeparator(t.payee) || holdsSeparator(t.memo))
        return ~std::uint64_t(std::hash<std::string>{}(t.payee + '|' + t.memo));
    const std::uint64_t payee = std::hash<std::string_view>{}(t.payee);
    return mix(payee * 0x9E3779B97F4A7C15ULL + std::hash<std::string_view>{}(t.memo));
}

std::uint64_t keyHash(const Transaction &t) {
    const auto day = static_cast<std::uint64_t>(t.date.time_since_epoch().count());
    return mix((mix(day) + amountHash(t.amount)) * 0x9E3779B97F4A7C15ULL + textHash(t));
}

// Equal duplicate keys: same day, numerically equal amounts (their plain texts are canonical),
// and equal "payee|memo" texts.
bool sameKey(const Transaction &a, const Transaction &b) {
    if (a.date != b.date) return false;
    if (a.payee.size() + a.memo.size() != b.payee.size() + b.memo.size()) return false;
    if (a.payee.size() == b.payee.size()) {
        if (a.payee != b.payee || a.memo != b.memo) return false;
    } else if (a.payee + '|' + a.memo != b.payee + '|' + b.memo) { // texts holding "|"
        return false;
    }
    return a.amount == b.amount;
}

// Duplicate keys with their first row number. The keys are never spelled out: each transaction
// is hashed field by field and compared exactly only on equal hashes. All hashes are computed
// first; the lookups then run in a second pass that prefetches the table slot of a key a few rows
// ahead, since at 100,000 rows nearly every probe misses the cache. Sized for the number of keys
// at a load of at most one half; it never grows.
class KeyTable {
public:
    explicit KeyTable(std::size_t expected) : slots_(tableSizeFor(expected)) {
        keys_.reserve(expected);
    }

    void add(const Transaction &t) { keys_.push_back(Key{keyHash(t), &t}); }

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
            if (slot.hash == key.hash && sameKey(*keys_[slot.key].transaction, *key.transaction))
                return slot.rowNumber;
        }
    }

private:
    struct Key {
        std::uint64_t hash = 0;
        const Transaction *transaction = nullptr;
    };
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t key = 0;
        std::size_t rowNumber = 0; // 0: free (row numbers start at 1)
    };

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
