// colvaro-cli: the window's conversion from a terminal or a script. Every command drives the same
// conversion flow as the window; only the profiles commands that make, change, import or delete
// profiles write, and they save as the window saves.
#include "cli/cli_common.h"
#include "cli/convert_command.h"
#include "cli/grid_command.h"
#include "cli/history_command.h"
#include "cli/preview_command.h"
#include "cli/profiles_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#ifndef COLVARO_VERSION
// Used when the build defines no version. It has to be a string literal, because the version flag
// joins it to the program name at compile time.
#define COLVARO_VERSION "0"
#endif

namespace {

// A word where a command is expected that names none: said as such, with the commands there are
// (CLI11 would call it an unexpected argument). Empty when every command word is known.
std::string unknownCommand(CLI::App &app, int argc, char **argv) {
    // Goes down one level for each word that names a subcommand. For "history lst" it steps from
    // the app to history, finds no "lst" there and lists the commands of history.
    CLI::App *current = &app;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        // From the first option on, a word may be an option's value, so the rest is left to the
        // parser.
        if (word[0] == '-') return {};
        // The filter that accepts everything is needed: without one, CLI11 returns only the
        // subcommands already parsed, and nothing has been parsed yet.
        const auto subcommands = current->get_subcommands([](CLI::App *) { return true; });
        // A command without subcommands has been reached, so the remaining words are its own
        // arguments, such as a file name.
        if (subcommands.empty()) return {};
        CLI::App *next = nullptr;
        std::string names;
        for (CLI::App *sub : subcommands) {
            if (sub->get_name() == word) next = sub;
            names += (names.empty() ? "" : ", ") + sub->get_name();
        }
        if (next == nullptr) {
            // Builds the words to type before --help: empty at the top level, " history" one level
            // down, and the parent's name in front when the command is nested deeper.
            std::string path = current == &app ? "" : " " + current->get_name();
            if (current->get_parent() != nullptr && current->get_parent() != &app)
                path = " " + current->get_parent()->get_name() + path;
            return "Unknown command \u201C" + std::string(word) + "\u201D. The commands of colvaro-cli" + path +
                   " are: " + names + " (colvaro-cli" + path + " --help tells what they do).";
        }
        current = next;
    }
    return {};
}

} // namespace

int main(int argc, char **argv) {
    using namespace tv::cli;
    CLI::App app{"Colvaro: convert bank exports (CSV, XLSX) into QFX statement files.\n"
                 "Saved profiles and remembered state are read from the same folder as the window "
                 "($XDG_DATA_HOME/Tallyvane, or ~/.local/share/Tallyvane). Only the profiles commands "
                 "new, set, delete, rename, import, rule and cleanup write there, saving as the window "
                 "does; convert records each export in the export history there, and history forget removes "
                 "entries. SOURCE_DATE_EPOCH fixes the current time (DTSERVER, two-digit years).\n"
                 "Exit codes: 0 success, 1 a file could not be read or written, 2 usage error, 3 export "
                 "refused.",
                 "colvaro-cli"};
    app.set_version_flag("--version", "colvaro-cli " COLVARO_VERSION, "Print the version and exit");
    app.footer("Start with: colvaro-cli preview FILE --guess (the mapping proposed from the file itself, and how sure "
               "each choice is; docs/first-open.md), then colvaro-cli profiles new NAME --from FILE --guess (or "
               "--date COLUMN --amount COLUMN --payee COLUMN), colvaro-cli preview FILE --profile NAME and "
               "colvaro-cli convert FILE --profile NAME -o OUT.qfx.\n"
               "Each command has its own --help. The profile settings: colvaro-cli profiles set --help; the "
               "stored form: docs/profile-format.md.");
    app.require_subcommand(1);
    // The command callbacks keep a reference to this, so it has to live until parsing and running
    // are both over.
    Runner run;
    addGridCommand(app, run);
    addPreviewCommand(app, run);
    addConvertCommand(app, run);
    addProfilesCommand(app, run);
    addHistoryCommand(app, run);

    // Has to come after the commands are added, since it looks them up, and before the parse, so
    // that its message replaces the parser's.
    if (const std::string unknown = unknownCommand(app, argc, argv); !unknown.empty()) {
        std::cerr << forTerminal(unknown) << '\n';
        return exitUsage;
    }
    try {
        // Help and version requests are thrown as types derived from ParseError. Their handlers
        // must stay ahead of the general one, or --help would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        (void)app.exit(e);
        // CLI11 has printed its message by now; its own code is dropped so that every parse error
        // gives the one documented usage code.
        return exitUsage;
    }
    try {
        return run ? run() : exitUsage;
    } catch (const CommandError &e) {
        // Pushes out buffered output first, so that the error message comes after what the command
        // had already written.
        std::fflush(stdout);
        std::cerr << forTerminal(e.message) << '\n';
        return e.exitCode;
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::cerr << "Unexpected failure: " << forTerminal(e.what()) << '\n';
        return exitFileError;
    }
}
