#include "mapping/row_diagnostics.h"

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

} // namespace

std::string RowDiagnostics::duplicateKey(const Transaction &transaction) {
    std::string key;
    appendKey(transaction, key);
    return key;
}

RowDiagnostics::Statuses RowDiagnostics::statuses(std::span<const MappedRow> mappedRows,
                                                  const ExcludedIDs &excludedRowIDs) {
    Statuses result;
    result.reserve(mappedRows.size());
    std::unordered_map<std::string, std::size_t> firstRowOfKey;
    firstRowOfKey.reserve(mappedRows.size());
    std::string key;
    for (const MappedRow &row : mappedRows) {
        RowStatus status;
        if (const RowError *error = row.error()) {
            status.disposition = RowStatus::Error{error->message};
        } else {
            key.clear();
            appendKey(*row.transaction(), key);
            const auto [it, inserted] = firstRowOfKey.try_emplace(key, row.sourceRowIndex + 1);
            if (!inserted) status.duplicateOfRow = it->second;
            if (excludedRowIDs.contains(row.id))
                status.disposition = RowStatus::ExcludedByUser{};
            else
                status.disposition = RowStatus::Included{};
        }
        result.insert_or_assign(row.id, std::move(status));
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
