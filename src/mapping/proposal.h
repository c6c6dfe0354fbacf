// A whole mapping proposed from an opened sheet alone, for a file no saved profile fits: the header
// row, the role of each column, how amounts and dates are written, the sign, the account currency.
// Every choice carries how sure it is and the reason in words, so that a screen can mark what was
// proposed and a script can refuse to act on a guess the file cannot settle.
//
// Pure: reads the rows it is given, never fails; a sheet it can make nothing of gives a proposal
// with unsure choices (or none).
#pragma once

#include "import/sheet_grid.h"
#include "mapping/amount_format.h"
#include "mapping/date_format.h"
#include "mapping/mapping_profile.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::mapping {

enum class Confidence { sure, unsure };
std::string_view toCode(Confidence confidence); // "sure", "unsure"

// What a choice decides; its code names it in the preview's JSON.
enum class ChoiceKind {
    headerRow,      // which row holds the column names, or that there is none
    column,         // the role of one column (`field`, `column`)
    amountFormat,   // decimal mark, grouping, negative forms, currency signs
    dateFormat,     // the order of numeric dates, or a pattern with month names
    indicatorWords, // the debit and credit words of an indicator column
    sign,           // whether every amount is negated
    currency,       // the account's currency
    encoding,       // the text encoding of a CSV file
    summaryRows,    // rows after the transactions that are none (totals, closing lines)
};
std::string_view toCode(ChoiceKind kind); // "headerRow", "column", …

struct ProposedChoice {
    ChoiceKind kind = ChoiceKind::headerRow;
    std::optional<QFXField> field; // the role, for a column choice
    std::optional<int> column;     // zero-based, for a column choice
    std::string value;             // the choice as a person reads it: "Posting Date", ",", "dayFirst"
    Confidence confidence = Confidence::sure;
    std::string reason;            // "3 of 40 dates read only day first"
    friend bool operator==(const ProposedChoice &, const ProposedChoice &) = default;
};

struct Proposal {
    // The header row (from 0); nothing when the sheet has none (every row is data).
    std::optional<std::size_t> headerRowIndex;
    std::map<int, QFXField> columnMappings;
    AmountFormat amountFormat;
    DateFormat dateFormat;
    std::optional<std::string> accountCurrency; // an ISO 4217 code
    std::optional<std::string> encoding;        // an ICU name, when the text should be read again in it
    // Rows after the last transaction that are none, by their index among the data rows.
    std::vector<std::size_t> summaryRows;
    std::vector<ProposedChoice> choices;

    // The unsure choices, in order.
    std::vector<const ProposedChoice *> unsure() const;
    friend bool operator==(const Proposal &, const Proposal &) = default;
};

struct ProposalInput {
    // Every row of the sheet, the title lines included.
    import::RowRange rows;
    // An encoding the text looks written in when it was read as Windows-1252 (ReadingNotes).
    std::string likelyEncoding;
    // The header row a person chose (nothing inside: the sheet has none); the rest is then
    // proposed for it.
    std::optional<std::optional<std::size_t>> givenHeaderRow;
    // The year two-digit years are placed by (see MappingContext).
    int currentYear = 2000;
};

Proposal proposeMapping(const ProposalInput &input);

// The proposal written into a profile: the column mappings replace the profile's, and the formats,
// the header choice, the currency and the encoding are taken over.
void applyProposal(const Proposal &proposal, MappingProfile &profile);

} // namespace tv::mapping
