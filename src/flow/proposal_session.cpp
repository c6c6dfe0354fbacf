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

bool columnsFound(const mapping::Proposal &proposal) {
    const auto has = [&](mapping::QFXField field) {
        return std::any_of(proposal.columnMappings.begin(), proposal.columnMappings.end(),
                           [field](const auto &entry) { return entry.second == field; });
    };
    return has(mapping::QFXField::date) && (has(mapping::QFXField::amount) || has(mapping::QFXField::debit));
}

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
        flow.setSelectedProfile(reading);
        GivenChoices again = given;
        again.encoding = true;
        mapping::Proposal second = proposeForCurrentSheet(flow, again);
        const std::string encoding = *proposal.encoding;
        if (columnsFound(second) || !columnsFound(proposal)) {
            second.encoding = encoding;
            second.choices.push_back({mapping::ChoiceKind::encoding, {}, {}, encoding,
                                      columnsFound(second) ? mapping::Confidence::sure : mapping::Confidence::unsure,
                                      "The text looks written in " + encoding + "; read so, " +
                                          (columnsFound(second) ? std::string("its columns are found.")
                                                                : std::string("its columns are still not found."))});
            proposal = std::move(second);
        } else {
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

} // namespace tv::flow
