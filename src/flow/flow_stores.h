// The stores a flow works on, made as its services ask: the flow's clock names the copy kept of an
// undecodable profile file, and long waits for the data folder's lock are told.
#pragma once

#include "base/clock.h"
#include "flow/services.h"
#include "store/data_folder_lock.h"
#include "store/profile_store.h"

#include <filesystem>

namespace tv::flow {

inline store::ProfileStore profileStoreOn(const std::filesystem::path &folder, const base::Clock *clock) {
    if (clock == nullptr) return store::ProfileStore(folder);
    return store::ProfileStore(folder, [clock] { return clock->now(); });
}

template <class Store> Store withLockWait(Store store, const FlowServices &services) {
    if (services.storeWaiting) {
        store::LockWait wait;
        wait.onLongWait = services.storeWaiting;
        store.setLockWait(wait);
    }
    return store;
}

} // namespace tv::flow
