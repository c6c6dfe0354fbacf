// What the conversion flow asks of its surroundings: the user's answers, the save panel, the
// desktop, the clock and the user's locale. The window passes Qt implementations; tests and the
// command-line tool pass their own.
#pragma once

#include "base/clock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tv::flow {

struct ExportDestination {
    std::filesystem::path path;
    bool openImmediately = false;
};

class FlowQuestions {
public:
    virtual ~FlowQuestions() = default;
    // Asked only while the working profile has unsaved changes: may they be dropped?
    virtual bool confirmDiscardingChanges() = 0;
    // The save panel, with the suggested file name; nothing when the user cancels.
    virtual std::optional<ExportDestination> chooseExportDestination(const std::string &suggestedName) = 0;
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Opens the file in the application registered for it; the result is ignored by callers.
    virtual bool openInRegisteredApplication(const std::filesystem::path &file) = 0;
};

// Told by the flow each time its rows need mapping again, in place of the mapping.
class MappingScheduler {
public:
    virtual ~MappingScheduler() = default;
    virtual void mappingDue() = 0;
};

struct FlowServices {
    FlowQuestions *questions = nullptr;  // never null in use
    DesktopServices *desktop = nullptr;  // may be null: nothing is opened
    const base::Clock *clock = nullptr;  // null: a SystemClock
    std::string locale = "en_US";        // ICU / BCP 47 id: dates in the export check, identifier case rules
    // False for read-only front ends (the command-line tool): the flow then never writes the
    // profile list or the remembered state.
    bool persistState = true;
    // Threads the work on large files may use: reading the file, row mapping and writing the
    // export's transactions (their output is the same for any count). The window does everything on its own
    // thread; a command-line conversion may use every core.
    unsigned mappingThreads = 1;
    // A front end that applies all its choices before it looks at rows (the command-line tool)
    // maps them itself, once (ConversionFlowViewModel::mapRows): operations that would remap then
    // leave no rows and tell it the mapping is due. Null: the flow maps at once.
    MappingScheduler *mappingScheduler = nullptr;
    // Called, on the saving thread, when a save of the profiles or the remembered state has
    // waited a few seconds for another window or command to finish its own (it goes on waiting,
    // and fails with a store problem after half a minute). May be empty.
    std::function<void()> storeWaiting;
    // The export history ("export_history.sqlite" in the data folder): rows exported before are
    // recognised and left out, and every export is recorded. Nothing: no history is kept.
    std::optional<std::filesystem::path> exportHistoryFile;
};

} // namespace tv::flow
