// The proposed mapping (--guess) as the command line shows it: JSON for the preview, lines for the
// choices it is unsure of.
#pragma once

#include "mapping/proposal.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tv::cli {

// {"headerRowIndex", "columns": {index: field code}, "amountFormat", "dateFormat",
//  "accountCurrency", "encoding", "summaryRows", "choices": [{kind, field?, column?, value,
//  confidence, reason}], "unsure": count}
nlohmann::json proposalJson(const mapping::Proposal &proposal);

// What a choice decides, as a person names it: "header row", "date column", "decimal mark"…
std::string choiceName(const mapping::ProposedChoice &choice);

// One line per unsure choice: "date column: 2 columns hold dates …".
std::string unsureLines(const mapping::Proposal &proposal);

} // namespace tv::cli
