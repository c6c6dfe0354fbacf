// The one reading of amounts: the row mapper's amount, debit and credit columns, the rename rules'
// amount conditions and the values typed into them all go through readAmount with the profile's
// AmountFormat.
//
// Without options (the default format) an amount reads as profiles made before the options read
// it: a sign, digits with commas between thousands, a point and digits, an exponent; text after
// the number is ignored ("12.50 USD" is 12.50). A text whose meaning that reading would get wrong
// fails instead, so that no wrong number is exported: a comma that cannot separate thousands
// ("-98,76", "1.234,56"), a trailing minus or CR/DR mark ("12.50-", "12.50 DR"), and digits
// after a space or apostrophe ("1 234,56", "11'373.94").
#pragma once

#include "base/decimal.h"
#include "mapping/amount_format.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tv::mapping {

// An amount's plain decimal text may hold at most this many digits ("1e999999999" would otherwise
// be a billion characters in every text that shows the amount).
inline constexpr std::size_t maxAmountDigits = 100;

// The amount the text writes, its sign as written (the profile's sign flip is the row mapper's).
std::optional<base::Decimal> readAmount(std::string_view text, const AmountFormat &format);

// An amount a user typed (a rename condition's amount or bound): readAmount, but the whole text
// must be the amount as the format reads it. Nothing may follow the number: "0x10" is no amount,
// where a cell "0x10" would read as 0.
std::optional<base::Decimal> readTypedAmount(std::string_view text, const AmountFormat &format);

// The sign a debit/credit indicator cell gives: true for one of the debit words, false for one of
// the credit words (trimmed, letter case ignored); nothing for any other text.
std::optional<bool> isDebitIndicator(std::string_view text, const AmountFormat &format);

// For the cells of an amount column: the format that reads the most of them, when it reads more
// than `current` does. It keeps current's sign flip and indicator words, and among formats reading
// as many cells takes the one with the fewest options ("-98,76" and "1.234,56" suggest a decimal
// comma; "$12.50" and "(3.00)" the currency and parenthesis options). Looks at the first 1,000
// non-blank cells.
std::optional<AmountFormat> suggestAmountFormat(std::span<const std::string_view> cells, const AmountFormat &current);

} // namespace tv::mapping
