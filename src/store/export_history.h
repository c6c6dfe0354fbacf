// The record of every export, per profile: when, to which file, how many transactions, and for
// every transaction written its FITID, day, amount and the key of the source row it came from. It
// is what lets a later file's rows be recognised as exported before, and written again with the
// FITID they were first given.
//
// An embedded SQLite database ("export_history.sqlite" in the data folder) in WAL mode with a
// busy timeout, so that several windows and command-line runs record at the same time; one
// transaction per export. An export's transactions are kept one row per day they fall on (their
// keys, FITIDs and amounts packed in key order), appended to a rowid table with one index on
// (profile, day): a million transactions over ten years are 3,650 rows and index entries, not a
// million random-keyed B-tree inserts, and recognition reads only the days a file has.
//
// A file that is not a database, or is damaged, is set aside (renamed, with its journal files)
// and a new history is started; the caller tells the user. No failure here stops an export.
#pragma once

#include "base/result.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tv::store {

// One transaction as it was written.
struct RecordedRow {
    std::int32_t day = 0;     // days since 1970-01-01
    std::uint64_t key = 0;    // the source row's key (its cells and occurrence, hashed)
    std::array<char, 20> fitid{};
    std::string amount;       // plain decimal text
};

// A transaction recorded before, as recognition finds it.
struct KnownRow {
    std::int32_t day = 0;
    std::uint64_t key = 0;
    std::array<char, 20> fitid{};
    std::int64_t exportID = 0;
};

struct ExportEntry {
    std::int64_t id = 0;
    std::string profileID;  // upper-case UUID text
    std::chrono::sys_seconds exportedAt{};
    std::string file;       // the path written
    std::int64_t count = 0; // transactions written
    friend bool operator==(const ExportEntry &, const ExportEntry &) = default;
};

class ExportHistory {
public:
    static constexpr int schemaVersion = 1;
    static constexpr const char *fileName = "export_history.sqlite";

    struct Opened {
        std::unique_ptr<ExportHistory> history; // null when it could not be opened at all
        // What the user should hear: a history set aside, or one that could not be opened.
        std::optional<std::string> problem;
    };
    // Opens the history, creating it when missing. `now` names a damaged file's copy.
    static Opened open(const std::filesystem::path &file, std::chrono::system_clock::time_point now);

    ~ExportHistory();
    ExportHistory(const ExportHistory &) = delete;
    ExportHistory &operator=(const ExportHistory &) = delete;

    const std::filesystem::path &file() const { return file_; }

    // The rows recorded for the profile on these days (ascending, no repeats): day by day, each
    // day's in the order of their keys as signed 64-bit integers.
    // Each day's rows come in one call.
    [[nodiscard]] Result<void, std::string> rowsOnDays(const std::string &profileID, std::span<const std::int32_t> days,
                                                       const std::function<void(std::span<const KnownRow>)> &dayRows);
    // Exports of one profile (or all), oldest first.
    [[nodiscard]] Result<std::vector<ExportEntry>, std::string> exports(const std::optional<std::string> &profileID);
    // One export and its rows, in one transaction. `count` is the number of transactions the file
    // holds (rows written again with their first FITIDs are not recorded twice).
    [[nodiscard]] Result<ExportEntry, std::string> record(const std::string &profileID,
                                                          std::chrono::sys_seconds exportedAt,
                                                          const std::string &file, std::int64_t count,
                                                          std::span<const RecordedRow> rows);
    // Removes the profile's exports (before that instant, when given) and their rows; how many
    // exports went.
    [[nodiscard]] Result<std::size_t, std::string> forget(const std::string &profileID,
                                                          std::optional<std::chrono::sys_seconds> before);

    // Whether a failure came from a damaged file (so the caller may set it aside and start anew).
    bool damaged() const { return damaged_; }
    // Sets the file aside as damaged and opens a new one; the copy's path, or why not.
    static Result<std::filesystem::path, std::string> setAside(const std::filesystem::path &file,
                                                               std::chrono::system_clock::time_point now);

    struct Connection; // the database and its prepared statements

private:
    ExportHistory(std::filesystem::path file, std::unique_ptr<Connection> connection);
    std::string failure(const char *doing);

    std::filesystem::path file_;
    std::unique_ptr<Connection> db_;
    bool damaged_ = false;
};

} // namespace tv::store
