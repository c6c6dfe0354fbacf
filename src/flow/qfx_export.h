// Writing the QFX file, and the one export sequence after the user confirmed the check: the save
// panel, the write, the message on failure, opening the written file when asked. The window and
// the command-line tool both go through it; only where the write runs differs.
#pragma once

#include "base/result.h"
#include "flow/services.h"
#include "mapping/mapping_profile.h"
#include "mapping/transaction.h"
#include "qfx/qfx_writer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv::flow {

struct QFXFileOptions {
    mapping::AccountSettings settings;
    qfx::QFXWriter::Balance closing; // the closing balance, when the user or the balance column gives one
    qfx::DocumentRules rules;        // the profile's text form and target program
    std::chrono::system_clock::time_point now;
    unsigned threads = 1;
    // When given and true meanwhile (set from another thread), the write stops at its next piece:
    // the destination stays as it was and the failure says "cancelled".
    std::function<bool()> cancelled;
    // When not empty: every transaction's FITID, by its position in the list written (rows exported
    // before keep the FITID they were first written with).
    qfx::GivenFitids fitids;
};

// Writes atomically in the rules' text form (Windows-1252, or UTF-8); on failure the destination is left as it was and the
// failure's description comes back. The transactions are read where they are (the mapped rows
// themselves, or pointers into them): a copy of a million of them would cost as much memory as the
// rows.
[[nodiscard]] Result<void, std::string> writeQFXFile(const std::filesystem::path &file,
                                                     const mapping::RowTransactions &transactions,
                                                     const QFXFileOptions &options);
[[nodiscard]] Result<void, std::string> writeQFXFile(const std::filesystem::path &file,
                                                     const std::vector<const mapping::Transaction *> &transactions,
                                                     const QFXFileOptions &options);

// The file name of the source without its last extension ("transactions" without one) and ".qfx".
std::string defaultExportFileName(const std::optional<std::filesystem::path> &source);

enum class ExportOutcome { cancelled, exported, failed };

// The write itself, to the chosen file.
using ExportWrite = std::function<Result<void, std::string>(const std::function<bool()> &cancelled)>;
// Carries the write out: at once (no runner), or on another thread that may be cancelled, nothing
// then.
using ExportRunner = std::function<std::optional<Result<void, std::string>>(const ExportWrite &write)>;

struct ExportSequence {
    FlowQuestions *questions = nullptr; // null: nothing is asked and nothing exported
    DesktopServices *desktop = nullptr;  // null: nothing is opened
    std::string suggestedName;
    std::function<Result<void, std::string>(const std::filesystem::path &file, const std::function<bool()> &cancelled)>
        write;
    // "Could not export file: " and the description, in place of the file view.
    std::function<void(const std::string &description)> reportFailure;
};
ExportOutcome runExportSequence(const ExportSequence &sequence, const ExportRunner &runner = {});

} // namespace tv::flow
