/*
 * Converts AppState to a JSON object and back. Encoding writes a member for each optional that is
 * set. Decoding is all or nothing: it fills a local AppState member by member and returns it only
 * after the last check, so a caller never sees a half-read state. Text input is parsed first and
 * then takes the same path as a ready JSON value.
 */
#include "store/app_state.h"

#include "mapping/profile_json.h"

#include <utility>

namespace tv::store {

using nlohmann::json;

namespace {

// The returned pointer refers into `object`, so it is valid only while that object lives
// unchanged.
const json *presentMember(const json &object, const char *key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Absent: true with the optional left empty; wrong type: false.
bool readText(const json &object, const char *key, std::optional<std::string> &out) {
    const json *value = presentMember(object, key);
    if (value == nullptr) return true;
    if (!value->is_string()) return false;
    // get_ref throws on a type mismatch, so the is_string check has to come first.
    out = value->get_ref<const std::string &>();
    return true;
}

} // namespace

json encodeAppState(const AppState &state) {
    json object = json::object();
    if (state.lastProfileID) object["lastProfileID"] = state.lastProfileID->toString();
    if (state.lastOpenedFolderPath) object["lastOpenedFolderPath"] = *state.lastOpenedFolderPath;
    if (state.lastOpenedFilePath) object["lastOpenedFilePath"] = *state.lastOpenedFilePath;
    // Starts as an explicit object because a default-constructed json is null: with no overrides
    // this writes {} rather than null.
    json overrides = json::object();
    for (const auto &[profile, row] : state.headerRowOverrides) overrides[profile] = row;
    object["headerRowOverrides"] = std::move(overrides);
    if (state.lastExcludedFilePath) object["lastExcludedFilePath"] = *state.lastExcludedFilePath;
    object["lastExcludedRowIndices"] = state.lastExcludedRowIndices;
    return object;
}

std::optional<AppState> decodeAppState(const json &object) {
    if (!object.is_object()) return std::nullopt;
    AppState state;

    if (const json *id = presentMember(object, "lastProfileID")) {
        if (!id->is_string()) return std::nullopt;
        auto parsed = base::Uuid::parse(id->get_ref<const std::string &>());
        if (!parsed) return std::nullopt;
        state.lastProfileID = *parsed;
    }
    if (!readText(object, "lastOpenedFolderPath", state.lastOpenedFolderPath) ||
        !readText(object, "lastOpenedFilePath", state.lastOpenedFilePath) ||
        !readText(object, "lastExcludedFilePath", state.lastExcludedFilePath))
        return std::nullopt;

    if (const json *overrides = presentMember(object, "headerRowOverrides")) {
        if (!overrides->is_object()) return std::nullopt;
        for (auto it = overrides->begin(); it != overrides->end(); ++it) {
            auto row = mapping::intFromJson(it.value());
            // One refused entry discards the whole state, including the profile and paths already
            // read, rather than skipping that entry.
            if (!row) return std::nullopt;
            state.headerRowOverrides.emplace(it.key(), *row);
        }
    }
    if (const json *rows = presentMember(object, "lastExcludedRowIndices")) {
        if (!rows->is_array()) return std::nullopt;
        for (const auto &element : *rows) {
            auto row = mapping::intFromJson(element);
            if (!row) return std::nullopt;
            // Order and duplicates are kept as stored, so [4,2,4] comes back as 4, 2, 4.
            state.lastExcludedRowIndices.push_back(*row);
        }
    }
    return state;
}

std::optional<AppState> decodeAppStateText(std::string_view text) {
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return decodeAppState(parsed);
}

} // namespace tv::store
