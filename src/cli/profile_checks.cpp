/*
 * Looks for parts of a profile that would be ignored, refused or without effect, and words each as
 * a warning. Unknown keys are found by walking the stored JSON alongside an example profile, while
 * questionable values and amount conditions are read from the profile model. Each check returns
 * its own list, empty when there is nothing to tell, and printWarnings writes such a list to
 * standard error. Nothing here changes the profile or stops a command.
 */
#include "cli/profile_checks.h"

#include "base/currency_code.h"
#include "base/text.h"
#include "cli/cli_common.h"
#include "mapping/amount_reader.h"
#include "mapping/date_pattern.h"
#include "mapping/profile_json.h"
#include "mapping/work_limits.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace tv::cli {

using nlohmann::json;

namespace {

// A profile with every member and every optional part filled: its stored form holds every key
// a reader knows, at the place it knows it. Made from the model, so a key added there is known
// here without a list of its own.
const json &specimen() {
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid.
    static const json stored = [] {
        mapping::MappingProfile profile = mapping::MappingProfile::blank();
        // The one column entry serves as the pattern for all columns: checkKeys recognises the
        // object by its column key and compares every entry with this one.
        profile.columnMappings[0] = mapping::QFXField::date;
        profile.columnTransforms[mapping::QFXField::payee][0].push_back({"a", "b"});
        profile.fieldTemplates[mapping::QFXField::payee] = "{a}";
        mapping::RenameRule rule;
        rule.conditions.emplace_back();
        rule.skip = true;
        profile.renameRules.push_back(rule);
        profile.identifiers.push_back("1234");
        profile.amountFormat.flipSign = true;
        profile.amountFormat.emptyIndicator = mapping::EmptyIndicator::debit;
        profile.dateFormat.order = mapping::DateOrder::dayFirst;
        profile.sheetName = "x";
        profile.noHeaderRow = true;
        profile.encoding = "x";
        profile.qfxText = mapping::QFXText::utf8;
        profile.qfxTarget = mapping::QFXTarget::quicken;
        profile.accountSettings.fiOrg = "x";
        profile.accountSettings.fiId = "x";
        profile.accountSettings.intuBid = "x";
        return mapping::encodeProfile(profile);
    }();
    return stored;
}

bool keyedByColumn(const json &object) {
    // all_of is true for an empty range, so without this test an empty object would count as keyed
    // by column, and checkKeys would then read a first member that does not exist.
    if (object.empty()) return false;
    return std::all_of(object.items().begin(), object.items().end(),
                       [](const auto &member) { return mapping::parseColumnIndexName(member.key()).has_value(); });
}

// Walks both values in step and judges key names only. Where the kinds differ, such as a string in
// place of an object, nothing is reported.
void checkKeys(const json &value, const json &known, const std::string &where, std::vector<std::string> &out) {
    if (value.is_object() && known.is_object()) {
        // Column keys are data, not names, so none is called unknown. Each entry is compared with
        // the first known one, and its path reads like where["3"].
        if (keyedByColumn(known)) {
            for (const auto &member : value.items())
                checkKeys(member.value(), known.begin().value(), where + "[\"" + member.key() + "\"]", out);
            return;
        }
        std::vector<std::string> keys;
        for (const auto &member : known.items()) keys.push_back(member.key());
        for (const auto &member : value.items()) {
            const auto found = known.find(member.key());
            const std::string path = where.empty() ? member.key() : where + "." + member.key();
            if (found != known.end()) {
                checkKeys(member.value(), *found, path, out);
                continue;
            }
            // The walk does not go into an unknown key, so a misspelt object gives one warning and
            // not another for each thing inside it.
            out.push_back("unknown key \"" + member.key() + "\"" + (where.empty() ? "" : " in " + where) +
                          " is ignored; the nearest known key is \"" + nearest(member.key(), keys) + "\"");
        }
    } else if (value.is_array() && known.is_array() && !known.empty()) {
        // The known elements are reused in turn: with one of them, each index falls on it (i % 1
        // is 0). The test for an empty known array above keeps this from dividing by zero.
        for (std::size_t i = 0; i < value.size(); ++i)
            checkKeys(value[i], known[i % known.size()], where + "[" + std::to_string(i) + "]", out);
    }
}

// Counts the single-character insertions, deletions and replacements that turn one text into the
// other, ignoring ASCII case. "curency" is 1 away from "currency"; two swapped letters, as in
// "nmae" for "name", cost 2. Only two rows of the table are kept, since each depends just on the
// one before.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // tolower is undefined for negative values, which bytes beyond ASCII can be as plain
            // char; hence the casts.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    // The swap has left the last finished row in previous. With an empty first text the loop never
    // ran, and the starting row gives the length of the second.
    return previous[b.size()];
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

} // namespace

// There is no limit on the distance, so some candidate is returned even for a text that resembles
// none of them. An empty list gives an empty string.
std::string nearest(std::string_view text, const std::vector<std::string> &known) {
    std::string best;
    std::size_t bestDistance = 0;
    for (const auto &candidate : known) {
        const std::size_t distance = editDistance(text, candidate);
        // The strict comparison keeps the earlier candidate on a tie, so the order of the list
        // decides.
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Needs the stored JSON and not a profile read from it, because keys the reader ignores would no
// longer be there.
std::vector<std::string> unknownKeyWarnings(const json &stored) {
    std::vector<std::string> out;
    checkKeys(stored, specimen(), "", out);
    return out;
}

std::vector<std::string> valueWarnings(const mapping::MappingProfile &profile) {
    std::vector<std::string> out;
    const auto &account = profile.accountSettings;
    // No check returns early, so one call reports all the problems it finds. Text made only of
    // spaces, tabs or line breaks counts as empty too.
    if (blank(profile.name)) out.push_back("the profile's name is empty");
    // A card statement writes no BANKID.
    if (blank(account.bankID) && account.accountType != mapping::AccountType::creditCard)
        out.push_back("the bank id is empty: the QFX file's BANKID will be empty (set it with bank-id=…)");
    if (blank(account.accountID))
        out.push_back("the account id is empty: the QFX file's ACCTID will be empty (set it with account-id=…)");
    if (!base::isIsoCurrencyCode(account.currency)) {
        // A code may still be derived from text that is not one as written. The warning then names
        // the code a conversion will write; otherwise it says that the conversion is refused.
        const auto code = base::isoCurrencyCode(account.currency);
        out.push_back("the currency \"" + account.currency + "\" is not an ISO 4217 currency code; " +
                      (code ? "a conversion writes " + *code
                            : std::string("a conversion is refused until it is one (such as USD, EUR or GBP)")) +
                      " (set it with account-currency=…)");
    }
    if (auto problem = mapping::datePatternProblem(profile.dateFormat.pattern))
        out.push_back(*problem + " Its dates are error rows (set it with date-pattern=…)");
    return out;
}

std::vector<std::string> amountConditionWarnings(const mapping::MappingProfile &profile) {
    // A bound may be a million characters long: it is shown by its start and its length.
    const auto quoted = [](const std::string &text) {
        constexpr std::size_t kShown = 24;
        // The margin of 8 avoids cutting a text to save only a few bytes: 32 bytes are shown
        // whole, 33 are cut to the first 24. The loop below then moves the cut past UTF-8
        // continuation bytes, so no character is split.
        if (text.size() <= kShown + 8) return "\"" + text + "\"";
        std::size_t cut = kShown;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
        return "\"" + text.substr(0, cut) + "…\" (" + mapping::withThousands(text.size()) + " characters)";
    };
    std::vector<std::string> out;
    for (std::size_t r = 0; r < profile.renameRules.size(); ++r) {
        const auto &conditions = profile.renameRules[r].conditions;
        for (std::size_t c = 0; c < conditions.size(); ++c) {
            const mapping::RenameCondition &condition = conditions[c];
            // Other operators do not compare amounts, so any text is a fair value for them.
            if (!mapping::isAmountOperator(condition.op)) continue;
            // Rules and conditions are counted from one in the message: indexes 0 and 1 read
            // "rename rule 1, condition 2".
            const std::string where = "rename rule " + std::to_string(r + 1) + ", condition " + std::to_string(c + 1) + ": ";
            const auto check = [&](const std::string &value, const char *what) {
                // Read with the profile's own amount format, so the same text may be fine in one
                // profile and warned about in another.
                if (!mapping::readTypedAmount(value, profile.amountFormat))
                    out.push_back(where + what + " " + quoted(value) + " does not read as an amount, so the condition never matches");
            };
            check(condition.value, condition.op == mapping::RenameOperator::amountBetween ? "the lower amount" : "the amount");
            // Only amountBetween uses a second value. Each bound is checked by itself, so both can
            // be reported for one condition.
            if (condition.op == mapping::RenameOperator::amountBetween) check(condition.upperValue, "the upper amount");
        }
    }
    return out;
}

void printWarnings(std::string_view source, const std::vector<std::string> &warnings) {
    // Warnings can hold text taken from the profile, so they are made fit for the terminal here,
    // at the one place that prints them.
    for (const auto &warning : warnings)
        std::cerr << "warning: " << shown(source) << ": " << forTerminal(warning) << '\n';
}

} // namespace tv::cli
