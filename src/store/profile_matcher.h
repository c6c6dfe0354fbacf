// Finds a profile's account identifiers in the cells of an opened sheet, judges whether a file
// belongs to the chosen profile, and proposes card numbers found in a file as new identifiers.
//
// Every cell of the sheet counts, header rows included, row by row and left to right; row and
// column positions play no part. Neither identifiers nor cells are trimmed or normalised.
//
// Identifier search folds letter case only (Unicode full case folding; Turkish and Azerbaijani
// locales keep dotted and dotless i apart). The locale is a parameter rather than read from the
// process so that results do not change with the environment a test or tool runs in.
//
// Pure functions: nothing is kept between calls and nothing fails. Built for million-row files:
// ASCII cells are searched without ICU, without allocation and with all identifiers in one pass.
#pragma once

#include "import/sheet_grid.h"
#include "mapping/mapping_profile.h"
#include "store/verdict.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::store {

namespace ProfileMatcher {

using Verdict = store::Verdict;
using Rows = std::vector<std::vector<std::string>>;

// `locale` is an ICU or BCP 47 locale id ("en_US", "tr-TR"); only its language matters.
bool contains(std::string_view cell, std::string_view identifier, std::string_view locale);

// The profile's non-empty identifiers, in stored order and form, that occur in at least one cell.
std::vector<std::string> matchedIdentifiers(const mapping::MappingProfile &profile, import::RowRange rows,
                                            std::string_view locale);
std::vector<std::string> matchedIdentifiers(const mapping::MappingProfile &profile,
                                            const import::SheetGrid &grid, std::string_view locale);
std::vector<std::string> matchedIdentifiers(const mapping::MappingProfile &profile, const Rows &rows,
                                            std::string_view locale);

// The only profile with at least one matched identifier; nothing when none or several match.
std::optional<mapping::MappingProfile> detectProfile(import::RowRange rows,
                                                     const std::vector<mapping::MappingProfile> &profiles,
                                                     std::string_view locale);
std::optional<mapping::MappingProfile> detectProfile(const import::SheetGrid &grid,
                                                     const std::vector<mapping::MappingProfile> &profiles,
                                                     std::string_view locale);
std::optional<mapping::MappingProfile> detectProfile(const Rows &rows,
                                                     const std::vector<mapping::MappingProfile> &profiles,
                                                     std::string_view locale);

// Conflict (an identifier of another profile that the chosen one does not list itself), then
// confirmed, then missing, then unverified. `chosen` may be null; the profile in `profiles` with
// the chosen profile's id never conflicts, whatever identifiers its saved copy lists.
Verdict verdict(import::RowRange rows, const mapping::MappingProfile *chosen,
                const std::vector<mapping::MappingProfile> &profiles, std::string_view locale);
Verdict verdict(const import::SheetGrid &grid, const mapping::MappingProfile *chosen,
                const std::vector<mapping::MappingProfile> &profiles, std::string_view locale);
Verdict verdict(const Rows &rows, const mapping::MappingProfile *chosen,
                const std::vector<mapping::MappingProfile> &profiles, std::string_view locale);

// Runs of exactly sixteen decimal digits (any Unicode decimal digit, as ICU's \d) not touching
// another digit, kept when they pass the Luhn test; distinct numbers by occurrence count, highest
// first, then in ascending text order.
std::vector<std::string> cardNumberSuggestions(import::RowRange rows);
std::vector<std::string> cardNumberSuggestions(const import::SheetGrid &grid);
std::vector<std::string> cardNumberSuggestions(const Rows &rows);

// The same answer computed the plain way, with "(?<!\d)\d{16}(?!\d)" run on every cell. Kept as
// the reference the fast scan is checked against; too slow for whole files.
std::vector<std::string> cardNumberSuggestionsByRegex(const Rows &rows);

// Non-empty, decimal digits only, Luhn sum divisible by 10.
bool isLuhnValid(std::string_view text);

// Five or more user-perceived characters: "…" and the last four; shorter texts whole.
std::string maskedIdentifier(std::string_view text);

} // namespace ProfileMatcher

} // namespace tv::store
