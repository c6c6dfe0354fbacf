/*
 * Fits a proposed mapping to the open sheet, then tracks which of its choices the working profile
 * still holds. adoptProposal proposes from the flow's current rows, may switch the encoding and
 * propose again, and leaves the result in the flow. After later changes followWorkingProfile tests
 * the choices through holdsChoice and marks the lost ones as settled, and standingChoices lists
 * the others.
 */
#include "flow/proposal_session.h"

#include "base/clock.h"

#include <algorithm>
#include <chrono>

namespace tv::flow {

namespace {

int yearNow() {
    const auto day = std::chrono::floor<std::chrono::days>(base::SystemClock().now());
    return static_cast<int>(std::chrono::year_month_day(day).year());
}

// How adoptProposal judges a reading: a date column plus an amount or debit column is enough,
// while a credit column without either is not.
bool columnsFound(const mapping::Proposal &proposal) {
    const auto has = [&](mapping::QFXField field) {
        return std::any_of(proposal.columnMappings.begin(), proposal.columnMappings.end(),
                           [field](const auto &entry) { return entry.second == field; });
    };
    return has(mapping::QFXField::date) && (has(mapping::QFXField::amount) || has(mapping::QFXField::debit));
}

// A proposal without a header row leaves the flow's index as it is.
void setHeaderRow(ConversionFlowViewModel &flow, const mapping::Proposal &proposal) {
    if (proposal.headerRowIndex && *proposal.headerRowIndex != flow.headerRowIndex())
        flow.setHeaderRowIndex(*proposal.headerRowIndex);
}

} // namespace

mapping::Proposal proposeForCurrentSheet(const ConversionFlowViewModel &flow, const GivenChoices &given) {
    mapping::ProposalInput input;
    input.rows = flow.currentGridRows();
    input.givenHeaderRow = given.headerRow;
    input.currentYear = yearNow();
    // The encoding hint is withheld once the encoding is given, which keeps adoptProposal's second
    // round from being steered to yet another one.
    if (const auto *grid = flow.currentGrid(); grid != nullptr && !given.encoding)
        input.likelyEncoding = grid->readingNotes().likelyEncoding;
    return mapping::proposeMapping(input);
}

mapping::Proposal adoptProposal(ConversionFlowViewModel &flow, mapping::MappingProfile base, const GivenChoices &given) {
    mapping::Proposal proposal = proposeForCurrentSheet(flow, given);
    if (proposal.encoding) {
        // Read again in the encoding the text looks written in, and look once more.
        mapping::MappingProfile reading = base;
        reading.encoding = *proposal.encoding;
        // The flow has to hold the new encoding before the second proposal, which works on the
        // flow's rows. Only the copy is changed, so base can still be restored.
        flow.setSelectedProfile(reading);
        GivenChoices again = given;
        again.encoding = true;
        mapping::Proposal second = proposeForCurrentSheet(flow, again);
        const std::string encoding = *proposal.encoding;
        // The new reading loses only when it misses columns the first one found. If neither finds
        // them it is kept, but marked unsure.
        if (columnsFound(second) || !columnsFound(proposal)) {
            // The second round had no hint, so the encoding is put in here; holdsChoice would
            // otherwise report the encoding choice as not held.
            second.encoding = encoding;
            second.choices.push_back({mapping::ChoiceKind::encoding, {}, {}, encoding,
                                      columnsFound(second) ? mapping::Confidence::sure : mapping::Confidence::unsure,
                                      "The text looks written in " + encoding + "; read so, " +
                                          (columnsFound(second) ? std::string("its columns are found.")
                                                                : std::string("its columns are still not found."))});
            proposal = std::move(second);
        } else {
            // Back to the first reading: the flow gets base again, and the encoding and its
            // choices are removed so that the profile and the list of choices agree with it.
            flow.setSelectedProfile(base);
            proposal.encoding.reset();
            std::erase_if(proposal.choices, [](const auto &c) { return c.kind == mapping::ChoiceKind::encoding; });
        }
    }
    mapping::MappingProfile profile = std::move(base);
    mapping::applyProposal(proposal, profile);
    flow.setSelectedProfile(profile);
    setHeaderRow(flow, proposal);
    return proposal;
}

// Saved is decided by id alone, so a saved profile rules out a proposal even when it has no edits.
bool mayPropose(const ConversionFlowViewModel &flow) {
    const auto &selected = flow.selectedProfile();
    if (!selected) return true;
    const auto &saved = flow.profiles();
    const bool isSaved = std::any_of(saved.begin(), saved.end(), [&](const auto &p) { return p.id == selected->id; });
    return !isSaved && !flow.hasUnsavedProfileChanges();
}

bool holdsChoice(const ConversionFlowViewModel &flow, const mapping::Proposal &proposal,
                 const mapping::ProposedChoice &choice) {
    const auto &selected = flow.selectedProfile();
    if (!selected) return false;
    const mapping::MappingProfile &p = *selected;
    const mapping::AmountFormat &a = p.amountFormat;
    const mapping::AmountFormat &b = proposal.amountFormat;
    switch (choice.kind) {
    case mapping::ChoiceKind::headerRow:
        // Both sides must agree on whether there is a header row; the index is compared only when
        // a row was proposed.
        return p.noHeaderRow == !proposal.headerRowIndex.has_value() &&
               (!proposal.headerRowIndex || flow.headerRowIndex() == *proposal.headerRowIndex);
    case mapping::ChoiceKind::column: {
        if (!choice.column || !choice.field) return false;
        const auto it = p.columnMappings.find(*choice.column);
        return it != p.columnMappings.end() && it->second == *choice.field;
    }
    case mapping::ChoiceKind::amountFormat:
        // The indicator words and the sign are left out because they are choices of their own:
        // flipping the sign settles that choice and leaves this one standing.
        return a.decimalMark == b.decimalMark && a.negativeParentheses == b.negativeParentheses &&
               a.negativeTrailingMinus == b.negativeTrailingMinus && a.debitCreditMarks == b.debitCreditMarks &&
               a.currencySigns == b.currencySigns;
    case mapping::ChoiceKind::dateFormat: return p.dateFormat == proposal.dateFormat;
    case mapping::ChoiceKind::indicatorWords: return a.debitWords == b.debitWords && a.creditWords == b.creditWords;
    case mapping::ChoiceKind::sign: return a.flipSign == b.flipSign;
    case mapping::ChoiceKind::currency:
        // Nothing named: the choice is to keep the currency it names.
        return p.accountSettings.currency == proposal.accountCurrency.value_or(choice.value);
    case mapping::ChoiceKind::encoding: return proposal.encoding && p.encoding == *proposal.encoding;
    // Being held at all times, this choice is not settled by followWorkingProfile.
    case mapping::ChoiceKind::summaryRows: return true; // the rows left out are the preview's to show
    }
    return false;
}

bool followWorkingProfile(ProposalInUse &inUse, const ConversionFlowViewModel &flow) {
    const auto &selected = flow.selectedProfile();
    if (!selected || selected->id != inUse.profileID) return false;
    // Marks already set survive the resize and added entries start unsettled, so the indexing
    // below stays in range.
    inUse.settled.resize(inUse.proposal.choices.size(), false);
    // A mark only goes from false to true: a value changed and then changed back does not make its
    // choice stand again.
    for (std::size_t i = 0; i < inUse.proposal.choices.size(); ++i)
        if (!inUse.settled[i] && !holdsChoice(flow, inUse.proposal, inUse.proposal.choices[i])) inUse.settled[i] = true;
    return true;
}

std::vector<std::size_t> standingChoices(const ProposalInUse &inUse) {
    std::vector<std::size_t> standing;
    // A position beyond the end of settled counts as standing, so this also works before
    // followWorkingProfile has sized the list. Three choices with settled holding false, true give
    // positions 0 and 2.
    for (std::size_t i = 0; i < inUse.proposal.choices.size(); ++i)
        if (i >= inUse.settled.size() || !inUse.settled[i]) standing.push_back(i);
    return standing;
}

} // namespace tv::flow
