/*
 * Rewrites control characters in UTF-8 text, either to single spaces or to readable escapes. The
 * first way works byte by byte and lets malformed bytes through; the second decodes with ICU and
 * escapes those as well.
 */
#include "base/control_characters.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tv::base {

namespace {

// Negative values count as controls here, so callers must sort out malformed bytes first.
bool isControl(std::int32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The code point at `at` and its length in bytes; negative for bytes that are not UTF-8.
std::int32_t codePointAt(std::string_view text, std::size_t at, std::size_t &length) {
    // ICU's macros index with int32_t: a window of at most four bytes keeps them in range.
    const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4));
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(text.data() + at, i, window, c);
    length = static_cast<std::size_t>(i);
    return c;
}

} // namespace

std::string spaceForControlCharacters(std::string_view text) {
    if (!hasControlCharacters(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    // A run gives one space even at the start or end: CR LF TAB before "a" becomes " a".
    bool inRun = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        bool control = c < 0x20 || c == 0x7F;
        // C1 controls take two bytes, 0xC2 0x85 for example; both must go, or a stray continuation
        // byte would remain.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next < 0xA0) {
                control = true;
                length = 2;
            }
        }
        if (control) {
            if (!inRun) out += ' ';
            inRun = true;
        } else {
            out.append(text.substr(i, length));
            inRun = false;
        }
        i += length;
    }
    return out;
}

std::string visibleControlCharacters(std::string_view text, LineFeeds lineFeeds) {
    std::string out;
    out.reserve(text.size());
    char escape[12];
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A backslash is copied as it is, so the result cannot be turned back into the input
        // unambiguously.
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        std::size_t length = 1;
        const std::int32_t c = codePointAt(text, i, length);
        if (c < 0) {
            // Only one byte is consumed, whatever length ICU skipped, so each following byte is
            // tried afresh: 0xE2 0x82 "A" gives two escapes, then "A".
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            out += escape;
            i += 1;
            continue;
        }
        if (!isControl(c)) {
            out.append(text.substr(i, length));
        } else if (c == '\n') {
            out += lineFeeds == LineFeeds::keep ? "\n" : "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            std::snprintf(escape, sizeof escape, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        }
        i += length;
    }
    return out;
}

} // namespace tv::base
