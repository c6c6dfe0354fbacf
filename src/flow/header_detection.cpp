#include "flow/header_detection.h"

namespace tv::flow {

std::size_t initialHeaderRow(import::RowRange rows, const store::AppState &state, const mapping::MappingProfile *profile) {
    const std::size_t detected = mapping::detectHeaderRow(rows);
    if (profile == nullptr) return detected;
    const auto it = state.headerRowOverrides.find(profile->id.toString());
    if (it == state.headerRowOverrides.end()) return detected;
    // Overrides are per profile, not per file: used wherever the file has that many rows.
    if (it->second >= 0 && static_cast<std::size_t>(it->second) < rows.size())
        return static_cast<std::size_t>(it->second);
    return detected;
}

} // namespace tv::flow
