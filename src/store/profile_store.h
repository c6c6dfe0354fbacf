// The saved mapping profiles: "mapping_profiles.json", a JSON array of profiles in list order.
#pragma once

#include "base/result.h"
#include "mapping/mapping_profile.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::store {

// The whole list, or why the text is not one. A single unreadable profile spoils the list.
[[nodiscard]] Result<std::vector<mapping::MappingProfile>, std::string>
decodeProfileList(std::string_view text);
std::string encodeProfileList(const std::vector<mapping::MappingProfile> &profiles);

class ProfileStore {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;

    // Creates the folder (and missing parents) if it can; never fails. `now` names the copy kept
    // of an undecodable file.
    explicit ProfileStore(const std::filesystem::path &folder,
                          Now now = [] { return std::chrono::system_clock::now(); });

    const std::filesystem::path &fileURL() const { return fileURL_; }

    // A missing, unreadable or undecodable file gives an empty list.
    std::vector<mapping::MappingProfile> load() const;

    // Replaces the file atomically with the whole list. If the file on disk cannot be decoded,
    // its bytes are first kept beside it as "mapping_profiles.json.damaged-YYYYMMDD-HHMMSS" (UTC,
    // "-2", "-3", … when taken), never overwriting such a copy: loading fell back to an empty list,
    // and this save must not destroy the profiles the user could still recover. When the copy
    // cannot be made, nothing is written. Callers need not look at the result: a failed save
    // leaves the old file as it was.
    Result<void, std::string> save(const std::vector<mapping::MappingProfile> &profiles) const;

private:
    Result<void, std::string> keepUndecodableFile() const;

    std::filesystem::path fileURL_;
    Now now_;
};

} // namespace tv::store
