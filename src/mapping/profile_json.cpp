/*
 * Turns mapping profiles and account settings into JSON and back. Encoding cannot report an error,
 * while decoding checks the type of a value before reading it and hands the first problem up as a
 * ProfileDecodeError, with outer decoders putting the member's name in front of the reason. The
 * encode and decode functions come in pairs that must agree: what an encoder leaves out, its
 * decoder must accept as absent, and what a decoder requires, its encoder must write. Column
 * transforms are the exception to strict reading, since damage there costs the transforms and not
 * the profile.
 */
#include "mapping/profile_json.h"

#include "mapping/amount_options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace tv::mapping {

using nlohmann::json;

namespace {

using Error = ProfileDecodeError;
template <class T> using Decoded = Result<T, Error>;

// The result converts to a Decoded of whatever type the caller returns, so each decoder can write
// `return fail(...)` without naming its own T.
tv::unexpected<Error> fail(std::string reason) { return tv::unexpected(Error{std::move(reason)}); }

// Member lookup without at(): nlohmann throws from at() and from get() on a type mismatch.
const json *member(const json &object, const char *key) {
    // The pointer returned leads into `object` and nothing is copied, so it must not outlive the
    // JSON it was found in.
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A member that may be absent or null.
const json *optionalMember(const json &object, const char *key) {
    // Decoders that use this leave their field at its default for a null, just as they do for a
    // missing member.
    const json *value = member(object, key);
    return value == nullptr || value->is_null() ? nullptr : value;
}

// Uses member() and not optionalMember(), so a null counts as present and fails with "is not a
// string". An empty string is accepted. The type test has to stay ahead of get_ref, which throws
// on any other type.
Decoded<std::string> requiredString(const json &object, const char *key) {
    const json *value = member(object, key);
    if (value == nullptr) return fail(std::string("missing \"") + key + "\"");
    if (!value->is_string()) return fail(std::string("\"") + key + "\" is not a string");
    return value->get_ref<const std::string &>();
}

// Reads in two steps, so that a missing or non-string member keeps requiredString's reason and
// only a text that fails to parse is quoted in the message.
Decoded<Uuid> requiredUuid(const json &object, const char *key) {
    auto text = requiredString(object, key);
    if (!text) return tv::unexpected(text.error());
    auto id = Uuid::parse(*text);
    if (!id) return fail(std::string("\"") + key + "\" is not a UUID: \"" + *text + "\"");
    return *id;
}

// Shared by the two places that read field codes, decodeFieldArray for keys and decodeMappedField
// for values, so both give the same wording.
std::string fieldCodeError(const std::string &code) {
    return "\"" + code + "\" is not a field code (" + codeList(allQFXFields) + ")";
}

// The array keeps the order of the vector, and decodeRuleList reads it back in that order.
json encodeRules(const std::vector<ColumnTransformRule> &rules) {
    json array = json::array();
    for (const auto &rule : rules)
        array.push_back(json{{"pattern", rule.pattern}, {"replacement", rule.replacement}});
    return array;
}

// JSON member names are strings, so column 7 is stored under "7" and read back by
// parseColumnIndexName. Starting from json::object() makes an empty table {}; a default json would
// be null, which decodeIndexObject refuses.
json encodeTransformTable(const ColumnTransforms &table) {
    json object = json::object();
    for (const auto &[column, rules] : table) object[std::to_string(column)] = encodeRules(rules);
    return object;
}

// All six members are written even when their text is empty, because decodeCondition requires each
// of them. nlohmann makes an object of a braced list when every element is a pair that begins with
// a string.
json encodeCondition(const RenameCondition &condition) {
    return json{{"id", condition.id.toString()},
                {"columnIndex", condition.columnIndex},
                {"headerName", condition.headerName},
                {"op", toCode(condition.op)},
                {"value", condition.value},
                {"upperValue", condition.upperValue}};
}

// A rule without conditions still gets an empty array, since decodeRenameRule fails on a missing
// "conditions".
json encodeRenameRule(const RenameRule &rule) {
    json conditions = json::array();
    for (const auto &condition : rule.conditions) conditions.push_back(encodeCondition(condition));
    json out{{"id", rule.id.toString()},
             {"name", rule.name},
             {"conditions", std::move(conditions)},
             {"payeeTemplate", rule.payeeTemplate},
             {"memoTemplate", rule.memoTemplate}};
    if (rule.skip) out["skip"] = true; // written only when set: other rules keep their JSON
    return out;
}

// An object keyed by column index. Two names for the same index ("7" and "07") would leave the
// entry to the library's member order, so they make the map unreadable instead.
template <class T, class DecodeValue>
Decoded<std::map<int, T>> decodeIndexObject(const json &object, const char *what,
                                            DecodeValue decodeValue) {
    if (!object.is_object()) return fail(std::string(what) + " is not an object");
    std::map<int, T> result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Accepts negative names too: which columns make sense is not decided here, only whether
        // the name is a whole int.
        auto index = parseColumnIndexName(it.key());
        if (!index)
            return fail(std::string(what) + ": member name \"" + it.key() +
                        "\" is not a column index");
        Decoded<T> value = decodeValue(it.value());
        // The name and key go in front of the inner reason, which makes messages such as:
        // columnMappings "2": value is not a string.
        if (!value) return fail(std::string(what) + " \"" + it.key() + "\": " + value.error().reason);
        if (!result.emplace(*index, std::move(*value)).second)
            return fail(std::string(what) + ": column " + std::to_string(*index) + " appears twice");
    }
    return result;
}

// An array alternating field code and value; a later pair for the same field wins.
template <class T, class DecodeValue>
Decoded<std::map<QFXField, T>> decodeFieldArray(const json &array, const char *what,
                                                DecodeValue decodeValue) {
    if (!array.is_array()) return fail(std::string(what) + " is not an array");
    // Checked before the loop so that array[i + 1] exists for every key at i. An empty array
    // passes and gives an empty map.
    if (array.size() % 2 != 0) return fail(std::string(what) + " has an odd number of elements");
    std::map<QFXField, T> result;
    for (std::size_t i = 0; i < array.size(); i += 2) {
        const json &key = array[i];
        if (!key.is_string()) return fail(std::string(what) + ": a key is not a string");
        auto field = qfxFieldFromCode(key.get_ref<const std::string &>());
        if (!field)
            return fail(std::string(what) + ": " + fieldCodeError(key.get_ref<const std::string &>()));
        Decoded<T> value = decodeValue(array[i + 1]);
        if (!value) return fail(std::string(what) + ": " + value.error().reason);
        result.insert_or_assign(*field, std::move(*value));
    }
    return result;
}

// Checks presence and type only: either string may be empty, and the pattern's text is not
// examined here.
Decoded<ColumnTransformRule> decodeTransformRule(const json &object) {
    if (!object.is_object()) return fail("transform rule is not an object");
    auto pattern = requiredString(object, "pattern");
    if (!pattern) return tv::unexpected(pattern.error());
    auto replacement = requiredString(object, "replacement");
    if (!replacement) return tv::unexpected(replacement.error());
    return ColumnTransformRule{std::move(*pattern), std::move(*replacement)};
}

// One bad rule fails the whole list; no shortened list is returned, so a caller never applies part
// of a sequence of rules.
Decoded<std::vector<ColumnTransformRule>> decodeRuleList(const json &array) {
    if (!array.is_array()) return fail("transform rules are not an array");
    std::vector<ColumnTransformRule> rules;
    rules.reserve(array.size());
    for (const auto &element : array) {
        auto rule = decodeTransformRule(element);
        if (!rule) return tv::unexpected(rule.error());
        rules.push_back(std::move(*rule));
    }
    return rules;
}

// The value type is spelled out because T appears only in the result of decodeIndexObject and
// cannot be deduced from the callable.
Decoded<ColumnTransforms> decodeTransformTable(const json &object) {
    return decodeIndexObject<std::vector<ColumnTransformRule>>(object, "transform table",
                                                                decodeRuleList);
}

// Tolerant: the current alternating form, else the older single table (which applied to payee
// and memo alike), else nothing. A damaged member is dropped rather than losing the profile.
std::map<QFXField, ColumnTransforms> decodeColumnTransforms(const json *value) {
    // The null test is needed here because decodeProfile passes the result of member(), which can
    // be a null pointer or point to a JSON null.
    if (value == nullptr || value->is_null()) return {};
    auto current =
        decodeFieldArray<ColumnTransforms>(*value, "columnTransforms", decodeTransformTable);
    // An empty array succeeds here and means no transforms. An array with one broken rule fails
    // here and again below, where an object is expected, so all the transforms are dropped and not
    // just that rule.
    if (current) return std::move(*current);
    // An object such as {"3": [...]} fails the array test above and gets here; its rules for
    // column 3 are then given to both payee and memo.
    auto legacy = decodeTransformTable(*value);
    if (legacy) return {{QFXField::payee, *legacy}, {QFXField::memo, *legacy}};
    return {};
}

// Every member is required and the first one that fails ends the decoding, so the partly filled
// condition is never handed out.
Decoded<RenameCondition> decodeCondition(const json &object) {
    if (!object.is_object()) return fail("condition is not an object");
    RenameCondition condition;
    auto id = requiredUuid(object, "id");
    if (!id) return tv::unexpected(id.error());
    condition.id = *id;

    const json *column = member(object, "columnIndex");
    if (column == nullptr) return fail("missing \"columnIndex\"");
    // Takes 3 and 3.0 as column 3, but refuses 3.5, the string "3" and null, all with the same
    // reason.
    auto index = intFromJson(*column);
    if (!index) return fail("\"columnIndex\" is not an integer");
    condition.columnIndex = *index;

    auto header = requiredString(object, "headerName");
    if (!header) return tv::unexpected(header.error());
    condition.headerName = std::move(*header);

    auto opCode = requiredString(object, "op");
    if (!opCode) return tv::unexpected(opCode.error());
    auto op = renameOperatorFromCode(*opCode);
    if (!op) return fail("\"" + *opCode + "\" is not an operator code (" + codeList(allRenameOperators) + ")");
    condition.op = *op;

    auto value = requiredString(object, "value");
    if (!value) return tv::unexpected(value.error());
    condition.value = std::move(*value);
    auto upper = requiredString(object, "upperValue");
    if (!upper) return tv::unexpected(upper.error());
    condition.upperValue = std::move(*upper);
    return condition;
}

// Everything but "skip" is required. An empty "conditions" array is accepted, as are empty
// templates.
Decoded<RenameRule> decodeRenameRule(const json &object) {
    if (!object.is_object()) return fail("rename rule is not an object");
    RenameRule rule;
    auto id = requiredUuid(object, "id");
    if (!id) return tv::unexpected(id.error());
    rule.id = *id;
    auto name = requiredString(object, "name");
    if (!name) return tv::unexpected(name.error());
    rule.name = std::move(*name);

    const json *conditions = member(object, "conditions");
    if (conditions == nullptr) return fail("missing \"conditions\"");
    if (!conditions->is_array()) return fail("\"conditions\" is not an array");
    for (const auto &element : *conditions) {
        auto condition = decodeCondition(element);
        // Together with the prefix added by decodeProfile this reads, for example: renameRules:
        // condition: missing "op".
        if (!condition) return fail("condition: " + condition.error().reason);
        rule.conditions.push_back(std::move(*condition));
    }

    auto payee = requiredString(object, "payeeTemplate");
    if (!payee) return tv::unexpected(payee.error());
    rule.payeeTemplate = std::move(*payee);
    auto memo = requiredString(object, "memoTemplate");
    if (!memo) return tv::unexpected(memo.error());
    rule.memoTemplate = std::move(*memo);
    // The encoder leaves "skip" out when it is false, so an absent member must leave the rule's
    // default standing.
    if (const json *skip = optionalMember(object, "skip")) {
        if (!skip->is_boolean()) return fail("\"skip\" is not true or false");
        rule.skip = skip->get<bool>();
    }
    return rule;
}

// The message names no member because decodeFieldArray puts "fieldTemplates" in front of it.
Decoded<std::string> decodeTemplateText(const json &value) {
    if (!value.is_string()) return fail("a template is not a string");
    return value.get_ref<const std::string &>();
}

// Serves as the value decoder for "columnMappings"; decodeIndexObject adds the column's name to
// whatever reason is returned.
Decoded<QFXField> decodeMappedField(const json &value) {
    if (!value.is_string()) return fail("value is not a string");
    auto field = qfxFieldFromCode(value.get_ref<const std::string &>());
    if (!field) return fail(fieldCodeError(value.get_ref<const std::string &>()));
    return *field;
}

} // namespace

// Takes a name only if all of it is a decimal int: "7" and "07" both give 7 and "-3" gives -3,
// while "", "-", "+7", " 7" and "7a" give nothing.
std::optional<int> parseColumnIndexName(std::string_view name) {
    const char *first = name.data();
    const char *last = name.data() + name.size();
    // from_chars accepts a leading '-' but never '+' or white space; digits must follow the sign.
    if (first == last || (*first == '-' && name.size() == 1)) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // A number too large for int comes back as an error code. For "7a" there is no error, but
    // `end` stops at the "a", and only the comparison with `last` refuses it.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// Gives nothing for a value that is no number, has a fraction or lies outside the range of int; it
// never rounds, clamps or throws.
std::optional<int> intFromJson(const json &value) {
    if (value.is_number_integer()) {
        // is_number_integer() is true for signed and unsigned values alike, so the unsigned ones
        // are split off first. Read as signed, a value above the signed 64-bit maximum could turn
        // negative and slip past the range test.
        if (value.is_number_unsigned()) {
            auto n = value.get<json::number_unsigned_t>();
            if (n > static_cast<json::number_unsigned_t>(std::numeric_limits<int>::max()))
                return std::nullopt;
            return static_cast<int>(n);
        }
        auto n = value.get<json::number_integer_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(n);
    }
    if (value.is_number_float()) {
        // Other writers may spell an integer as 2.0; a fraction is not an index.
        double n = value.get<double>();
        // 2.0 passes because truncating leaves it unchanged, while 2.5 becomes 2 and is refused.
        // Infinity needs the isfinite test, as it equals its own truncation.
        if (!std::isfinite(n) || std::trunc(n) != n) return std::nullopt;
        // The range must be tested before the cast: converting a double that does not fit into int
        // is undefined behaviour. 1e10 is whole and finite but stops here.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(n);
    }
    return std::nullopt;
}

// The first four members are written even when empty, since decodeAccountSettings requires them.
json encodeAccountSettings(const AccountSettings &settings) {
    json encoded{{"bankID", settings.bankID},
                 {"accountID", settings.accountID},
                 {"accountType", toCode(settings.accountType)},
                 {"currency", settings.currency}};
    // Only when set: settings without them are written as they always were.
    if (!settings.fiOrg.empty()) encoded["fiOrg"] = settings.fiOrg;
    if (!settings.fiId.empty()) encoded["fiId"] = settings.fiId;
    if (!settings.intuBid.empty()) encoded["intuBid"] = settings.intuBid;
    return encoded;
}

// The reasons returned here do not say that they concern account settings, except the first;
// decodeProfile adds that prefix for a whole profile.
Result<AccountSettings, ProfileDecodeError> decodeAccountSettings(const json &object) {
    if (!object.is_object()) return fail("account settings are not an object");
    AccountSettings settings;
    auto bankID = requiredString(object, "bankID");
    if (!bankID) return tv::unexpected(bankID.error());
    settings.bankID = std::move(*bankID);
    auto accountID = requiredString(object, "accountID");
    if (!accountID) return tv::unexpected(accountID.error());
    settings.accountID = std::move(*accountID);
    auto typeCode = requiredString(object, "accountType");
    if (!typeCode) return tv::unexpected(typeCode.error());
    auto type = accountTypeFromCode(*typeCode);
    if (!type) return fail("\"" + *typeCode + "\" is not an account type code (" + codeList(allAccountTypes) + ")");
    settings.accountType = *type;
    auto currency = requiredString(object, "currency");
    if (!currency) return tv::unexpected(currency.error());
    settings.currency = std::move(*currency);
    // Pairs each key with a pointer to the field it fills, so one body serves all three. Inside
    // the loop `member` is that pointer and hides the lookup function of the same name.
    for (const auto &[key, member] : {std::pair{"fiOrg", &AccountSettings::fiOrg}, std::pair{"fiId", &AccountSettings::fiId},
                                      std::pair{"intuBid", &AccountSettings::intuBid}}) {
        const json *value = optionalMember(object, key);
        if (value == nullptr) continue;
        if (!value->is_string()) return fail(std::string("\"") + key + "\" is not a string");
        settings.*member = value->get_ref<const std::string &>();
    }
    return settings;
}

// "amountFormat": every member written; on reading each may be absent or null (its default), and
// one of the wrong type makes the profile unreadable.
json encodeAmountFormat(const AmountFormat &format) {
    json encoded = json::object();
    encoded[std::string(decimalMarkOption.jsonKey)] =
        format.decimalMark ? json(std::string(decimalMarkText(*format.decimalMark))) : json(nullptr);
    // The encoder and decodeAmountFormat walk the same option tables, so an option added to a
    // table is both written and read without a change to either function.
    for (const auto &option : amountFlagOptions) encoded[std::string(option.jsonKey)] = format.*option.member;
    for (const auto &option : amountWordsOptions) encoded[std::string(option.jsonKey)] = format.*option.member;
    // Written only when set, so that the formats of profiles made before it keep their JSON.
    if (format.emptyIndicator != EmptyIndicator::error)
        encoded[std::string(emptyIndicatorOption.jsonKey)] = std::string(toCode(format.emptyIndicator));
    return encoded;
}

// Starts from a default AmountFormat and overwrites only the members that are present, so a format
// holding just one option is valid.
Decoded<AmountFormat> decodeAmountFormat(const json &object) {
    if (!object.is_object()) return fail("\"amountFormat\" is not an object");
    AmountFormat format;
    // Copied into a std::string because optionalMember takes a terminated key, which c_str()
    // provides.
    const std::string markKey(decimalMarkOption.jsonKey);
    if (const json *mark = optionalMember(object, markKey.c_str())) {
        if (!mark->is_string()) return fail("\"" + markKey + "\" is not a string");
        const std::string &text = mark->get_ref<const std::string &>();
        const auto decoded = decimalMarkOf(text);
        if (!decoded) return fail("\"" + text + "\" is not a decimal mark (\".\" or \",\")");
        format.decimalMark = decoded;
    }
    for (const auto &option : amountFlagOptions) {
        const std::string key(option.jsonKey);
        if (const json *value = optionalMember(object, key.c_str())) {
            if (!value->is_boolean()) return fail("\"" + key + "\" is not true or false");
            format.*option.member = value->get<bool>();
        }
    }
    for (const auto &option : amountWordsOptions) {
        const std::string key(option.jsonKey);
        if (const json *value = optionalMember(object, key.c_str())) {
            if (!value->is_array()) return fail("\"" + key + "\" is not an array");
            // Collected apart and then assigned, so the words in the JSON replace the default ones
            // and do not add to them: an empty array leaves the option without words.
            std::vector<std::string> words;
            for (const auto &element : *value) {
                if (!element.is_string()) return fail("a word of \"" + key + "\" is not a string");
                words.push_back(element.get_ref<const std::string &>());
            }
            format.*option.member = std::move(words);
        }
    }
    const std::string emptyKey(emptyIndicatorOption.jsonKey);
    if (const json *value = optionalMember(object, emptyKey.c_str())) {
        if (!value->is_string()) return fail("\"" + emptyKey + "\" is not a string");
        // An unknown code fails instead of falling back to the default, so a profile is not read
        // with another meaning than the one it states.
        const auto meaning = emptyIndicatorFromCode(value->get_ref<const std::string &>());
        if (!meaning)
            return fail("\"" + value->get_ref<const std::string &>() + "\" is not what an empty indicator means (" +
                        codeList(allEmptyIndicators) + ")");
        format.emptyIndicator = *meaning;
    }
    return format;
}

// "dateFormat": order (null or a DateOrder code), pattern and locale; all written, each may be
// absent or null on reading.
json encodeDateFormat(const DateFormat &format) {
    // Stays null when the format has no order, and optionalMember makes the decoder treat that
    // null as no order given.
    json order = nullptr;
    if (format.order) order = toCode(*format.order);
    return json{{"order", std::move(order)}, {"pattern", format.pattern}, {"locale", format.locale}};
}

Decoded<DateFormat> decodeDateFormat(const json &object) {
    if (!object.is_object()) return fail("\"dateFormat\" is not an object");
    DateFormat format;
    if (const json *order = optionalMember(object, "order")) {
        if (!order->is_string()) return fail("\"order\" is not a string");
        const std::string &code = order->get_ref<const std::string &>();
        // Assigned before it is tested: on an unknown code the field is empty, the message is
        // built from `code`, and the half-read format is discarded.
        format.order = dateOrderFromCode(code);
        if (!format.order) return fail("\"" + code + "\" is not a date order (" + codeList(allDateOrders) + ")");
    }
    // The pairs hold pointers into the local `format`, so writing through `text` fills the pattern
    // or the locale directly.
    for (const auto &[key, text] : {std::pair{"pattern", &format.pattern}, std::pair{"locale", &format.locale}}) {
        if (const json *value = optionalMember(object, key)) {
            if (!value->is_string()) return fail(std::string("\"") + key + "\" is not a string");
            *text = value->get_ref<const std::string &>();
        }
    }
    return format;
}

// Columns become member names of an object, but tables keyed by field become flat arrays of code,
// value, code, value. decodeIndexObject and decodeFieldArray rely on exactly these two shapes.
json encodeProfile(const MappingProfile &profile) {
    json mappings = json::object();
    for (const auto &[column, field] : profile.columnMappings)
        mappings[std::to_string(column)] = toCode(field);

    json transforms = json::array();
    for (const auto &[field, table] : profile.columnTransforms) {
        transforms.push_back(toCode(field));
        transforms.push_back(encodeTransformTable(table));
    }

    json templates = json::array();
    for (const auto &[field, text] : profile.fieldTemplates) {
        templates.push_back(toCode(field));
        templates.push_back(text);
    }

    json rules = json::array();
    for (const auto &rule : profile.renameRules) rules.push_back(encodeRenameRule(rule));

    // The profile's `identifiers` are stored under the name "fingerprints"; decodeProfile maps the
    // name back.
    json fingerprints = json::array();
    for (const auto &identifier : profile.identifiers) fingerprints.push_back(identifier);

    json encoded{{"id", profile.id.toString()},
                 {"name", profile.name},
                 {"columnMappings", std::move(mappings)},
                 {"accountSettings", encodeAccountSettings(profile.accountSettings)},
                 {"columnTransforms", std::move(transforms)},
                 {"fieldTemplates", std::move(templates)},
                 {"renameRules", std::move(rules)},
                 {"fingerprints", std::move(fingerprints)}};
    // Only a profile with amount options has the member: every other one is written as it
    // always was.
    if (!profile.amountFormat.isDefault()) encoded["amountFormat"] = encodeAmountFormat(profile.amountFormat);
    if (!profile.dateFormat.isAutomatic()) encoded["dateFormat"] = encodeDateFormat(profile.dateFormat);
    if (!profile.sheetName.empty()) encoded["sheetName"] = profile.sheetName;
    if (profile.noHeaderRow) encoded["noHeaderRow"] = true;
    if (!profile.encoding.empty()) encoded["encoding"] = profile.encoding;
    // The value left out must be the one a new MappingProfile starts with, because decoding an
    // absent member keeps that start value. Changing the default there means changing this test as
    // well; the same holds for qfxTarget.
    if (profile.qfxText != QFXText::windows1252) encoded["qfxText"] = toCode(profile.qfxText);
    if (profile.qfxTarget != QFXTarget::generic) encoded["qfxTarget"] = toCode(profile.qfxTarget);
    return encoded;
}

// Only "id", "name" and "columnMappings" are required. Members are read one after another into a
// local profile, and the first failure returns its reason, so the caller gets a complete profile
// or none. Members with names not looked up here are ignored.
Result<MappingProfile, ProfileDecodeError> decodeProfile(const json &object) {
    if (!object.is_object()) return fail("profile is not an object");
    MappingProfile profile;

    auto id = requiredUuid(object, "id");
    if (!id) return tv::unexpected(id.error());
    profile.id = *id;
    auto name = requiredString(object, "name");
    if (!name) return tv::unexpected(name.error());
    profile.name = std::move(*name);

    // A null here is refused as "not an object", unlike in the optional members below. An empty
    // object is fine and means that no column is mapped.
    const json *mappings = member(object, "columnMappings");
    if (mappings == nullptr) return fail("missing \"columnMappings\"");
    auto decodedMappings = decodeIndexObject<QFXField>(*mappings, "columnMappings", decodeMappedField);
    if (!decodedMappings) return tv::unexpected(decodedMappings.error());
    profile.columnMappings = std::move(*decodedMappings);

    if (const json *settings = optionalMember(object, "accountSettings")) {
        auto decoded = decodeAccountSettings(*settings);
        if (!decoded) return fail("accountSettings: " + decoded.error().reason);
        profile.accountSettings = std::move(*decoded);
    }

    // Returns a plain map and no Decoded, so this step cannot fail the profile.
    profile.columnTransforms = decodeColumnTransforms(member(object, "columnTransforms"));

    if (const json *templates = optionalMember(object, "fieldTemplates")) {
        auto decoded = decodeFieldArray<std::string>(*templates, "fieldTemplates", decodeTemplateText);
        if (!decoded) return tv::unexpected(decoded.error());
        profile.fieldTemplates = std::move(*decoded);
    }

    // Rules are appended in array order, the order in which encodeProfile wrote them. One bad rule
    // makes the profile unreadable.
    if (const json *rules = optionalMember(object, "renameRules")) {
        if (!rules->is_array()) return fail("\"renameRules\" is not an array");
        for (const auto &element : *rules) {
            auto rule = decodeRenameRule(element);
            if (!rule) return fail("renameRules: " + rule.error().reason);
            profile.renameRules.push_back(std::move(*rule));
        }
    }

    if (const json *fingerprints = optionalMember(object, "fingerprints")) {
        if (!fingerprints->is_array()) return fail("\"fingerprints\" is not an array");
        for (const auto &element : *fingerprints) {
            if (!element.is_string()) return fail("a fingerprint is not a string");
            profile.identifiers.push_back(element.get_ref<const std::string &>());
        }
    }

    if (const json *format = optionalMember(object, "amountFormat")) {
        auto decoded = decodeAmountFormat(*format);
        if (!decoded) return fail("amountFormat: " + decoded.error().reason);
        profile.amountFormat = std::move(*decoded);
    }
    if (const json *format = optionalMember(object, "dateFormat")) {
        auto decoded = decodeDateFormat(*format);
        if (!decoded) return fail("dateFormat: " + decoded.error().reason);
        profile.dateFormat = std::move(*decoded);
    }
    if (const json *sheet = optionalMember(object, "sheetName")) {
        if (!sheet->is_string()) return fail("\"sheetName\" is not a string");
        profile.sheetName = sheet->get_ref<const std::string &>();
    }
    if (const json *encoding = optionalMember(object, "encoding")) {
        if (!encoding->is_string()) return fail("\"encoding\" is not a string");
        profile.encoding = encoding->get_ref<const std::string &>();
    }
    if (const json *none = optionalMember(object, "noHeaderRow")) {
        if (!none->is_boolean()) return fail("\"noHeaderRow\" is not true or false");
        profile.noHeaderRow = none->get<bool>();
    }
    if (const json *text = optionalMember(object, "qfxText")) {
        // A value that is not a string is turned into nullopt, so it shares the message for an
        // unknown code, and get_ref is reached only for strings.
        const auto code = text->is_string() ? qfxTextFromCode(text->get_ref<const std::string &>()) : std::nullopt;
        if (!code) return fail("\"qfxText\" is not one of " + codeList(allQFXTexts));
        profile.qfxText = *code;
    }
    if (const json *target = optionalMember(object, "qfxTarget")) {
        const auto code =
            target->is_string() ? qfxTargetFromCode(target->get_ref<const std::string &>()) : std::nullopt;
        if (!code) return fail("\"qfxTarget\" is not one of " + codeList(allQFXTargets));
        profile.qfxTarget = *code;
    }
    return profile;
}

} // namespace tv::mapping
