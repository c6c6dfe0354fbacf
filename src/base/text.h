// Unicode text helpers on UTF-8 std::string, backed by ICU. Invalid UTF-8 never crashes these
// helpers: bad sequences are treated as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv::base {

namespace detail {
std::string_view trimEnds(std::string_view text);
}

// White space and line breaks (the Unicode White_Space property) removed at both ends.
// Inline for the common cell that starts and ends with a printable ASCII character, which no
// White_Space character is: the mapper trims several cells of every row.
inline std::string_view trim(std::string_view text) {
    if (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        const auto last = static_cast<unsigned char>(text.back());
        if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
    }
    return detail::trimEnds(text);
}
// Empty after trimming.
bool isBlank(std::string_view text);

// Case-insensitive comparisons by Unicode full case folding ("STRASSE" equals "straße"); accents
// are not folded ("Café" differs from "CAFE"). Out of memory in ICU throws std::bad_alloc.
std::string foldCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
// The last n user-perceived characters (the whole text when it has n or fewer).
std::string_view lastCharacters(std::string_view text, std::size_t n);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or truncated sequences).
bool isValidUtf8(std::string_view bytes);

} // namespace tv::base
