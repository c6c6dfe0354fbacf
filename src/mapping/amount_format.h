// How a profile's files write their amounts: the decimal mark, the forms of a negative amount
// besides a leading minus, currency signs around the number, the words of a debit/credit
// indicator column, and whether every amount's sign is flipped. The default is the reading of
// profiles made before these options: a point for decimals, commas only between thousands,
// nothing else around the number.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tv::mapping {

enum class DecimalMark { point, comma };

// What an empty cell of the debit/credit indicator column means: an error row (as always), or a
// debit or a credit (a card export whose indicator says "CR" for credits and nothing for charges).
enum class EmptyIndicator { error, debit, credit };

struct AmountFormat {
    // Unset: the reading of profiles without amount options. Set, the other of "." and "," and
    // the spaces (plain, no-break, narrow no-break) and the apostrophe separate digit groups.
    std::optional<DecimalMark> decimalMark;
    bool negativeParentheses = false;   // "(12.50)"
    bool negativeTrailingMinus = false; // "12.50-"
    bool debitCreditMarks = false;      // "12.50 DR" / "DR 12.50" money out, "CR" money in
    bool currencySigns = false;         // "$1,036.47", "-$7.39", "12,50 €", "EUR 12.50"
    bool flipSign = false;              // every amount negated (card exports listing purchases as positive)
    // The words of a debit/credit indicator column, compared without regard to letter case.
    std::vector<std::string> debitWords{"D", "Debit", "DR"};
    std::vector<std::string> creditWords{"C", "Credit", "CR"};
    EmptyIndicator emptyIndicator = EmptyIndicator::error;

    // No option differs from the default: such a profile's JSON has no "amountFormat".
    bool isDefault() const { return *this == AmountFormat{}; }
    friend bool operator==(const AmountFormat &, const AmountFormat &) = default;
};

} // namespace tv::mapping
