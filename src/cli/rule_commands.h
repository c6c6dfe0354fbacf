// Under `profiles`: rule add, list, remove and move, and cleanup add.
#pragma once

#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

namespace tv::cli {

void addRuleCommands(CLI::App *profiles, Runner &run);

} // namespace tv::cli
