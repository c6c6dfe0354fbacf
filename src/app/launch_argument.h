// The file named on the command line: what the desktop passes when the user opens a bank export
// with Colvaro from the file manager.
#pragma once

#include <QString>

#include <filesystem>

namespace tv::app {

// A file path as given, or the local file of a file:// URL (some file managers pass URLs, with
// spaces and non-ASCII letters percent-encoded). Any other URL has no local file: empty path.
std::filesystem::path fileFromLaunchArgument(const QString &argument);

} // namespace tv::app
