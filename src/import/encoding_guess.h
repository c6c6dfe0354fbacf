// A second opinion on a text that was read as Windows-1252 because it is not UTF-8: ICU's charset
// detector, asked about the first 64 KiB.
#pragma once

#include <string>
#include <string_view>

namespace tv::import {

// The name of the encoding the detector prefers when that is neither a Western single-byte
// encoding nor Unicode and it is fairly sure ("windows-1250", "windows-1251", "KOI8-R"…); empty
// otherwise. The detector judges by letter statistics: short texts rarely get an answer.
std::string likelyOtherEncoding(std::string_view bytes);

} // namespace tv::import
