/*
 * Keeps one window's copy of the remembered state and passes changes on to the store. The setters
 * wrap their edit in a small function and hand it to change(), which applies it to memory and,
 * when persisting, to the state on disk as well. The readers look at the memory copy alone.
 */
#include "flow/remembered_state.h"

#include <utility>

namespace tv::flow {

// state_ is loaded through the member store_, since the parameter has been moved from by then.
// This relies on store_ being declared before state_.
RememberedState::RememberedState(store::AppStateStore store, bool persist)
    : store_(std::move(store)), persist_(persist), state_(store_.load()) {}

// The function may run twice, on two different states, so it must not move out of what it captures
// or depend on the state in memory.
void RememberedState::change(const std::function<void(store::AppState &)> &change) {
    change(state_);
    // The same change onto the state as on disk: another window's remembered header rows and
    // profile survive it. This window keeps its own state in memory.
    if (persist_) (void)store_.change(change);
}

void RememberedState::rememberOpened(const std::filesystem::path &file) {
    change([&file](store::AppState &state) {
        state.lastOpenedFolderPath = file.parent_path().string();
        state.lastOpenedFilePath = file.string();
    });
}

std::optional<std::filesystem::path> RememberedState::lastOpenedFolder() const {
    if (!state_.lastOpenedFolderPath) return std::nullopt;
    return std::filesystem::path(*state_.lastOpenedFolderPath);
}

void RememberedState::rememberHeaderRow(const base::Uuid &profile, std::size_t index) {
    change([key = profile.toString(), index](store::AppState &state) {
        state.headerRowOverrides[key] = static_cast<int>(index);
    });
}

bool RememberedState::rememberProfileUsed(const base::Uuid &profile) {
    if (state_.lastProfileID == profile) return false;
    change([&profile](store::AppState &state) { state.lastProfileID = profile; });
    return true;
}

void RememberedState::forgetProfile(const base::Uuid &profile) {
    change([&profile](store::AppState &state) {
        state.headerRowOverrides.erase(profile.toString());
        // Tested on each state by itself: if another window has since stored a different last
        // profile on disk, that one stays.
        if (state.lastProfileID == profile) state.lastProfileID.reset();
    });
}

bool RememberedState::rememberExclusions(const std::string &file, std::vector<int> sourceRows) {
    // The lists are compared in order, so the same rows in another order count as a change.
    if (state_.lastExcludedFilePath == file && state_.lastExcludedRowIndices == sourceRows) return false;
    change([&file, &sourceRows](store::AppState &state) {
        state.lastExcludedFilePath = file;
        // Copied, not moved: the second run, for the disk, needs the list too.
        state.lastExcludedRowIndices = sourceRows;
    });
    return true;
}

std::optional<std::unordered_set<int>> RememberedState::exclusionsFor(const std::string &file) const {
    // No value means another file, or none, is remembered; an empty set means this file is
    // remembered with no rows excluded.
    if (!state_.lastExcludedFilePath || *state_.lastExcludedFilePath != file) return std::nullopt;
    return std::unordered_set<int>(state_.lastExcludedRowIndices.begin(), state_.lastExcludedRowIndices.end());
}

} // namespace tv::flow
