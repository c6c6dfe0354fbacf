// The account settings of older versions, kept in one file for all profiles:
// "account_settings.json". Read once to fill in profiles that still have default settings; the
// program never writes it.
#pragma once

#include "mapping/mapping_profile.h"

#include <filesystem>
#include <optional>

namespace tv::store {

class SettingsStore {
public:
    // Creates the folder (and missing parents) if it can; never fails.
    explicit SettingsStore(const std::filesystem::path &folder);

    const std::filesystem::path &fileURL() const { return fileURL_; }

    // Nothing for a missing, unreadable or undecodable file.
    std::optional<mapping::AccountSettings> load() const;

private:
    std::filesystem::path fileURL_;
};

} // namespace tv::store
