// The observable fields of the conversion flow, and the set of them an operation changed: the
// window redraws what the set names.
#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <optional>

namespace tv::flow {

enum class FlowField {
    sheetGrids,
    selectedSheetIndex,
    headerRowIndex,
    profiles,
    selectedProfile,
    mappedRows,
    excludedRowIDs,
    errorMessage,
    profileNotice,
    sourceURL,
    appState,
    storeProblem,
};
inline constexpr std::size_t flowFieldCount = 12;

class FieldSet {
public:
    FieldSet() = default;
    FieldSet(std::initializer_list<FlowField> fields) { for (auto f : fields) add(f); }
    void add(FlowField f) { bits_.set(static_cast<std::size_t>(f)); }
    bool has(FlowField f) const { return bits_.test(static_cast<std::size_t>(f)); }
    bool empty() const { return bits_.none(); }
    // The one mapped row (position in mappedRows) whose exclusion alone changed `excludedRowIDs`:
    // a view then redraws that row and the counts, not the whole table. Nothing when any other
    // change to the exclusions, or to the rows, is in the set.
    std::optional<std::size_t> onlyExclusionRow() const { return onlyRow_; }
    void setOnlyExclusionRow(std::size_t row) { onlyRow_ = row; }
    FieldSet &operator|=(const FieldSet &o) {
        if (empty()) onlyRow_ = o.onlyRow_;
        else if (!o.empty() && onlyRow_ != o.onlyRow_) onlyRow_.reset();
        bits_ |= o.bits_;
        return *this;
    }
    friend bool operator==(const FieldSet &, const FieldSet &) = default;

private:
    std::bitset<flowFieldCount> bits_;
    std::optional<std::size_t> onlyRow_;
};

} // namespace tv::flow
