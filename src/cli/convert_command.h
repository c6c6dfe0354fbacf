// The `convert` subcommand: the file written as a QFX statement.
#pragma once

#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

namespace tv::cli {

void addConvertCommand(CLI::App &app, Runner &run);

} // namespace tv::cli
