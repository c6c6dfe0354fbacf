// The saved mapping profiles: "mapping_profiles.json", a JSON array of profiles in list order.
#pragma once

#include "base/result.h"
#include "mapping/mapping_profile.h"
#include "store/data_folder_lock.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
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

    // The list as it is on disk now (a missing or blank file is an empty list), or why it cannot
    // be read: a save of one change starts from this, so that it keeps what other windows saved.
    [[nodiscard]] Result<std::vector<mapping::MappingProfile>, std::string> loadCurrent() const;

    // The load a window starts with. An undecodable file is set aside at once: a copy named as
    // for save() is kept and the file becomes an empty list, so the user hears of it once, with
    // where the copy is.
    struct StartLoad {
        std::vector<mapping::MappingProfile> profiles;
        std::optional<std::filesystem::path> keptCopy; // the damaged file's copy, when one was made
        std::optional<std::string> problem;            // unreadable, or the copy could not be made
    };
    StartLoad loadAtStart() const;

    // Replaces the file atomically with the whole list, holding the data folder's lock. If the file on disk cannot be decoded,
    // its bytes are first kept beside it as "mapping_profiles.json.damaged-YYYYMMDD-HHMMSS" (UTC,
    // "-2", "-3", … when taken), never overwriting such a copy: loading fell back to an empty list,
    // and this save must not destroy the profiles the user could still recover. When the copy
    // cannot be made, nothing is written. Callers need not look at the result: a failed save
    // leaves the old file as it was.
    Result<void, std::string> save(const std::vector<mapping::MappingProfile> &profiles) const;

    // One change of the saved list while this process holds the data folder's lock (see
    // DataFolderLock): the list is read from disk, `change` is applied to it and the result is
    // saved, so what other windows and processes saved meanwhile is kept. `change` may refuse
    // (the reason comes back in a Refused, nothing is written). A file that cannot be read is
    // not the starting point: `fallback` is, and an undecodable file is first kept beside it as
    // save() keeps it. Gives the list as saved and where such a copy went.
    using Change = std::function<std::optional<std::string>(std::vector<mapping::MappingProfile> &)>;
    struct Refused {
        std::string message;
    };
    struct Failed {
        std::string message;
    };
    using ChangeFailure = std::variant<Refused, Failed>;
    struct Changed {
        std::vector<mapping::MappingProfile> profiles;
        std::optional<std::filesystem::path> keptCopy;
    };
    [[nodiscard]] Result<Changed, ChangeFailure>
    change(const std::vector<mapping::MappingProfile> &fallback, const Change &change) const;

    // How a change waits for the lock; the default waits a few seconds before telling.
    void setLockWait(LockWait wait) { lockWait_ = std::move(wait); }

private:
    // Nothing when the file is missing, blank or decodable; else the copy kept of it.
    Result<std::optional<std::filesystem::path>, std::string> keepUndecodableFile() const;

    std::filesystem::path fileURL_;
    Now now_;
    LockWait lockWait_;
};

} // namespace tv::store
