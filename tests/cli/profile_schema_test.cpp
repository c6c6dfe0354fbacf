// docs/profile.schema.json and docs/profile-format.md against the model: the codes the schema
// allows are the model's own, every key a writer writes is in the schema, and the format's
// complete example is a profile the reader takes. A code or key added to the model fails here
// until the documents know it.
#include "mapping/mapping_profile.h"
#include "mapping/profile_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tv::mapping;

// Binary mode keeps the bytes as they are on disk, so the fence search below works on unchanged
// line ends. A file that cannot be opened gives an empty string, which json::parse then rejects by
// throwing.
std::string readText(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const fs::path docs = fs::path(COLVARO_SOURCE_DIR) / "docs";

json schema() { return json::parse(readText(docs / "profile.schema.json")); }

// Sets make the comparison one of membership: the order of the model's array does not matter, a
// missing or extra code does.
template <class E, std::size_t N>
std::set<std::string> codes(const std::array<E, N> &cases) {
    std::set<std::string> out;
    for (const E e : cases) out.emplace(toCode(e));
    return out;
}

// Entries that are not strings, such as null, are passed over, so only the text codes are
// compared. The definition must have an "enum" key.
std::set<std::string> enumOf(const json &definition) {
    std::set<std::string> out;
    for (const auto &value : definition["enum"])
        if (value.is_string()) out.insert(value.get<std::string>());
    return out;
}

// Looks at one level only; the keys of a nested object need a call of their own.
std::set<std::string> keysOf(const json &object) {
    std::set<std::string> out;
    for (const auto &member : object.items()) out.insert(member.key());
    return out;
}

TEST(ProfileSchema, AllowsExactlyTheModelsCodes) {
    // Copied out, because schema() returns a temporary that a reference into it would outlive.
    const json defs = schema()["$defs"];
    EXPECT_EQ(enumOf(defs["fieldCode"]), codes(allQFXFields));
    EXPECT_EQ(enumOf(defs["accountType"]), codes(allAccountTypes));
    EXPECT_EQ(enumOf(defs["renameOperator"]), codes(allRenameOperators));
    EXPECT_EQ(enumOf(defs["dateOrder"]), codes(allDateOrders));
}

TEST(ProfileSchema, KnowsEveryKeyTheWriterWrites) {
    // The fields below are given values so that keys the writer leaves out at their default are
    // written too. A new optional key needs a value here as well, or the comparison does not see
    // it.
    MappingProfile profile = MappingProfile::blank();
    profile.columnTransforms[QFXField::payee][0].push_back({"a", "b"});
    RenameRule rule;
    // An empty condition is enough, as only its keys are compared, but without one there would be
    // no element 0 to read.
    rule.conditions.emplace_back();
    rule.skip = true;
    profile.renameRules.push_back(rule);
    profile.amountFormat.flipSign = true;
    profile.amountFormat.emptyIndicator = EmptyIndicator::debit;
    profile.dateFormat.order = DateOrder::dayFirst;
    profile.sheetName = "Sheet";
    profile.noHeaderRow = true;
    profile.encoding = "windows-1250";
    profile.qfxText = tv::mapping::QFXText::latin;
    profile.qfxTarget = tv::mapping::QFXTarget::quicken;
    profile.accountSettings.fiOrg = "Example Bank";
    profile.accountSettings.fiId = "10898";
    profile.accountSettings.intuBid = "10898";
    const json written = encodeProfile(profile);
    const json s = schema();
    EXPECT_EQ(keysOf(written), keysOf(s["properties"]));
    EXPECT_EQ(keysOf(written["accountSettings"]), keysOf(s["$defs"]["accountSettings"]["properties"]));
    EXPECT_EQ(keysOf(written["amountFormat"]), keysOf(s["$defs"]["amountFormat"]["properties"]));
    EXPECT_EQ(keysOf(written["dateFormat"]), keysOf(s["$defs"]["dateFormat"]["properties"]));
    EXPECT_EQ(keysOf(written["renameRules"][0]), keysOf(s["$defs"]["renameRule"]["properties"]));
    EXPECT_EQ(keysOf(written["renameRules"][0]["conditions"][0]), keysOf(s["$defs"]["renameCondition"]["properties"]));
    // Index 1 holds an object keyed by the column number as text, so "0" is the column given above
    // and [0] its one rule.
    EXPECT_EQ(keysOf(written["columnTransforms"][1]["0"][0]), keysOf(s["$defs"]["transformRule"]["properties"]));
}

TEST(ProfileFormat, TheCompleteExampleIsAProfile) {
    const std::string text = readText(docs / "profile-format.md");
    const std::string fence = "```json\n";
    // The last json block is taken, so the complete example has to stay the last one in the
    // document.
    const auto start = text.rfind(fence);
    ASSERT_NE(start, std::string::npos);
    // Searching from past the opening fence keeps its own backticks from being found as the end.
    const auto end = text.find("```", start + fence.size());
    // The fence is 8 characters long: with start at 100 and end at 150, the example is the 42
    // characters from 108.
    const json example = json::parse(text.substr(start + fence.size(), end - start - fence.size()));
    const auto profile = decodeProfile(example);
    ASSERT_TRUE(profile.has_value()) << profile.error().reason;
    EXPECT_EQ(profile->renameRules.size(), 2u);
    EXPECT_TRUE(profile->amountFormat.negativeParentheses);
    EXPECT_EQ(profile->encoding, "windows-1252");
}

} // namespace
