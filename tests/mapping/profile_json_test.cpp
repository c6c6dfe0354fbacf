/*
 * Pins down the stored JSON form of a mapping profile, and how strictly it is read back. Profiles
 * built by fullProfile or blank are encoded, often passed through text, decoded and compared as
 * whole values, while the decoding tests start from the small document of minimal and change one
 * part at a time. A bad required or optional member generally makes the whole profile unreadable;
 * columnTransforms is the exception, being dropped while the rest is kept. Optional settings such
 * as amountFormat are written only when they differ from their defaults, so profiles without them
 * keep their old text.
 */
#include "mapping/profile_json.h"

#include <gtest/gtest.h>

#include <string>

namespace tv::mapping {
namespace {

using nlohmann::json;

// Upper case because the encoder writes ids that way and the tests compare these constants with
// its output directly.
const char *const kProfileId = "0F8FAD5B-D9CB-469F-A165-70867728950E";
const char *const kRuleId = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
const char *const kConditionId = "6FA459EA-EE8A-3CA4-894E-DB77E160355E";

// Fills every member that is always written and leaves the optional formats, sheet name and header
// flag at their defaults. The second rename rule gets a random id, so two calls give unequal
// profiles: a test that compares must keep one result and copy it.
MappingProfile fullProfile() {
    MappingProfile p;
    p.id = *Uuid::parse(kProfileId);
    p.name = "Visa \"Gold\" — Ünïcode";
    // Columns 12 and 4 both feed payee, since several columns may map to one field. They are
    // listed out of numeric order on purpose, as the order of insertion must not matter.
    p.columnMappings = {{0, QFXField::date}, {3, QFXField::amount}, {12, QFXField::payee},
                        {4, QFXField::payee}};
    p.accountSettings = {"123", "9876", AccountType::creditLine, "EUR"};
    // Holds three sizes of table: a column with two rules whose order counts, a column with no
    // rules, and a field with no columns at all. The empty ones must survive encoding, because
    // equality tells an empty table from an absent one.
    p.columnTransforms = {
        {QFXField::payee, {{2, {{"^POS ", ""}, {"\\s+", " "}}}, {5, {}}}},
        {QFXField::memo, {}},
    };
    p.fieldTemplates = {{QFXField::payee, "{Name} {City}"}, {QFXField::memo, ""}};
    RenameCondition condition{*Uuid::parse(kConditionId), 7, "Amount", RenameOperator::amountBetween,
                              "-10", "10.50"};
    // The second rule has no conditions and only empty texts, so a round trip also covers a rule
    // with nothing in it but its id.
    p.renameRules = {RenameRule{*Uuid::parse(kRuleId), "Coffee", {condition}, "Café", "memo"},
                     RenameRule{Uuid::random(), "", {}, "", ""}};
    p.identifiers = {"1234", "****5678"};
    return p;
}

TEST(ProfileJson, RoundTrip_FullProfile_DecodesEqual) {
    MappingProfile p = fullProfile();
    // Going through dump and parse, rather than handing the JSON value straight over, also checks
    // that the quotes and the non-ASCII letters in the names survive as text.
    auto decoded = decodeProfile(json::parse(encodeProfile(p).dump()));
    // The assertion ends the test before an empty result is dereferenced, and prints the decoder's
    // reason.
    ASSERT_TRUE(decoded) << decoded.error().reason;
    EXPECT_EQ(*decoded, p);
}

// Builds one profile for each account type that holds every field as a mapping and as a template,
// and every rename operator as a condition. The loops run over the model's own lists, so a value
// added to those lists is covered here without a change to the test.
TEST(ProfileJson, RoundTrip_EveryEnumCase) {
    for (AccountType type : allAccountTypes) {
        MappingProfile p = MappingProfile::blank();
        p.accountSettings.accountType = type;
        for (std::size_t i = 0; i < allQFXFields.size(); ++i) {
            // Using the position in the list as the column gives each field a column of its own,
            // so no mapping overwrites another.
            p.columnMappings[static_cast<int>(i)] = allQFXFields[i];
            p.fieldTemplates[allQFXFields[i]] = "t";
        }
        RenameRule rule{Uuid::random(), "r", {}, "", ""};
        // Column -1 with an empty header name is a legal condition and must come back unchanged;
        // the decoder does not demand a column that exists.
        for (RenameOperator op : allRenameOperators)
            rule.conditions.push_back({Uuid::random(), -1, "", op, "", ""});
        p.renameRules.push_back(rule);
        auto decoded = decodeProfile(encodeProfile(p));
        ASSERT_TRUE(decoded) << decoded.error().reason;
        EXPECT_EQ(*decoded, p);
    }
}

// Stored profiles read and written again give the same text: those of the bank types exactly as
// before the credit card and the balance column existed, and one with both.
TEST(ProfileJson, StoredText_EveryAccountTypeAndTheBalanceField_WrittenBackTheSame) {
    // The comparison below is on text, so these pieces must match dump exactly: no spaces, and
    // object names in alphabetical order, which is how nlohmann::json keeps them by default. The
    // mappings of each case follow "1":"amount", and so must start at column 2 or later and stay
    // sorted.
    const std::string head = R"({"accountSettings":{"accountID":"9876","accountType":")";
    const std::string middle = R"(","bankID":"123","currency":"USD"},"columnMappings":{"0":"date","1":"amount",)";
    const std::string tail = R"(},"columnTransforms":[],"fieldTemplates":["payee","{Name}","ignore","x"],)"
                             R"("fingerprints":["4111111111111111"],"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                             R"("name":"Card","renameRules":[]})";
    const struct {
        const char *type;
        const char *mappings;
        AccountType expectedType;
    } cases[] = {
        {"CHECKING", R"("2":"payee","3":"ignore")", AccountType::checking},
        {"SAVINGS", R"("2":"payee","3":"ignore")", AccountType::savings},
        {"MONEYMRKT", R"("2":"payee","3":"ignore")", AccountType::moneyMarket},
        {"CREDITLINE", R"("2":"payee","3":"ignore")", AccountType::creditLine},
        {"CREDITCARD", R"("2":"payee","3":"ignore","4":"balance")", AccountType::creditCard},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const std::string stored = head + c.type + middle + c.mappings + tail;
        auto decoded = decodeProfile(json::parse(stored));
        ASSERT_TRUE(decoded) << decoded.error().reason;
        EXPECT_EQ(decoded->accountSettings.accountType, c.expectedType);
        EXPECT_EQ(encodeProfile(*decoded).dump(), stored);
    }
    // Index 4 is the CREDITCARD row, the one case with a balance column; it has to follow if the
    // table is reordered.
    auto card = decodeProfile(json::parse(head + "CREDITCARD" + middle + cases[4].mappings + tail));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->columnMappings.at(4), QFXField::balance);
}

TEST(ProfileJson, Encode_WritesEveryMemberInTheDocumentedShape) {
    json j = encodeProfile(fullProfile());
    // The eight are id, name, columnMappings, accountSettings, columnTransforms, fieldTemplates,
    // renameRules and fingerprints. An optional member written by mistake would raise the count.
    EXPECT_EQ(j.size(), 8u);
    EXPECT_EQ(j["id"], kProfileId);
    // JSON object names must be strings, so column numbers are written as decimal text. Objects
    // compare by content here, so the order of the names in the literal has no effect.
    EXPECT_EQ(j["columnMappings"],
              json::parse(R"({"0":"date","3":"amount","4":"payee","12":"payee"})"));
    EXPECT_EQ(j["accountSettings"],
              json::parse(
                  R"({"bankID":"123","accountID":"9876","accountType":"CREDITLINE","currency":"EUR"})"));
    // Maps keyed by field are stored as one flat array of alternating code and value, so two
    // templates give four elements. The empty memo template is written too.
    EXPECT_EQ(j["fieldTemplates"], json::parse(R"(["payee","{Name} {City}","memo",""])"));
    // Same flat pairs, but each value is an object from column number to its list of rules. Column
    // 5 keeps its empty list and memo its empty object.
    EXPECT_EQ(j["columnTransforms"],
              json::parse(R"(["payee",{"2":[{"pattern":"^POS ","replacement":""},
                                            {"pattern":"\\s+","replacement":" "}],"5":[]},
                              "memo",{}])"));
    const json &condition = j["renameRules"][0]["conditions"][0];
    EXPECT_EQ(condition, json::parse(R"({"id":"6FA459EA-EE8A-3CA4-894E-DB77E160355E",
        "columnIndex":7,"headerName":"Amount","op":"amountBetween","value":"-10","upperValue":"10.50"})"));
    // nlohmann::json treats 7 and 7.0 as equal, so the comparison above would not notice a
    // floating-point column index.
    EXPECT_TRUE(condition["columnIndex"].is_number_integer());
    // The model calls this list identifiers, but its stored name is fingerprints; renaming the
    // JSON member would lose the list from existing profiles.
    EXPECT_EQ(j["fingerprints"], json::parse(R"(["1234","****5678"])"));
}

// Amount options: absent from a profile without them (its JSON as it always was), every member
// written for one with them, and read back equal; a member of the wrong type makes the profile
// unreadable, an absent one takes its default.
TEST(ProfileJson, AmountFormat_OnlyWhenSetAndRoundTrips) {
    EXPECT_FALSE(encodeProfile(fullProfile()).contains("amountFormat"));

    MappingProfile p = fullProfile();
    p.amountFormat.decimalMark = DecimalMark::comma;
    p.amountFormat.negativeTrailingMinus = true;
    p.amountFormat.currencySigns = true;
    p.amountFormat.flipSign = true;
    p.amountFormat.debitWords = {"Af"};
    json j = encodeProfile(p);
    // The eight members that are always written, plus amountFormat.
    EXPECT_EQ(j.size(), 9u);
    // Once any option differs, the whole group is written, including the false flags and the
    // untouched credit words. The stored profile then keeps its meaning without relying on the
    // defaults.
    EXPECT_EQ(j["amountFormat"], json::parse(R"({"decimalMark":",","negativeParentheses":false,
        "negativeTrailingMinus":true,"debitCreditMarks":false,"currencySigns":true,"flipSign":true,
        "debitWords":["Af"],"creditWords":["C","Credit","CR"]})"));
    auto decoded = decodeProfile(json::parse(j.dump()));
    ASSERT_TRUE(decoded) << decoded.error().reason;
    EXPECT_EQ(*decoded, p);
    // Only the indicator words changed: still written.
    MappingProfile words = fullProfile();
    words.amountFormat.creditWords = {"Bij"};
    EXPECT_TRUE(encodeProfile(words).contains("amountFormat"));

    json partial = encodeProfile(fullProfile());
    partial["amountFormat"] = json::parse(R"({"decimalMark":"."})");
    decoded = decodeProfile(partial);
    ASSERT_TRUE(decoded) << decoded.error().reason;
    // The mark given in the JSON is taken, while the missing word list falls back to that of a
    // default AmountFormat.
    EXPECT_EQ(decoded->amountFormat.decimalMark, DecimalMark::point);
    EXPECT_EQ(decoded->amountFormat.debitWords, AmountFormat{}.debitWords);
    // Null counts as absent and does not make the profile unreadable.
    partial["amountFormat"] = nullptr;
    EXPECT_TRUE(decodeProfile(partial).has_value());
    // In turn: an unknown mark, text for a flag, text for a list, a number inside a list, and an
    // array in place of the object. Each value replaces the one before, so a failure belongs to
    // that value alone.
    for (const char *bad : {R"({"decimalMark":";"})", R"({"flipSign":"yes"})", R"({"debitWords":"D"})",
                            R"({"creditWords":[1]})", R"([])"}) {
        partial["amountFormat"] = json::parse(bad);
        EXPECT_FALSE(decodeProfile(partial).has_value()) << bad;
    }
}

// A date format is either an order or a pattern with a locale, and setting one of them is enough
// for the member to be written.
TEST(ProfileJson, DateFormat_OnlyWhenSetAndRoundTrips) {
    EXPECT_FALSE(encodeProfile(fullProfile()).contains("dateFormat"));
    MappingProfile p = fullProfile();
    p.dateFormat.pattern = "d. MMMM yyyy";
    p.dateFormat.locale = "de";
    json j = encodeProfile(p);
    // The unset order is written as an explicit null, and the equality check below shows that it
    // reads back as no order.
    EXPECT_EQ(j["dateFormat"], json::parse(R"({"order":null,"pattern":"d. MMMM yyyy","locale":"de"})"));
    auto decoded = decodeProfile(json::parse(j.dump()));
    ASSERT_TRUE(decoded) << decoded.error().reason;
    EXPECT_EQ(*decoded, p);
    // Clears the pattern and locale first, so this second round trip carries an order alone.
    p.dateFormat = {};
    p.dateFormat.order = DateOrder::dayFirst;
    decoded = decodeProfile(encodeProfile(p));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->dateFormat.order, DateOrder::dayFirst);
    // j is otherwise a profile that was read successfully above, so each refusal comes from the
    // date format: an unknown order code, a number as pattern, or bare text in place of the
    // object.
    for (const char *bad : {R"({"order":"DayFirst"})", R"({"pattern":5})", R"("dd.MM.yyyy")"}) {
        j["dateFormat"] = json::parse(bad);
        EXPECT_FALSE(decodeProfile(j).has_value()) << bad;
    }
}

TEST(ProfileJson, SheetNameAndNoHeaderRow_OnlyWhenSet) {
    json plain = encodeProfile(fullProfile());
    EXPECT_FALSE(plain.contains("sheetName"));
    EXPECT_FALSE(plain.contains("noHeaderRow"));
    MappingProfile p = fullProfile();
    p.sheetName = "Umsätze";
    p.noHeaderRow = true;
    const json j = encodeProfile(p);
    EXPECT_EQ(j["sheetName"], "Umsätze");
    EXPECT_EQ(j["noHeaderRow"], true);
    auto decoded = decodeProfile(json::parse(j.dump()));
    ASSERT_TRUE(decoded) << decoded.error().reason;
    EXPECT_EQ(*decoded, p);
    plain["noHeaderRow"] = "yes";
    EXPECT_FALSE(decodeProfile(plain).has_value());
    // The bad flag is replaced before the next check, since leaving it would make the profile
    // unreadable whatever sheetName holds.
    plain["noHeaderRow"] = nullptr;
    plain["sheetName"] = 3;
    EXPECT_FALSE(decodeProfile(plain).has_value());
}

// Empty containers are written out rather than left away. Maps keyed by field are empty arrays, in
// line with their flat pair form, while columnMappings is an empty object.
TEST(ProfileJson, Encode_BlankProfile_WritesEmptyContainers) {
    MappingProfile p = MappingProfile::blank();
    json j = encodeProfile(p);
    EXPECT_EQ(j["name"], "");
    EXPECT_EQ(j["columnMappings"], json::object());
    EXPECT_EQ(j["columnTransforms"], json::array());
    EXPECT_EQ(j["fieldTemplates"], json::array());
    EXPECT_EQ(j["renameRules"], json::array());
    EXPECT_EQ(j["fingerprints"], json::array());
    EXPECT_EQ(j["accountSettings"]["accountType"], "CHECKING");
    EXPECT_EQ(j["accountSettings"]["currency"], "USD");
    std::string id = j["id"];
    EXPECT_EQ(id, p.id.toString());
    // A random id almost surely contains letters, so searching for lower-case hex digits checks
    // the upper-case form without knowing the id.
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos);
}

// A minimal readable profile; cases below add, replace or remove members.
json minimal() {
    // The id is kProfileId in lower case, so decoding it also shows that both spellings give the
    // same value. columnMappings has to be present even when empty.
    return json::parse(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"N",
                           "columnMappings":{}})");
}

// Only id, name and columnMappings are required. Everything else takes its default, and a profile
// read this way gains the other always-written members the next time it is encoded.
TEST(ProfileJson, Decode_OnlyRequiredMembers_GivesDefaultsAndWritesAllBack) {
    auto decoded = decodeProfile(minimal());
    ASSERT_TRUE(decoded) << decoded.error().reason;
    EXPECT_EQ(decoded->id, *Uuid::parse(kProfileId)); // lower case accepted
    EXPECT_EQ(decoded->name, "N");
    EXPECT_EQ(decoded->accountSettings, AccountSettings{});
    EXPECT_EQ(decoded->accountSettings.currency, "USD");
    EXPECT_TRUE(decoded->columnTransforms.empty());
    EXPECT_TRUE(decoded->fieldTemplates.empty());
    EXPECT_TRUE(decoded->renameRules.empty());
    EXPECT_TRUE(decoded->identifiers.empty());

    json written = encodeProfile(*decoded);
    for (const char *key : {"accountSettings", "columnTransforms", "fieldTemplates", "renameRules",
                            "fingerprints"})
        EXPECT_TRUE(written.contains(key)) << key;
}

// The older form is a single object from column to rules that names no field. Its table is given
// to both payee and memo, and encoding then uses the newer array form, so the old form is read but
// not written.
TEST(ProfileJson, Decode_LegacyTransformTable_CopiedToPayeeAndMemo) {
    json j = minimal();
    j["columnTransforms"] = json::parse(R"({"2":[{"pattern":"X","replacement":"Y"}]})");
    auto decoded = decodeProfile(j);
    ASSERT_TRUE(decoded) << decoded.error().reason;
    ColumnTransforms table{{2, {{"X", "Y"}}}};
    std::map<QFXField, ColumnTransforms> expected{{QFXField::payee, table},
                                                  {QFXField::memo, table}};
    EXPECT_EQ(decoded->columnTransforms, expected);

    json written = encodeProfile(*decoded)["columnTransforms"];
    ASSERT_TRUE(written.is_array());
    // Two fields, each with its code and its table, make four elements; an object left in the old
    // form would have size 1.
    EXPECT_EQ(written.size(), 4u);
    auto reread = decodeProfile(encodeProfile(*decoded));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->columnTransforms, expected);
}

// Repeated codes in a pair array are accepted and the last value stands. It replaces the earlier
// one whole: the second memo table holds only column 2, and column 1 of the first table is gone
// instead of being merged in.
TEST(ProfileJson, Decode_FieldCodeTwice_LaterPairWins) {
    json j = minimal();
    j["fieldTemplates"] = json::parse(R"(["payee","first","memo","m","payee","second"])");
    j["columnTransforms"] = json::parse(
        R"(["memo",{"1":[]},"memo",{"2":[{"pattern":"a","replacement":"b"}]}])");
    auto decoded = decodeProfile(j);
    ASSERT_TRUE(decoded) << decoded.error().reason;
    EXPECT_EQ(decoded->fieldTemplates.at(QFXField::payee), "second");
    EXPECT_EQ(decoded->fieldTemplates.at(QFXField::memo), "m");
    EXPECT_EQ(decoded->columnTransforms.at(QFXField::memo),
              (ColumnTransforms{{2, {{"a", "b"}}}}));
}

// A column name is an optional minus and decimal digits that fill the whole string and fit an int.
// Leading zeros pass, so "007" is 7, but a plus sign, spaces, fractions, exponents and digits of
// other scripts do not. 2147483648 is one above the largest 32-bit int and -2147483649 one below
// the smallest. Each name is tried three ways: through the parser itself, in columnMappings, and
// in a transform table.
TEST(ProfileJson, Decode_ColumnIndexNames) {
    struct Case {
        const char *name;
        std::optional<int> index; // nothing: the profile is unreadable
    };
    const Case cases[] = {
        {"12", 12},      // past the end of any particular file is fine
        {"0", 0},
        {"-1", -1},      // the model allows any int, and writes it back this way
        {"007", 7},
        {"2147483647", 2147483647},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"1e2", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+1", std::nullopt},
        {"0x1", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseColumnIndexName(c.name), c.index);

        json j = minimal();
        j["columnMappings"] = json::object({{c.name, "payee"}});
        auto decoded = decodeProfile(j);
        // A bad name in columnMappings makes the whole profile unreadable, so decoding must
        // succeed exactly when the name parses.
        ASSERT_EQ(decoded.has_value(), c.index.has_value());
        if (decoded) {
            EXPECT_EQ(decoded->columnMappings,
                      (std::map<int, QFXField>{{*c.index, QFXField::payee}}));
        }

        // The same names inside a current-form transform table: unreadable tables are dropped.
        json t = minimal();
        // The rule list is empty, so the column name is the only thing in the table that can be
        // wrong.
        t["columnTransforms"] = json::array({"memo", json::object({{c.name, json::array()}})});
        auto tolerant = decodeProfile(t);
        ASSERT_TRUE(tolerant);
        EXPECT_EQ(tolerant->columnTransforms.empty(), !c.index.has_value());
    }
}

// "7" and "07" are different JSON names, so both reach the decoder, and both parse to column 7.
// The profile is refused instead of letting one mapping silently win, unlike repeated field codes
// in the pair arrays.
TEST(ProfileJson, Decode_TwoNamesForOneColumn_Unreadable) {
    json j = minimal();
    j["columnMappings"] = json::parse(R"({"7":"payee","07":"memo"})");
    EXPECT_FALSE(decodeProfile(j));
}

TEST(ProfileJson, Decode_TolerantColumnTransforms) {
    struct Case {
        const char *what;
        const char *value;
    };
    // One fault drops the member as a whole. In the odd-length case the leading payee pair is well
    // formed and would leave an entry with an empty table, so an empty result shows that it was
    // discarded too.
    const Case dropped[] = {
        {"number", "5"},
        {"string", R"("payee")"},
        {"odd-length array", R"(["payee",{},"memo"])"},
        {"unknown field code", R"(["Payee",{}])"},
        {"key not a string", R"([1,{}])"},
        {"table not an object", R"(["payee",[]])"},
        {"rule missing replacement", R"(["payee",{"1":[{"pattern":"a"}]}])"},
        {"rules not an array", R"(["payee",{"1":{"pattern":"a","replacement":"b"}}])"},
        {"legacy form with bad index", R"({"x":[]})"},
        {"legacy form with bad rule", R"({"1":[{"pattern":1,"replacement":"b"}]})"},
        {"null", "null"},
    };
    for (const Case &c : dropped) {
        SCOPED_TRACE(c.what);
        json j = minimal();
        // Serves as a witness: it has to come through intact, which shows that only the transforms
        // were lost.
        j["fingerprints"] = json::array({"1234"});
        j["columnTransforms"] = json::parse(c.value);
        auto decoded = decodeProfile(j);
        ASSERT_TRUE(decoded) << decoded.error().reason;
        EXPECT_TRUE(decoded->columnTransforms.empty());
        EXPECT_EQ(decoded->identifiers, std::vector<std::string>{"1234"});
    }
}

// Outside columnTransforms, a value of the wrong shape refuses the profile instead of being
// replaced by a default, so damaged account settings or rules cannot pass unnoticed.
TEST(ProfileJson, Decode_MalformedMembers_Unreadable) {
    struct Case {
        const char *what;
        const char *pointer; // member to set (JSON pointer), or remove when value is nullptr
        const char *value;
    };
    // The rule and the condition are complete and valid as they stand; the later tables break one
    // member of them at a time.
    const char *rule = R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","name":"","conditions":[],
                           "payeeTemplate":"","memoTemplate":""})";
    const char *condition = R"({"id":"6FA459EA-EE8A-3CA4-894E-DB77E160355E","columnIndex":1,
                                "headerName":"","op":"contains","value":"","upperValue":""})";
    const Case cases[] = {
        {"missing id", "/id", nullptr},
        {"missing name", "/name", nullptr},
        {"missing columnMappings", "/columnMappings", nullptr},
        {"null columnMappings", "/columnMappings", "null"},
        {"columnMappings array", "/columnMappings", "[]"},
        {"id malformed", "/id", R"("0F8FAD5B-D9CB-469F-A165-70867728950")"},
        {"id without hyphens", "/id", R"("0F8FAD5BD9CB469FA16570867728950E")"},
        {"id a number", "/id", "1"},
        {"name a number", "/name", "1"},
        {"name null", "/name", "null"},
        {"mapping to unknown code", "/columnMappings", R"({"1":"Date"})"},
        {"mapping to number", "/columnMappings", R"({"1":1})"},
        {"mapping name x", "/columnMappings", R"({"x":"date"})"},
        {"settings not object", "/accountSettings", R"("CHECKING")"},
        {"settings without currency", "/accountSettings",
         R"({"bankID":"","accountID":"","accountType":"CHECKING"})"},
        {"settings type lower case", "/accountSettings",
         R"({"bankID":"","accountID":"","accountType":"checking","currency":"USD"})"},
        {"settings bankID number", "/accountSettings",
         R"({"bankID":1,"accountID":"","accountType":"CHECKING","currency":"USD"})"},
        {"templates odd length", "/fieldTemplates", R"(["payee"])"},
        {"templates capitalised code", "/fieldTemplates", R"(["Payee","x"])"},
        {"templates value number", "/fieldTemplates", R"(["payee",1])"},
        {"templates object", "/fieldTemplates", R"({"payee":"x"})"},
        {"rules object", "/renameRules", "{}"},
        {"rule not object", "/renameRules", "[1]"},
        {"fingerprints string", "/fingerprints", R"("1234")"},
        {"fingerprint number", "/fingerprints", "[1234]"},
        {"fingerprint null", "/fingerprints", "[null]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        json j = minimal();
        // Assigning through the pointer also creates the member, which is needed because minimal
        // has no accountSettings or renameRules to overwrite. Removal uses only the last part of
        // the pointer, so it works for top-level members alone.
        json::json_pointer pointer(c.pointer);
        if (c.value == nullptr)
            j.erase(pointer.back());
        else
            j[pointer] = json::parse(c.value);
        EXPECT_FALSE(decodeProfile(j));
    }

    const std::pair<const char *, std::string> ruleCases[] = {
        {"rule id missing", "/id"},         {"rule name missing", "/name"},
        {"conditions missing", "/conditions"}, {"payee template missing", "/payeeTemplate"},
        {"memo template missing", "/memoTemplate"},
    };
    for (const auto &[what, key] : ruleCases) {
        SCOPED_TRACE(what);
        json r = json::parse(rule);
        // The keys carry a leading slash that erase does not understand: "/id" becomes "id".
        r.erase(key.substr(1));
        json j = minimal();
        j["renameRules"] = json::array({r});
        EXPECT_FALSE(decodeProfile(j));
    }

    // The column index must be a whole number within int. 4294967296 is 2 to the power 32, which
    // would turn into the valid column 0 if it were merely cut to 32 bits.
    const std::pair<const char *, const char *> conditionCases[] = {
        {"op differs in case", R"({"op":"Contains"})"},
        {"op unknown", R"({"op":"between"})"},
        {"columnIndex string", R"({"columnIndex":"1"})"},
        {"columnIndex fraction", R"({"columnIndex":1.5})"},
        {"columnIndex beyond int", R"({"columnIndex":4294967296})"},
        {"columnIndex null", R"({"columnIndex":null})"},
        {"upperValue missing", R"({"upperValue":null})"}, // patch null removes the member
        {"headerName number", R"({"headerName":3})"},
        {"id lower-case garbage", R"({"id":"not-a-uuid"})"},
    };
    for (const auto &[what, patch] : conditionCases) {
        SCOPED_TRACE(what);
        json cond = json::parse(condition);
        // Merge patch overwrites the named member and leaves the others valid. A null removes the
        // member, so the null columnIndex case in effect tests a missing one.
        cond.merge_patch(json::parse(patch));
        json r = json::parse(rule);
        r["conditions"] = json::array({cond});
        json j = minimal();
        j["renameRules"] = json::array({r});
        EXPECT_FALSE(decodeProfile(j));
    }

    // Valid JSON whose top level is not an object has to give an error result instead of an
    // exception.
    for (const char *top : {"[]", "null", "\"x\"", "1"}) {
        SCOPED_TRACE(top);
        EXPECT_FALSE(decodeProfile(json::parse(top)));
    }
}

// Null stands for absent in these members, and an unknown member is ignored, so a profile carrying
// extra data can still be read.
TEST(ProfileJson, Decode_OptionalMembersNull_GiveDefaults) {
    json j = minimal();
    for (const char *key :
         {"accountSettings", "columnTransforms", "fieldTemplates", "renameRules", "fingerprints"})
        j[key] = nullptr;
    j["someFutureMember"] = json::array({1, 2});
    auto decoded = decodeProfile(j);
    ASSERT_TRUE(decoded) << decoded.error().reason;
    // Comparing with a default profile that has the same id and name checks every other member at
    // once.
    MappingProfile expected;
    expected.id = decoded->id;
    expected.name = "N";
    EXPECT_EQ(*decoded, expected);
}

// nlohmann::json parses 2.0 as a floating-point number, so the decoder has to look at the value
// and not just the JSON type. A whole value is taken as column 2, while 1.5 is refused above.
TEST(ProfileJson, Decode_IntegralFloatColumnIndex_Accepted) {
    json j = minimal();
    j["renameRules"] = json::parse(R"([{"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","name":"",
        "conditions":[{"id":"6FA459EA-EE8A-3CA4-894E-DB77E160355E","columnIndex":2.0,
        "headerName":"","op":"regex","value":"","upperValue":""}],
        "payeeTemplate":"","memoTemplate":""}])");
    auto decoded = decodeProfile(j);
    ASSERT_TRUE(decoded) << decoded.error().reason;
    EXPECT_EQ(decoded->renameRules.at(0).conditions.at(0).columnIndex, 2);
}

TEST(ProfileEquality, OrderOfRulesMatters_InsertionOrderOfMapsDoesNot) {
    MappingProfile a = fullProfile();
    // Copied instead of built by a second fullProfile call, whose random rule id would make the
    // two unequal from the start.
    MappingProfile b = a;
    std::swap(b.renameRules[0], b.renameRules[1]);
    EXPECT_NE(a, b);

    MappingProfile c = a;
    c.columnMappings.clear();
    // Inserts the same columns from highest to lowest; a std::map sorts by key, so the profiles
    // still compare equal.
    for (int column : {12, 4, 3, 0}) c.columnMappings[column] = a.columnMappings.at(column);
    EXPECT_EQ(a, c);

    MappingProfile d = a;
    d.fieldTemplates.erase(QFXField::memo); // an empty text under a key differs from no key
    EXPECT_NE(a, d);
    MappingProfile e = a;
    e.columnTransforms.erase(QFXField::memo); // likewise an empty table
    EXPECT_NE(a, e);
}

// Codes are the stored spellings, and a different case is no match rather than a near one. The
// label is separate text for display and cannot be used in place of the code.
TEST(ProfileModel, CodesAreExactAndCaseSensitive) {
    EXPECT_EQ(toCode(AccountType::moneyMarket), "MONEYMRKT");
    EXPECT_EQ(accountTypeFromCode("MONEYMRKT"), AccountType::moneyMarket);
    EXPECT_EQ(accountTypeFromCode("Checking"), std::nullopt);
    EXPECT_EQ(accountTypeFromCode("CREDITCARD"), AccountType::creditCard);
    EXPECT_EQ(accountTypeFromCode("CreditCard"), std::nullopt);
    EXPECT_EQ(qfxFieldFromCode("balance"), QFXField::balance);
    EXPECT_EQ(qfxFieldFromCode("Balance"), std::nullopt);
    EXPECT_EQ(qfxFieldFromCode("Date"), std::nullopt);
    EXPECT_EQ(renameOperatorFromCode("startswith"), std::nullopt);
    EXPECT_EQ(renameOperatorFromCode("amountBetween"), RenameOperator::amountBetween);
    EXPECT_EQ(label(QFXField::amount), "Amount (TRNAMT)");
}

TEST(ProfileModel, Blank_HasFreshRandomId) {
    MappingProfile a = MappingProfile::blank();
    MappingProfile b = MappingProfile::blank();
    EXPECT_FALSE(a.id.isNil());
    EXPECT_NE(a.id, b.id);
    // With the ids made equal the profiles match, so the id is the only thing in which two blank
    // profiles differ.
    b.id = a.id;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.accountSettings, (AccountSettings{"", "", AccountType::checking, "USD"}));
}

} // namespace
} // namespace tv::mapping
