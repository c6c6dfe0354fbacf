// Under `profiles`: new, set, delete and rename.
#pragma once

#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

namespace tv::cli {

void addProfileEditCommands(CLI::App *profiles, Runner &run);

} // namespace tv::cli
