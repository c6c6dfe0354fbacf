// The JSON form of one mapping profile, as kept in the profile file.
//
// Column-index maps are objects whose member names are decimal integers; maps keyed by field are
// arrays alternating field code and value. Decoding is strict: any missing required member or
// member of the wrong shape makes the whole profile unreadable, except "columnTransforms", which
// is read tolerantly (older files stored one table for all fields, and a damaged member is
// dropped rather than losing the profile). Nothing here throws.
#pragma once

#include "base/result.h"
#include "mapping/mapping_profile.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tv::mapping {

struct ProfileDecodeError {
    std::string reason; // which member was wrong, for logs and tests
    friend bool operator==(const ProfileDecodeError &, const ProfileDecodeError &) = default;
};

nlohmann::json encodeProfile(const MappingProfile &profile);
[[nodiscard]] Result<MappingProfile, ProfileDecodeError> decodeProfile(const nlohmann::json &json);

// The "amountFormat" member: every option written (decimalMark null when unset).
nlohmann::json encodeAmountFormat(const AmountFormat &format);
// The "dateFormat" member: order (null when unset), pattern and locale.
nlohmann::json encodeDateFormat(const DateFormat &format);

nlohmann::json encodeAccountSettings(const AccountSettings &settings);
// All four members required; the account type code must match exactly.
[[nodiscard]] Result<AccountSettings, ProfileDecodeError>
decodeAccountSettings(const nlohmann::json &json);

// A column index written as a member name: an optional '-' and ASCII digits only, within the
// range of int. No '+', no white space, no fraction or exponent.
std::optional<int> parseColumnIndexName(std::string_view name);
// A JSON number holding an integral value within the range of int (2 and 2.0, not 2.5).
std::optional<int> intFromJson(const nlohmann::json &json);

} // namespace tv::mapping
