/*
 * Checks currency codes against ICU's list, loaded on the first lookup and kept for the rest of
 * the process. The lenient function trims and capitalises what was typed, then hands it to the
 * strict one.
 */
#include "base/currency_code.h"

#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include <algorithm>
#include <set>

namespace tv::base {

namespace {

const std::set<std::string, std::less<>> &isoCodes() {
    static const std::set<std::string, std::less<>> codes = [] {
        std::set<std::string, std::less<>> found;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration *all = ucurr_openISOCurrencies(UCURR_ALL, &status);
        // On failure the empty set is what stays cached, so every code is refused from then on.
        if (U_FAILURE(status)) return found;
        int32_t length = 0;
        while (const char *code = uenum_next(all, &length, &status)) {
            if (U_FAILURE(status)) break;
            found.emplace(code, static_cast<std::size_t>(length));
        }
        uenum_close(all);
        return found;
    }();
    return codes;
}

} // namespace

bool isIsoCurrencyCode(std::string_view code) {
    const bool threeCapitals =
        code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return threeCapitals && isoCodes().count(code) != 0;
}

std::optional<std::string> isoCurrencyCode(std::string_view typed) {
    const auto first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    // "  usd " has first 2 and last 4, so 3 characters remain.
    typed = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
    std::string code(typed);
    // Only ASCII letters change, so the locale has no say.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (!isIsoCurrencyCode(code)) return std::nullopt;
    return code;
}

} // namespace tv::base
