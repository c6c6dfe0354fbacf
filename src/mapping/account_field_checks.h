// What the account fields of a profile may hold: they are written between the tags of the QFX
// header, where they must stay text. The OFX limits (BANKID up to 9 characters, ACCTID up to 22),
// no line breaks, no control characters and none of "<", ">" and "&", which a reader takes for
// markup. Asked wherever a field is set (the command line, a profile file, the window's fields)
// and again before an export, for profiles stored before these checks.
#pragma once

#include "mapping/mapping_profile.h"

#include <optional>
#include <string>
#include <string_view>

namespace tv::mapping {

enum class AccountField { bankID, accountID, currency };

// "the bank id (BANKID)", "the account id (ACCTID)", "the currency (CURDEF)".
std::string_view accountFieldName(AccountField field);

struct AccountFieldProblem {
    AccountField field;
    // Names the field, in small letters at the start, to follow "…: ": "the account id (ACCTID)
    // holds “<”, which a QFX file reads as markup".
    std::string message;
    friend bool operator==(const AccountFieldProblem &, const AccountFieldProblem &) = default;
};

// Why the value cannot be written as the field; nothing when it can. Empty is allowed.
std::optional<AccountFieldProblem> accountFieldProblem(AccountField field, std::string_view value);

// The first problem of the settings, in the order bank id, account id, currency; the bank id of a
// credit card, which its statement does not write, is not asked.
std::optional<AccountFieldProblem> accountSettingsProblem(const AccountSettings &settings);

} // namespace tv::mapping
