// The `profiles` subcommand and the commands under it.
#pragma once

#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

namespace tv::cli {

void addProfilesCommand(CLI::App &app, Runner &run);

} // namespace tv::cli
