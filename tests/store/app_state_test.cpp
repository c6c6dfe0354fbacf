/*
 * Checks that application state survives the trip to JSON text and back, and that unreadable input
 * yields defaults instead of partial data. The first tests call the encoder and decoder directly,
 * where a rejected document comes back as an empty result. The later ones go through a store on a
 * temporary folder, where the same rejection shows up as a default-constructed state from load().
 */
#include "store/app_state.h"
#include "store/app_state_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace tv::store {
namespace {

using nlohmann::json;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// The ID is given in lowercase and the paths hold a non-ASCII letter, because later tests check
// the case of the written ID and the raw UTF-8 in the file.
AppState fullState() {
    AppState state;
    state.lastProfileID = base::Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    state.lastOpenedFolderPath = "/home/u/Bank exports";
    state.lastOpenedFilePath = "/home/u/Bank exports/März.csv";
    state.headerRowOverrides = {{"0F8FAD5B-D9CB-469F-A165-70867728950E", 3}, {"other", 0}};
    state.lastExcludedFilePath = "/home/u/Bank exports/März.csv";
    state.lastExcludedRowIndices = {7, 2, 11};
    return state;
}

TEST(AppStateJson, RoundTrip_FullState) {
    AppState state = fullState();
    auto decoded = decodeAppStateText(encodeAppState(state).dump());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, state);
    // Equality of the decoded state can't show letter case, so the text form is checked
    // separately: a lowercase ID is written in uppercase.
    EXPECT_EQ(encodeAppState(state)["lastProfileID"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST(AppStateJson, Encode_DefaultState_OmitsOptionalsAndKeepsMapAndList) {
    EXPECT_EQ(encodeAppState(AppState{}).dump(),
              R"({"headerRowOverrides":{},"lastExcludedRowIndices":[]})");
}

TEST(AppStateJson, Decode_Table) {
    struct Case {
        const char *text;
        bool readable; // false: the whole state falls back to the default
    };
    // A null or unknown key is tolerated, but one wrong type rejects the document. Numbers count
    // by value: 1.0 passes as a row index while 1.5 fails as a header row, and 4294967296 is 2^32,
    // one past the largest unsigned 32-bit value.
    const Case cases[] = {
        {"{}", true},
        {R"({"lastOpenedFilePath":"/a.csv","unknownKey":[1,{}]})", true},
        {R"({"lastProfileID":null,"headerRowOverrides":null})", true},
        {R"({"lastProfileID":"0f8fad5b-d9cb-469f-a165-70867728950e"})", true},
        {R"({"lastExcludedRowIndices":[1.0,2]})", true},
        {R"({"headerRowOverrides":"x"})", false},
        {R"({"headerRowOverrides":{"A":"1"}})", false},
        {R"({"headerRowOverrides":{"A":1.5}})", false},
        {R"({"headerRowOverrides":[]})", false},
        {R"({"lastProfileID":1})", false},
        {R"({"lastProfileID":"not-a-uuid"})", false},
        {R"({"lastOpenedFolderPath":true})", false},
        {R"({"lastOpenedFilePath":["/a.csv"]})", false},
        {R"({"lastExcludedFilePath":3})", false},
        {R"({"lastExcludedRowIndices":{}})", false},
        {R"({"lastExcludedRowIndices":["1"]})", false},
        {R"({"lastExcludedRowIndices":[4294967296]})", false},
        {"[]", false},
        {"null", false},
        {"\"state\"", false},
        {"{", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeAppStateText(c.text).has_value(), c.readable);
    }
}

TEST(AppStateJson, Decode_WrongTypedKey_DropsEveryOtherKeyToo) {
    json j = encodeAppState(fullState());
    j["headerRowOverrides"] = "x";
    EXPECT_FALSE(decodeAppState(j).has_value());

    TempFolder folder;
    AppStateStore store(folder.path());
    writeFile(store.fileURL(), j.dump());
    EXPECT_EQ(store.load(), AppState{});
}

TEST(AppStateStore, SaveThenLoad_RoundTripsAsCompactJson) {
    TempFolder folder;
    AppStateStore store(folder.path());
    EXPECT_EQ(store.fileURL(), folder.path() / "app_state.json");
    // Nothing has been saved yet, so a missing file must load as the default state.
    EXPECT_EQ(store.load(), AppState{});
    ASSERT_TRUE(store.save(fullState()));
    EXPECT_EQ(store.load(), fullState());
    std::string text = readFile(store.fileURL());
    // These two searches work only while no value in fullState() contains a line break or a colon
    // followed by a space.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(": "), std::string::npos);
    EXPECT_NE(text.find("März"), std::string::npos); // UTF-8, not \u escapes
}

TEST(AppStateStore, DamagedFile_LoadsDefaultAndIsReplacedBySave) {
    TempFolder folder;
    AppStateStore store(folder.path());
    writeFile(store.fileURL(), "{\"lastOpenedFilePath\":");
    EXPECT_EQ(store.load(), AppState{});
    AppState state;
    state.lastOpenedFilePath = "/b.csv";
    ASSERT_TRUE(store.save(state));
    EXPECT_EQ(store.load(), state);
}

TEST(AppStateStore, InvalidUtf8Path_SavesInsteadOfThrowing) {
    TempFolder folder;
    AppStateStore store(folder.path());
    AppState state;
    // The byte E9 opens a three-byte UTF-8 sequence, but a dot follows, so it is invalid. It comes
    // back as U+FFFD (EF BF BD), and the loaded path therefore differs from the one saved.
    state.lastOpenedFilePath = "/data/caf\xe9.csv"; // a Latin-1 file name
    ASSERT_TRUE(store.save(state));
    ASSERT_TRUE(store.load().lastOpenedFilePath);
    EXPECT_EQ(*store.load().lastOpenedFilePath, "/data/caf\xef\xbf\xbd.csv");
}

} // namespace
} // namespace tv::store
