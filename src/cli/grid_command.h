// The `grid` subcommand: the file's cells as they were read.
#pragma once

#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

namespace tv::cli {

void addGridCommand(CLI::App &app, Runner &run);

} // namespace tv::cli
