// A UTF-8 text with a few bytes that are not UTF-8: a row pasted from a Windows-1252 file, a
// character cut in two. Reading the whole file as Windows-1252 would turn every one of its UTF-8
// letters into two or three wrong ones ("café" into "cafÃ©"); read this way, its UTF-8 stays
// whole and only the stray bytes are read as Windows-1252, where they most likely come from.
#pragma once

#include "import/sheet_grid.h"

#include <optional>
#include <string>
#include <string_view>

namespace tv::import {

struct MostlyUtf8 {
    std::string text; // UTF-8, with room for the splitter's slack
    StrayBytes stray;
};

// The text, when the bytes hold at least one UTF-8 character of several bytes and no fewer of
// them than stray bytes; nothing otherwise (a text in a single-byte code page has few or no
// byte sequences that happen to be UTF-8). Call only for bytes that are not strict UTF-8.
std::optional<MostlyUtf8> decodeMostlyUtf8(std::string_view bytes);

} // namespace tv::import
