#include "mapping/duplicate_table.h"

#include "mapping/bytes_hash.h"

namespace tv::mapping::detail {

namespace {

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
    // Normalized coefficients within +-2^62 are held small (every bank amount); wider ones
    // are rare and hashed by sign and exponent alone: equality sorts them out.
    const base::Decimal n = amount.normalized();
    const auto exponent = static_cast<std::uint32_t>(n.exponent());
    if (auto small = n.smallCoefficient()) return mix(exponent ^ mix(static_cast<std::uint64_t>(*small)));
    return mix(exponent ^ static_cast<std::uint64_t>(n.sign()));
}

// Hash of the joined text "payee|memo": texts joined differently but equal ("a|b" + "c" and
// "a" + "b|c") then hash alike, as the duplicate key demands. Joined in a buffer kept across rows.
std::uint64_t textHash(const Transaction &t, std::string &joined) {
    joined.assign(t.payee);
    joined += '|';
    joined += t.memo;
    return detail::bytesHash(joined);
}

std::uint64_t keyHash(const Transaction &t, std::string &joined) {
    const auto day = static_cast<std::uint64_t>(t.date.time_since_epoch().count());
    return mix((mix(day) + amountHash(t.amount)) * 0x9E3779B97F4A7C15ULL + textHash(t, joined));
}

} // namespace

bool sameKey(const Transaction &a, const Transaction &b) {
    if (a.date != b.date) return false;
    if (a.payee.size() + a.memo.size() != b.payee.size() + b.memo.size()) return false;
    if (a.payee.size() == b.payee.size()) {
        if (a.payee != b.payee || a.memo != b.memo) return false;
    } else if (a.payee.str() + '|' + a.memo.str() != b.payee.str() + '|' + b.memo.str()) { // texts holding "|"
        return false;
    }
    return a.amount == b.amount;
}

DuplicateTable::DuplicateTable(std::span<const MappedRow> rows) : rows_(rows), slots_(tableSizeFor(rows.size())) {}

std::uint64_t DuplicateTable::hash(const Transaction &t) { return keyHash(t, joined_); }

} // namespace tv::mapping::detail
