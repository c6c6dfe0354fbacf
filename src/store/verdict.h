// The result of checking a file's cells against the chosen profile's account identifiers.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace tv::store {

struct VerdictConfirmed {
    std::string identifier;
    friend bool operator==(const VerdictConfirmed &, const VerdictConfirmed &) = default;
};
struct VerdictConflict {
    std::string otherProfileName;
    std::string identifier;
    friend bool operator==(const VerdictConflict &, const VerdictConflict &) = default;
};
struct VerdictMissing {
    std::vector<std::string> identifiers; // the chosen profile's whole list, as stored
    friend bool operator==(const VerdictMissing &, const VerdictMissing &) = default;
};
struct VerdictUnverified {
    friend bool operator==(const VerdictUnverified &, const VerdictUnverified &) = default;
};

using Verdict = std::variant<VerdictConfirmed, VerdictConflict, VerdictMissing, VerdictUnverified>;

} // namespace tv::store
