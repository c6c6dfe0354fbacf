#include "cli/one_time_conversion.h"

#include <stdexcept>
#include <utility>

namespace tv::cli {

void OneTimeConversion::mappingDue() {
    if (givenUp_)
        throw std::logic_error("The sheet's memory was given up after its mapping: open the file again to remap.");
    due_ = true;
    // The rows the remembered exclusions name belong to the open's own mapping.
    remembered_.reset();
}

void OneTimeConversion::openFile(flow::ConversionFlowViewModel &flow, const std::filesystem::path &file) {
    // A new file can be mapped again, whatever became of the last one's sheet.
    givenUp_.reset();
    due_ = false;
    remembered_.reset();
    // Read before the open: its mapping records "this file, no rows" in their place.
    const store::AppState before = flow.appState();
    flow.openFile(file);
    if (flow.errorMessage() || !flow.sourceURL() || !due_) return;
    if (before.lastExcludedFilePath && *before.lastExcludedFilePath == flow.sourceURL()->string())
        remembered_.emplace(before.lastExcludedRowIndices.begin(), before.lastExcludedRowIndices.end());
}

void OneTimeConversion::mapDueRows(flow::ConversionFlowViewModel &flow, SheetAfterMapping after) {
    if (!due_) return;
    due_ = false;
    if (after == SheetAfterMapping::giveUp) {
        // From here on the sheet is going: nothing may remap it, even if the mapping fails.
        givenUp_ = GivenUpSheet{{}, flow.selectedProfile(), flow.profiles()};
        try {
            auto found = flow.mapRowsGivingUpSheet();
            if (found) {
                givenUp_->verdict = std::move(*found);
            } else {
                givenUp_.reset();
            }
        } catch (...) {
            remembered_.reset();
            throw;
        }
    } else {
        flow.mapRows();
    }
    if (remembered_) {
        flow::ConversionFlowViewModel::ExcludedIDs ids;
        for (const auto &row : flow.mappedRows())
            if (remembered_->count(static_cast<int>(row.sourceRowIndex)) != 0) ids.insert(row.id);
        remembered_.reset();
        flow.setExcludedRowIDs(std::move(ids));
    }
}

flow::ExportCheck OneTimeConversion::makeExportCheck(const flow::ConversionFlowViewModel &flow) const {
    if (!givenUp_) return flow.makeExportCheck();
    // Nothing can remap a given-up sheet, but the profile list can still change.
    if (givenUp_->profile != flow.selectedProfile() || givenUp_->profiles != flow.profiles())
        throw std::logic_error("The sheet's identifiers were looked for with other profiles: open the file again.");
    return flow.makeExportCheck(givenUp_->verdict);
}

} // namespace tv::cli
