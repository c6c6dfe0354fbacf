/*
 * Keeps one AppState as JSON text in a file: reads fall back to the default state, and writes
 * replace the whole file under the data folder's lock.
 */
#include "store/app_state_store.h"

#include "base/atomic_file.h"
#include "store/support_folder.h"

namespace tv::store {

AppStateStore::AppStateStore(const std::filesystem::path &folder)
    : fileURL_(folder / "app_state.json") {
    createFolderQuietly(folder);
}

AppState AppStateStore::load() const {
    auto text = base::readWholeFile(fileURL_);
    if (!text) return {};
    return decodeAppStateText(*text).value_or(AppState{});
}

Result<void, std::string> AppStateStore::save(const AppState &state) const {
    auto lock = DataFolderLock::acquire(fileURL_.parent_path(), lockWait_);
    if (!lock) return tv::unexpected(lock.error());
    // Paths are not guaranteed to be UTF-8; an invalid byte becomes U+FFFD instead of a throw.
    std::string text =
        encodeAppState(state).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return base::writeFileAtomically(fileURL_, text);
}

// The lock is taken before load() and held through save(), whose own acquire() nests on this
// thread. With a lock around save() alone, another process could write in between and lose its
// change.
Result<void, std::string> AppStateStore::change(const std::function<void(AppState &)> &change) const {
    auto lock = DataFolderLock::acquire(fileURL_.parent_path(), lockWait_);
    if (!lock) return tv::unexpected(lock.error());
    AppState state = load();
    change(state);
    return save(state);
}

} // namespace tv::store
