// `profiles new NAME [--KEY VALUE…]`, `profiles set NAME KEY=VALUE…`, `profiles delete NAME`,
// `profiles rename OLD NEW`: profiles made and changed without writing JSON. Every setting is
// checked before anything is saved, so a refused command leaves the saved profiles as they were.
#include "cli/profile_edit_commands.h"
#include "cli/profile_checks.h"
#include "cli/profile_editor.h"
#include "cli/profile_settings.h"
#include "cli/proposal_output.h"
#include "flow/proposal_session.h"

#include <iostream>
#include <map>
#include <memory>

namespace tv::cli {

namespace {

using mapping::MappingProfile;

// Both passes of the settings: those that name columns once the --from file's header is known.
void applyAll(MappingProfile &profile, const std::vector<Assignment> &assignments, const FromFile &from, Spelling spelling) {
    // This pass comes first because headerOf reads the file with the profile as it then stands.
    // With `sheet=June payee=Description` the sheet name is stored here, so "Description" is
    // looked for among the header cells of sheet June. An unknown key is also refused here, before
    // any file is opened.
    applySettings(profile, assignments, std::nullopt, spelling, false);
    const HeaderCells header = headerOf(profile, from);
    applySettings(profile, assignments, header, spelling, true);
}

std::string inQuotes(const std::string &name) { return "\u201C" + shown(name) + "\u201D"; }

// CLI11 writes straight into these fields while it parses. `values` and `flags` get an entry for
// each registered option, given or not, so a setting counts as given only when its list has a
// value or its flag is true.
struct NewOptions {
    std::string name;
    FromFile from;
    bool guess = false;
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, bool> flags;
};

// Builds the profile in layers: a blank one, then the proposal if --guess is given, then the
// settings. The name is set directly because the "name" setting is not offered as an option here.
// Anything thrown before editor.save leaves the store untouched.
int newProfile(const NewOptions &options) {
    ProfileEditor editor;
    MappingProfile profile = MappingProfile::blank();
    profile.name = options.name;
    // A name of blanks alone is refused, but any other is stored as typed, with the blanks around
    // it.
    if (profile.name.find_first_not_of(" \t\r\n") == std::string::npos)
        throw CommandError{exitUsage, "A profile needs a name."};
    if (findProfileByName(editor.profiles(), profile.name) != nullptr)
        throw CommandError{exitUsage, "A profile named " + inQuotes(findProfileByName(editor.profiles(), profile.name)->name) +
                                          " exists already: change it with colvaro-cli profiles set, or choose another name."};
    // The assignments follow the order of profileSettings(), not that of the command line. It
    // matters when two fields are given the same column: the field later in the table gets it.
    std::vector<Assignment> assignments;
    for (const auto &setting : profileSettings()) {
        if (setting.flag) {
            // A flag that was not given adds nothing, rather than "false", so a true value from
            // the proposal stays.
            if (const auto it = options.flags.find(setting.key); it != options.flags.end() && it->second)
                assignments.push_back({setting.key, "true"});
        } else if (const auto it = options.values.find(setting.key); it != options.values.end()) {
            // Each repeat becomes an assignment of its own; applySettings gathers them again and
            // refuses repeats where one value is allowed.
            for (const auto &value : it->second) assignments.push_back({setting.key, value});
        }
    }
    FromFile from = options.from;
    std::optional<mapping::Proposal> proposal;
    if (options.guess) {
        // The proposal first; the settings given beside --guess then win over it.
        if (from.file.empty()) throw CommandError{exitUsage, "--guess: give the file to propose from with --from FILE"};
        (void)headerOf(profile, from);
        // adoptProposal works on the file that headerOf has just opened in the process-wide
        // session. A header row from the command line is handed over as a choice already made.
        flow::GivenChoices given;
        if (from.headerRow) given.headerRow = from.headerRow;
        proposal = flow::adoptProposal(*processSession().flow, profile, given);
        profile = *processSession().flow->selectedProfile();
        // The proposed row is kept in `from`, so looking up column names, saving and the trial
        // below all use the same header row. One given with --header-row is left alone.
        if (!from.headerRow && proposal->headerRowIndex) from.headerRow = proposal->headerRowIndex;
    }
    // Has to follow the proposal in order to win over it. Giving --payee 3, for example, removes
    // every payee column the proposal chose and leaves only the third.
    applyAll(profile, assignments, from, Spelling::option);
    printWarnings("profile " + inQuotes(profile.name), valueWarnings(profile));
    editor.save(profile, from.headerRow);
    printStoredJson(profile);
    std::cerr << "Added profile " << inQuotes(profile.name) << " to " << shown(editor.file().string()) << '\n';
    if (proposal)
        for (const auto *choice : proposal->unsure())
            std::cerr << forTerminal("Unsure " + choiceName(*choice) + ": " + choice->reason) << '\n';
    // Runs after the save, so rows that fail to map are told but neither undo the new profile nor
    // change the exit code.
    reportTrial(profile, from);
    return exitSuccess;
}

// Rows of the --from file exported before that the edit would give other FITIDs: said before it is
// stored (they keep their first FITIDs while the export history remembers them).
void warnOfOtherFitids(const MappingProfile &saved, const MappingProfile &edited, const FromFile &from) {
    if (from.file.empty()) return;
    FlowSession &session = processSession();
    auto &flow = *session.flow;
    // The rows must first be mapped with the saved profile, as they are what the edited one is
    // compared with. By now headerOf has left a partly edited profile selected in the session.
    flow.setSelectedProfile(saved);
    session.conversion.mapDueRows(flow);
    const std::size_t rows = flow.exportedRowsWithOtherFitids(edited);
    if (rows == 0) return;
    std::cerr << rows << (rows == 1 ? " row of " : " rows of ") << shown(from.file)
              << (rows == 1 ? " was" : " were") << " exported before and would get other FITIDs with this change; "
              << "while the export history remembers " << (rows == 1 ? "it, it is" : "them, they are")
              << " written with the FITIDs " << (rows == 1 ? "it was" : "they were") << " first exported with.\n";
}

struct SetOptions {
    std::string name;
    std::vector<std::string> assignments;
    FromFile from;
};

// Edits a copy that keeps its id, which is why the save replaces the profile instead of adding
// one. Each step that can refuse the settings comes before editor.save.
int setProfile(const SetOptions &options) {
    ProfileEditor editor;
    MappingProfile profile = editor.named(options.name);
    const MappingProfile saved = profile;
    std::vector<Assignment> assignments;
    for (const auto &text : options.assignments) assignments.push_back(parseAssignment(text));
    applyAll(profile, assignments, options.from, Spelling::assignment);
    // Checked after the settings because one of them may be `name=`. The profile's own id is
    // exempt, so changing "visa" to "Visa" passes.
    editor.checkNameFree(profile);
    printWarnings("profile " + inQuotes(profile.name), valueWarnings(profile));
    warnOfOtherFitids(saved, profile, options.from);
    editor.save(profile, options.from.headerRow);
    printStoredJson(profile);
    std::cerr << "Updated profile " << inQuotes(profile.name) << '\n';
    reportTrial(profile, options.from);
    return exitSuccess;
}

int deleteProfile(const std::string &name) {
    ProfileEditor editor;
    // A copy, since named() returns a reference into the flow's list and the entry is gone by the
    // time its name is printed.
    const MappingProfile profile = editor.named(name);
    editor.remove(profile);
    std::cout << "Deleted profile " << inQuotes(profile.name) << '\n';
    return exitSuccess;
}

int renameProfile(const std::string &oldName, const std::string &newName) {
    ProfileEditor editor;
    MappingProfile profile = editor.named(oldName);
    // The saved spelling, which may differ from oldName in letter case; it is kept for the message
    // before the name is overwritten.
    const std::string before = profile.name;
    if (newName.find_first_not_of(" \t\r\n") == std::string::npos)
        throw CommandError{exitUsage, "A profile needs a name."};
    profile.name = newName;
    editor.checkNameFree(profile);
    // No header row is passed, so one remembered for this profile stays as it is.
    editor.save(profile);
    std::cout << "Renamed profile " << inQuotes(before) << " to " << inQuotes(profile.name) << '\n';
    return exitSuccess;
}

std::string settingsList(Spelling spelling) {
    std::string text = spelling == Spelling::option ? "Settings (each also a KEY=VALUE of `profiles set`):\n"
                                                    : "Settings (`profiles new` takes each as --KEY VALUE, a "
                                                      "true|false one as --KEY):\n";
    for (const auto &setting : profileSettings()) {
        const std::string shown = spelling == Spelling::option
                                      ? "--" + setting.key + (setting.flag ? "" : " " + setting.valueName)
                                      : setting.key + "=" + setting.valueName;
        text += "  " + shown + "\n      " + setting.help + (setting.onNew || spelling == Spelling::assignment ? "" : " (`profiles set` only)") + "\n";
    }
    return text;
}

} // namespace

// The callbacks only put the chosen command into `run`; nothing is read or saved during parsing.
// `run` is captured by reference and must outlive the parse.
void addProfileEditCommands(CLI::App *profiles, Runner &run) {
    // Shared, because CLI11 keeps references to the fields and the command runs after this
    // function has returned. The copies held by the lambdas keep the options alive until then.
    auto newOptions = std::make_shared<NewOptions>();
    auto *create = profiles->add_subcommand(
        "new", "Make a profile from options and save it; prints its stored JSON. With --from FILE columns may be "
               "named by the file's header cells, and how the file maps is told on stderr.");
    create->add_option("NAME", newOptions->name, "The new profile's name")->required();
    newOptions->from.addTo(*create);
    create->add_flag("--guess", newOptions->guess,
                     "Propose the whole mapping from the --from file (header row, columns, formats, sign, currency, "
                     "encoding) and store it; the settings given beside it win over the proposal, and unsure "
                     "choices are told on stderr");
    // Options come from the settings table, so a setting added there with onNew appears here
    // without further code.
    for (const auto &setting : profileSettings()) {
        if (!setting.onNew) continue;
        if (setting.flag) {
            create->add_flag("--" + setting.key, newOptions->flags[setting.key], setting.help);
        } else {
            // References to the elements of a std::map stay valid while others are inserted, so
            // CLI11 can hold on to them. Each occurrence takes one value, and TakeAll collects the
            // repeats: `--payee 3 --payee 5` gives "3" and "5".
            create->add_option("--" + setting.key, newOptions->values[setting.key], setting.help)
                ->type_name(setting.valueName)
                ->expected(1)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
    }
    create->footer("Example: colvaro-cli profiles new \"Everyday Checking\" --from export.csv --date \"Posting Date\" "
                   "--amount Amount --payee Description --memo 3 --bank-id 123456789 --account-id 000123456789 "
                   "--identifier 123456789\n"
                   "Columns are named by a header cell of the --from file (letter case ignored) or given by "
                   "their number from 1. See docs/profile-format.md for what every setting does.");
    create->callback([&run, newOptions] { run = [newOptions] { return newProfile(*newOptions); }; });

    auto setOptions = std::make_shared<SetOptions>();
    auto *set = profiles->add_subcommand(
        "set", "Change settings of a saved profile (KEY=VALUE…) and save it; prints its stored JSON.");
    set->add_option("NAME", setOptions->name, "The profile's name")->required();
    set->add_option("KEY=VALUE", setOptions->assignments, "The settings to change")->required();
    setOptions->from.addTo(*set);
    set->footer("A setting given several times in one command (columns, identifier) takes every value given; "
                "an empty value clears it (memo=, identifier=).\n" + settingsList(Spelling::assignment));
    set->callback([&run, setOptions] { run = [setOptions] { return setProfile(*setOptions); }; });

    auto deleteName = std::make_shared<std::string>();
    auto *remove = profiles->add_subcommand("delete", "Delete the saved profile (and what was remembered for it)");
    remove->add_option("NAME", *deleteName, "The profile's name")->required();
    remove->callback([&run, deleteName] { run = [deleteName] { return deleteProfile(*deleteName); }; });

    auto names = std::make_shared<std::pair<std::string, std::string>>();
    auto *rename = profiles->add_subcommand("rename", "Give the saved profile another name");
    rename->add_option("OLD", names->first, "The profile's name")->required();
    rename->add_option("NEW", names->second, "Its new name")->required();
    rename->callback([&run, names] { run = [names] { return renameProfile(names->first, names->second); }; });
}

} // namespace tv::cli
