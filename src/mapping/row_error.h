// Why a row cannot be exported: the English message the command line and the preview file show,
// and the kind of problem with the values it quotes, from which the window words it in its own
// language.
#pragma once

#include "mapping/mapping_profile.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tv::mapping {

enum class RowErrorKind : std::uint8_t {
    other,                  // a message of its own (a profile past its limits); no values
    dateMissing,            // "Missing or unmapped date"
    dateUnreadable,         // "Could not parse date '…'": the cell
    amountMissing,          // "Missing or unmapped amount"
    amountUnreadable,       // "Could not parse amount '…'": the cell
    indicatorMissing,       // "Missing debit/credit indicator"
    indicatorUnknown,       // "Unknown debit/credit indicator '…'": the cell
    debitAndCreditFilled,   // "Debit '…' and credit '…' are both filled": both cells
    debitAndCreditEmpty,    // "Debit and credit are both empty"
    currencyMismatch,       // "Currency '…' does not match account currency '…'": cell, account's
    balanceUnreadable,      // "Could not parse balance '…'": the cell
    fieldTooLong,           // "Payee (NAME) is longer than 10,000 characters": field; the limit
    fieldTooLongRenamed,    // the same with " after rename rules"
    templateBraces,         // "Template for Payee (NAME) has mismatched { } braces": field
    templatePlaceholders,   // "Template for … has more than 1,000 placeholders": field; the limit
    templateEmptyPlaceholder, // "Template for … has an empty {} placeholder": field
    templateUnknownColumn,  // "Template for … references unknown column '…'": field; the name
};

struct RowError {
    // The message alone: a kind of its own (other), no values.
    RowError() = default;
    explicit RowError(std::string text) : message(std::move(text)) {}

    // The message of a kind from its values, in order (numbers as the message writes them,
    // "10,000"); `field` for the kinds about a field.
    static RowError of(RowErrorKind kind, std::initializer_list<std::string_view> values,
                       QFXField field = QFXField::ignore);

    // The values the message quotes, in the order `of` took them; empty ones past the kind's.
    std::array<std::string_view, 2> values() const;

    std::string message;
    RowErrorKind kind = RowErrorKind::other;
    QFXField field = QFXField::ignore;
    // Where the first value ends in the message: a quoted cell may hold any of the message's own
    // words, so the second value is not looked for.
    std::uint32_t firstValueEnd = 0;

    friend bool operator==(const RowError &, const RowError &) = default;
};

} // namespace tv::mapping
