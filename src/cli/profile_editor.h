// The saved profiles as the commands that change them see them: each change goes through the
// conversion flow's own save, as the window's do (the one change, by id, applied to the list as
// it is on disk now, then the whole list saved atomically), so profiles saved meanwhile by a
// window survive it. Saving leaves the window's working profile and the profile used last alone;
// deleting forgets what was remembered for the profile, as the window does.
// An editor holds the data folder's lock from reading the list to its save, so what a command
// decides (a name is free, a profile exists) still holds when it writes: parallel commands on one
// folder run one after another.
#pragma once

#include "cli/cli_common.h"
#include "store/data_folder_lock.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tv::cli {

class ProfileEditor {
public:
    // Refuses (exit 1, nothing changed) when there is no data folder, its lock cannot be had or
    // the saved profiles cannot be read: a change must never replace a list it could not read.
    // Says so on stderr when it waits more than a few seconds for another writer.
    ProfileEditor();

    const std::vector<mapping::MappingProfile> &profiles() const { return flow_->profiles(); }
    // The saved profile with that name (exact, else ignoring letter case). Throws (usage).
    const mapping::MappingProfile &named(const std::string &name) const;
    // Throws (usage) when a profile with another id has this name, ignoring letter case.
    void checkNameFree(const mapping::MappingProfile &profile) const;
    // Adds the profile, or replaces the one with its id, and lets the lock go. Throws (exit 1)
    // naming the file. A header row given (--header-row with --from) is remembered for the
    // profile as the window remembers a marked one, so later runs with the profile use it.
    void save(const mapping::MappingProfile &profile, std::optional<std::size_t> headerRow = std::nullopt);
    // Deletes it and forgets what was remembered for it, and lets the lock go. Throws (exit 1)
    // naming the file.
    void remove(const mapping::MappingProfile &profile);

    const std::filesystem::path &file() const { return file_; }

private:
    void throwIfNotSaved();

    base::SystemClock clock_;
    TerminalQuestions questions_;
    // Nothing here looks at rows: a change of the working profile maps none.
    OneTimeConversion conversion_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::optional<store::DataFolderLock> lock_;
    std::unique_ptr<flow::ConversionFlowViewModel> flow_;
};

// The profile's stored JSON, indented, on stdout.
void printStoredJson(const mapping::MappingProfile &profile);

} // namespace tv::cli
