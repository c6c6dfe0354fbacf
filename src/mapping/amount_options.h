// Every amount option of a profile in one place: its member of AmountFormat, its key in the
// stored JSON, its setting on the command line and its label in the window. The JSON reader and
// writer, the command line's settings and the window's Formats group all go through these tables,
// so an option added here is read, written, set and shown everywhere.
#pragma once

#include "mapping/amount_format.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::mapping {

// An option that is on or off.
struct AmountFlagOption {
    bool AmountFormat::*member;
    std::string_view jsonKey;     // "negativeParentheses"
    std::string_view commandKey;  // "negative-parentheses"
    std::string_view commandHelp; // the command line's help of the setting
    std::string_view label;       // the window's checkbox
    // How the window's hint names the option when a suggested format turns it on; empty for an
    // option a suggestion never changes.
    std::string_view suggestedName;
};

// In the order the command line lists them and the window lays out their checkboxes.
inline constexpr std::array<AmountFlagOption, 5> amountFlagOptions{{
    {&AmountFormat::negativeParentheses, "negativeParentheses", "negative-parentheses", "\"(12.50)\" is -12.50",
     "Negative in parentheses: (12.50)", "negatives in parentheses"},
    {&AmountFormat::negativeTrailingMinus, "negativeTrailingMinus", "negative-trailing-minus",
     "\"12.50-\" is -12.50", "Trailing minus: 12.50-", "trailing minus"},
    {&AmountFormat::debitCreditMarks, "debitCreditMarks", "debit-credit-marks",
     "\"12.50 DR\" is money out, \"12.50 CR\" money in", "CR / DR marks: 12.50 DR", "CR/DR marks"},
    {&AmountFormat::currencySigns, "currencySigns", "currency-signs",
     "A currency sign or code around the number: \"$1,036.47\", \"12,50 \u20AC\"",
     "Currency signs: $12.50, 12,50 \u20AC", "currency signs"},
    {&AmountFormat::flipSign, "flipSign", "flip-sign", "Every amount negated (card exports listing purchases as positive)",
     "Flip the sign of every amount", ""},
}};

// The words of a debit/credit indicator column.
struct AmountWordsOption {
    std::vector<std::string> AmountFormat::*member;
    std::string_view jsonKey;     // "debitWords"
    std::string_view commandKey;  // "debit-words"
    std::string_view commandHelp;
    std::string_view label;       // the window's field
};

inline constexpr std::array<AmountWordsOption, 2> amountWordsOptions{{
    {&AmountFormat::debitWords, "debitWords", "debit-words",
     "The words of a debit/credit indicator column meaning money out, comma-separated", "Debit words"},
    {&AmountFormat::creditWords, "creditWords", "credit-words", "The words meaning money in, comma-separated",
     "Credit words"},
}};

// The decimal mark: unset (the plain reading), "." or ",".
struct DecimalMarkOption {
    std::string_view jsonKey;
    std::string_view commandKey;
    std::string_view commandHelp;
    std::string_view label; // the window's picker
};
inline constexpr DecimalMarkOption decimalMarkOption{
    "decimalMark", "decimal-mark",
    "The decimal mark of the amounts: \".\", \",\" or auto (commas only between thousands)", "Decimal mark"};

// What an empty indicator cell means: "error", "debit" or "credit" in the JSON and on the command
// line.
struct EmptyIndicatorOption {
    std::string_view jsonKey;
    std::string_view commandKey;
    std::string_view commandHelp;
    std::string_view label; // the window's picker
};
inline constexpr EmptyIndicatorOption emptyIndicatorOption{
    "emptyIndicator", "empty-indicator",
    "What an empty cell of the debit/credit indicator column means: debit, credit or error (an error row)",
    "When the indicator is empty"};
inline constexpr std::array allEmptyIndicators{EmptyIndicator::error, EmptyIndicator::debit, EmptyIndicator::credit};
std::string_view toCode(EmptyIndicator meaning);
std::optional<EmptyIndicator> emptyIndicatorFromCode(std::string_view code);

// "." or ",", as the JSON and the command line write a mark.
std::string_view decimalMarkText(DecimalMark mark);
// The mark of "." or ","; nothing for any other text.
std::optional<DecimalMark> decimalMarkOf(std::string_view text);

// What differs between two formats, in the tables' order.
struct AmountFormatChanges {
    bool decimalMark = false;
    std::vector<const AmountFlagOption *> flags;
    std::vector<const AmountWordsOption *> words;
    bool emptyIndicator = false;
    bool empty() const { return !decimalMark && flags.empty() && words.empty() && !emptyIndicator; }
};
AmountFormatChanges changesBetween(const AmountFormat &from, const AmountFormat &to);

} // namespace tv::mapping
