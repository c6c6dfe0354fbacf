/*
 * Works out the per-user data folder, trying the environment first and the user database last, and
 * creates folders on request. A path from any of these sources counts only when absolute, so the
 * result does not depend on the working directory.
 */
#include "store/support_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace tv::store {

namespace {

std::optional<std::filesystem::path> absoluteFromEnvironment(const char *name) {
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> homeFolder() {
    if (auto home = absoluteFromEnvironment("HOME")) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    // A user without an entry gives return value 0 and a null result, so both are checked. The
    // entry's strings lie in buffer, hence the path built from them before returning.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> defaultSupportFolder() {
    if (auto data = absoluteFromEnvironment("XDG_DATA_HOME")) return *data / "Tallyvane";
    if (auto home = homeFolder()) return *home / ".local" / "share" / "Tallyvane";
    return std::nullopt;
}

void createFolderQuietly(const std::filesystem::path &folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

} // namespace tv::store
