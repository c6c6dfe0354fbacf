/*
 * Decodes text that is mostly UTF-8 in two passes over the same alternation of valid runs and
 * single stray bytes. The first pass only counts and decides whether the text qualifies; the
 * second builds the output, replacing each stray byte.
 */
#include "import/stray_bytes.h"

#include "import/csv_reader.h"
#include "import/csv_splitter.h"

#include <algorithm>

namespace tv::import {

std::optional<MostlyUtf8> decodeMostlyUtf8(std::string_view bytes) {
    std::size_t multiByte = 0, stray = 0, first = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t run = csv::utf8Prefix(bytes.substr(at));
        // In valid UTF-8 every byte from 0xC0 up starts a character of several bytes.
        multiByte += static_cast<std::size_t>(std::count_if(
            bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + run),
            [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }));
        at += run;
        if (at == bytes.size()) break;
        if (stray++ == 0) first = at;
        ++at;
    }
    // Strays may equal the multi-byte characters but not outnumber them: 4 against 4 passes, 3
    // against 4 does not.
    if (multiByte == 0 || multiByte < stray) return std::nullopt;

    MostlyUtf8 out;
    out.stray.count = stray;
    out.stray.firstOffset = first;
    out.stray.firstLine = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(first), '\n'));
    // A Windows-1252 character takes at most three bytes in UTF-8, so each stray byte adds at most
    // two.
    out.text.reserve(bytes.size() + 2 * stray + csv::kSlackBytes);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t run = csv::utf8Prefix(bytes.substr(at));
        out.text.append(bytes.substr(at, run));
        at += run;
        if (at == bytes.size()) break;
        out.text.append(csv::windows1252Character(static_cast<unsigned char>(bytes[at])));
        ++at;
    }
    return out;
}

} // namespace tv::import
