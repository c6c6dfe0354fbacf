// The little state remembered between runs: last profile, last folder and file, the header row
// chosen per profile, and the rows excluded in the last file.
#pragma once

#include "base/uuid.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::store {

struct AppState {
    std::optional<base::Uuid> lastProfileID;
    std::optional<std::string> lastOpenedFolderPath;
    std::optional<std::string> lastOpenedFilePath;
    // Profile id as upper-case UUID text -> zero-based header row index.
    std::map<std::string, int> headerRowOverrides;
    std::optional<std::string> lastExcludedFilePath;
    // Source row indices excluded in lastExcludedFilePath; order carries no meaning.
    std::vector<int> lastExcludedRowIndices;

    friend bool operator==(const AppState &, const AppState &) = default;
};

// Absent optionals are left out; the map and the list are always written.
nlohmann::json encodeAppState(const AppState &state);
// Every key is optional (null counts as absent); a present key of the wrong type, a malformed
// profile id or a value that is not an object gives nothing, and the caller uses the default.
std::optional<AppState> decodeAppState(const nlohmann::json &json);
// Malformed JSON gives nothing as well.
std::optional<AppState> decodeAppStateText(std::string_view text);

} // namespace tv::store
