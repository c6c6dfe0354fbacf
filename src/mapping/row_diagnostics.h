// Row statuses for the preview and the export: exported, error, or excluded by the user, and,
// independently, a flag pointing at the first earlier row with the same transaction. Duplicates
// are only flagged, never dropped. Stateless: recomputed whenever rows or exclusions change.
#pragma once

#include "base/uuid.h"
#include "mapping/transaction.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace tv::mapping {

struct RowDiagnostics {
    struct RowStatus {
        struct Error {
            std::string message;
            friend bool operator==(const Error &, const Error &) = default;
        };
        struct Included {
            friend bool operator==(const Included &, const Included &) = default;
        };
        struct ExcludedByUser {
            friend bool operator==(const ExcludedByUser &, const ExcludedByUser &) = default;
        };
        struct LeftOutByRule {
            std::string ruleName;
            friend bool operator==(const LeftOutByRule &, const LeftOutByRule &) = default;
        };
                // A row the export history recognises: left out of the export unless the user includes it
        // again. `exportedOnText` is the export's day as the user's locale writes it (medium
        // style); `exportedTo` the file written.
        struct ExportedBefore {
            std::chrono::sys_days exportedOn;
            std::string exportedOnText;
            std::string exportedTo;
            friend bool operator==(const ExportedBefore &, const ExportedBefore &) = default;
        };
        using Disposition = std::variant<Error, Included, ExcludedByUser, LeftOutByRule, ExportedBefore>;

        Disposition disposition;
        // 1-based row number (sourceRowIndex + 1) of the first row with the same duplicate key.
        std::optional<std::size_t> duplicateOfRow;

        // "Included", "Included – duplicate of row 3", "Excluded by you",
        // "Excluded by you (duplicate of row 3)", "Not exported – error", "Left out by rule “Saldo”",
        // "Exported on 5 Jan 2027 (march.qfx)".
        std::string text() const;

        friend bool operator==(const RowStatus &, const RowStatus &) = default;
    };

    struct Summary {
        std::size_t total = 0;
        std::size_t included = 0;
        std::size_t excluded = 0;
        std::size_t errors = 0;
        std::size_t duplicates = 0; // overlaps included and excluded, never errors
        std::size_t leftOut = 0;    // left out by rules: neither exported nor errors
        std::size_t exportedBefore = 0; // left out as exported before (counted apart from excluded)
        friend bool operator==(const Summary &, const Summary &) = default;
    };

    // Map from MappedRow.id to status. The preview looks a status up for every table row on every
    // drawing, so entries sit in one vector (in row order) behind an open-addressing index rather
    // than in one heap node each.
    class Statuses {
    public:
        struct Entry {
            base::Uuid id;
            RowStatus status;
            friend bool operator==(const Entry &, const Entry &) = default;
        };

        std::size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }
        const RowStatus *find(const base::Uuid &id) const;
        bool contains(const base::Uuid &id) const { return find(id) != nullptr; }
        // Row order of the mapped rows they came from.
        const std::vector<Entry> &entries() const { return entries_; }
        std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
        std::vector<Entry>::const_iterator end() const { return entries_.end(); }

        // A later status for an id already present replaces the earlier one.
        void insertOrAssign(const base::Uuid &id, RowStatus status);
        void reserve(std::size_t count);

        // As maps: the same ids with equal statuses, whatever the order.
        friend bool operator==(const Statuses &a, const Statuses &b);

    private:
        friend struct RowDiagnostics; // statuses() fills a fresh map in bulk
        std::size_t slotOf(const base::Uuid &id) const;
        // insertOrAssign where room was reserved for the id.
        void assignReserved(const base::Uuid &id, RowStatus status);
        // Brings the id's slot into the cache ahead of its insertion.
        void prefetchSlot(const base::Uuid &id) const;
        std::vector<Entry> entries_;
        std::vector<std::uint32_t> slots_; // entry index + 1; 0 is free
    };
    using ExcludedIDs = std::unordered_set<base::Uuid>;

    // Day number | canonical amount | payee | memo: same day, numerically equal amount and
    // identical texts (case and spaces count) after rename rules.
    static std::string duplicateKey(const Transaction &transaction);

    // One pass in row order with a hash map of keys. Error rows and rows left out by a rule neither
    // register nor find a key and keep their status even when excluded; an excluded row still
    // registers its key.
    static Statuses statuses(std::span<const MappedRow> mappedRows, const ExcludedIDs &excludedRowIDs);

    static Summary summary(std::span<const MappedRow> mappedRows, const ExcludedIDs &excludedRowIDs);
    static Summary summary(const Statuses &statuses);
};

} // namespace tv::mapping
