// ISO 4217 currency codes, as ICU knows them (current and withdrawn ones).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tv::base {

// Three capital letters that ICU lists as an ISO 4217 code ("USD", "EUR", "XXX").
bool isIsoCurrencyCode(std::string_view code);

// The code as typed, trimmed and in capitals ("usd " -> "USD"), when that is an ISO 4217 code.
std::optional<std::string> isoCurrencyCode(std::string_view typed);

} // namespace tv::base
