/*
 * Stores exports in an SQLite database, with the rows of an export packed into one blob per day.
 * open() retries while other processes hold locks, then hands out an object that owns one
 * connection with its statements already prepared. record() and forget() each run as one IMMEDIATE
 * transaction, and rowsOnDays() reads all its days in one deferred transaction. The methods share
 * the prepared statements, so a statement must be reset after use, before it is bound again.
 * Failed database calls in these methods go through failure(), which also remembers whether damage
 * was found.
 */
#include "store/export_history.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

#include <unistd.h>
#include <system_error>

namespace tv::store {

namespace {

// How long a writer waits for another one's transaction to end.
constexpr int kBusyMilliseconds = 30000;

// Owns one prepared statement and finalizes it on destruction. It can be moved but not copied,
// since two owners would finalize the same handle twice. A default-made one holds null and
// SQLITE_ERROR, so ok() is false until a prepared one is assigned.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3 *db, const char *sql) { rc_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)), rc_(o.rc_) {}
    // Swapping hands the old handle to the source, whose destructor finalizes it. Assigning {}
    // therefore finalizes the statement at once, which ~Connection() relies on.
    Statement &operator=(Statement &&o) noexcept {
        std::swap(stmt_, o.stmt_);
        rc_ = o.rc_;
        return *this;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr && rc_ == SQLITE_OK; }
    sqlite3_stmt *get() const { return stmt_; }
    // sqlite3_reset() ends the run but keeps the bound values; these are cleared separately so
    // that no value carries over into the next use.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt *stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xFF is 11, SQLITE_CORRUPT. Without the mask such variants would not count as damage.
bool isDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// exports.first_row and last_row hold row ids of days. That table has no INTEGER PRIMARY KEY, so a
// VACUUM may renumber its rows, and the stored ranges would no longer fit. IF NOT EXISTS makes it
// harmless when two processes both find an old user_version and run this one after the other.
constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS profiles(id INTEGER PRIMARY KEY, uuid TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS exports(id INTEGER PRIMARY KEY, profile INTEGER NOT NULL, exported_at INTEGER NOT "
    "NULL, file TEXT NOT NULL, count INTEGER NOT NULL, first_row INTEGER, last_row INTEGER);"
    "CREATE INDEX IF NOT EXISTS exports_by_profile ON exports(profile, exported_at);"
    "CREATE TABLE IF NOT EXISTS days(export INTEGER NOT NULL, profile INTEGER NOT NULL, day INTEGER NOT NULL, "
    "count INTEGER NOT NULL, rows BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS days_by_day ON days(profile, day);";

// One day's rows of one export, packed: per row its key (8 bytes, little-endian), its FITID (20
// bytes), its amount's length (1 byte) and the amount's plain text; in key order.
constexpr std::size_t kPackedFixed = 8 + 20 + 1;

// Appends one record of 29 bytes plus the amount. The amount "-12.50" has 6 characters, so the
// length byte is 6 and the record takes 35 bytes. rowsOnDays() walks the blob by these lengths, so
// both must change together. The amount is cut at 255 bytes, the largest length one byte can hold.
void pack(std::string &out, const RecordedRow &row) {
    char key[8];
    for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(row.key >> (8 * i));
    out.append(key, 8);
    out.append(row.fitid.data(), 20);
    const std::size_t size = std::min<std::size_t>(row.amount.size(), 255);
    out += static_cast<char>(size);
    out.append(row.amount.data(), size);
}

std::string copyName(const std::filesystem::path &file, std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return file.filename().string() + ".damaged-" + stamp;
}

} // namespace

// The database is opened with SQLITE_OPEN_NOMUTEX, so one connection, and the history that owns
// it, must not be used by two threads at the same time.
struct ExportHistory::Connection {
    sqlite3 *db = nullptr;
    Statement profileID, addProfile, rowsOnDay, addExport, addRow, setRowRange, listAll, listProfile, toForget,
        forgetRows, forgetExport;
    // Members are destroyed only after this body has run, so the statements are emptied here by
    // hand. A new statement member needs its line here too, before the close. With db still null,
    // sqlite3_close_v2() does nothing.
    ~Connection() {
        // Statements first: a database closes only without them.
        profileID = {}; addProfile = {}; rowsOnDay = {}; addExport = {}; addRow = {}; setRowRange = {};
        listAll = {}; listProfile = {}; toForget = {}; forgetRows = {}; forgetExport = {};
        sqlite3_close_v2(db);
    }
    bool exec(const char *sql, int *rc = nullptr) {
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != nullptr) *rc = result;
        return result == SQLITE_OK;
    }
};

namespace {

// Opens and prepares; the SQLite result code of the first failure.
int openConnection(const std::filesystem::path &file, std::unique_ptr<ExportHistory::Connection> &out) {
    // The handle goes straight into c, because sqlite3_open_v2() usually yields one even when it
    // fails. An early return then closes it through ~Connection(), and out is set only on full
    // success.
    auto c = std::make_unique<ExportHistory::Connection>();
    int rc = sqlite3_open_v2(file.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(c->db, 1);
    sqlite3_busy_timeout(c->db, kBusyMilliseconds);
    // Reading the schema is where a file that is no database says so.
    if (!c->exec("PRAGMA journal_mode=WAL", &rc)) return rc;
    c->exec("PRAGMA synchronous=NORMAL");
    c->exec("PRAGMA cache_size=-65536"); // 64 MB of pages
    {
        Statement version(c->db, "PRAGMA user_version");
        if (!version.ok()) return sqlite3_errcode(c->db);
        rc = sqlite3_step(version.get());
        if (rc != SQLITE_ROW) return rc;
        const int found = sqlite3_column_int(version.get(), 0);
        // SQLITE_CANTOPEN does not pass isDamage(), so open() reports the file and does not rename
        // it.
        if (found > ExportHistory::schemaVersion) return SQLITE_CANTOPEN; // a newer program's history: left alone
        if (found < ExportHistory::schemaVersion) {
            // A new database has user_version 0, which is below 1, so the tables are created here.
            // The version is set in the same transaction as the tables, so a process that stops
            // half way leaves neither.
            if (!c->exec("BEGIN IMMEDIATE", &rc)) return rc;
            const std::string create = std::string(kSchema) + "PRAGMA user_version=" +
                                       std::to_string(ExportHistory::schemaVersion) + ";";
            if (!c->exec(create.c_str(), &rc) || !c->exec("COMMIT", &rc)) {
                c->exec("ROLLBACK");
                return rc;
            }
        }
    }
    c->profileID = Statement(c->db, "SELECT id FROM profiles WHERE uuid=?1");
    c->addProfile = Statement(c->db, "INSERT INTO profiles(uuid) VALUES(?1)");
    c->rowsOnDay = Statement(c->db, "SELECT rows, export FROM days WHERE profile=?1 AND day=?2");
    c->addExport = Statement(c->db, "INSERT INTO exports(profile, exported_at, file, count) VALUES(?1,?2,?3,?4)");
    c->addRow = Statement(c->db, "INSERT INTO days(export, profile, day, count, rows) VALUES(?1,?2,?3,?4,?5)");
    c->setRowRange = Statement(c->db, "UPDATE exports SET first_row=?2, last_row=?3 WHERE id=?1");
    c->listAll = Statement(c->db, "SELECT e.id, p.uuid, e.exported_at, e.file, e.count FROM exports e JOIN profiles p "
                                  "ON p.id=e.profile ORDER BY e.exported_at, e.id");
    c->listProfile = Statement(c->db, "SELECT e.id, p.uuid, e.exported_at, e.file, e.count FROM exports e JOIN "
                                      "profiles p ON p.id=e.profile WHERE p.uuid=?1 ORDER BY e.exported_at, e.id");
    c->toForget = Statement(c->db, "SELECT e.id, e.first_row, e.last_row FROM exports e JOIN profiles p ON "
                                   "p.id=e.profile WHERE p.uuid=?1 AND e.exported_at<?2");
    c->forgetRows = Statement(c->db, "DELETE FROM days WHERE rowid BETWEEN ?1 AND ?2 AND export=?3");
    c->forgetExport = Statement(c->db, "DELETE FROM exports WHERE id=?1");
    // SQLITE_ERROR is the fallback when the connection shows no error of its own: returning
    // SQLITE_OK with out unset would make open() build a history around a null connection.
    for (const Statement *s : {&c->profileID, &c->addProfile, &c->rowsOnDay, &c->addExport, &c->addRow,
                               &c->setRowRange, &c->listAll, &c->listProfile, &c->toForget, &c->forgetRows,
                               &c->forgetExport})
        if (!s->ok()) return sqlite3_errcode(c->db) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(c->db);
    out = std::move(c);
    return SQLITE_OK;
}

} // namespace

ExportHistory::ExportHistory(std::filesystem::path file, std::unique_ptr<Connection> connection)
    : file_(std::move(file)), db_(std::move(connection)) {}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Connection.
ExportHistory::~ExportHistory() = default;

Result<std::filesystem::path, std::string> ExportHistory::setAside(const std::filesystem::path &file,
                                                                   std::chrono::system_clock::time_point now) {
    const std::string base = copyName(file, now);
    std::filesystem::path copy = file.parent_path() / base;
    for (int n = 2; std::filesystem::exists(copy); ++n) copy = file.parent_path() / (base + "-" + std::to_string(n));
    std::error_code ec;
    std::filesystem::rename(file, copy, ec);
    if (ec) return unexpected(ec.message());
    // Journal files belong to the database set aside.
    for (const char *suffix : {"-wal", "-shm"}) {
        // A journal left under the old name would sit beside the new database created there. A
        // failed rename is ignored, since the main file has already moved.
        std::filesystem::path journal = file;
        journal += suffix;
        std::filesystem::path journalCopy = copy;
        journalCopy += suffix;
        std::error_code ignored;
        if (std::filesystem::exists(journal, ignored)) std::filesystem::rename(journal, journalCopy, ignored);
    }
    return copy;
}

namespace {

// Another process creating the database, or switching it to WAL, holds locks the busy handler is
// not asked about: waited for here, as long as a writer would wait.
int openConnectionWaiting(const std::filesystem::path &file, std::unique_ptr<ExportHistory::Connection> &out) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
    // At least one attempt is made, as the deadline is checked after it. Pauses last 2 to 21 ms,
    // and seeding with the process id makes processes started together unlikely to retry in step.
    for (;;) {
        const int rc = openConnection(file, out);
        const int primary = rc & 0xFF;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || std::chrono::steady_clock::now() > until) return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 20));
    }
}

} // namespace

ExportHistory::Opened ExportHistory::open(const std::filesystem::path &file, std::chrono::system_clock::time_point now) {
    std::unique_ptr<Connection> connection;
    int rc = openConnectionWaiting(file, connection);
    if (rc == SQLITE_OK) return {std::unique_ptr<ExportHistory>(new ExportHistory(file, std::move(connection))), {}};
    const std::string reason = sqlite3_errstr(rc);
    if (!isDamage(rc))
        return {nullptr, "The export history \u201C" + file.string() + "\u201D could not be opened (" + reason +
                             "): this export is not recorded."};
    // The failed attempt has already closed its connection, so this process no longer holds the
    // file open when it is renamed.
    auto copy = setAside(file, now);
    if (!copy)
        return {nullptr, "The export history \u201C" + file.string() + "\u201D is damaged and could not be set aside (" +
                             copy.error() + "): this export is not recorded."};
    std::string problem = "The export history could not be read (" + reason + "). The damaged file was kept as \u201C" +
                          copy->string() + "\u201D, and a new history was started.";
    rc = openConnectionWaiting(file, connection);
    if (rc != SQLITE_OK) return {nullptr, problem + " It could not be created either: this export is not recorded."};
    return {std::unique_ptr<ExportHistory>(new ExportHistory(file, std::move(connection))), std::move(problem)};
}

// Must run before any ROLLBACK, which would overwrite the connection's error code and message.
// Once set, damaged_ is not cleared again.
std::string ExportHistory::failure(const char *doing) {
    const int rc = sqlite3_extended_errcode(db_->db);
    if (isDamage(rc)) damaged_ = true;
    return std::string("the export history could not be ") + doing + " (" + sqlite3_errmsg(db_->db) + ")";
}

namespace {

// Resets on each way out of a scope, including early returns. A read statement left unreset would
// keep its read transaction open and hold back WAL checkpoints.
struct Resetting {
    Statement &s;
    ~Resetting() { s.reset(); }
};

void bindText(Statement &s, int i, std::string_view text) {
    sqlite3_bind_text(s.get(), i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

// dayRows runs inside the open transaction, so it must not call record() or forget(): a second
// BEGIN on this connection fails. The span points into a vector reused for the next day, so rows
// kept longer must be copied. Days without rows bring no call.
Result<void, std::string> ExportHistory::rowsOnDays(const std::string &profileID, std::span<const std::int32_t> days,
                                                    const std::function<void(std::span<const KnownRow>)> &dayRows) {
    std::int64_t profile = 0;
    {
        Resetting r{db_->profileID};
        bindText(db_->profileID, 1, profileID);
        const int rc = sqlite3_step(db_->profileID.get());
        if (rc == SQLITE_DONE) return {}; // nothing recorded for it
        if (rc != SQLITE_ROW) return unexpected(failure("read"));
        profile = sqlite3_column_int64(db_->profileID.get(), 0);
    }
    // One read transaction for all days: a consistent view, and no lock taken per day.
    if (!db_->exec("BEGIN")) return unexpected(failure("read"));
    Statement &q = db_->rowsOnDay;
    std::vector<KnownRow> day;
    for (const std::int32_t d : days) {
        Resetting r{q};
        sqlite3_bind_int64(q.get(), 1, profile);
        sqlite3_bind_int(q.get(), 2, d);
        day.clear();
        int blobs = 0;
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(q.get(), 0));
            const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(q.get(), 0));
            const std::int64_t exportID = sqlite3_column_int64(q.get(), 1);
            ++blobs;
            // A record needs its 29 fixed bytes, so a shorter tail is ignored. The length byte is
            // at offset 8 + 20 = 28: with 6 there, the step is 29 + 6 = 35 bytes. The amount
            // itself is skipped, as KnownRow has no place for it.
            for (std::size_t at = 0; at + kPackedFixed <= size;) {
                KnownRow known;
                known.day = d;
                for (int i = 0; i < 8; ++i) known.key |= std::uint64_t{blob[at + std::size_t(i)]} << (8 * i);
                std::memcpy(known.fitid.data(), blob + at + 8, 20);
                known.exportID = exportID;
                day.push_back(known);
                at += kPackedFixed + blob[at + 28];
            }
        }
        if (rc != SQLITE_DONE) {
            std::string why = failure("read");
            db_->exec("ROLLBACK");
            return unexpected(std::move(why));
        }
        // Several exports may hold rows of one day: their rows in one key order.
        if (blobs > 1)
            std::sort(day.begin(), day.end(), [](const KnownRow &a, const KnownRow &b) {
                // Signed, as in record(): key 0xFFFFFFFFFFFFFFFF counts as -1 and comes before 0.
                // A single blob was packed in this order, so only several need the sort.
                return static_cast<std::int64_t>(a.key) < static_cast<std::int64_t>(b.key);
            });
        if (!day.empty()) dayRows(day);
    }
    db_->exec("COMMIT");
    return {};
}

Result<std::vector<ExportEntry>, std::string> ExportHistory::exports(const std::optional<std::string> &profileID) {
    Statement &q = profileID ? db_->listProfile : db_->listAll;
    Resetting r{q};
    if (profileID) bindText(q, 1, *profileID);
    std::vector<ExportEntry> out;
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        ExportEntry e;
        e.id = sqlite3_column_int64(q.get(), 0);
        e.profileID = reinterpret_cast<const char *>(sqlite3_column_text(q.get(), 1));
        e.exportedAt = std::chrono::sys_seconds(std::chrono::seconds(sqlite3_column_int64(q.get(), 2)));
        e.file = reinterpret_cast<const char *>(sqlite3_column_text(q.get(), 3));
        e.count = sqlite3_column_int64(q.get(), 4);
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) return unexpected(failure("read"));
    return out;
}

Result<ExportEntry, std::string> ExportHistory::record(const std::string &profileID, std::chrono::sys_seconds exportedAt,
                                                       const std::string &file, std::int64_t count,
                                                       std::span<const RecordedRow> rows) {
    // IMMEDIATE: the write lock is taken (or waited for) now, not half way through.
    if (!db_->exec("BEGIN IMMEDIATE")) return unexpected(failure("written"));
    const auto fail = [&] {
        std::string why = failure("written");
        db_->exec("ROLLBACK");
        return unexpected(std::move(why));
    };
    std::int64_t profile = 0;
    {
        Resetting r{db_->profileID};
        bindText(db_->profileID, 1, profileID);
        const int rc = sqlite3_step(db_->profileID.get());
        if (rc == SQLITE_ROW) {
            profile = sqlite3_column_int64(db_->profileID.get(), 0);
        } else if (rc == SQLITE_DONE) {
            Resetting a{db_->addProfile};
            bindText(db_->addProfile, 1, profileID);
            if (sqlite3_step(db_->addProfile.get()) != SQLITE_DONE) return fail();
            profile = sqlite3_last_insert_rowid(db_->db);
        } else {
            return fail();
        }
    }
    ExportEntry entry{0, profileID, exportedAt, file, count};
    {
        Resetting r{db_->addExport};
        sqlite3_bind_int64(db_->addExport.get(), 1, profile);
        sqlite3_bind_int64(db_->addExport.get(), 2, exportedAt.time_since_epoch().count());
        bindText(db_->addExport, 3, file);
        sqlite3_bind_int64(db_->addExport.get(), 4, count);
        if (sqlite3_step(db_->addExport.get()) != SQLITE_DONE) return fail();
        // Read before the day rows are inserted, since each insert replaces the connection's last
        // row id.
        entry.id = sqlite3_last_insert_rowid(db_->db);
    }
    std::int64_t first = 0;
    std::int64_t last = 0;
    sqlite3_stmt *s = db_->addRow.get();
    std::string packed;
    // One row per day of the export, its transactions packed in key order.
    std::vector<std::size_t> order(rows.size());
    // Sorts indices, as rows is read-only. Days 5, 3, 5 give the order 1, 0, 2 if the first key is
    // lower than the third; the loop then writes day 3 with count 1 and day 5 with count 2.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rows[a].day != rows[b].day ? rows[a].day < rows[b].day
                                          : static_cast<std::int64_t>(rows[a].key) < static_cast<std::int64_t>(rows[b].key);
    });
    for (std::size_t i = 0; i < order.size();) {
        const std::int32_t day = rows[order[i]].day;
        packed.clear();
        std::size_t j = i;
        for (; j < order.size() && rows[order[j]].day == day; ++j) pack(packed, rows[order[j]]);
        sqlite3_bind_int64(s, 1, entry.id);
        sqlite3_bind_int64(s, 2, profile);
        sqlite3_bind_int(s, 3, day);
        sqlite3_bind_int64(s, 4, static_cast<std::int64_t>(j - i));
        // SQLITE_STATIC passes the buffer without a copy, so packed must stay unchanged until the
        // step is done; it is refilled only in the next round, after the reset.
        sqlite3_bind_blob(s, 5, packed.data(), static_cast<int>(packed.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return fail();
        // The write lock keeps other writers out, so the ids from first to last belong to this
        // export alone.
        last = sqlite3_last_insert_rowid(db_->db);
        if (i == 0) first = last;
        i = j;
    }
    sqlite3_clear_bindings(s);
    // With no rows to record, first_row and last_row stay NULL. forget() reads NULL as 0, and its
    // range 0 to 0 with this export's id matches nothing.
    if (!rows.empty()) {
        Resetting r{db_->setRowRange};
        sqlite3_bind_int64(db_->setRowRange.get(), 1, entry.id);
        sqlite3_bind_int64(db_->setRowRange.get(), 2, first);
        sqlite3_bind_int64(db_->setRowRange.get(), 3, last);
        if (sqlite3_step(db_->setRowRange.get()) != SQLITE_DONE) return fail();
    }
    if (!db_->exec("COMMIT")) return fail();
    return entry;
}

Result<std::size_t, std::string> ExportHistory::forget(const std::string &profileID,
                                                       std::optional<std::chrono::sys_seconds> before) {
    if (!db_->exec("BEGIN IMMEDIATE")) return unexpected(failure("changed"));
    const auto fail = [&] {
        std::string why = failure("changed");
        db_->exec("ROLLBACK");
        return unexpected(std::move(why));
    };
    struct Gone {
        std::int64_t id, first, last;
    };
    // Collected in full first, so that no row of exports is deleted while the query over that
    // table is still running.
    std::vector<Gone> gone;
    {
        Statement &q = db_->toForget;
        Resetting r{q};
        bindText(q, 1, profileID);
        // Without a limit, INT64_MAX lets through any time a clock can give. A given limit is
        // itself excluded: an export made at exactly that second stays.
        sqlite3_bind_int64(q.get(), 2, before ? before->time_since_epoch().count() : INT64_MAX);
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW)
            gone.push_back({sqlite3_column_int64(q.get(), 0), sqlite3_column_int64(q.get(), 1),
                            sqlite3_column_int64(q.get(), 2)});
        if (rc != SQLITE_DONE) return fail();
    }
    for (const Gone &g : gone) {
        // An export's rows were appended in its one transaction: they are one range of row ids.
        {
            Resetting r{db_->forgetRows};
            sqlite3_bind_int64(db_->forgetRows.get(), 1, g.first);
            sqlite3_bind_int64(db_->forgetRows.get(), 2, g.last);
            // The range finds the rows by row id, as days has no index on export; the id check
            // keeps another export's rows from being deleted.
            sqlite3_bind_int64(db_->forgetRows.get(), 3, g.id);
            if (sqlite3_step(db_->forgetRows.get()) != SQLITE_DONE) return fail();
        }
        Resetting r{db_->forgetExport};
        sqlite3_bind_int64(db_->forgetExport.get(), 1, g.id);
        if (sqlite3_step(db_->forgetExport.get()) != SQLITE_DONE) return fail();
    }
    if (!db_->exec("COMMIT")) return fail();
    return gone.size();
}

} // namespace tv::store
