#include "base/text.h"
#include "mapping/header_detection.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <locale.h>

namespace tv::mapping {

namespace {

// A number is what a C-locale strtod consumes completely ("1,234.50" once commas are removed,
// "1e3", "inf"), not beginning with white space. strtod_l keeps the process locale out of it.
bool isNumber(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c != ',') digits.push_back(c);
    if (digits.empty() || std::isspace(static_cast<unsigned char>(digits.front()))) return false;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    char *end = nullptr;
    strtod_l(digits.c_str(), &end, cLocale);
    return end != digits.c_str() && end == digits.c_str() + digits.size();
}

bool hasLetter(std::string_view text) {
    const auto *s = reinterpret_cast<const std::uint8_t *>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) continue;
        const auto mask = U_GET_GC_MASK(c);
        if (mask & (U_GC_L_MASK | U_GC_M_MASK)) return true;
    }
    return false;
}

} // namespace

// Cheapest test first; characters are only counted when the bytes could exceed 40 of them.
bool isLabelLike(std::string_view trimmed) {
    if (!hasLetter(trimmed) || isNumber(trimmed)) return false;
    return trimmed.size() <= 40 || base::characterCount(trimmed) <= 40;
}

std::size_t detectHeaderRow(import::RowRange rows) {
    for (std::size_t h = 0; h + 1 < rows.size(); ++h) {
        const import::RowView row = rows[h];
        std::size_t kept = 0;
        std::size_t labels = 0;
        for (std::string_view cell : row) {
            const std::string_view trimmed = base::trim(cell);
            if (trimmed.empty()) continue;
            ++kept;
            if (isLabelLike(trimmed)) ++labels;
        }
        // labels / kept >= 0.6, in integers
        if (kept >= 2 && labels * 5 >= kept * 3) return h;
    }
    return 0;
}

} // namespace tv::mapping
