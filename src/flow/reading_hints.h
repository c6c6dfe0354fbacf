// What the preview says about how a file's text was read: a Windows-1252 text that looks written
// in another code page, a UTF-8 text with a few bytes that are not, a UTF-16 text without a
// byte-order mark. Each hint is a code and its message.
#pragma once

#include "import/sheet_grid.h"

#include <string>
#include <utility>
#include <vector>

namespace tv::flow {

// ("encodingLooksWrong" | "bytesNotUtf8" | "unmarkedUtf16", message), in that order.
std::vector<std::pair<std::string, std::string>> readingHints(const import::ReadingNotes &notes);

} // namespace tv::flow
