// Where the application keeps its files: one per-user folder holding the profile list, the
// remembered state and the older account-settings file.
#pragma once

#include <filesystem>
#include <optional>

namespace tv::store {

// $XDG_DATA_HOME/Tallyvane, or ~/.local/share/Tallyvane when XDG_DATA_HOME is unset, empty or
// relative (the XDG rule). The home folder comes from $HOME, else from the user database; nothing
// when neither names one. The folder is not created here.
std::optional<std::filesystem::path> defaultSupportFolder();

// Creates the folder and any missing parents. Failure (it exists, or cannot be made) is ignored:
// a store on an unusable folder simply loads nothing and fails its saves.
void createFolderQuietly(const std::filesystem::path &folder);

} // namespace tv::store
