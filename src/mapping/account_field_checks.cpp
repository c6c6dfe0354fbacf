#include "mapping/account_field_checks.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tv::mapping {

namespace {

// The OFX 1.02 lengths of the fields; the currency is held to an ISO 4217 code at
// export, so it needs no length of its own here.
std::optional<std::size_t> longestOf(AccountField field) {
    switch (field) {
    case AccountField::bankID: return 9;
    case AccountField::accountID: return 22;
    case AccountField::currency: return std::nullopt;
    }
    return std::nullopt;
}

bool isLineBreak(UChar32 c) { return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool isControl(UChar32 c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

AccountFieldProblem problem(AccountField field, std::string what) {
    return {field, std::string(accountFieldName(field)) + " " + what};
}

} // namespace

std::string_view accountFieldName(AccountField field) {
    switch (field) {
    case AccountField::bankID: return "the bank id (BANKID)";
    case AccountField::accountID: return "the account id (ACCTID)";
    case AccountField::currency: return "the currency (CURDEF)";
    }
    return "the account field";
}

std::optional<AccountFieldProblem> accountFieldProblem(AccountField field, std::string_view value) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < value.size();) {
        // ICU's macros index with int32_t: a window of at most four bytes keeps them in range.
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(value.size() - at, 4));
        std::int32_t i = 0;
        UChar32 c = 0;
        U8_NEXT(value.data() + at, i, window, c);
        at += static_cast<std::size_t>(i);
        ++characters;
        if (c < 0) return problem(field, "is not UTF-8 text");
        if (isLineBreak(c)) return problem(field, "holds a line break");
        if (isControl(c)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return problem(field, std::string("holds a control character (") + code + ")");
        }
        if (c == '<' || c == '>' || c == '&')
            return problem(field, std::string("holds \u201C") + static_cast<char>(c) +
                                      "\u201D, which a QFX file reads as markup (<, > and & are not allowed)");
    }
    if (const auto longest = longestOf(field); longest && characters > *longest)
        return problem(field, "has " + std::to_string(characters) + " characters; a QFX file takes at most " +
                                  std::to_string(*longest));
    return std::nullopt;
}

std::optional<AccountFieldProblem> accountSettingsProblem(const AccountSettings &settings) {
    for (const auto &[field, value] : {std::pair{AccountField::bankID, &settings.bankID},
                                       std::pair{AccountField::accountID, &settings.accountID},
                                       std::pair{AccountField::currency, &settings.currency}}) {
        // A card statement writes no BANKID: a bank id kept from before the card was chosen (the
        // window hides the field) holds nothing back.
        if (field == AccountField::bankID && isCreditCard(settings.accountType)) continue;
        if (auto found = accountFieldProblem(field, *value)) return found;
    }
    return std::nullopt;
}

} // namespace tv::mapping
