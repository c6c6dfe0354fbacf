// The command line's one-time conversion over the flow: every option is applied before any row is
// looked at, and the rows are then mapped once (a million rows are never mapped twice). A
// conversion that only writes the file gives the sheet up as it is mapped.
#pragma once

#include "flow/conversion_flow.h"
#include "flow/export_check.h"
#include "flow/services.h"
#include "mapping/mapping_profile.h"
#include "store/verdict.h"

#include <filesystem>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tv::cli {

enum class SheetAfterMapping { keep, giveUp };

// The flow's mapping scheduler (FlowServices::mappingScheduler): remaps only mark the mapping as
// due, and mapDueRows maps.
class OneTimeConversion final : public flow::MappingScheduler {
public:
    // Throws std::logic_error once the sheet was given up: nothing may remap it until a file is
    // opened.
    void mappingDue() override;

    // The flow's open; the exclusions remembered for the file are restored by the mapping, unless
    // another remap comes first (as an open that maps at once restores them).
    void openFile(flow::ConversionFlowViewModel &flow, const std::filesystem::path &file);
    // Maps when a mapping is due. With SheetAfterMapping::giveUp the selected sheet's memory goes
    // back to the system as its rows are mapped (the peak then holds the sheet or the rows, not
    // both); the sheet is empty afterwards and the export check uses the identifiers found in it
    // before.
    void mapDueRows(flow::ConversionFlowViewModel &flow, SheetAfterMapping after = SheetAfterMapping::keep);
    bool isMappingDue() const { return due_; }

    // The flow's export check; after the sheet was given up, with the identifiers found in it
    // (std::logic_error when they were looked for with other profiles than the flow has now).
    flow::ExportCheck makeExportCheck(const flow::ConversionFlowViewModel &flow) const;

private:
    bool due_ = false;
    std::optional<std::unordered_set<int>> remembered_;
    // After the selected sheet was given up: the verdict found in it, and what it was found for.
    struct GivenUpSheet {
        store::Verdict verdict;
        std::optional<mapping::MappingProfile> profile;
        std::vector<mapping::MappingProfile> profiles;
    };
    std::optional<GivenUpSheet> givenUp_;
};

} // namespace tv::cli
