// A second opinion on a text that was read as Windows-1252 because it is not UTF-8: ICU's charset
// detector, asked about the first 64 KiB.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tv::import {

// The name of the encoding the detector prefers when that is neither a Western single-byte
// encoding nor Unicode and it is fairly sure ("windows-1250", "windows-1251", "KOI8-R"…); empty
// otherwise. The detector judges by letter statistics: short texts rarely get an answer.
std::string likelyOtherEncoding(std::string_view bytes);

// "UTF-16LE" or "UTF-16BE" for a text without byte-order mark that reads as UTF-16: in the first
// 64 KiB at least half the bytes on one side of each pair are zero (the high bytes of Latin
// letters, digits and punctuation) and few on the other side. Nothing otherwise, and for a text
// that starts with a byte-order mark (read by its mark). No zero byte at all is the quick answer.
std::optional<std::string_view> unmarkedUtf16(std::string_view bytes);

} // namespace tv::import
