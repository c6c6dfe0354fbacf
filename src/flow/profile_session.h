// The saved mapping profiles and the working copy of the one in use: loading them (with the
// legacy account settings filled in once), saving, deleting, the unsaved-changes test, and the
// rule that rename-rule edits of a saved profile are stored at once. Changes to the list on disk go
// onto the list as it is there now, so that what another window or the command-line tool saved
// survives them.
#pragma once

#include "base/uuid.h"
#include "flow/field_set.h"
#include "import/sheet_grid.h"
#include "mapping/mapping_profile.h"
#include "store/profile_store.h"
#include "store/settings_store.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv::flow {

class ProfileSession {
public:
    // Loads the saved list. `persist` false (a read-only front end): nothing is ever written.
    ProfileSession(store::ProfileStore store, const store::SettingsStore &settingsStore, bool persist);

    const std::vector<mapping::MappingProfile> &profiles() const { return profiles_; }
    const std::optional<mapping::MappingProfile> &selectedProfile() const { return selected_; }
    const mapping::MappingProfile *savedProfile(const base::Uuid &id) const;
    bool hasUnsavedChanges() const;
    // A problem with the saved profiles the user should hear of once: a save that failed (the
    // edits then stay as unsaved changes), or a damaged profile file set aside at load.
    const std::optional<std::string> &storeProblem() const { return storeProblem_; }
    bool clearStoreProblem();

    // Replaces the working copy; false when it already was that value.
    bool setSelectedProfile(std::optional<mapping::MappingProfile> profile);

    // The profile in place of the stored one with its id (keeping its position), else added at the
    // end; refused when another window or command gave its name to another profile meanwhile.
    // False when refused or the save failed (storeProblem says why). Each of these adds `profiles` (and
    // `storeProblem`) to `changed`.
    bool store(const mapping::MappingProfile &profile, FieldSet &changed);
    // Every saved profile with that id removed.
    bool remove(const base::Uuid &id, FieldSet &changed);
    // The rules into the saved copy of the working profile; nothing for a never-saved one.
    void storeRenameRules(const std::vector<mapping::RenameRule> &rules, FieldSet &changed);
    // The working copy with these rules (a new unsaved profile when none is in use). Rules of a
    // saved profile are stored at once as well: they are the kind of edit made while looking at
    // one file and expected to hold for the next, without a separate save of the profile. Nothing
    // when the rules are those of the working copy already.
    struct RuleEdit {
        mapping::MappingProfile profile;
        bool storeAtOnce = false;
    };
    std::optional<RuleEdit> ruleEdit(const std::vector<mapping::RenameRule> &rules) const;
    // The saved profile a freshly opened file belongs to, when the working copy may be replaced
    // (no unsaved edits), exactly one profile's identifiers occur in the rows and it is not the one
    // in use; with the notice that tells of the switch.
    struct FileProfile {
        mapping::MappingProfile profile;
        std::string notice;
    };
    std::optional<FileProfile> profileForFile(import::RowRange rows, const std::string &locale) const;
    // The list as on disk now, when it differs from the one held; false when nothing changed.
    bool reload();

private:
    // Applies one change to the saved list as it is on disk now (under the data folder's lock) and
    // saves it.
    // When the change refuses (its text) or the save fails, the list is as on disk and the problem
    // is kept for the user.
    bool changeStored(const store::ProfileStore::Change &change, FieldSet &changed);

    store::ProfileStore store_;
    bool persist_;
    std::vector<mapping::MappingProfile> profiles_;
    std::optional<mapping::MappingProfile> selected_;
    std::optional<std::string> storeProblem_;
};

} // namespace tv::flow
