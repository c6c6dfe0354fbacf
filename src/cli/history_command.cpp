/*
 * Lists and forgets the exports recorded in the history database. While the command line is
 * parsed, the callbacks only store a closure in the shared Runner; the work happens when that
 * closure is run, against the process-wide session. A profile name, where one is given, is
 * resolved to its id before the history is opened, because entries are kept by id. A missing
 * history file counts as a history without entries. Failures leave as CommandError, which carries
 * the exit code.
 */
#include "cli/history_command.h"

#include "store/export_history.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>

namespace tv::cli {

namespace {

struct HistoryOptions {
    std::string profile;
    std::string before;
};

// Throws when there is no support folder rather than choosing another place, so callers always get
// a usable path.
std::filesystem::path historyFile(const FlowSession &session) {
    if (!session.supportFolder)
        throw CommandError{exitFileError, "No export history: no home folder (set HOME or XDG_DATA_HOME)."};
    return *session.supportFolder / store::ExportHistory::fileName;
}

// Opened when it exists; nothing when no export was ever recorded. A set-aside history is told.
std::unique_ptr<store::ExportHistory> openHistory(FlowSession &session) {
    const auto file = historyFile(session);
    std::error_code ec;
    // The error_code overload answers false instead of throwing when the path cannot be examined,
    // so that case ends like a missing history.
    if (!std::filesystem::exists(file, ec)) return nullptr;
    auto opened = store::ExportHistory::open(file, session.clock.now());
    // The problem and the history are tested apart: a problem that still comes with a history is
    // only told and the command goes on, while no history at all ends it.
    if (opened.problem) std::cerr << forTerminal(*opened.problem) << '\n';
    if (!opened.history) throw CommandError{exitFileError, "Could not open the export history " + file.string() + "."};
    return std::move(opened.history);
}

// Gives a reference, not a copy, so it is good only while the flow's profile list stays as it is.
const mapping::MappingProfile &profileNamed(FlowSession &session, const std::string &name) {
    const auto *profile = findProfileByName(session.flow->profiles(), name);
    if (profile == nullptr)
        throw CommandError{exitUsage, "No saved profile is named \u201C" + name +
                                          "\u201D (colvaro-cli profiles list shows them)."};
    return *profile;
}

std::string isoTime(std::chrono::sys_seconds at) {
    // floor rounds toward the past, so a time before 1970 still lands on its own day and the
    // remainder is never negative. Seconds are dropped: 13:07:59 prints as 13:07.
    const auto day = std::chrono::floor<std::chrono::days>(at);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss time{at - day};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
    return text;
}

// "2027-01-05": midnight UTC of that day.
std::optional<std::chrono::sys_seconds> isoDate(const std::string &text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The trailing %c catches leftovers, so exactly three conversions means nothing follows the
    // day. "2027-1-005" has ten characters but reads as 2027, 1, 00 and a tail of '5', which makes
    // four, and is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    // The scan accepts numbers that are no date, such as 2027-02-30; ok() turns those away.
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_seconds(std::chrono::sys_days(ymd));
}

int list(const HistoryOptions &options) {
    FlowSession &session = processSession();
    std::optional<std::string> id;
    // An unknown name throws here, before the history is opened. Without --profile the id stays
    // unset and no profile filter is passed.
    if (!options.profile.empty()) id = profileNamed(session, options.profile).id.toString();
    const auto history = openHistory(session);
    std::vector<store::ExportEntry> entries;
    if (history) {
        auto found = history->exports(id);
        if (!found) throw CommandError{exitFileError, "Could not read " + history->file().string() + ": " + found.error()};
        entries = std::move(*found);
    }
    // A missing history file and a history without matches both end here. The message goes to
    // standard error, so a script reading standard output gets nothing, and the exit code is still
    // success.
    if (entries.empty()) {
        std::cerr << "No exports recorded" << (options.profile.empty() ? "" : " for \u201C" + shown(options.profile) + "\u201D")
                  << ".\n";
        return exitSuccess;
    }
    std::map<std::string, std::string> names;
    for (const auto &p : session.flow->profiles()) names.emplace(p.id.toString(), p.name);
    for (const auto &e : entries) {
        // A profile deleted since the export has no name any more; its id is shown instead, so the
        // entry is still listed.
        const auto name = names.find(e.profileID);
        std::cout << isoTime(e.exportedAt) << '\t' << shown(name != names.end() ? name->second : e.profileID) << '\t'
                  << e.count << (e.count == 1 ? " transaction" : " transactions") << '\t' << shown(e.file) << '\n';
    }
    return exitSuccess;
}

int forget(const HistoryOptions &options) {
    FlowSession &session = processSession();
    const auto &profile = profileNamed(session, options.profile);
    std::optional<std::chrono::sys_seconds> before;
    if (!options.before.empty()) {
        // The date is checked before the history is opened, so a mistyped one cannot lead to
        // anything being forgotten.
        before = isoDate(options.before);
        if (!before) throw CommandError{exitUsage, "--before takes a date as 2027-01-31, not \u201C" + options.before + "\u201D."};
    }
    const auto history = openHistory(session);
    // Stays 0 when there is no history file, and the command then reports "Forgot 0 exports" as a
    // success.
    std::size_t gone = 0;
    if (history) {
        auto forgotten = history->forget(profile.id.toString(), before);
        if (!forgotten)
            throw CommandError{exitFileError, "Could not change " + history->file().string() + ": " + forgotten.error()};
        gone = *forgotten;
    }
    std::cout << "Forgot " << gone << (gone == 1 ? " export" : " exports") << " of \u201C" << shown(profile.name)
              << "\u201D" << (before ? " before " + options.before : std::string()) << ".\n";
    return exitSuccess;
}

} // namespace

void addHistoryCommand(CLI::App &app, Runner &run) {
    auto *history = app.add_subcommand("history", "List or forget recorded exports (the export history)");
    history->footer("Every convert records what it wrote in export_history.sqlite beside the saved profiles: "
                    "when, which file, and per transaction its FITID, day, amount and a key of its source row. "
                    "Rows recorded are left out of later exports. See docs/export-history.md.");
    history->require_subcommand(1);

    auto listOptions = std::make_shared<HistoryOptions>();
    auto *listCommand = history->add_subcommand("list", "List exports: date (UTC), profile, count, file");
    listCommand->add_option("--profile", listOptions->profile, "Only this saved profile's exports");
    // CLI11 fills the options after this function has returned, so the closures share ownership of
    // them. The Runner is held by reference and must outlive the parse.
    listCommand->callback([&run, listOptions] { run = [listOptions] { return list(*listOptions); }; });

    auto forgetOptions = std::make_shared<HistoryOptions>();
    auto *forgetCommand =
        history->add_subcommand("forget", "Remove a profile's recorded exports, so their rows count as new");
    // Being required, the name is present whenever forget runs; list, in contrast, has to handle
    // its absence.
    forgetCommand->add_option("--profile", forgetOptions->profile, "The saved profile")->required();
    forgetCommand->add_option("--before", forgetOptions->before,
                              "Only exports made before this day (YYYY-MM-DD, UTC)");
    forgetCommand->callback([&run, forgetOptions] { run = [forgetOptions] { return forget(*forgetOptions); }; });
}

} // namespace tv::cli
