/*
 * Holds the table of settings that a command can make on a profile, and applies them. Each Setting
 * carries its key, its help and a function that checks the typed text and writes it into the
 * profile. Assignments are applied in two passes: first the settings that need no header cells,
 * then, once headerOf has opened the --from file, those that may name columns. The file stays open
 * in the process-wide session, where reportTrial later maps its rows, so headerOf has to run
 * before it.
 */
#include "cli/profile_settings.h"

#include "base/currency_code.h"
#include "base/text.h"
#include "cli/profile_checks.h"
#include "flow/preview_summary.h"
#include "import/sheet_grid.h"
#include "mapping/account_field_checks.h"
#include "mapping/amount_options.h"
#include "mapping/date_pattern.h"
#include "mapping/field_template.h"
#include "mapping/profile_json.h"

#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>

namespace tv::cli {

using mapping::MappingProfile;
using mapping::QFXField;

namespace {

CommandError usage(const std::string &shown, const std::string &why) { return {exitUsage, shown + ": " + why}; }

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // The last position exists because a first one was found. For "  a b " they are 2 and 4, so 3
    // characters are kept: "a b".
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// At most nine digits pass, so the largest value is 999999999, which fits an int and lets
// std::stoi run without overflow. A longer run of digits is not taken as a number.
bool allDigits(std::string_view text) {
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "debitCreditIndicator" -> "debit-credit-indicator".
std::string kebab(std::string_view code) {
    std::string out;
    for (const char c : code) {
        if (c >= 'A' && c <= 'Z') {
            out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// Blanks around the word and its letter case do not matter. An empty value is neither true nor
// false and is refused.
bool parseBool(const std::string &value, const std::string &shown) {
    const std::string v = trimmed(value);
    for (const char *yes : {"true", "yes", "on", "1"})
        if (base::equalsIgnoringCase(v, yes)) return true;
    for (const char *no : {"false", "no", "off", "0"})
        if (base::equalsIgnoringCase(v, no)) return false;
    throw usage(shown, "not true or false");
}

std::vector<std::string> wordList(const std::string &value) {
    std::vector<std::string> words;
    std::size_t start = 0;
    // The test is <= so that the text after the last comma, or an empty value, gets its turn;
    // start then becomes size + 1 and the loop ends. "DR, Debit,," gives "DR" and "Debit", as
    // empty pieces are dropped. An empty value gives an empty list, which clears the words.
    while (start <= value.size()) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        if (std::string word = trimmed(std::string_view(value).substr(start, comma - start)); !word.empty())
            words.push_back(std::move(word));
        start = comma + 1;
    }
    return words;
}

template <class E, std::size_t N>
E codeOf(const std::array<E, N> &cases, const std::string &value, const std::string &shown, const char *what) {
    // An exact match is looked for among all cases before letter case is ignored, so a code typed
    // exactly is never taken for another that differs only in case. The error lists the accepted
    // codes.
    const std::string v = trimmed(value);
    for (const E e : cases)
        if (mapping::toCode(e) == v) return e;
    for (const E e : cases)
        if (base::equalsIgnoringCase(mapping::toCode(e), v)) return e;
    throw usage(shown, std::string("not ") + what + " (" + mapping::codeList(cases) + ")");
}

// A field written between the QFX file's tags: refused when it could not stay text there.
void checkAccountField(mapping::AccountField field, const std::string &value, const std::string &shown) {
    if (const auto problem = mapping::accountFieldProblem(field, value)) throw usage(shown, problem->message);
}

// An empty value counts as auto, so `date-order=` resets the order just as `date-order=auto` does.
bool isAuto(const std::string &value) {
    const std::string v = trimmed(value);
    return v.empty() || base::equalsIgnoringCase(v, "auto");
}

Setting named(std::string key, std::string valueName, std::string help) {
    Setting s;
    s.key = std::move(key);
    s.valueName = std::move(valueName);
    s.help = std::move(help);
    return s;
}

// Wraps a setter for one value. back() is allowed because applySettings calls apply with at least
// one value, and it is the only one because repeats are refused for settings not marked
// repeatable.
Setting text(std::string key, std::string help, std::function<void(MappingProfile &, const std::string &, const std::string &)> set) {
    Setting s = named(std::move(key), "TEXT", std::move(help));
    s.apply = [set](MappingProfile &p, const std::vector<std::string> &values, const HeaderCells &, const std::string &shown) {
        set(p, values.back(), shown);
    };
    return s;
}

// One setting for each entry of the amount flag table. The pointer to member is copied into the
// lambda, which therefore does not depend on the option object.
Setting flag(const mapping::AmountFlagOption &option) {
    Setting s = named(std::string(option.commandKey), "true|false", std::string(option.commandHelp));
    s.flag = true;
    s.apply = [member = option.member](MappingProfile &p, const std::vector<std::string> &values, const HeaderCells &,
                                       const std::string &shown) {
        p.amountFormat.*member = parseBool(values.back(), shown);
    };
    return s;
}

// Replaces the whole list by the comma-separated words; nothing is added to the words already
// there. A word cannot itself contain a comma.
Setting words(const mapping::AmountWordsOption &option) {
    Setting s = text(std::string(option.commandKey), std::string(option.commandHelp),
                     [member = option.member](MappingProfile &p, const std::string &v, const std::string &) {
                         p.amountFormat.*member = wordList(v);
                     });
    s.valueName = "WORDS";
    return s;
}

// The key is the field's code in kebab form. The values given together form the field's complete
// new set of columns.
Setting columnSetting(QFXField field) {
    Setting s = named(kebab(mapping::toCode(field)), "COLUMN",
              "The column of " + std::string(mapping::label(field)) +
                  ": its header (with --from) or its number from 1; repeat for several columns, empty for none");
    s.repeatable = true;
    s.usesHeader = true;
    s.apply = [field](MappingProfile &p, const std::vector<std::string> &values, const HeaderCells &header,
                      const std::string &shown) {
        // The field's old columns go first, so the new ones replace them. If payee had column
        // index 0, `payee=3 payee=5` leaves it with 2 and 4. An empty value adds nothing, so
        // `payee=` alone ends with no column.
        std::erase_if(p.columnMappings, [field](const auto &entry) { return entry.second == field; });
        for (const auto &value : values) {
            if (trimmed(value).empty()) continue;
            // The map is keyed by column, so a column holds one field: giving payee a column that
            // was memo's takes it away from memo.
            p.columnMappings[resolveColumnText(value, header, shown)] = field;
        }
    };
    return s;
}

// The key takes the field's code unchanged, as in "payee-template". The setting belongs to the
// header pass because its placeholders are checked against the file's header cells when there is a
// file.
Setting templateSetting(QFXField field) {
    const std::string code(mapping::toCode(field));
    Setting s = named(code + "-template", "TEMPLATE",
              "The " + code + " made of columns: \"{Description} {Reference}\" (names of header cells); empty for none");
    s.usesHeader = true;
    s.apply = [field](MappingProfile &p, const std::vector<std::string> &values, const HeaderCells &header,
                      const std::string &shown) {
        const std::string &value = values.back();
        // Only a truly empty value removes the template. One of blanks goes on to the check, and
        // an accepted template is stored as typed.
        if (value.empty()) {
            p.fieldTemplates.erase(field);
            return;
        }
        if (const std::string problem = templateProblem(value, field, header); !problem.empty())
            throw usage(shown, problem);
        p.fieldTemplates[field] = value;
    };
    return s;
}

// The order here is the order of the help texts, and also the order in which `profiles new`
// applies its options. Keys must be unique, since findSetting returns the first match.
std::vector<Setting> makeSettings() {
    std::vector<Setting> all;
    Setting name = text("name", "The profile's name", [](MappingProfile &p, const std::string &v, const std::string &shown) {
        if (trimmed(v).empty()) throw usage(shown, "a profile needs a name");
        p.name = v;
    });
    // `profiles new` takes the name as its positional argument, so an option for it would be a
    // second way to give it.
    name.onNew = false;
    all.push_back(std::move(name));

    // Every field gets a column setting except `ignore`; a column is freed by clearing the field
    // that holds it.
    for (const QFXField field : mapping::allQFXFields)
        if (field != QFXField::ignore) all.push_back(columnSetting(field));
    all.push_back(templateSetting(QFXField::payee));
    all.push_back(templateSetting(QFXField::memo));

    all.push_back(text("bank-id", "The bank's id (BANKID: the routing number, up to 9 characters)",
                       [](MappingProfile &p, const std::string &v, const std::string &shown) {
                           checkAccountField(mapping::AccountField::bankID, v, shown);
                           p.accountSettings.bankID = v;
                       }));
    all.push_back(text("account-id", "The account's id (ACCTID: the account number, up to 22 characters)",
                       [](MappingProfile &p, const std::string &v, const std::string &shown) {
                           checkAccountField(mapping::AccountField::accountID, v, shown);
                           p.accountSettings.accountID = v;
                       }));
    Setting type = text("account-type", "The account type (ACCTTYPE): " + mapping::codeList(mapping::allAccountTypes),
                        [](MappingProfile &p, const std::string &v, const std::string &shown) {
                            p.accountSettings.accountType =
                                codeOf(mapping::allAccountTypes, v, shown, "an account type");
                        });
    type.valueName = "TYPE";
    all.push_back(std::move(type));
    Setting currency = text("account-currency", "The account's currency (CURDEF): an ISO 4217 code such as USD or EUR",
                            [](MappingProfile &p, const std::string &v, const std::string &shown) {
                                // What is stored is the code returned by the lookup, not the text
                                // as typed.
                                const auto code = base::isoCurrencyCode(v);
                                if (!code) throw usage(shown, "not an ISO 4217 currency code (such as USD, EUR or GBP)");
                                p.accountSettings.currency = *code;
                            });
    currency.valueName = "CODE";
    all.push_back(std::move(currency));

    all.push_back(text("fi-org", "The bank's institution name in the sign-on (FI ORG); empty: no FI block unless fi-id is set",
                       [](MappingProfile &p, const std::string &v, const std::string &) { p.accountSettings.fiOrg = trimmed(v); }));
    all.push_back(text("fi-id", "The bank's institution id in the sign-on (FI FID)",
                       [](MappingProfile &p, const std::string &v, const std::string &) { p.accountSettings.fiId = trimmed(v); }));
    all.push_back(text("intu-bid", "Quicken's bank id (INTU.BID) in place of 3000; empty: 3000",
                       [](MappingProfile &p, const std::string &v, const std::string &) { p.accountSettings.intuBid = trimmed(v); }));

    Setting identifier = named("identifier", "TEXT",
                               "An account identifier: a text (a card or account number) whose presence in a file "
                               "shows that it belongs to this profile; repeat for several, empty for none");
    identifier.repeatable = true;
    identifier.apply = [](MappingProfile &p, const std::vector<std::string> &values, const HeaderCells &, const std::string &) {
        // The given identifiers replace the saved ones. Blank values are skipped, so `identifier=`
        // empties the list; the others are kept exactly as typed, without trimming.
        p.identifiers.clear();
        for (const auto &value : values)
            if (!trimmed(value).empty()) p.identifiers.push_back(value);
    };
    all.push_back(std::move(identifier));

    Setting mark = text(std::string(mapping::decimalMarkOption.commandKey), std::string(mapping::decimalMarkOption.commandHelp),
                        [](MappingProfile &p, const std::string &v, const std::string &shown) {
                            const std::string t = trimmed(v);
                            // With no mark stored, the profile is on auto. This test comes before
                            // decimalMarkOf, so an empty value resets the mark instead of being
                            // refused.
                            if (isAuto(t)) p.amountFormat.decimalMark.reset();
                            else if (const auto given = mapping::decimalMarkOf(t)) p.amountFormat.decimalMark = given;
                            else throw usage(shown, "not a decimal mark (\".\", \",\" or auto)");
                        });
    mark.valueName = "MARK";
    all.push_back(std::move(mark));
    // The flags and word lists come from the tables in mapping/amount_options.h.
    // amountFormatChanges spells its suggestions with the same keys, so a suggested command can be
    // typed back.
    for (const auto &option : mapping::amountFlagOptions) all.push_back(flag(option));
    for (const auto &option : mapping::amountWordsOptions) all.push_back(words(option));
    Setting empty = text(std::string(mapping::emptyIndicatorOption.commandKey),
                         std::string(mapping::emptyIndicatorOption.commandHelp),
                         [](MappingProfile &p, const std::string &v, const std::string &shown) {
                             p.amountFormat.emptyIndicator =
                                 codeOf(mapping::allEmptyIndicators, trimmed(v), shown, "what an empty indicator means");
                         });
    empty.valueName = "MEANING";
    all.push_back(std::move(empty));

    Setting order = text("date-order", "The order of numeric dates: " + mapping::codeList(mapping::allDateOrders) +
                                           " or auto (decided for the whole column)",
                         [](MappingProfile &p, const std::string &v, const std::string &shown) {
                             if (isAuto(v)) p.dateFormat.order.reset();
                             else p.dateFormat.order = codeOf(mapping::allDateOrders, v, shown, "a date order");
                         });
    order.valueName = "ORDER";
    all.push_back(std::move(order));
    Setting pattern = text("date-pattern", "An ICU date pattern that alone reads the dates (dd.MM.yyyy, d MMM yyyy); empty for none",
                           [](MappingProfile &p, const std::string &v, const std::string &shown) {
                               if (auto problem = mapping::datePatternProblem(v)) throw usage(shown, *problem);
                               p.dateFormat.pattern = v;
                           });
    pattern.valueName = "PATTERN";
    all.push_back(std::move(pattern));
    Setting locale = text("date-locale", "The language of month names besides English (an ICU locale: de, nl_NL)",
                          [](MappingProfile &p, const std::string &v, const std::string &) { p.dateFormat.locale = trimmed(v); });
    locale.valueName = "LOCALE";
    all.push_back(std::move(locale));

    // Not marked usesHeader, so it is applied in the first pass and headerOf already finds the new
    // name when it chooses the sheet. The name is stored as typed, blanks included.
    Setting sheet = text("sheet", "The workbook sheet the rows are on (its name); empty: the first",
                         [](MappingProfile &p, const std::string &v, const std::string &) { p.sheetName = v; });
    sheet.valueName = "NAME";
    all.push_back(std::move(sheet));
    Setting noHeader = named("no-header-row", "true|false",
                     "The files have no header row: every row is a transaction, the columns are named Column 1, Column 2, …");
    noHeader.flag = true;
    noHeader.apply = [](MappingProfile &p, const std::vector<std::string> &values, const HeaderCells &, const std::string &shown) {
        p.noHeaderRow = parseBool(values.back(), shown);
    };
    all.push_back(std::move(noHeader));
    Setting encoding = text("encoding", "The CSV files' text encoding (an ICU name: windows-1250, KOI8-R); empty: found from the bytes",
                            [](MappingProfile &p, const std::string &v, const std::string &shown) {
                                const std::string name = trimmed(v);
                                if (!name.empty()) {
                                    UErrorCode status = U_ZERO_ERROR;
                                    // The converter is opened only to learn whether ICU knows the
                                    // name, and closed at once. An empty name skips the test
                                    // because it means that the encoding is found from the bytes.
                                    UConverter *converter = ucnv_open(name.c_str(), &status);
                                    if (converter != nullptr) ucnv_close(converter);
                                    // U_FAILURE is true for errors only, so a name for which ICU
                                    // merely gives a warning is accepted.
                                    if (U_FAILURE(status))
                                        throw usage(shown, std::string("not an encoding ICU knows (") + u_errorName(status) + ")");
                                }
                                p.encoding = name;
                            });
    encoding.valueName = "NAME";
    all.push_back(std::move(encoding));
    Setting qfxText = text("qfx-text", "The QFX file's text: windows1252 (refused when a character does not fit), utf8, "
                                       "or latin (what Windows-1252 cannot hold spelled in Latin letters)",
                           [](MappingProfile &p, const std::string &v, const std::string &shown) {
                               p.qfxText = codeOf(mapping::allQFXTexts, trimmed(v), shown, "a QFX text form");
                           });
    qfxText.valueName = "FORM";
    all.push_back(std::move(qfxText));
    Setting qfxTarget = text("qfx-target", "The program the QFX file is for: generic, quicken, money or libofx "
                                           "(GnuCash, KMyMoney, HomeBank), each with its limits and checks",
                             [](MappingProfile &p, const std::string &v, const std::string &shown) {
                                 p.qfxTarget = codeOf(mapping::allQFXTargets, trimmed(v), shown, "a QFX target");
                             });
    qfxTarget.valueName = "PROGRAM";
    all.push_back(std::move(qfxTarget));
    return all;
}

// Keys are compared exactly, letter case included. The pointer stays valid for the life of the
// program, as it points into the static table.
const Setting *findSetting(std::string_view key) {
    for (const auto &setting : profileSettings())
        if (setting.key == key) return &setting;
    return nullptr;
}

std::string shownAs(const std::string &key, const std::string &value, Spelling spelling) {
    // The value as typed may hold anything: its control characters are shown, line feeds too.
    return spelling == Spelling::option ? "--" + key + " " + shown(value) : key + "=" + shown(value);
}

std::string columnNames(const std::vector<std::string> &header) {
    std::string names;
    for (const auto &cell : header) names += (names.empty() ? "\u201C" : ", \u201C") + trimmed(cell) + "\u201D";
    return names;
}

// The settings that turn one amount format into the other, as `profiles set` takes them.
std::string amountFormatChanges(const mapping::AmountFormat &from, const mapping::AmountFormat &to) {
    // Only what differs is listed, which keeps the suggested command short. Each piece starts with
    // a blank so the result can be put straight after the profile's name.
    const auto changes = mapping::changesBetween(from, to);
    std::string out;
    if (changes.decimalMark)
        out += " " + std::string(mapping::decimalMarkOption.commandKey) + "=" +
               std::string(to.decimalMark ? mapping::decimalMarkText(*to.decimalMark) : "auto");
    for (const auto *option : changes.flags)
        out += " " + std::string(option->commandKey) + "=" + (to.*option->member ? "true" : "false");
    if (changes.emptyIndicator)
        out += " " + std::string(mapping::emptyIndicatorOption.commandKey) + "=" +
               std::string(mapping::toCode(to.emptyIndicator));
    for (const auto *option : changes.words) {
        std::string list;
        for (const auto &word : to.*option->member) list += (list.empty() ? "" : ",") + word;
        // Quoted for the shell, because a word may contain blanks that would otherwise split the
        // argument.
        out += " " + std::string(option->commandKey) + "=\"" + list + "\"";
    }
    return out;
}

} // namespace

const std::vector<Setting> &profileSettings() {
    // Built once, on first use, and not changed afterwards; the pointers from findSetting depend
    // on that.
    static const std::vector<Setting> settings = makeSettings();
    return settings;
}

Assignment parseAssignment(std::string_view text) {
    // Splits at the first '=', so a value may contain more of them: `memo-template={A}={B}` has
    // the value "{A}={B}". `memo=` gives an empty value, which clears the setting, while "=x" has
    // no key and is refused. Whether the key exists is left to applySettings.
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
        throw CommandError{exitUsage, "\u201C" + std::string(text) + "\u201D is not KEY=VALUE (payee=Description, bank-id=123456789)"};
    return {std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
}

// An unknown key counts as not needing a header; it is applySettings that refuses it.
bool needsHeader(const std::vector<Assignment> &assignments) {
    return std::any_of(assignments.begin(), assignments.end(), [](const Assignment &a) {
        const auto *setting = findSetting(a.key);
        return setting != nullptr && setting->usesHeader;
    });
}

// Gathers the values of each key and then calls each setting once with all of them. A setting that
// throws can leave earlier ones already written to `profile`, so callers pass a working copy and
// save it only after both passes.
void applySettings(MappingProfile &profile, const std::vector<Assignment> &assignments, const HeaderCells &header,
                   Spelling spelling, bool headerPass) {
    // The map sorts by key, so this list keeps the order in which keys first appeared. `memo=2
    // payee=3 memo=4` applies memo with "2" and "4", then payee with "3".
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> values;
    for (const auto &a : assignments) {
        // Every key is looked up in either pass, before the pass is tested below. A misspelled
        // column setting is therefore refused in the first pass, before any setting has been
        // applied.
        const auto *setting = findSetting(a.key);
        if (setting == nullptr) {
            std::vector<std::string> keys;
            for (const auto &s : profileSettings()) keys.push_back(s.key);
            throw CommandError{exitUsage, (spelling == Spelling::option ? "--" : "") + a.key +
                                              ": not a setting of a profile; the nearest is " +
                                              (spelling == Spelling::option ? "--" : "") + nearest(a.key, keys) +
                                              " (colvaro-cli profiles set --help lists them all)"};
        }
        if (setting->usesHeader != headerPass) continue;
        if (values.count(a.key) == 0) order.push_back(a.key);
        values[a.key].push_back(a.value);
    }
    for (const auto &key : order) {
        const auto *setting = findSetting(key);
        const auto &given = values[key];
        // Repeats are refused rather than letting the last one win, so a value is never dropped
        // without a word.
        if (!setting->repeatable && given.size() > 1)
            throw CommandError{exitUsage, shownAs(key, given.back(), spelling) + ": given " +
                                              std::to_string(given.size()) + " times; give it once"};
        setting->apply(profile, given, header, shownAs(key, given.back(), spelling));
    }
}

int resolveColumnText(std::string_view text, const HeaderCells &header, const std::string &shown) {
    const std::string name = trimmed(text);
    // Header cells are tried before numbers: in a file with a column headed "2024", the text 2024
    // means that column and not column number 2024.
    if (header) {
        const import::RowBuffer cells(*header);
        if (const auto column = mapping::resolveColumn(name, cells.view())) return *column;
    }
    // Typed numbers start at 1 and stored indexes at 0, so "3" gives 2 and "0" is refused. "-1" is
    // not all digits and ends in one of the errors about names below.
    if (allDigits(name)) {
        const int number = std::stoi(name);
        if (number >= 1) return number - 1;
        throw usage(shown, "columns are numbered from 1");
    }
    if (header) throw usage(shown, "the file's header row has no such column (its columns: " + columnNames(*header) + ")");
    throw usage(shown, "a column named by its header needs --from FILE (a file of this account, for its header "
                       "row); or give the column's number from 1");
}

std::string templateProblem(const std::string &text, QFXField field, const HeaderCells &header) {
    std::vector<std::string> cells;
    if (header) {
        cells = *header;
    } else {
        // Without a file, every placeholder's name stands for a column: only the braces and
        // empty placeholders can be wrong.
        for (const auto &segment : mapping::parseSegments(text))
            if (const auto *placeholder = std::get_if<mapping::Placeholder>(&segment)) cells.push_back(placeholder->text);
    }
    const import::RowBuffer row(cells);
    // The compiled template is dropped; only the message of an invalid one is used. The profile
    // stores the text itself.
    const auto compiled = mapping::compile(text, field, row.view());
    if (const auto *invalid = std::get_if<mapping::InvalidTemplate>(&compiled)) return invalid->message;
    return {};
}

std::string patternProblem(const std::string &pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    // compile() hands over ownership of the pattern, hence the unique_ptr, though only the status
    // matters here.
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    if (!U_FAILURE(status)) return {};
    std::string message = std::string("the pattern does not compile: ") + u_errorName(status);
    // ICU counts the offset from 0 and the message counts from 1, so offset 4 is told as position
    // 5.
    if (where.offset >= 0) message += " at position " + std::to_string(where.offset + 1);
    return message;
}

// Binds the options to this object's own fields, so it must stay at the same address until parsing
// is over. headerRow is optional so that "not given" can be told apart from row 0.
void FromFile::addTo(CLI::App &command) {
    command.add_option("--from", file,
                       "A file of this account (CSV or XLSX): columns may then be named by the cells of its header "
                       "row, and how its rows map with the profile is told")
        ->type_name("FILE");
    command.add_option("--header-row", headerRow, "With --from: the header row, zero-based (default: detected)")
        ->check(rowNumberCheck());
}

// Opens the --from file in the process-wide session and copies its header cells. Without a file it
// returns nullopt, which resolveColumnText takes to mean that only column numbers will do. The
// session keeps the file open for the proposal, the FITID comparison and the trial.
HeaderCells headerOf(const MappingProfile &profile, const FromFile &from) {
    if (from.file.empty()) {
        if (from.headerRow) throw CommandError{exitUsage, "--header-row: give the file with --from FILE"};
        return std::nullopt;
    }
    FlowSession &session = processSession();
    auto &flow = *session.flow;
    flow.setSelectedProfile(profile);
    session.conversion.openFile(flow, from.file);
    if (flow.errorMessage()) throw CommandError{exitFileError, namingFile(*flow.errorMessage(), from.file)};
    // The file may hold another profile's identifiers, and the open switch to it: this profile
    // is the one its header is read for.
    if (flow.selectedProfile() != profile) flow.setSelectedProfile(profile);
    // The sheet is chosen before the header row, because the row is checked against the number of
    // rows on the current sheet.
    if (!profile.sheetName.empty()) flow.selectSheet(sheetChosen(flow, profile.sheetName));
    if (from.headerRow) {
        const std::size_t rows = flow.currentGridRows().size();
        // Rows are numbered from 0, so with 10 rows 9 is the last accepted and 10 is refused.
        if (*from.headerRow >= rows)
            throw CommandError{exitUsage, "--header-row " + std::to_string(*from.headerRow) + ": " + shown(from.file) +
                                              " has " + std::to_string(rows) + " rows, numbered from 0"};
        flow.setHeaderRowIndex(*from.headerRow);
    }
    // Copied into strings of its own, so the result does not depend on the flow, which later
    // changes its profile and header row.
    std::vector<std::string> cells;
    for (const auto cell : flow.headerRow()) cells.emplace_back(cell);
    return cells;
}

// Maps the file that headerOf left open and tells the result on stderr, so stdout holds only the
// stored JSON. It saves nothing.
void reportTrial(const MappingProfile &profile, const FromFile &from) {
    if (from.file.empty()) return;
    FlowSession &session = processSession();
    auto &flow = *session.flow;
    flow.setSelectedProfile(profile);
    // Set after the profile is selected, so the row given on the command line is the one the trial
    // uses.
    if (from.headerRow) flow.setHeaderRowIndex(*from.headerRow);
    session.conversion.mapDueRows(flow);
    const auto &summary = flow.rowSummary();
    std::cerr << shown(from.file) << " with this profile: " << flow::previewSummaryLine(summary) << '\n';
    std::size_t listed = 0;
    for (const auto &row : flow.mappedRows()) {
        if (row.error() == nullptr) continue;
        // Counts failing rows only: the first five are listed and the sixth ends the loop.
        if (++listed > 5) break;
        std::cerr << "  Row " << flow::previewRowNumber(row) << ": " << shown(row.error()->message) << '\n';
    }
    for (const auto &hint : flow.hints()) std::cerr << forTerminal(hintText(hint)) << '\n';
    // The suggestion is written as the arguments of a `profiles set` command and is not applied;
    // the saved profile keeps its own amount format.
    if (const auto suggestion = flow.suggestedAmountFormat()) {
        std::cerr << "Some amounts could not be read. These settings read more of them: colvaro-cli profiles set "
                  << "\"" << shown(profile.name) << "\"" << amountFormatChanges(profile.amountFormat, *suggestion) << '\n';
    }
}

// A CLI11 validator reports success with an empty string and failure with the message to show.
// Since allDigits decides, "0" passes, while "-1", "2.5" and numbers of ten or more digits are
// refused.
CLI::Validator rowNumberCheck() {
    return CLI::Validator(
        [](std::string &text) -> std::string {
            if (allDigits(text)) return {};
            return "a row number from 0 (the first row is 0), not " + text;
        },
        "ROW");
}

} // namespace tv::cli
