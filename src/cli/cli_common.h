// What the commands of colvaro-cli share: exit codes, the flow's services for a terminal, the
// options that choose a profile, the header row and exclusions, and a buffered JSON writer.
#pragma once

#include "base/clock.h"
#include "cli/one_time_conversion.h"
#include "flow/conversion_flow.h"
#include "flow/services.h"
#include "mapping/mapping_profile.h"
#include "mapping/proposal.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tv::cli {

enum ExitCode : int {
    exitSuccess = 0,
    exitFileError = 1,   // the input could not be read, or the output not written
    exitUsage = 2,       // bad options, unknown profile, row numbers not in the preview
    exitRefused = 3,     // export refused: error rows, or an unconfirmed account without --yes
};

// A failure that ends the command with an exit code and a message on stderr.
struct CommandError {
    int exitCode;
    std::string message;
};

// ICU locale id from LC_ALL, LC_TIME or LANG (the first one set), without its encoding and
// modifier ("de_DE.UTF-8@euro" -> "de_DE"); "C", "POSIX" or none -> "en_US_POSIX".
std::string userLocale();

// Answers for a terminal: edits may always be dropped (nothing is ever saved), and the save panel
// is the -o path.
class TerminalQuestions final : public flow::FlowQuestions {
public:
    bool confirmDiscardingChanges() override { return true; }
    std::optional<flow::ExportDestination> chooseExportDestination(const std::string &) override {
        return destination;
    }
    std::optional<flow::ExportDestination> destination;
};

// Opens files with xdg-open, started directly (no shell) with the path as one argument.
class XdgDesktop final : public flow::DesktopServices {
public:
    bool openInRegisteredApplication(const std::filesystem::path &file) override;
};

// One flow on the user's data folder, read-only, with one clock for every reading of the time.
struct FlowSession {
    FlowSession();
    base::SystemClock clock; // honours SOURCE_DATE_EPOCH
    TerminalQuestions questions;
    XdgDesktop desktop;
    OneTimeConversion conversion;
    std::optional<std::filesystem::path> supportFolder;
    std::unique_ptr<flow::ConversionFlowViewModel> flow;
    // The open switched to another profile whose identifiers the file holds, and the profile the
    // command named was chosen again: the flow's notice speaks of a switch that did not hold.
    bool profileSwitchTakenBack = false;
};

// Throws CommandError (exit 1) naming the profile file when the saved profiles cannot be read:
// a damaged file is not an empty list to a command that lists or uses saved profiles.
void requireReadableProfiles(const FlowSession &session);

// The command's session, made on first use and never destroyed. A command runs once per process,
// and when it ends the system takes back a million-row grid and its mapped rows faster than
// freeing them piece by piece (0.07 to 0.1 s of a million-row conversion). Held by a pointer in
// static storage, so it stays reachable and leak checkers do not count it.
FlowSession &processSession();

// --profile NAME | --profile-file FILE.json, --header-row N, --exclude LIST.
struct OpenOptions {
    std::string file;
    std::string profileName;
    std::string profileFile;
    std::optional<std::size_t> headerRow;
    std::string excludeList;
    std::string sheet; // a workbook sheet's name or its number from 1
    bool noHeader = false;
    std::string encoding; // the profile's text encoding for this run
    std::string qfxText;  // the profile's QFX text form for this run
    bool guess = false;   // the mapping proposed from the file itself, unsaved

    void addTo(CLI::App &command);
};

// The sheet `--sheet` names (its name, exact or ignoring case, or its number from 1). Throws
// CommandError (usage) naming the file's sheets when there is none.
std::size_t sheetChosen(const flow::ConversionFlowViewModel &flow, const std::string &sheet);

// Opens the file in the flow as the window would, then applies the options (see the commands'
// help for the order); the rows are mapped once, after the profile and header row are settled.
// A conversion that only writes the file gives the sheet up as it is mapped: the peak memory then
// holds the sheet or the mapped rows, not both. Throws CommandError.
// With --guess, the proposal the working profile was made from.
std::optional<mapping::Proposal> openWithOptions(FlowSession &session, const OpenOptions &options,
                                                 SheetAfterMapping after = SheetAfterMapping::keep);

// The saved profile with that name: an exact match first, otherwise the first whose name is equal
// ignoring case. Null when none.
const mapping::MappingProfile *findProfileByName(const std::vector<mapping::MappingProfile> &profiles,
                                                 std::string_view name);

// A profile in its stored JSON form, from a file. Throws CommandError (exit 1).
mapping::MappingProfile readProfileFile(const std::filesystem::path &file);

// The flow's "Could not read file: reason" (or export) with the file named after the colon: a
// terminal has no window title showing which file it was.
std::string namingFile(const std::string &message, const std::filesystem::path &file);

// Outside text inside a message (a file name, a cell, a profile's name): its control characters
// written visibly ("\x1B", "\n"), so that no escape sequence in it reaches the terminal.
std::string shown(std::string_view outsideText);
// A whole message for the terminal, its own lines kept: what every message on stderr goes through
// last, whatever outside text it carries.
std::string forTerminal(std::string_view message);

// The export check's verdict line and the preview's hints as the command line says them: where the
// window points to its Mapping tab, the `profiles set` that does the same.
std::string verdictText(const flow::ExportCheck &check);
std::string hintText(const flow::ConversionFlowViewModel::Hint &hint);
// A line of the export check about the file (ExportCheck::fileNotes) as the command line says it.
std::string fileNoteText(const qfx::FileNote &note);

// "3,7-9" -> {3, 7, 8, 9}. Nothing on malformed text (including 0 and reversed ranges).
std::optional<std::set<std::size_t>> parseRowList(std::string_view list);

// Buffered writing to stdout for large outputs; JSON strings through nlohmann (invalid UTF-8 is
// replaced, not thrown on).
class Output {
public:
    Output();
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    Output &raw(std::string_view text);
    Output &jsonString(std::string_view text);
    Output &jsonOptionalString(const std::optional<std::string> &text);
    Output &number(std::size_t value);
    // Flushes; throws CommandError (exit 1) if stdout could not be written.
    void finish();

private:
    void flushIfFull();
    std::string buffer_;
    bool failed_ = false;
};

// Each command adds its subcommand; when it is the one given, `run` is set to carry it out.
// A runner returns the exit code or throws CommandError.
using Runner = std::function<int()>;

} // namespace tv::cli
