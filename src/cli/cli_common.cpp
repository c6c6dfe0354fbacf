/*
 * Turns the options of a command into a prepared conversion flow, and what comes out of it into
 * terminal text. The options are bound to an OpenOptions, from which openWithOptions builds a
 * working profile, opens the file, settles sheet and header, has the rows mapped and last sets the
 * excluded ones, since those are found among the mapped rows. Failures on this path are thrown as
 * CommandError with an exit code and a finished message. Texts worded for the window get the
 * command line's advice in its place. Output gathers what goes to the standard output and reports
 * a failed write only from finish().
 */
#include "cli/cli_common.h"

#include "store/export_history.h"

#include "base/atomic_file.h"
#include "base/control_characters.h"
#include "base/text.h"
#include "cli/profile_checks.h"
#include "cli/profile_settings.h"
#include "flow/preview_summary.h"
#include "flow/proposal_session.h"
#include "mapping/account_field_checks.h"
#include "mapping/profile_json.h"
#include "mapping/work_limits.h"
#include "store/support_folder.h"
#include "store/verdict.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <thread>
#include <unordered_set>
#include <variant>

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the opener
// gets our environment.
extern char **environ;

namespace tv::cli {

namespace {

// Takes the whole text or nothing: "12a" stops at the "a", short of the end, and is refused.
// from_chars accepts no sign or leading space for an unsigned type, and a number too large for
// size_t comes back as an error, not a wrapped value.
std::optional<std::size_t> parseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Returns a view into the caller's text, so it lives no longer than that text does. Only spaces
// and tabs go; a text of nothing else comes back empty.
std::string_view trimASCII(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// More than any preview can show: a range like 1-999999999999 must not fill memory.
constexpr std::size_t maxListedRows = 10'000'000;

} // namespace

// The first variable that is set and not empty decides, in the order POSIX gives them: LC_ALL
// overrides LC_TIME, which overrides LANG. The later ones are not consulted, even when the first
// one names the plain "C" locale.
std::string userLocale() {
    for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char *value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string locale(value);
        // Cuts the character set and the modifier: "de_DE.UTF-8" becomes "de_DE". This has to come
        // before the comparison below, so that "C.UTF-8" is recognised as "C".
        locale = locale.substr(0, locale.find_first_of(".@"));
        if (locale.empty() || locale == "C" || locale == "POSIX") return "en_US_POSIX";
        return locale;
    }
    return "en_US_POSIX";
}

// True means that the opener was started, not that it could show the file: its exit status is not
// looked at here.
bool XdgDesktop::openInRegisteredApplication(const std::filesystem::path &file) {
    // An absolute path, so a file name starting with "-" is never taken for an option.
    std::error_code ec;
    const std::string path = std::filesystem::absolute(file, ec).string();
    if (ec) return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The opener may outlive us: it must not hold our output pipes open.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string program = "xdg-open";
    // posix_spawnp wants pointers to non-const characters though it does not change them, hence
    // the cast. The array must end with a null pointer, and both strings must live until the call
    // returns.
    std::vector<char *> argv{program.data(), const_cast<char *>(path.c_str()), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH. A failure comes back as the return value, so errno is not
    // read.
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0;
}

// Made on the first call and shared by every later one. The session is never deleted, so its
// destructor does not run at exit among those of other static objects.
FlowSession &processSession() {
    static FlowSession *const session = new FlowSession;
    return *session;
}

// The flow is given pointers, among them one to the session's own scheduler, so the session must
// stay at its address for as long as the flow is used. The thread count has a floor of one because
// hardware_concurrency may answer 0 when it cannot tell.
FlowSession::FlowSession() : supportFolder(store::defaultSupportFolder()) {
    flow::FlowServices services;
    services.questions = &questions;
    services.desktop = &desktop;
    services.clock = &clock;
    services.locale = userLocale();
    services.persistState = false;
    // Rows map independently and the output does not depend on the count: a conversion from a
    // terminal may use every core.
    services.mappingThreads = std::max(1u, std::thread::hardware_concurrency());
    // The options are applied before any row is looked at, so the file is mapped once.
    services.mappingScheduler = &conversion;
    // Rows exported before are recognised (and a conversion recorded) as in the window.
    if (supportFolder) services.exportHistoryFile = *supportFolder / store::ExportHistory::fileName;
    // Without a home folder there is nothing saved to read: a folder that cannot exist gives no
    // profiles and the default state.
    flow = std::make_unique<flow::ConversionFlowViewModel>(
        supportFolder.value_or(std::filesystem::path("/nonexistent/colvaro")), services);
}

// Loads the profiles once just to learn whether that works. Called before a name is looked up, so
// that a damaged store is reported as such and not as a name that does not exist. Without a
// support folder there is nothing to check.
void requireReadableProfiles(const FlowSession &session) {
    if (!session.supportFolder) return;
    const store::ProfileStore store(*session.supportFolder);
    if (auto current = store.loadCurrent(); !current)
        throw CommandError{exitFileError, "Could not read the saved profiles in " + shown(store.fileURL().string()) + ": " +
                                              current.error() + "."};
}

// CLI11 keeps references to the fields bound here, so this object must outlive the parsing of the
// command and not move before it. Only conflicts between the ways to choose a profile are declared
// here; whether --encoding or --qfx-text has a profile to act on is checked in openWithOptions.
void OpenOptions::addTo(CLI::App &command) {
    command.add_option("FILE", file, "The bank export: a .csv file, or a workbook (.xlsx)")->required();
    auto *name = command.add_option("--profile", profileName,
                                    "Use the saved profile with this name (letter case ignored)");
    auto *fromFile = command.add_option("--profile-file", profileFile,
                                        "Use the profile in this JSON file (one profile in the stored form) "
                                        "as an unsaved working profile");
    name->excludes(fromFile);
    fromFile->excludes(name);
    command.add_option("--header-row", headerRow,
                       "Use this row as the header row: zero-based, the preview's headerRowIndex")
        ->check(rowNumberCheck());
    command.add_option("--exclude", excludeList,
                       "Exclude these rows from the export: row numbers as the preview shows them "
                       "(sourceRow + 1), comma-separated, or ranges: 3,7-9");
    command.add_option("--encoding", encoding,
                       "Read the CSV file's text in this encoding (an ICU name: windows-1250, KOI8-R, "
                       "Shift_JIS…; the profile's encoding)");
    command.add_option("--qfx-text", qfxText,
                       "Write the QFX file's text as windows1252 (refused when a character does not fit), "
                       "utf8 or latin (what Windows-1252 cannot hold spelled in Latin letters; the "
                       "profile's qfxText)")
        ->check(CLI::IsMember({"windows1252", "utf8", "latin"}));
    command.add_flag("--no-header", noHeader,
                     "The file has no header row: every row is a transaction, the columns are named "
                     "\"Column 1\", \"Column 2\", … (the profile's noHeaderRow)");
    auto *guessFlag = command.add_flag(
        "--guess", guess,
        "No profile: propose the whole mapping from the file itself (header row, columns, amount and date "
        "formats, sign, currency, encoding) and use it without saving anything. --header-row, --no-header, "
        "--encoding and --sheet given beside it win over the proposal. Unsure choices are hints "
        "(docs/first-open.md)");
    guessFlag->excludes(name);
    guessFlag->excludes(fromFile);
    command.add_option("--sheet", sheet,
                       "The workbook sheet to use: its name or its number from 1 (default: the sheet the "
                       "profile names, else the first)");
}

// Returns a zero-based index. The name is tried before the number, so a sheet named "2" is found
// by that name even when it stands elsewhere in the workbook.
std::size_t sheetChosen(const flow::ConversionFlowViewModel &flow, const std::string &sheet) {
    if (const auto named = flow.sheetNamed(sheet)) return *named;
    const auto &grids = flow.sheetGrids();
    // Nothing but digits, and at most nine of them, so stoul can neither throw nor overflow. "3"
    // gives index 2; "0" falls through to the error that lists the sheets.
    if (!sheet.empty() && sheet.find_first_not_of("0123456789") == std::string::npos && sheet.size() < 10) {
        const std::size_t number = std::stoul(sheet);
        if (number >= 1 && number <= grids.size()) return number - 1;
    }
    std::string names;
    for (const auto &grid : grids) names += (names.empty() ? "" : ", ") + ("\u201C" + grid.sheetName() + "\u201D");
    throw CommandError{exitUsage, "--sheet " + sheet + ": the file has no such sheet (its sheets: " + names + ")"};
}

// Two passes, so that an exact name wins over an earlier one that differs only in case: with
// "Bank" and "bank" saved in that order, "bank" finds the second. The pointer refers into the
// given vector and holds only while that is unchanged; null when nothing matches.
const mapping::MappingProfile *findProfileByName(const std::vector<mapping::MappingProfile> &profiles,
                                                 std::string_view name) {
    for (const auto &profile : profiles)
        if (profile.name == name) return &profile;
    for (const auto &profile : profiles)
        if (base::equalsIgnoringCase(profile.name, name)) return &profile;
    return nullptr;
}

mapping::MappingProfile readProfileFile(const std::filesystem::path &file) {
    auto text = base::readWholeFile(file);
    const std::string name = shown(file.string());
    if (!text) throw CommandError{exitFileError, "Could not read file: " + name + ": " + text.error()};
    // With exceptions off, bad JSON gives a discarded value, which must be tested for before it is
    // decoded.
    const auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        throw CommandError{exitFileError, "Could not read file: " + name + " is not JSON"};
    auto profile = mapping::decodeProfile(json);
    if (!profile)
        throw CommandError{exitFileError, "Could not read file: " + name +
                                              " is not a mapping profile (" + profile.error().reason +
                                              "; docs/profile-format.md describes the form)"};
    // What would not stay text in the QFX file is refused here, before it is saved or used.
    if (const auto problem = mapping::accountSettingsProblem(profile->accountSettings))
        throw CommandError{exitUsage, "The profile in " + name + " cannot be used: " + problem->message + "."};
    if (const auto problem = mapping::profileOverLimits(*profile))
        throw CommandError{exitFileError, "Could not use " + name + ": " + *problem};
    // Reached only by a profile that passed all the checks above, so a refused file gives its
    // error alone. Unknown keys are looked for in the JSON itself, the other warnings in the
    // decoded profile.
    printWarnings(file.string(), unknownKeyWarnings(json));
    printWarnings(file.string(), valueWarnings(*profile));
    printWarnings(file.string(), amountConditionWarnings(*profile));
    return std::move(*profile);
}

// Puts the file after the first ": " of the message: "Cannot open: denied" with a.csv becomes
// "Cannot open: a.csv: denied". A message without one gets the file at its end.
std::string namingFile(const std::string &message, const std::filesystem::path &file) {
    const auto colon = message.find(": ");
    if (colon == std::string::npos) return message + ": " + shown(file.string());
    return message.substr(0, colon + 2) + shown(file.string()) + ": " + message.substr(colon + 2);
}

// For names and other outside text placed inside a message: a control character in a file name
// must not act on the terminal.
std::string shown(std::string_view outsideText) { return base::visibleControlCharacters(outsideText); }

// For a whole message, whose own line breaks have to stay.
std::string forTerminal(std::string_view message) {
    return base::visibleControlCharacters(message, base::LineFeeds::keep);
}

// Only the unverified verdict is reworded, because its advice has to name a command; the others
// read as in the window.
std::string verdictText(const flow::ExportCheck &check) {
    if (std::holds_alternative<store::VerdictUnverified>(check.verdict))
        return flow::ExportConfirmation::unverifiedFacts(check.profileName) +
               " Add some with colvaro-cli profiles set NAME identifier=TEXT to enable this.";
    return flow::ExportConfirmation::verdictLine(check).text;
}

namespace {

// The window's advice at the end of a text, in the command line's words.
std::string withAdvice(const std::string &text, std::string_view window, std::string_view terminal) {
    // Replaces the advice only when the text ends with exactly the window's wording. Otherwise the
    // text is returned whole, so a wording that has changed costs the command-line advice but no
    // facts.
    if (!text.ends_with(window)) return text;
    return text.substr(0, text.size() - window.size()) + std::string(terminal);
}

// Has the same name as the window's flow::kTextFormAdvice: unqualified, it is the terminal's
// wording. File notes and hints share it, though the window words the two differently.
constexpr std::string_view kTextFormAdvice =
    "Write the file's text as UTF-8 or in Latin letters (--qfx-text utf8|latin, or colvaro-cli profiles set NAME "
    "qfx-text=utf8).";

} // namespace

// The note's code selects which window advice to look for at the end of its text. A code not
// handled here passes through unchanged.
std::string fileNoteText(const qfx::FileNote &note) {
    if (note.code == "textNotInEncoding") return withAdvice(note.text, flow::kTextFormAdvice, kTextFormAdvice);
    if (note.code == "noClosingBalance")
        return withAdvice(note.text, flow::kClosingBalanceAdvice,
                          "Give the statement's closing balance with --closing-balance AMOUNT to have it written.");
    if (note.code == "institutionMissing")
        return withAdvice(note.text, qfx::kInstitutionAdvice,
                          "Set them with colvaro-cli profiles set NAME fi-org=… fi-id=… intu-bid=… (the bank's values).");
    if (note.code == "textMisread")
        return withAdvice(note.text, qfx::kTextMisreadAdvice,
                          "Write the text as Windows-1252 or in Latin letters (--qfx-text windows1252|latin).");
    return note.text;
}

// The dates hint is rebuilt from its facts, which takes both row numbers; when either is absent,
// the hint's own message is used.
std::string hintText(const flow::ConversionFlowViewModel::Hint &hint) {
    if (hint.code == "textNotInEncoding") return withAdvice(hint.message, flow::kTextFormHintAdvice, kTextFormAdvice);
    if (hint.code == "datesDisagree" && hint.dayFirstRow && hint.row)
        return flow::datesDisagreeFacts(*hint.dayFirstRow, *hint.row) +
               " Set the profile's date format if that is wrong (colvaro-cli profiles set NAME date-order=dayFirst).";
    return hint.message;
}

// "3,7-9" gives 3, 7, 8 and 9. Rows count from 1, so 0 is refused, and so is a range that runs
// backwards. An empty item is no number, which also refuses an empty list, "3,,7", a trailing
// comma, "-5" and "5-".
std::optional<std::set<std::size_t>> parseRowList(std::string_view list) {
    std::set<std::size_t> rows;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trimASCII(list.substr(0, comma));
        const std::size_t dash = item.find('-');
        const auto first = parseNumber(trimASCII(item.substr(0, dash)));
        const auto last = dash == std::string_view::npos ? first : parseNumber(trimASCII(item.substr(dash + 1)));
        if (!first || !last || *first == 0 || *last < *first) return std::nullopt;
        // Checked before anything is inserted. The difference is one less than the range's length:
        // 1-10000000 gives 9,999,999 and just passes. A further item is then refused even if it
        // repeats a listed row, because duplicates are not looked for first. Testing the
        // difference alone first keeps the sum from overflowing.
        if (*last - *first >= maxListedRows || rows.size() + (*last - *first) >= maxListedRows) return std::nullopt;
        for (std::size_t row = *first; row <= *last; ++row) rows.insert(row);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return rows;
}

// Returns a proposal only with --guess. Settings that affect the mapping are all applied before
// mapDueRows. An error thrown halfway leaves the session as far as it got, possibly with the file
// already open.
std::optional<mapping::Proposal> openWithOptions(FlowSession &session, const OpenOptions &options,
                                                 SheetAfterMapping after) {
    auto &flow = *session.flow;
    std::optional<std::set<std::size_t>> excluded;
    if (!options.excludeList.empty()) {
        // The form of the list is checked before the file is opened; whether the rows exist can be
        // told only after the mapping.
        excluded = parseRowList(options.excludeList);
        if (!excluded)
            throw CommandError{exitUsage, "--exclude: \"" + options.excludeList +
                                              "\" is not a list of row numbers and ranges (3,7-9)"};
    }

    // The chosen profile is picked before opening, so its header-row choice applies, and picked
    // again if the open switched to a profile whose identifiers the file holds (the export
    // check's verdict then names that profile; the notice of the switch is not shown).
    std::optional<mapping::MappingProfile> explicitProfile;
    if (!options.profileFile.empty()) {
        explicitProfile = readProfileFile(options.profileFile);
    } else if (options.guess) {
        // An unsaved blank profile holds the place until the proposal is adopted after the open,
        // since proposing needs the file's rows.
        explicitProfile = mapping::MappingProfile::blank();
        explicitProfile->name = "Proposed mapping";
    } else if (!options.profileName.empty()) {
        requireReadableProfiles(session);
        const auto *saved = findProfileByName(flow.profiles(), options.profileName);
        if (saved == nullptr)
            throw CommandError{exitUsage, "No saved profile is named \u201C" + options.profileName + "\u201D."};
        // A copy, so the options below change this working profile and not the saved one.
        explicitProfile = *saved;
    }
    if (!options.encoding.empty()) {
        // Needs a profile chosen by option, since the encoding has to be in it before the file is
        // opened; a profile that the open itself selects would come too late.
        if (!explicitProfile)
            throw CommandError{exitUsage, "--encoding: choose a profile with --profile or --profile-file"};
        explicitProfile->encoding = options.encoding;
    }
    if (!options.qfxText.empty()) {
        if (!explicitProfile)
            throw CommandError{exitUsage, "--qfx-text: choose a profile with --profile or --profile-file"};
        // The option accepts only the three listed codes, so the fallback matters only to a caller
        // that fills the options without parsing them.
        explicitProfile->qfxText = mapping::qfxTextFromCode(options.qfxText).value_or(mapping::QFXText::windows1252);
    }
    const auto choose = [&] {
        // A profile that was read from a file, guessed or altered by an option has to be handed
        // over whole, because an id could not carry the changes. An unaltered saved one is
        // selected by its id.
        if (!options.profileFile.empty() || !options.encoding.empty() || !options.qfxText.empty() || options.guess)
            flow.setSelectedProfile(explicitProfile);
        else
            (void)flow.selectProfile(explicitProfile->id);
    };
    if (explicitProfile) choose();

    session.conversion.openFile(flow, options.file);
    // The open reports failure through the flow's errorMessage, so this must be read before
    // anything relies on the grids.
    if (flow.errorMessage()) throw CommandError{exitFileError, namingFile(*flow.errorMessage(), options.file)};

    // Without a profile chosen by option, a switch made by the open stands. Otherwise the choice
    // is made again and the reversal noted in the session.
    if (explicitProfile && !(flow.selectedProfile() && flow.selectedProfile()->id == explicitProfile->id)) {
        choose();
        session.profileSwitchTakenBack = true;
    }
    // Comes after the profile is settled, so that --sheet wins over a sheet the profile names, and
    // before the proposal, so that --guess looks at the chosen sheet.
    if (!options.sheet.empty()) flow.selectSheet(sheetChosen(flow, options.sheet));
    std::optional<mapping::Proposal> proposal;
    if (options.guess) {
        flow::GivenChoices given;
        // For --no-header an empty row number is given, which is a choice of "no header row" and
        // differs from giving no choice at all.
        if (options.noHeader) given.headerRow = std::optional<std::size_t>{};
        else if (options.headerRow) given.headerRow = options.headerRow;
        given.encoding = !options.encoding.empty();
        proposal = flow::adoptProposal(flow, *flow.selectedProfile(), given);
    }
    if (options.noHeader) {
        // Unlike --encoding, this is content with a profile that the open selected by itself,
        // since it can still be applied before the rows are mapped.
        if (!flow.selectedProfile())
            throw CommandError{exitUsage, "--no-header: choose a profile with --profile or --profile-file"};
        auto profile = *flow.selectedProfile();
        profile.noHeaderRow = true;
        flow.setSelectedProfile(std::move(profile));
    }

    if (options.headerRow) {
        const std::size_t rows = flow.currentGridRows().size();
        // Zero-based: with 5 rows, 0 to 4 are accepted. Row 0 is let through even for an empty
        // sheet, where the comparison alone would refuse it.
        if (*options.headerRow != 0 && *options.headerRow >= rows)
            throw CommandError{exitUsage, "--header-row " + std::to_string(*options.headerRow) +
                                              ": the sheet has " + std::to_string(rows) +
                                              " rows, numbered from 0"};
        flow.setHeaderRowIndex(*options.headerRow);
    }
    // Both kinds of exclusion below work on the ids of mapped rows, so they have to wait for this
    // call.
    session.conversion.mapDueRows(flow, after);

    // A list given by the user replaces the proposed exclusions: with --exclude, the proposal's
    // summary rows are not left out unless they are listed too.
    if (excluded) {
        flow::ConversionFlowViewModel::ExcludedIDs ids;
        std::set<std::size_t> found;
        for (const auto &row : flow.mappedRows()) {
            if (excluded->count(flow::previewRowNumber(row)) != 0) {
                ids.insert(row.id);
                found.insert(flow::previewRowNumber(row));
            }
        }
        // The set is in ascending order, so the lowest missing number is the one named. Nothing is
        // excluded unless every number was found.
        for (const std::size_t number : *excluded) {
            if (found.count(number) == 0)
                throw CommandError{exitUsage, "--exclude: the preview has no row " + std::to_string(number)};
        }
        flow.setExcludedRowIDs(std::move(ids));
    } else if (proposal && !proposal->summaryRows.empty()) {
        // The totals and closing lines after the transactions are left out, as proposed.
        const std::set<std::size_t> summary(proposal->summaryRows.begin(), proposal->summaryRows.end());
        flow::ConversionFlowViewModel::ExcludedIDs ids;
        // The proposal counts rows by source index, so they are compared with that and not with
        // the preview's row number as above.
        for (const auto &row : flow.mappedRows())
            if (summary.count(row.sourceRowIndex) != 0) ids.insert(row.id);
        flow.setExcludedRowIDs(std::move(ids));
    }
    return proposal;
}

// ---- output

// Flushed once a megabyte is buffered; room for one more long append before that.
Output::Output() { buffer_.reserve(2 << 20); }

// Writes what is left when finish() was not reached, for instance because an error was thrown. A
// destructor cannot report a failure, so the result is dropped. After finish() the buffer is empty
// and nothing is written twice.
Output::~Output() {
    if (!buffer_.empty()) (void)std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
}

void Output::flushIfFull() {
    if (buffer_.size() < (1 << 20)) return;
    // A failure is only remembered here, for finish() to report. The buffer is emptied either way,
    // so it does not keep growing when the output is gone, and it keeps its capacity for the next
    // megabyte.
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) failed_ = true;
    buffer_.clear();
}

// Appends the text as it is, with no escaping. Each appending method returns the object, so calls
// can be chained.
Output &Output::raw(std::string_view text) {
    buffer_.append(text);
    flushIfFull();
    return *this;
}

Output &Output::jsonString(std::string_view text) {
    // Most cells are plain printable ASCII and need no escaping; the rest go through the JSON
    // library, which also replaces invalid UTF-8 instead of failing.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        // Bytes of 0x80 and up fail this test whether char is signed (they are negative) or
        // unsigned (they exceed 0x7E), so "é" takes the library's path.
        return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\';
    });
    if (plain) {
        buffer_.push_back('"');
        buffer_.append(text);
        buffer_.push_back('"');
    } else {
        buffer_.append(nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    flushIfFull();
    return *this;
}

// A missing text is the bare word null, distinct from an empty one, which is written as two
// quotes.
Output &Output::jsonOptionalString(const std::optional<std::string> &text) {
    return text ? jsonString(*text) : raw("null");
}

// The largest 64-bit value has 20 digits, so the buffer suffices and the error code needs no look.
// to_chars writes no terminating zero; the length comes from the returned pointer.
Output &Output::number(std::size_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return raw(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

// Call it last: it is the one place where a failed write, now or in an earlier flush, becomes an
// error.
void Output::finish() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    // fwrite may leave the bytes in the C library's buffer, so a full disk or a closed pipe may
    // show only when that is flushed.
    if (std::fflush(stdout) != 0) failed_ = true;
    if (failed_) throw CommandError{exitFileError, "Could not write to the standard output"};
}

} // namespace tv::cli
