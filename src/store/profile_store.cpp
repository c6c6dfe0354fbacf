/*
 * Keeps the profile list as one JSON file and sees to it that a file it cannot decode is copied
 * aside before being replaced. Reading goes from bytes to decodeProfileList, which gives the whole
 * list or one reason. The paths that write (save, change and the repair in loadAtStart) take the
 * data folder's lock first, then call keepUndecodableFile, then write atomically.
 * keepUndecodableFile takes no lock itself, so it relies on its caller holding one.
 */
#include "store/profile_store.h"

#include "base/atomic_file.h"
#include "mapping/profile_json.h"
#include "store/support_folder.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace tv::store {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const char *const kFileName = "mapping_profiles.json";

// Five past two in the afternoon on 9 March 2024 UTC gives "20240309-140500", so names sort by
// time. The buffer's content is unspecified when strftime returns 0, hence the fixed text in that
// case.
std::string utcStamp(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    if (std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts) == 0) return "00000000-000000";
    return text;
}

// Writes a new file, failing with EEXIST rather than replacing anything already there, and
// flushes it so the copy is on disk before the original is replaced.
int writeNewFile(const fs::path &path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const char *data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A write may take fewer bytes than asked: with 10 left and 4 written, the next round
        // starts 4 bytes further on with 6 left.
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // Interrupted before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            // Saved first, because close and unlink may overwrite errno.
            int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return error;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return error;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

// True for empty text as well, since nothing is found there either. Callers treat such a file as
// an empty list, not as a damaged one.
bool blankJsonText(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

Result<std::vector<mapping::MappingProfile>, std::string> decodeProfileList(std::string_view text) {
    // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
    // before anything else is asked of it.
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return tv::unexpected(std::string("not JSON"));
    if (!parsed.is_array()) return tv::unexpected(std::string("not a JSON array"));
    std::vector<mapping::MappingProfile> profiles;
    profiles.reserve(parsed.size());
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        // The index in the message counts from 0: a bad third entry is reported as "profile 2".
        auto profile = mapping::decodeProfile(parsed[i]);
        if (!profile)
            return tv::unexpected("profile " + std::to_string(i) + ": " + profile.error().reason);
        profiles.push_back(std::move(*profile));
    }
    return profiles;
}

std::string encodeProfileList(const std::vector<mapping::MappingProfile> &profiles) {
    json array = json::array();
    for (const auto &profile : profiles) array.push_back(mapping::encodeProfile(profile));
    // Texts should be UTF-8 already; a stray invalid byte becomes U+FFFD rather than making the
    // encoder throw and the whole list unsavable.
    return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

ProfileStore::ProfileStore(const fs::path &folder, Now now)
    : fileURL_(folder / kFileName), now_(std::move(now)) {
    createFolderQuietly(folder);
}

std::vector<mapping::MappingProfile> ProfileStore::load() const {
    auto text = base::readWholeFile(fileURL_);
    if (!text) return {};
    auto profiles = decodeProfileList(*text);
    if (!profiles) return {};
    return std::move(*profiles);
}

Result<std::vector<mapping::MappingProfile>, std::string> ProfileStore::loadCurrent() const {
    std::error_code error;
    // The error_code overload does not throw. A status that cannot be determined is not not_found,
    // so it falls through to the read, which reports the reason instead of passing for an empty
    // list.
    if (fs::status(fileURL_, error).type() == fs::file_type::not_found) return std::vector<mapping::MappingProfile>{};
    auto text = base::readWholeFile(fileURL_);
    if (!text) return tv::unexpected(text.error());
    if (blankJsonText(*text)) return std::vector<mapping::MappingProfile>{};
    return decodeProfileList(*text);
}

ProfileStore::StartLoad ProfileStore::loadAtStart() const {
    StartLoad result;
    // The first read takes no lock, so a start with a readable file never waits for another
    // process.
    auto current = loadCurrent();
    if (current) {
        result.profiles = std::move(*current);
        return result;
    }
    // Setting the damaged file aside replaces it: under the lock, and only if it is still damaged.
    auto lock = DataFolderLock::acquire(fileURL_.parent_path(), lockWait_);
    if (!lock) {
        // The user is told why the file could not be read, not that the lock was unavailable.
        result.problem = current.error();
        return result;
    }
    // Another process may have repaired or saved the file during the wait for the lock; its list
    // is then used and no copy is made.
    current = loadCurrent();
    if (current) {
        result.profiles = std::move(*current);
        return result;
    }
    auto kept = keepUndecodableFile();
    if (!kept) {
        result.problem = kept.error();
        return result;
    }
    if (!*kept) {
        // Not undecodable: unreadable (permissions, a folder in its place). Left as it is.
        result.problem = current.error();
        return result;
    }
    result.keptCopy = **kept;
    // If this write fails, both keptCopy and problem are set, and the damaged file is still in
    // place beside its copy.
    if (auto emptied = base::writeFileAtomically(fileURL_, "[]"); !emptied) result.problem = emptied.error();
    return result;
}

// Three outcomes: a path when a copy was made, nullopt when there is nothing to keep, and an error
// that must stop the caller from replacing the file.
Result<std::optional<fs::path>, std::string> ProfileStore::keepUndecodableFile() const {
    std::error_code error;
    fs::file_status status = fs::status(fileURL_, error);
    // Nothing there, or something the atomic replacement cannot overwrite anyway (a folder).
    if (status.type() == fs::file_type::not_found || !fs::is_regular_file(status)) return std::nullopt;

    auto text = base::readWholeFile(fileURL_);
    if (!text)
        return tv::unexpected("cannot read the existing profile file, not replacing it: " +
                              text.error());
    if (blankJsonText(*text) || decodeProfileList(*text)) return std::nullopt;

    // The time is read once, so all attempts share one stem and differ just in the suffix: the
    // stem alone, then "-2", up to "-1000".
    const std::string stem = fileURL_.filename().string() + ".damaged-" + utcStamp(now_());
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string name = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        const fs::path copy = fileURL_.parent_path() / name;
        int result = writeNewFile(copy, *text);
        if (result == 0) return std::optional<fs::path>(copy);
        // A taken name is worth another try; a different error, such as a full disk, ends the
        // search at once.
        if (result != EEXIST)
            return tv::unexpected("cannot keep a copy of the undecodable profile file: " +
                                  std::string(std::strerror(result)));
    }
    return tv::unexpected(std::string("cannot find a free name for the undecodable profile file"));
}

Result<ProfileStore::Changed, ProfileStore::ChangeFailure>
ProfileStore::change(const std::vector<mapping::MappingProfile> &fallback, const Change &change) const {
    auto lock = DataFolderLock::acquire(fileURL_.parent_path(), lockWait_);
    if (!lock) return tv::unexpected(ChangeFailure(Failed{lock.error()}));
    // Read after the lock is held, so no other holder of it can save between this read and the
    // write below.
    auto current = loadCurrent();
    Changed result;
    result.profiles = current ? std::move(*current) : fallback;
    // Runs on the list in memory before the disk is touched, so a refusal leaves neither a copy
    // nor a changed file behind.
    if (auto refusal = change(result.profiles)) return tv::unexpected(ChangeFailure(Refused{std::move(*refusal)}));
    // A list that was read needs no copy. Otherwise a regular file that cannot be read at all ends
    // the change as Failed, while an undecodable one is copied and then replaced.
    if (!current) {
        auto kept = keepUndecodableFile();
        if (!kept) return tv::unexpected(ChangeFailure(Failed{kept.error()}));
        result.keptCopy = *kept;
    }
    if (auto saved = base::writeFileAtomically(fileURL_, encodeProfileList(result.profiles)); !saved)
        return tv::unexpected(ChangeFailure(Failed{saved.error()}));
    return result;
}

// Unlike change(), this does not merge: whatever list is on disk gives way to the one passed in.
Result<void, std::string> ProfileStore::save(const std::vector<mapping::MappingProfile> &profiles) const {
    auto lock = DataFolderLock::acquire(fileURL_.parent_path(), lockWait_);
    if (!lock) return tv::unexpected(lock.error());
    std::string text = encodeProfileList(profiles);
    if (auto kept = keepUndecodableFile(); !kept) return tv::unexpected(kept.error());
    return base::writeFileAtomically(fileURL_, text);
}

} // namespace tv::store
