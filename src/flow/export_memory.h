// What the conversion flow knows of earlier exports for the rows it shows: which of them were
// exported before (recognised in the export history by their source row's key), when and to
// which file, with which FITID; which of those the user included again; and, at an export, the
// FITIDs to write and what to record.
//
// A row's key is the cells of the profile's mapped columns (not its templates or rules), with an
// occurrence counter for identical rows in the file, so a row is recognised after the profile's
// templates or rename rules changed. It is looked for on the row's own day only.
#pragma once

#include "base/uuid.h"
#include "import/sheet_grid.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_diagnostics.h"
#include "mapping/transaction.h"
#include "store/export_history.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace tv::flow {

class ExportMemory {
public:
    using ExcludedIDs = mapping::RowDiagnostics::ExcludedIDs;
    using Fitid = std::array<char, 20>;

    // Without a file nothing is remembered and every row is new.
    explicit ExportMemory(std::optional<std::filesystem::path> file = std::nullopt);
    ~ExportMemory();
    ExportMemory(ExportMemory &&) noexcept;
    ExportMemory &operator=(ExportMemory &&) noexcept;

    bool active() const { return file_.has_value(); }
    const std::optional<std::filesystem::path> &file() const { return file_; }

    // The key of a source row's mapped cells (without its occurrence).
    static std::uint64_t cellKey(const mapping::MappingProfile &profile, import::RowView row);
    // The key stored for a row: its cells' key and how many identical rows came before it.
    static std::uint64_t rowKey(std::uint64_t cellKey, std::uint32_t occurrence);

    // Before a mapping: room for the keys of `rows` data rows. Then keys of the data rows
    // [first, last), while they are still at hand (a sheet given up part by part).
    void startKeys(std::size_t rows);
    void keyRows(const mapping::MappingProfile &profile, import::RowRange rows, std::size_t first, std::size_t last);
    bool hasKeys() const { return !cellKeys_.empty(); }

    // After a mapping: the history's rows on the mapped rows' days, for this profile. Clears what
    // the user included again. `now` names a damaged history's copy. A problem to tell the user
    // comes back (a history set aside, or one that cannot be read).
    std::optional<std::string> recognise(const mapping::MappingProfile *profile,
                                         std::span<const mapping::MappedRow> rows,
                                         std::chrono::system_clock::time_point now);
    // Nothing known (another file, no profile).
    void clear();

    struct Export {
        std::chrono::sys_seconds exportedOn{};
        std::string exportedTo; // the file written
    };
    // A row exported before: the FITID it was written with, and which export wrote it (a million
    // recognised rows share a few exports).
    struct Earlier {
        Fitid fitid{};
        std::uint32_t exportIndex = 0;
    };
    const Export &exportOf(const Earlier &earlier) const { return exports_[earlier.exportIndex]; }
    // The earlier export of the mapped row at `position`; nothing for a new row.
    const Earlier *earlier(std::size_t position) const;
    std::size_t recognisedCount() const { return recognisedCount_; }

    // Rows exported before are left out unless included again (the Exclude switch turned on).
    bool includedAgain(const base::Uuid &id) const { return includedAgain_.count(id) != 0; }
    void setIncludedAgain(const base::Uuid &id, bool included);
    void includeAllAgain(std::span<const mapping::MappedRow> rows);
    // The ids the export leaves out: the user's exclusions and the rows exported before that are
    // not included again. The user's own set when the history leaves nothing out.
    const ExcludedIDs &leftOut(std::span<const mapping::MappedRow> rows, const ExcludedIDs &excluded) const;
    std::size_t leftOutCount(std::span<const mapping::MappedRow> rows, const ExcludedIDs &excluded) const;

    // The statuses of rows left out as exported before (those the user neither excluded nor
    // included again).
    // The user's locale writes the export's day (medium style).
    void markStatuses(std::span<const mapping::MappedRow> rows, mapping::RowDiagnostics::Statuses &statuses) const;
    void setLocale(std::string locale) { locale_ = std::move(locale); }
    void clearIncludedAgain() {
        includedAgain_.clear();
        leftOut_.reset();
    }

    // The FITIDs of one export, by position in the list written, and what the history records.
    struct ExportPlan {
        std::vector<Fitid> fitids;
        std::vector<std::size_t> positions; // mapped-row positions of the list written
        std::size_t again = 0;               // rows written again with their first FITIDs
    };
    // `written` are the rows written, by mapped-row position in order. Rows exported before keep
    // their first FITIDs; a new row whose FITID a row of this file exported before already has
    // takes the next free occurrence (FITIDs are compared by their first 8 bytes: a prefix shared
    // by chance only gives a new row another occurrence).
    ExportPlan planExport(std::span<const mapping::MappedRow> rows, std::vector<std::size_t> written,
                          unsigned threads) const;
    // Records the export; afterwards its rows count as exported before. A problem to tell comes back.
    std::optional<std::string> record(const mapping::MappingProfile &profile, std::span<const mapping::MappedRow> rows,
                                      const ExportPlan &plan, const std::filesystem::path &file,
                                      std::chrono::system_clock::time_point now);

    // The rows of the file exported before (as recognised now) that the mapping `edited` of the
    // same data rows gives other FITIDs than the mapping `before` does (or makes error rows).
    std::size_t fitidsChangedBy(std::span<const mapping::MappedRow> before, std::span<const mapping::MappedRow> edited,
                                unsigned threads) const;

private:
    // Opens the history on first use; a problem to tell comes back.
    std::optional<std::string> ensureOpen(std::chrono::system_clock::time_point now);

    std::optional<std::filesystem::path> file_;
    std::string locale_ = "en_US";
    std::unique_ptr<store::ExportHistory> history_;
    bool openTried_ = false;

    std::vector<std::uint64_t> cellKeys_; // by sourceRowIndex
    std::vector<std::uint64_t> rowKeys_;  // by mapped-row position (0: no transaction)
    std::vector<std::size_t> sources_;    // by mapped-row position: its sourceRowIndex
    std::vector<std::uint32_t> hits_;     // by mapped-row position: index + 1 into earlier_, 0 for new
    std::vector<Earlier> earlier_;
    std::vector<Export> exports_;
    std::size_t recognisedCount_ = 0;
    std::string profileID_;
    ExcludedIDs includedAgain_;
    mutable std::optional<ExcludedIDs> leftOut_;
    mutable const ExcludedIDs *leftOutFrom_ = nullptr;
    mutable std::size_t leftOutFromSize_ = 0;
};

} // namespace tv::flow
