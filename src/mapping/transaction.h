// What the row mapper produces: a transaction, or the reason a row cannot be exported.
#pragma once

#include "base/decimal.h"
#include "base/shared_text.h"
#include "base/uuid.h"
#include "mapping/row_error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace tv::mapping {

// A posting day; the instant is midnight UTC of that day. Proleptic Gregorian calendar. Days since
// 1970-01-01 in 32 bits (a std::chrono::sys_days, which it converts to and from, holds 64): with
// a 4-aligned amount, a transaction's date and amount take two 8-byte words.
using Day = std::chrono::time_point<std::chrono::system_clock,
                                    std::chrono::duration<std::int32_t, std::chrono::days::period>>;

struct Transaction {
    Day date;
    base::Decimal amount; // numeric equality: 10 == 10.00
    // Texts share storage when equal by construction (a payee no rename rule changed is its
    // original; a file without memo column gives the payee as memo).
    base::SharedText payee;
    base::SharedText memo;
    base::SharedText originalPayee; // before rename rules; transaction ids derive from these
    base::SharedText originalMemo;
    friend bool operator==(const Transaction &, const Transaction &) = default;
};


// A row a rule leaves out of the export ("skip" rules): shown, counted apart, never exported.
struct LeftOutByRule {
    base::Uuid ruleID;
    std::string ruleName;
    friend bool operator==(const LeftOutByRule &, const LeftOutByRule &) = default;
};

struct MappedRow {
    using Outcome = std::variant<Transaction, RowError, LeftOutByRule>;

    base::Uuid id;              // fresh on every mapping run
    std::size_t sourceRowIndex; // index within the data rows given to the mapper
    Outcome outcome;

    const Transaction *transaction() const { return std::get_if<Transaction>(&outcome); }
    const RowError *error() const { return std::get_if<RowError>(&outcome); }
    const LeftOutByRule *leftOut() const { return std::get_if<LeftOutByRule>(&outcome); }
    friend bool operator==(const MappedRow &, const MappedRow &) = default;
};
// A million rows are mapped and kept at once: a row is ten words (id, index, date and amount,
// four texts, the outcome's tag).
static_assert(sizeof(void *) != 8 || sizeof(MappedRow) == 80);

// The transactions of mapped rows that all hold one (no error rows, none left out), seen as a
// list: without a copy, or a pointer per row, of a million transactions.
class RowTransactions {
public:
    // Nothing when a row holds an error or is left out by a rule.
    static std::optional<RowTransactions> of(std::span<const MappedRow> rows) {
        for (const auto &row : rows)
            if (row.transaction() == nullptr) return std::nullopt;
        return RowTransactions(rows);
    }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const Transaction &operator[](std::size_t i) const { return *std::get_if<Transaction>(&rows_[i].outcome); }

private:
    explicit RowTransactions(std::span<const MappedRow> rows) : rows_(rows) {}
    std::span<const MappedRow> rows_;
};

} // namespace tv::mapping
