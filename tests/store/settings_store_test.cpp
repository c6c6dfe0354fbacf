/*
 * Checks that account settings load whole or not at all, that saving profiles and app state leaves
 * the settings file alone, and how the support folder is derived from the environment. The folder
 * test changes HOME and XDG_DATA_HOME for the whole process and puts them back through a scoped
 * guard, so later tests see the old values. Its paths lie under a temporary folder, so the user's
 * real data is not touched.
 */
#include "store/settings_store.h"

#include "store/app_state_store.h"
#include "store/profile_store.h"
#include "store/support_folder.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tv::store {
namespace {

namespace fs = std::filesystem;
using mapping::AccountSettings;
using mapping::AccountType;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

TEST(SettingsStore, Load_Table) {
    struct Case {
        const char *what;
        const char *text; // nullptr: no file
        std::optional<AccountSettings> expected;
    };
    // An unknown key such as "x" is ignored, but a missing one gives no settings at all instead of
    // a default, and the account type must be in capitals.
    const Case cases[] = {
        {"no file", nullptr, std::nullopt},
        {"complete", R"({"bankID":"021","accountID":"55","accountType":"SAVINGS","currency":"CAD","x":1})",
         AccountSettings{"021", "55", AccountType::savings, "CAD"}},
        {"lacks currency", R"({"bankID":"021","accountID":"55","accountType":"SAVINGS"})",
         std::nullopt},
        {"lower-case type", R"({"bankID":"","accountID":"","accountType":"savings","currency":"USD"})",
         std::nullopt},
        {"not JSON", "{", std::nullopt},
        {"array", "[]", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SettingsStore store(folder.path());
        EXPECT_EQ(store.fileURL(), folder.path() / "account_settings.json");
        if (c.text != nullptr) writeFile(store.fileURL(), c.text);
        EXPECT_EQ(store.load(), c.expected);
    }
}

TEST(SettingsStore, IsOnlyEverRead) {
    TempFolder folder;
    const std::string content =
        R"({"bankID":"1","accountID":"2","accountType":"CHECKING","currency":"USD"})";
    SettingsStore settings(folder.path());
    writeFile(settings.fileURL(), content);
    // Rewriting the file with the same bytes would pass the content check; the time stamp would
    // give it away.
    auto stamp = fs::last_write_time(settings.fileURL());

    ProfileStore profiles(folder.path());
    AppStateStore state(folder.path());
    SettingsStore again(folder.path());
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(profiles.save({mapping::MappingProfile::blank()}));
    ASSERT_TRUE(state.save(AppState{}));

    EXPECT_EQ(readFile(settings.fileURL()), content);
    EXPECT_EQ(fs::last_write_time(settings.fileURL()), stamp);
}

// Sets an environment variable for one scope and restores it.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The name is kept as a pointer, so it has to
    // outlive the object, as a literal does.
    ScopedEnv(const char *name, const char *value) : name_(name) {
        // The old value is copied because the text getenv returns may change or vanish once setenv
        // or unsetenv runs.
        if (const char *old = std::getenv(name)) old_ = old;
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    // Without a value when the variable was not set. That differs from set but empty, and the
    // destructor restores each as it was.
    std::optional<std::string> old_;
};

TEST(SupportFolder, FollowsXdgDataHome) {
    TempFolder root;
    // Kept as named strings because the cases and the guards take pointers into them.
    const std::string data = (root.path() / "data").string();
    const std::string home = (root.path() / "home").string();
    struct Case {
        const char *xdg;
        fs::path expected;
    };
    // An empty or relative XDG_DATA_HOME counts as not set, so both fall back to the folder under
    // HOME.
    const Case cases[] = {
        {data.c_str(), root.path() / "data" / "Tallyvane"},
        {nullptr, root.path() / "home" / ".local" / "share" / "Tallyvane"},
        {"", root.path() / "home" / ".local" / "share" / "Tallyvane"},
        {"relative/data", root.path() / "home" / ".local" / "share" / "Tallyvane"},
    };
    // HOME stays replaced until the test ends, while each round below sets and restores only the
    // XDG variable.
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(defaultSupportFolder(), c.expected);
    }

    ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    auto folder = defaultSupportFolder();
    ASSERT_TRUE(folder);
    EXPECT_FALSE(fs::exists(*folder)); // computing the place creates nothing
    ProfileStore store(*folder);
    EXPECT_TRUE(fs::is_directory(*folder));
}

} // namespace
} // namespace tv::store
