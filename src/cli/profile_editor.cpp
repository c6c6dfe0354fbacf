/*
 * Takes the data folder's lock, proves that the saved list can be read and then builds a
 * conversion flow on that folder, through which profiles are looked up, stored and deleted.
 * Failures become CommandError with an exit code. Saving and removing both give the lock up, so an
 * editor serves one change: look up, check, then save or remove once.
 */
#include "cli/profile_editor.h"

#include "base/text.h"
#include "mapping/profile_json.h"
#include "mapping/work_limits.h"
#include "store/app_state_store.h"
#include "store/profile_store.h"
#include "store/support_folder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace tv::cli {

ProfileEditor::ProfileEditor() {
    const auto folder = store::defaultSupportFolder();
    if (!folder)
        throw CommandError{exitFileError, "Could not save profiles: no home folder to keep them in (set HOME or XDG_DATA_HOME)."};
    const store::ProfileStore store(*folder);
    folder_ = *folder;
    file_ = store.fileURL();
    store::LockWait wait;
    wait.onLongWait = [&folder] {
        std::cerr << "Waiting for another Colvaro window or colvaro-cli command to finish saving in "
                  << shown(folder->string()) << "\u2026" << std::endl;
    };
    // Must come before the list is read; otherwise another process could change it between the
    // reading and the save.
    auto lock = store::DataFolderLock::acquire(*folder, wait);
    if (!lock)
        throw CommandError{exitFileError, "Could not lock the saved profiles in " + shown(folder->string()) + ": " +
                                              lock.error() + ". Nothing was changed."};
    lock_.emplace(std::move(*lock));
    // Only a test that the list can be read: its content is dropped, and profiles() is served by
    // the flow built below.
    if (auto current = store.loadCurrent(); !current)
        throw CommandError{exitFileError, "Could not read the saved profiles in " + file_.string() + ": " +
                                              current.error() + ". Nothing was changed."};
    // The flow is given pointers to members of this editor. They are declared before flow_, so
    // they are destroyed after it.
    flow::FlowServices services;
    services.questions = &questions_;
    services.clock = &clock_;
    services.locale = userLocale();
    services.mappingScheduler = &conversion_;
    flow_ = std::make_unique<flow::ConversionFlowViewModel>(*folder, services);
}

const mapping::MappingProfile &ProfileEditor::named(const std::string &name) const {
    const auto *profile = findProfileByName(profiles(), name);
    if (profile == nullptr)
        throw CommandError{exitUsage, "No saved profile is named \u201C" + name +
                                          "\u201D (colvaro-cli profiles list shows them)."};
    return *profile;
}

// Compares ids first, so a profile never clashes with its own saved entry, even when only the
// letter case of its name changes.
void ProfileEditor::checkNameFree(const mapping::MappingProfile &profile) const {
    for (const auto &other : profiles()) {
        if (other.id != profile.id && base::equalsIgnoringCase(other.name, profile.name))
            throw CommandError{exitUsage, "Another profile is already named \u201C" + other.name + "\u201D."};
    }
}

void ProfileEditor::throwIfNotSaved() {
    if (const auto &problem = flow_->storeProblem()) {
        // Cuts through the first ": ", so "Not saved: disk full" becomes "disk full"; a text
        // without one is kept whole.
        std::string reason = *problem;
        // The flow words it for the window; the file is what a terminal needs to hear of.
        if (const auto colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
        throw CommandError{exitFileError, "Could not save " + file_.string() + ": " + reason};
    }
}

void ProfileEditor::save(const mapping::MappingProfile &profile, std::optional<std::size_t> headerRow) {
    // Whatever made it (options, a rule or clean-up added, an imported file), a profile past the
    // limits is never saved: every row of every file would be an error.
    if (const auto problem = mapping::profileOverLimits(profile)) throw CommandError{exitUsage, "Not saved: " + *problem};
    (void)flow_->storeProfile(profile);
    throwIfNotSaved();
    // This is a second write to another store, made once the profile is known to be saved. If it
    // fails the profile stays saved, and the message says so.
    if (headerRow) {
        const auto remembered = store::AppStateStore(folder_).change([&](store::AppState &state) {
            state.headerRowOverrides[profile.id.toString()] = static_cast<int>(*headerRow);
        });
        if (!remembered)
            throw CommandError{exitFileError, "The profile was saved, but its header row could not be remembered: " +
                                                  remembered.error()};
    }
    // Released here rather than in the destructor, so a trial mapping afterwards keeps no other
    // command waiting.
    lock_.reset();
}

void ProfileEditor::remove(const mapping::MappingProfile &profile) {
    flow_->deleteProfile(profile);
    lock_.reset();
    throwIfNotSaved();
}

void printStoredJson(const mapping::MappingProfile &profile) {
    Output out;
    // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw.
    out.raw(mapping::encodeProfile(profile).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)).raw("\n");
    out.finish();
}

} // namespace tv::cli
