/*
 * Turns a proposed mapping into the two forms the command line prints: a JSON object holding the
 * whole proposal, and plain text lines for the choices that are unsure. Both read the proposal
 * without changing it and take the unsure choices from its own unsure(), so the JSON count agrees
 * with the number of choices in the text. The JSON uses the model's codes, while the text uses the
 * wording of choiceName.
 */
#include "cli/proposal_output.h"

#include "mapping/profile_json.h"

namespace tv::cli {

// A column choice without a field reads "a column". The switch has no default, so a compiler can
// warn when a new kind is not handled; the return after it covers values outside the enum.
std::string choiceName(const mapping::ProposedChoice &choice) {
    using mapping::ChoiceKind;
    switch (choice.kind) {
    case ChoiceKind::headerRow: return "header row";
    case ChoiceKind::column: return std::string(choice.field ? mapping::toCode(*choice.field) : "a") + " column";
    case ChoiceKind::amountFormat: return "amount format";
    case ChoiceKind::dateFormat: return "date format";
    case ChoiceKind::indicatorWords: return "debit/credit words";
    case ChoiceKind::sign: return "sign of the amounts";
    case ChoiceKind::currency: return "account currency";
    case ChoiceKind::encoding: return "text encoding";
    case ChoiceKind::summaryRows: return "rows left out";
    }
    return "choice";
}

nlohmann::json proposalJson(const mapping::Proposal &proposal) {
    nlohmann::json out = nlohmann::json::object();
    // A value that was not proposed is written as null, so the key is present either way.
    out["headerRowIndex"] = proposal.headerRowIndex ? nlohmann::json(*proposal.headerRowIndex) : nlohmann::json();
    nlohmann::json columns = nlohmann::json::object();
    // JSON keys are strings, so they sort as text: column 10 comes before column 2.
    for (const auto &[index, field] : proposal.columnMappings) columns[std::to_string(index)] = mapping::toCode(field);
    out["columns"] = std::move(columns);
    out["amountFormat"] = mapping::encodeAmountFormat(proposal.amountFormat);
    out["dateFormat"] = mapping::encodeDateFormat(proposal.dateFormat);
    out["accountCurrency"] = proposal.accountCurrency ? nlohmann::json(*proposal.accountCurrency) : nlohmann::json();
    out["encoding"] = proposal.encoding ? nlohmann::json(*proposal.encoding) : nlohmann::json();
    // Set to an array first, so that no summary rows give [] and not null.
    out["summaryRows"] = nlohmann::json::array();
    // As the preview numbers rows (sourceRow + 1).
    for (const std::size_t row : proposal.summaryRows) out["summaryRows"].push_back(row + 1);
    nlohmann::json choices = nlohmann::json::array();
    for (const auto &choice : proposal.choices) {
        nlohmann::json c = nlohmann::json::object();
        c["kind"] = mapping::toCode(choice.kind);
        // Unlike the top-level values, an absent field or column leaves its key out.
        if (choice.field) c["field"] = mapping::toCode(*choice.field);
        if (choice.column) c["column"] = *choice.column;
        c["value"] = choice.value;
        c["confidence"] = mapping::toCode(choice.confidence);
        c["reason"] = choice.reason;
        choices.push_back(std::move(c));
    }
    out["choices"] = std::move(choices);
    out["unsure"] = proposal.unsure().size();
    return out;
}

std::string unsureLines(const mapping::Proposal &proposal) {
    std::string out;
    for (const auto *choice : proposal.unsure())
        out += (out.empty() ? "" : "\n") + choiceName(*choice) + ": " + choice->reason;
    return out;
}

} // namespace tv::cli
