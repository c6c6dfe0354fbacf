// The words bank exports put in their header cells, per role of the column, and in the cells of a
// debit/credit indicator column, in the languages of the exports we see. The tables themselves are
// data (header_words.cpp holds nothing else); matching is here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tv::mapping {

enum class HeaderRole : std::uint8_t {
    date,        // the posting date; `weight` ranks booking/posting above a plain "Date"
    otherDate,   // a value or settlement date: a date column that is not the posting date
    amount,
    debit,       // money out in a column of its own
    credit,      // money in in a column of its own
    indicator,   // a column of debit/credit words beside an unsigned amount
    payee,       // a counterparty's name
    memo,        // a description or purpose text
    currency,
    balance,     // the running balance after each row
    reference,   // numbers that are no amounts: check, reference, account numbers
};

struct HeaderWord {
    HeaderRole role;
    std::uint8_t weight; // 1 to 4: the higher, the more surely the word names the role
    std::string_view language;
    std::string_view word; // lower case as written; compared by case folding
};

// Every word of the table, in no particular order.
std::span<const HeaderWord> headerWords();

// The words a debit/credit indicator column writes in its cells (lower case as written; compared
// by case folding): money out, and money in.
std::span<const std::string_view> indicatorDebitWords();
std::span<const std::string_view> indicatorCreditWords();

// How well a header cell names a role: 0 when no word of the role fits, else twice the best
// fitting word's weight, less one when the word is only a part of the cell ("Betrag (EUR)").
// Words of fewer than four bytes fit only the whole cell ("In", "Af", "Ma").
struct HeaderMatch {
    int score = 0;
    std::string_view word;
    std::string_view language;
};
HeaderMatch matchHeader(std::string_view cell, HeaderRole role);

// The languages with a word of any role that fits the cell, as matchHeader fits them ("Date":
// English and French), each with 2 when a word is the whole cell and 1 when it is a part.
std::vector<std::pair<std::string_view, int>> headerLanguages(std::string_view cell);

} // namespace tv::mapping
