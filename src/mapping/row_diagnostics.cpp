#include "mapping/row_diagnostics.h"

#include "mapping/duplicate_table.h"

#include <algorithm>
#include <cstring>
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

std::size_t tableSizeFor(std::size_t count) {
    std::size_t size = 16;
    while (size < count * 2) size *= 2; // load factor at most one half
    return size;
}

std::uint64_t load64(const char *p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

bool sameId(const base::Uuid &a, const base::Uuid &b) {
    const auto *x = reinterpret_cast<const char *>(a.bytes().data());
    const auto *y = reinterpret_cast<const char *>(b.bytes().data());
    return ((load64(x) ^ load64(y)) | (load64(x + 8) ^ load64(y + 8))) == 0;
}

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
        if (sameId(entries_[slot - 1].id, id)) return &entries_[slot - 1].status;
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
        if (sameId(entries_[slot - 1].id, id)) {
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
    // Positions in a row span and in the slot tables are 32-bit; no machine holds that many
    // mapped rows.
    const std::size_t count = mappedRows.size();
    Statuses result;
    result.reserve(count);
    detail::DuplicateTable keys(mappedRows);
    const std::size_t idMask = result.slots_.size() - 1;

    // One pass in row order. At 100,000 rows nearly every access misses the cache, so each row
    // goes through stages some rows ahead of its lookup: its MappedRow is prefetched, then the
    // texts it points to, then its key is hashed and the table slots it needs are prefetched.
    constexpr std::size_t ahead = 8; // a power of two: the ring of pending hashes
    std::uint64_t pending[ahead] = {};
    auto prefetchRow = [&](std::size_t at) {
        const char *p = reinterpret_cast<const char *>(&mappedRows[at]);
        for (std::size_t line = 0; line < sizeof(MappedRow); line += 64) __builtin_prefetch(p + line);
    };
    auto prefetchTexts = [&](std::size_t at) {
        if (const Transaction *t = mappedRows[at].transaction()) {
            __builtin_prefetch(t->payee.storage());
            __builtin_prefetch(t->memo.storage());
        }
    };
    auto look = [&](std::size_t at) {
        const MappedRow &row = mappedRows[at];
        if (const Transaction *t = row.transaction()) {
            pending[at % ahead] = keys.hash(*t);
            keys.prefetch(pending[at % ahead]);
        }
        __builtin_prefetch(&result.slots_[result.slotOf(row.id)]);
    };
    for (std::size_t at = 0; at < std::min(3 * ahead, count); ++at) prefetchRow(at);
    for (std::size_t at = 0; at < std::min(2 * ahead, count); ++at) prefetchTexts(at);
    for (std::size_t at = 0; at < std::min(ahead, count); ++at) look(at);

    for (std::size_t at = 0; at < count; ++at) {
        const std::uint64_t hash = pending[at % ahead];
        if (at + 3 * ahead < count) prefetchRow(at + 3 * ahead);
        if (at + 2 * ahead < count) prefetchTexts(at + 2 * ahead);
        if (at + ahead < count) look(at + ahead);
        const MappedRow &row = mappedRows[at];
        RowStatus status;
        if (const RowError *error = row.error()) {
            status.disposition = RowStatus::Error{error->message};
        } else {
            status.duplicateOfRow = keys.resolve(hash, at, *row.transaction());
            if (!excludedRowIDs.empty() && excludedRowIDs.contains(row.id))
                status.disposition = RowStatus::ExcludedByUser{};
            else
                status.disposition = RowStatus::Included{};
        }
        // insertOrAssign without its growth check (reserved above) and with the id compared inline.
        for (std::size_t i = result.slotOf(row.id);; i = (i + 1) & idMask) {
            const std::uint32_t slot = result.slots_[i];
            if (slot == 0) {
                result.entries_.push_back(Statuses::Entry{row.id, std::move(status)});
                result.slots_[i] = std::uint32_t(result.entries_.size());
                break;
            }
            if (sameId(result.entries_[slot - 1].id, row.id)) { // the same id twice: the later wins
                result.entries_[slot - 1].status = std::move(status);
                break;
            }
        }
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
