/*
 * Turns decimal marks and empty-indicator meanings into short texts and back, and finds which
 * options differ between two amount formats by walking the option tables.
 */
#include "mapping/amount_options.h"

namespace tv::mapping {

std::string_view decimalMarkText(DecimalMark mark) { return mark == DecimalMark::comma ? "," : "."; }

std::optional<DecimalMark> decimalMarkOf(std::string_view text) {
    if (text == ".") return DecimalMark::point;
    if (text == ",") return DecimalMark::comma;
    return std::nullopt;
}

std::string_view toCode(EmptyIndicator meaning) {
    switch (meaning) {
    case EmptyIndicator::error: return "error";
    case EmptyIndicator::debit: return "debit";
    case EmptyIndicator::credit: return "credit";
    }
    return "error";
}

// Searching through toCode keeps both directions in step; the match is exact, so "Debit" gives
// nothing.
std::optional<EmptyIndicator> emptyIndicatorFromCode(std::string_view code) {
    for (const EmptyIndicator meaning : allEmptyIndicators)
        if (toCode(meaning) == code) return meaning;
    return std::nullopt;
}

AmountFormatChanges changesBetween(const AmountFormat &from, const AmountFormat &to) {
    AmountFormatChanges changes;
    // Unset and an explicit point count as different.
    changes.decimalMark = from.decimalMark != to.decimalMark;
    // Bound by reference because the result keeps pointers to the table's entries; a copy would
    // leave them dangling.
    for (const auto &option : amountFlagOptions)
        if (from.*option.member != to.*option.member) changes.flags.push_back(&option);
    // Lists compare exactly, so reordering words or changing "DR" to "dr" is a change.
    for (const auto &option : amountWordsOptions)
        if (from.*option.member != to.*option.member) changes.words.push_back(&option);
    changes.emptyIndicator = from.emptyIndicator != to.emptyIndicator;
    return changes;
}

} // namespace tv::mapping
