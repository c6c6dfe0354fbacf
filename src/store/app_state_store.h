// The remembered state: "app_state.json", one AppState object.
#pragma once

#include "base/result.h"
#include "store/app_state.h"
#include "store/data_folder_lock.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tv::store {

class AppStateStore {
public:
    // Creates the folder (and missing parents) if it can; never fails.
    explicit AppStateStore(const std::filesystem::path &folder);

    const std::filesystem::path &fileURL() const { return fileURL_; }

    // A missing, unreadable or undecodable file gives the default state.
    AppState load() const;
    // Replaces the file atomically; a damaged file is simply replaced. A failed save leaves the
    // old file; callers need not look at the result.
    Result<void, std::string> save(const AppState &state) const;
    // One change of the remembered state while this process holds the data folder's lock: the
    // state on disk (the default when missing or damaged) with `change` applied is saved, so the
    // parts other windows changed meanwhile are kept.
    Result<void, std::string> change(const std::function<void(AppState &)> &change) const;

    void setLockWait(LockWait wait) { lockWait_ = std::move(wait); }

private:
    std::filesystem::path fileURL_;
    LockWait lockWait_;
};

} // namespace tv::store
