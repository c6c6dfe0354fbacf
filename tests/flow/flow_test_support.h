// Shared pieces of the conversion-flow tests: a temporary support folder with real stores, the
// fixtures, scripted questions and desktop that fail the test on anything unexpected, a fixed
// clock and the profiles the fixtures are mapped with.
#pragma once

#include "base/clock.h"
#include "flow/conversion_flow.h"
#include "flow/services.h"
#include "mapping/mapping_profile.h"
#include "store/app_state_store.h"
#include "store/profile_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tv::flow::test {

namespace fs = std::filesystem;
using mapping::MappingProfile;
using mapping::QFXField;

inline fs::path fixture(const std::string &name) { return fs::path(COLVARO_FIXTURES) / "flow" / name; }

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("colvaro-flow-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

inline void writeFile(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScriptedQuestions : public FlowQuestions {
public:
    MOCK_METHOD(bool, confirmDiscardingChanges, (), (override));
    MOCK_METHOD(std::optional<ExportDestination>, chooseExportDestination, (const std::string &suggestedName),
                (override));
};

class ScriptedDesktop : public DesktopServices {
public:
    MOCK_METHOD(bool, openInRegisteredApplication, (const fs::path &file), (override));
};

inline MappingProfile profileNamed(const std::string &name, const std::string &identifier) {
    MappingProfile p = MappingProfile::blank();
    p.name = name;
    p.columnMappings = {{0, QFXField::date}, {1, QFXField::payee}, {2, QFXField::amount}};
    if (!identifier.empty()) p.identifiers = {identifier};
    return p;
}

// The account of checking.csv and statement.xlsx: its card number occurs in checking.csv.
inline MappingProfile checkingProfile() {
    MappingProfile p = profileNamed("Checking", "4111111111111111");
    p.accountSettings = {"121000248", "000123456789", mapping::AccountType::checking, "USD"};
    return p;
}

// The account of savings.csv.
inline MappingProfile savingsProfile() {
    MappingProfile p = profileNamed("Savings", "9999888877776666");
    p.accountSettings = {"026009593", "55-7", mapping::AccountType::savings, "USD"};
    return p;
}

// A support folder with real stores and a flow on it, driven as the window drives it.
class FlowTest : public ::testing::Test {
protected:
    static std::chrono::system_clock::time_point june15() {
        using namespace std::chrono;
        return sys_days(year(2024) / June / 15) + hours(12);
    }

    void saveProfiles(const std::vector<MappingProfile> &profiles) {
        ASSERT_TRUE(store::ProfileStore(support.path()).save(profiles).has_value());
    }
    void saveAppState(const store::AppState &state) {
        ASSERT_TRUE(store::AppStateStore(support.path()).save(state).has_value());
    }
    store::AppState appStateOnDisk() const { return store::AppStateStore(support.path()).load(); }
    std::vector<MappingProfile> profilesOnDisk() const { return store::ProfileStore(support.path()).load(); }

    FlowServices services(bool persistState = true) {
        FlowServices s;
        s.questions = &questions;
        s.desktop = &desktop;
        s.clock = &clock;
        s.locale = "en_US";
        s.persistState = persistState;
        return s;
    }

    // A flow on the support folder whose observer collects what every operation reported.
    ConversionFlowViewModel &makeFlow(bool persistState = true) {
        flow = std::make_unique<ConversionFlowViewModel>(support.path(), services(persistState));
        heard.clear();
        flow->setObserver([this](const FieldSet &changed) { heard.push_back(changed); });
        return *flow;
    }

    // Saves the two profiles, remembers `selected` as the last used one and creates the flow.
    ConversionFlowViewModel &makeFlowWith(const MappingProfile &selected) {
        saveProfiles({checking, savings});
        store::AppState state;
        state.lastProfileID = selected.id;
        saveAppState(state);
        return makeFlow();
    }

    const mapping::MappedRow &rowAt(std::size_t sourceRowIndex) const {
        for (const auto &row : flow->mappedRows())
            if (row.sourceRowIndex == sourceRowIndex) return row;
        ADD_FAILURE() << "no mapped row " << sourceRowIndex;
        static const mapping::MappedRow none{};
        return none;
    }

    TempFolder support;
    TempFolder work; // files the tests write: inputs, exports
    ::testing::StrictMock<ScriptedQuestions> questions;
    ::testing::StrictMock<ScriptedDesktop> desktop;
    base::FixedClock clock{june15()};
    MappingProfile checking = checkingProfile();
    MappingProfile savings = savingsProfile();
    std::unique_ptr<ConversionFlowViewModel> flow;
    std::vector<FieldSet> heard;
};

} // namespace tv::flow::test
