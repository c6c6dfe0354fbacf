// A first open without a profile: the mapping proposed for the flow's open sheet, made the working
// profile. The proposal itself is the mapping layer's (mapping/proposal.h); here it meets the open
// file: an encoding it names is read again, and it is proposed once more on the text so read.
#pragma once

#include "flow/conversion_flow.h"
#include "mapping/proposal.h"

#include <optional>
#include <string>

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

} // namespace tv::flow
