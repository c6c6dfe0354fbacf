// A first open without a profile: the mapping proposed for the flow's open sheet, made the working
// profile. The proposal itself is the mapping layer's (mapping/proposal.h); here it meets the open
// file: an encoding it names is read again, and it is proposed once more on the text so read.
#pragma once

#include "flow/conversion_flow.h"
#include "mapping/proposal.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tv::flow {

// What a person chose beside the proposal, which it then keeps to.
struct GivenChoices {
    std::optional<std::optional<std::size_t>> headerRow; // a row, or none (the file has no header row)
    bool encoding = false; // the working profile's encoding was given: no other is proposed
};

// The proposal for the flow's current sheet, as its text was read.
mapping::Proposal proposeForCurrentSheet(const ConversionFlowViewModel &flow, const GivenChoices &given = {});

// Proposes, and makes `base` with the proposal applied the working profile, at the proposed header
// row. When the proposal names an encoding the file is read in it and proposed again; the encoding
// stays when the columns are then found (a sure choice), and is dropped otherwise. Returns the
// proposal the working profile was made from.
mapping::Proposal adoptProposal(ConversionFlowViewModel &flow, mapping::MappingProfile base,
                                const GivenChoices &given = {});

// A proposal a window made its working profile from, while the user looks it over: each choice
// stands until the user changes it or accepts it, and the whole can be taken back.
struct ProposalInUse {
    mapping::Proposal proposal;
    base::Uuid profileID;                          // the working profile it made
    std::optional<mapping::MappingProfile> before; // the working profile before it (none: New mapping)
    std::size_t headerRowBefore = 0;
    mapping::MappingProfile adopted; // the working profile as the proposal made it
    std::size_t adoptedHeaderRow = 0;
    std::vector<bool> settled;                     // per choice: changed or accepted by the user
};

// The working profile a freshly opened file may be given a proposal in place of: none, or one
// never saved that holds nothing yet. A saved profile, or one with edits, is the user's choice.
bool mayPropose(const ConversionFlowViewModel &flow);

// Whether the working profile (and the header row) still hold what the choice proposed.
bool holdsChoice(const ConversionFlowViewModel &flow, const mapping::Proposal &proposal,
                 const mapping::ProposedChoice &choice);

// After a change of the flow: the choices no longer held are settled. False when the proposal is
// over (the working profile is another, or none).
bool followWorkingProfile(ProposalInUse &inUse, const ConversionFlowViewModel &flow);

// The proposal's choices not yet settled, in order, with their positions.
std::vector<std::size_t> standingChoices(const ProposalInUse &inUse);

} // namespace tv::flow
