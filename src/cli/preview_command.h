// The `preview` subcommand: the mapped rows and their diagnostics.
#pragma once

#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

namespace tv::cli {

void addPreviewCommand(CLI::App &app, Runner &run);

} // namespace tv::cli
