// What the window remembers between runs (store::AppState): the folder and file opened last, the
// profile used last, each profile's header row and the rows excluded from the last file. Held in
// memory for this window, and each change made the same way on disk under the data folder's lock,
// so that another window's remembered values survive it.
#pragma once

#include "base/uuid.h"
#include "store/app_state.h"
#include "store/app_state_store.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tv::flow {

class RememberedState {
public:
    // `persist` false: changes stay in memory (a read-only front end).
    RememberedState(store::AppStateStore store, bool persist);

    const store::AppState &state() const { return state_; }
    void change(const std::function<void(store::AppState &)> &change);

    // The file's folder and the file itself as the ones opened last.
    void rememberOpened(const std::filesystem::path &file);
    std::optional<std::filesystem::path> lastOpenedFolder() const;
    void rememberHeaderRow(const base::Uuid &profile, std::size_t index);
    // False when it was the one used last already.
    bool rememberProfileUsed(const base::Uuid &profile);
    // Its header row and, if it was the one used last, that too.
    void forgetProfile(const base::Uuid &profile);
    // The rows of that file excluded last: false when that is what is remembered already (every
    // remap records "this file, no rows": no synced rewrite of a record already on disk).
    bool rememberExclusions(const std::string &file, std::vector<int> sourceRows);
    // The source rows remembered as excluded from that file, when it is the file remembered.
    std::optional<std::unordered_set<int>> exclusionsFor(const std::string &file) const;

private:
    store::AppStateStore store_;
    bool persist_;
    store::AppState state_;
};

} // namespace tv::flow
