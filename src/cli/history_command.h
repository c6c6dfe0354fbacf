// `history list [--profile NAME]` and `history forget --profile NAME [--before DATE]`: the export
// history as a terminal sees it.
#pragma once

#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

namespace tv::cli {

void addHistoryCommand(CLI::App &app, Runner &run);

} // namespace tv::cli
