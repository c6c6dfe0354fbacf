// Reading a CSV file's bytes and decoding them to UTF-8: the file read in pieces and checked for
// UTF-8 as they arrive, other texts decoded from a single-byte code page.
#pragma once

#include "import/csv_importer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tv::import::csv {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct FileBytes {
    std::string bytes;
    bool utf8 = false; // checked: the bytes are strict UTF-8
};

// Reads every byte of a regular file. Directories, FIFOs and devices are refused: opening a FIFO
// waits for a writer forever and /dev/zero never ends. O_NONBLOCK keeps open() from waiting;
// regular files ignore it. The buffer is sized once and filled in pieces small enough to stay in
// the cache, each zeroed (std::string cannot grow without it), read into and checked for UTF-8
// before the next: one pass over memory instead of three.
// Files of kMaxTextBytes or more are refused. The buffer keeps room for the splitter's slack.
std::optional<FileBytes> readWholeFile(const std::filesystem::path &file);

// The length of the longest prefix of text made of whole, valid (strict) UTF-8 characters.
std::size_t utf8Prefix(std::string_view text);
// The byte's character in Windows-1252, as UTF-8 (ISO-8859-1's where ICU maps none).
std::string_view windows1252Character(unsigned char byte);

} // namespace tv::import::csv
