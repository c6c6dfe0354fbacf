// `profiles list | show NAME | import FILE.json | export NAME`: the saved mapping profiles.
// Listing, showing and exporting read the profiles as the window loads them; importing saves
// as the window saves (see ProfileEditor), like the commands that make and change profiles.
#include "cli/profiles_command.h"
#include "cli/profile_edit_commands.h"
#include "cli/profile_editor.h"
#include "cli/rule_commands.h"

#include "base/text.h"
#include "flow/export_check.h"
#include "mapping/profile_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

namespace tv::cli {

namespace {

std::string profileJson(const mapping::MappingProfile &profile, int indent) {
    return mapping::encodeProfile(profile).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The result is a reference to the profile found in the session's list, not a copy, so the session
// has to outlive every use of it. A missing name ends in a usage error, so callers need no null
// check.
const mapping::MappingProfile &savedProfileNamed(const FlowSession &session, const std::string &name) {
    const auto *profile = findProfileByName(session.flow->profiles(), name);
    if (profile == nullptr)
        throw CommandError{exitUsage, "No saved profile is named \u201C" + name +
                                          "\u201D (colvaro-cli profiles list shows them)."};
    return *profile;
}

// A session is opened and its profiles are checked as readable before the first line goes out, so
// a failing check leaves no partial list.
int listProfiles() {
    FlowSession session;
    requireReadableProfiles(session);
    Output out;
    for (const auto &profile : session.flow->profiles()) {
        const std::size_t identifiers = profile.identifiers.size();
        out.raw(shown(profile.name)).raw("\t").raw(shown(flow::accountSummary(profile.accountSettings))).raw("\t");
        out.number(identifiers).raw(identifiers == 1 ? " identifier\n" : " identifiers\n");
    }
    out.finish();
    return exitSuccess;
}

// Serves both `show` (indent 2) and `export` (indent -1), which differ only in layout.
int printProfile(const std::string &name, int indent) {
    FlowSession session;
    requireReadableProfiles(session);
    Output out;
    out.raw(profileJson(savedProfileNamed(session, name), indent)).raw("\n");
    out.finish();
    return exitSuccess;
}

// The file is read before the editor is opened, and the name clash is looked for before the save,
// so a refused import changes nothing.
int importProfile(const std::string &file) {
    const mapping::MappingProfile profile = readProfileFile(file);
    ProfileEditor editor;
    // A profile with the same id does not count as a clash. Importing “checking” over a stored
    // “Checking” with the same id is an update, while the same name under another id is refused.
    const auto clash = std::find_if(editor.profiles().begin(), editor.profiles().end(), [&](const auto &p) {
        return p.id != profile.id && base::equalsIgnoringCase(p.name, profile.name);
    });
    if (clash != editor.profiles().end())
        throw CommandError{exitUsage, "Not imported: another profile is already named \u201C" + shown(clash->name) +
                                          "\u201D."};
    // Asked before the save, because afterwards the id would be expected in the list in either
    // case and the message could not tell an update from an addition.
    const bool updated = std::any_of(editor.profiles().begin(), editor.profiles().end(),
                                     [&](const auto &p) { return p.id == profile.id; });
    editor.save(profile);
    std::cout << (updated ? "Updated profile \u201C" : "Added profile \u201C") << shown(profile.name) << "\u201D\n";
    return exitSuccess;
}

} // namespace

// Parsing only stores the chosen action in `run`; the caller runs it later. The callbacks hold
// `run` by reference, so it must live until parsing is over.
void addProfilesCommand(CLI::App &app, Runner &run) {
    auto *profiles = app.add_subcommand(
        "profiles", "The saved mapping profiles (names are compared ignoring letter case).");
    profiles->require_subcommand(1);

    auto *list = profiles->add_subcommand(
        "list", "One line per saved profile: name, account (type and masked id) and the number of "
                "account identifiers, separated by tabs.");
    list->callback([&run] { run = listProfiles; });

    // CLI11 writes the argument here during parsing, after this function has returned. The shared
    // pointer captured by the callback and by the stored action keeps the string alive until it is
    // read.
    auto showName = std::make_shared<std::string>();
    auto *show = profiles->add_subcommand("show", "Print the saved profile as indented JSON.");
    show->add_option("NAME", *showName, "The profile's name")->required();
    show->callback([&run, showName] { run = [showName] { return printProfile(*showName, 2); }; });

    auto importFile = std::make_shared<std::string>();
    auto *import = profiles->add_subcommand(
        "import", "Save the profile in FILE.json (one profile in the stored JSON form): a profile with "
                  "the same id is updated in place, a new id is added at the end. Refused (exit 2) "
                  "when another profile has the same name.");
    import->add_option("FILE", *importFile, "The profile as JSON")->required();
    import->callback([&run, importFile] { run = [importFile] { return importProfile(*importFile); }; });

    auto exportName = std::make_shared<std::string>();
    auto *exportCommand = profiles->add_subcommand(
        "export", "Print the saved profile in its stored JSON form, for `profiles import` or "
                  "--profile-file elsewhere.");
    exportCommand->add_option("NAME", *exportName, "The profile's name")->required();
    exportCommand->callback([&run, exportName] { run = [exportName] { return printProfile(*exportName, -1); }; });

    // Both calls hang further commands under the same `profiles` node, so its demand for one
    // subcommand is met by theirs too.
    addProfileEditCommands(profiles, run);
    addRuleCommands(profiles, run);
}

} // namespace tv::cli
