/*
 * Reads one JSON file into account settings and folds each failure on the way into an empty
 * result, so a caller cannot tell a missing file from a damaged one.
 */
#include "store/settings_store.h"

#include "base/atomic_file.h"
#include "mapping/profile_json.h"
#include "store/support_folder.h"

#include <nlohmann/json.hpp>

namespace tv::store {

SettingsStore::SettingsStore(const std::filesystem::path &folder)
    : fileURL_(folder / "account_settings.json") {
    createFolderQuietly(folder);
}

std::optional<mapping::AccountSettings> SettingsStore::load() const {
    auto text = base::readWholeFile(fileURL_);
    if (!text) return std::nullopt;
    // With exceptions off, bad JSON comes back as a discarded value.
    auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    auto settings = mapping::decodeAccountSettings(parsed);
    if (!settings) return std::nullopt;
    return *settings;
}

} // namespace tv::store
