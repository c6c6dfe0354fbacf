// Checks on a profile the tool reads or makes: what is probably a mistake but does not stop the
// profile from being used. Told on stderr as warnings; they never change the exit code.
#pragma once

#include "mapping/mapping_profile.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tv::cli {

// Keys of the stored form that no reader knows (ignored when read), each with the nearest
// known key of the same object.
std::vector<std::string> unknownKeyWarnings(const nlohmann::json &stored);

// An empty name, bank id or account id; a currency that is not an ISO 4217 code.
std::vector<std::string> valueWarnings(const mapping::MappingProfile &profile);

// The amounts of rename conditions that do not read as amounts with the profile's format
// ("0x10", "1e999999999", a million digits): such a condition never matches.
std::vector<std::string> amountConditionWarnings(const mapping::MappingProfile &profile);

// "warning: SOURCE: message" on stderr, one line each.
void printWarnings(std::string_view source, const std::vector<std::string> &warnings);

// The known text nearest to `text` (fewest single-letter edits, letter case ignored); the first
// of `known` on a tie. Empty when `known` is.
std::string nearest(std::string_view text, const std::vector<std::string> &known);

} // namespace tv::cli
