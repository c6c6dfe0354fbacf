#include "flow/profile_session.h"

#include "base/text.h"
#include "store/profile_matcher.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace tv::flow {

using mapping::MappingProfile;

ProfileSession::ProfileSession(store::ProfileStore store, const store::SettingsStore &settingsStore, bool persist)
    : store_(std::move(store)), persist_(persist) {
    std::vector<MappingProfile> loaded;
    if (persist_) {
        auto start = store_.loadAtStart();
        loaded = std::move(start.profiles);
        if (start.keptCopy)
            storeProblem_ = "Your saved mapping profiles could not be read. The damaged file was kept as \u201C" +
                            start.keptCopy->string() + "\u201D, and the list starts empty.";
        else if (start.problem)
            storeProblem_ = "Your saved mapping profiles could not be read: " + *start.problem;
    } else {
        loaded = store_.load();
    }
    // Settings of older versions fill in every profile whose account settings are all defaults.
    const auto legacy = settingsStore.load();
    const auto fillIn = [&legacy](std::vector<MappingProfile> &list) {
        bool changed = false;
        for (auto &profile : list) {
            if (profile.accountSettings == mapping::AccountSettings{} && *legacy != profile.accountSettings) {
                profile.accountSettings = *legacy;
                changed = true;
            }
        }
        return changed;
    };
    const bool filledIn = legacy && fillIn(loaded);
    profiles_ = std::move(loaded);
    if (filledIn && persist_) {
        FieldSet ignored;
        (void)changeStored(
            [&fillIn](std::vector<MappingProfile> &list) {
                (void)fillIn(list);
                return std::optional<std::string>();
            },
            ignored);
    }
}

const MappingProfile *ProfileSession::savedProfile(const base::Uuid &id) const {
    const auto it = std::find_if(profiles_.begin(), profiles_.end(), [&](const auto &p) { return p.id == id; });
    return it == profiles_.end() ? nullptr : &*it;
}

bool ProfileSession::hasUnsavedChanges() const {
    if (!selected_) return false;
    if (const auto *saved = savedProfile(selected_->id)) return !(*selected_ == *saved);
    MappingProfile blank;
    blank.id = selected_->id;
    blank.name = selected_->name;
    return !(*selected_ == blank);
}

bool ProfileSession::clearStoreProblem() {
    if (!storeProblem_) return false;
    storeProblem_.reset();
    return true;
}

bool ProfileSession::setSelectedProfile(std::optional<MappingProfile> profile) {
    if (profile == selected_) return false;
    selected_ = std::move(profile);
    return true;
}

bool ProfileSession::changeStored(const store::ProfileStore::Change &change, FieldSet &changed) {
    changed.add(FlowField::profiles);
    if (!persist_) {
        std::vector<MappingProfile> next = profiles_;
        if (auto refusal = change(next)) {
            storeProblem_ = std::move(*refusal);
            changed.add(FlowField::storeProblem);
            return false;
        }
        profiles_ = std::move(next);
        return true;
    }
    // Another window, or the command-line tool, may have saved since this list was read: the
    // change goes onto the list as it is on disk, read and replaced under the data folder's lock,
    // so their profiles survive it.
    auto saved = store_.change(profiles_, change);
    if (!saved) {
        std::visit(
            [this](const auto &failure) {
                using Failure = std::decay_t<decltype(failure)>;
                if constexpr (std::is_same_v<Failure, store::ProfileStore::Refused>)
                    storeProblem_ = failure.message;
                else
                    storeProblem_ = "Could not save the mapping profiles: " + failure.message;
            },
            saved.error());
        // The list as on disk now, so the window shows what the refusal or failure was about.
        if (auto current = store_.loadCurrent()) profiles_ = std::move(*current);
        changed.add(FlowField::storeProblem);
        return false;
    }
    profiles_ = std::move(saved->profiles);
    if (saved->keptCopy) {
        // The file became unreadable after this window read it: it was kept before this save.
        storeProblem_ = "Your saved mapping profiles could not be read. The damaged file was kept as \u201C" +
                        saved->keptCopy->string() + "\u201D, and this window\u2019s profiles were saved in its place.";
        changed.add(FlowField::storeProblem);
    }
    return true;
}

namespace {

// The profile in place of the one with its id (keeping its position), else at the end. Whether
// a name may be shared is the front end's rule, decided on the list it shows (`known`: the
// window lets a copy differ from its original in letter case only); but a name that another
// window or command gave a profile meanwhile, which the front end could not see, is refused.
// That is decided on the list read under the lock, so two saves of one new name at once leave
// one profile. A name the stored profile already had is let through, so an older file with
// repeated names can still be edited.
std::optional<std::string> replaceOrAppend(std::vector<MappingProfile> &list, const MappingProfile &profile,
                                           const std::vector<MappingProfile> &known) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p.id == profile.id; });
    const bool keepsName = it != list.end() && base::equalsIgnoringCase(it->name, profile.name);
    const auto seen = [&](const MappingProfile &other) {
        return std::any_of(known.begin(), known.end(), [&](const auto &k) {
            return k.id == other.id && base::equalsIgnoringCase(k.name, other.name);
        });
    };
    if (!keepsName) {
        for (const auto &other : list)
            if (other.id != profile.id && base::equalsIgnoringCase(other.name, profile.name) && !seen(other))
                return "Another profile is already named \u201C" + other.name + "\u201D.";
    }
    if (it != list.end())
        *it = profile;
    else
        list.push_back(profile);
    return std::nullopt;
}

} // namespace

bool ProfileSession::store(const MappingProfile &profile, FieldSet &changed) {
    const std::vector<MappingProfile> known = profiles_;
    return changeStored([&](std::vector<MappingProfile> &list) { return replaceOrAppend(list, profile, known); },
                        changed);
}

bool ProfileSession::remove(const base::Uuid &id, FieldSet &changed) {
    return changeStored(
        [&](std::vector<MappingProfile> &list) {
            std::erase_if(list, [&](const auto &p) { return p.id == id; });
            return std::optional<std::string>();
        },
        changed);
}

void ProfileSession::storeRenameRules(const std::vector<mapping::RenameRule> &rules, FieldSet &changed) {
    if (!selected_ || savedProfile(selected_->id) == nullptr) return;
    const base::Uuid id = selected_->id;
    (void)changeStored(
        [&](std::vector<MappingProfile> &list) {
            const auto stored = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p.id == id; });
            if (stored != list.end()) stored->renameRules = rules;
            return std::optional<std::string>();
        },
        changed);
}

std::optional<ProfileSession::RuleEdit> ProfileSession::ruleEdit(const std::vector<mapping::RenameRule> &rules) const {
    if ((selected_ ? selected_->renameRules : std::vector<mapping::RenameRule>{}) == rules) return std::nullopt;
    // The first edit with no profile in use starts an unsaved one, as every other edit does.
    RuleEdit edit{selected_ ? *selected_ : MappingProfile::blank(), false};
    edit.profile.renameRules = rules;
    edit.storeAtOnce = savedProfile(edit.profile.id) != nullptr;
    return edit;
}

std::optional<ProfileSession::FileProfile> ProfileSession::profileForFile(import::RowRange rows,
                                                                         const std::string &locale) const {
    // The working copy is never replaced while it has unsaved edits.
    if (hasUnsavedChanges()) return std::nullopt;
    auto detected = store::ProfileMatcher::detectProfile(rows, profiles_, locale);
    if (!detected) return std::nullopt;
    if (selected_ && selected_->id == detected->id) return std::nullopt;
    const auto matched = store::ProfileMatcher::matchedIdentifiers(*detected, rows, locale);
    if (matched.empty()) return std::nullopt;
    std::string notice = "Profile set to \u201C" + detected->name + "\u201D: this file contains " +
                         store::ProfileMatcher::maskedIdentifier(matched.front()) + ".";
    return FileProfile{std::move(*detected), std::move(notice)};
}

bool ProfileSession::reload() {
    if (!persist_) return false;
    auto current = store_.loadCurrent();
    if (!current || *current == profiles_) return false;
    profiles_ = std::move(*current);
    return true;
}

} // namespace tv::flow
