// Whole-file reads and atomic whole-file writes. Failures come back as the system's error text
// ("Permission denied"); nothing throws.
#pragma once

#include "base/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tv::base {

// Writes a temporary file beside the target (mode 0644, or the target's mode when it exists),
// syncs it and renames it over the target, so a reader sees either the old or the new content.
// On failure the temporary file is removed and the target is left as it was.
[[nodiscard]] Result<void, std::string> writeFileAtomically(const std::filesystem::path &target,
                                                            std::string_view bytes);

// The whole content of a regular file. Directories, devices and pipes are refused: reading
// /dev/zero or a FIFO would never end.
[[nodiscard]] Result<std::string, std::string> readWholeFile(const std::filesystem::path &file);

} // namespace tv::base
