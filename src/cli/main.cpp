// colvaro-cli: the window's conversion from a terminal or a script. Every command drives the same
// conversion flow as the window, read-only except `profiles import`.
#include "cli/cli_common.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char **argv) {
    using namespace tv::cli;
    CLI::App app{"Colvaro: convert bank exports (CSV, XLSX) into QFX statement files.\n"
                 "Saved profiles and remembered state are read from the same folder as the window "
                 "($XDG_DATA_HOME/Tallyvane, or ~/.local/share/Tallyvane); only `profiles import` "
                 "writes there. SOURCE_DATE_EPOCH fixes the current time (DTSERVER, two-digit "
                 "years).\nExit codes: 0 success, 1 a file could not be read or written, 2 usage "
                 "error, 3 export refused.",
                 "colvaro-cli"};
    app.set_version_flag("--version", "colvaro-cli " COLVARO_VERSION, "Print the version and exit");
    app.require_subcommand(1);
    Runner run;
    addGridCommand(app, run);
    addPreviewCommand(app, run);
    addConvertCommand(app, run);
    addProfilesCommand(app, run);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        (void)app.exit(e);
        return exitUsage;
    }
    try {
        return run ? run() : exitUsage;
    } catch (const CommandError &e) {
        std::fflush(stdout);
        std::cerr << e.message << '\n';
        return e.exitCode;
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::cerr << "Unexpected failure: " << e.what() << '\n';
        return exitFileError;
    }
}
