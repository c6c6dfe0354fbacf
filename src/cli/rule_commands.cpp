// `profiles rule add|list|remove|move` and `profiles cleanup add`: a saved profile's rename rules
// and column clean-ups. Conditions and patterns are checked as the rules sheet checks them, and a
// pattern that does not compile is refused with ICU's reason, before anything is saved.
#include "cli/rule_commands.h"
#include "cli/profile_checks.h"
#include "cli/profile_editor.h"
#include "cli/profile_settings.h"

#include "base/text.h"
#include "import/sheet_grid.h"
#include "mapping/rename_rule.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace tv::cli {

namespace {

using mapping::MappingProfile;
using mapping::RenameCondition;
using mapping::RenameOperator;
using mapping::RenameRule;

// Text from a profile or the user goes through shown() before it is put in a message.
std::string inQuotes(const std::string &text) { return "\u201C" + shown(text) + "\u201D"; }

// Blank text returns early, since npos must not enter the length sum. For " ab " the first kept
// index is 1 and the last 2, so 2 - 1 + 1 = 2 characters are taken.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// 'Posting Date' or "Posting Date" as Posting Date.
std::string unquoted(std::string text) {
    // Takes off one matching pair only. The size test keeps a lone quote mark from counting as
    // both ends, and spaces inside the quotes stay.
    text = trimmed(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// "COLUMN OPERATOR VALUE": the first word that is an operator's code (letter case ignored) ends
// the column, which may hold spaces; the rest is the value.
RenameCondition parseCondition(const std::string &text, const HeaderCells &header) {
    // The prefix of this function's error messages. Within this function the name hides the
    // function shown().
    const std::string shown = "--if '" + text + "'";
    std::size_t at = 0;
    bool first = true;
    // Walks the text word by word. In "Posting Date contains AMZN" the words Posting and Date are
    // passed over, contains ends the column, and AMZN is left as the value.
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", at);
        if (begin == std::string::npos) break;
        // The last word has no blank after it, so find_first_of gives npos; min brings that back
        // to the text's length.
        const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
        const std::string word = text.substr(begin, end - begin);
        at = end;
        std::optional<RenameOperator> op;
        for (const RenameOperator candidate : mapping::allRenameOperators)
            if (base::equalsIgnoringCase(mapping::toCode(candidate), word)) op = candidate;
        // The first word is never taken as the operator, since a column must come before it. A
        // column that is itself called "contains" can therefore be written as "contains contains
        // AMZN".
        if (!op || first) {
            first = false;
            continue;
        }
        RenameCondition condition;
        condition.id = base::Uuid::random();
        condition.op = *op;
        const std::string column = unquoted(text.substr(0, begin));
        condition.columnIndex = resolveColumnText(column, header, shown);
        // The index may come from a plain number beyond the header's width, so it is checked
        // before the cell is read. Without a header the name stays empty, and describeCondition
        // then falls back to the column number.
        if (header && static_cast<std::size_t>(condition.columnIndex) < header->size())
            condition.headerName = trimmed((*header)[static_cast<std::size_t>(condition.columnIndex)]);
        // With nothing after the operator, `end` equals the text's size, for which substr gives an
        // empty string and does not throw.
        std::string value = unquoted(text.substr(end));
        if (*op == RenameOperator::amountBetween) {
            std::string low, high;
            // The order matters: the single space has to come last. "-50 and -10" split at its
            // first space would give "and -10" as the upper amount, while " and " gives -50 and
            // -10. "-50 -10" contains neither longer separator and falls through to the space.
            for (const char *separator : {" and ", "..", " "}) {
                const std::size_t split = value.find(separator);
                if (split == std::string::npos) continue;
                low = trimmed(value.substr(0, split));
                high = trimmed(value.substr(split + std::string_view(separator).size()));
                break;
            }
            // Both stay empty when no separator was found, so a single amount such as "-50" ends
            // here too.
            if (low.empty() || high.empty())
                throw CommandError{exitUsage, shown + ": amountBetween takes two amounts (Amount amountBetween -50 -10)"};
            condition.value = low;
            condition.upperValue = high;
        } else if (*op == RenameOperator::isEmpty) {
            if (!value.empty())
                throw CommandError{exitUsage, shown + ": isEmpty takes no value (Amount isEmpty)"};
        } else {
            // An empty value is not refused at this point; checkRule looks at the finished
            // condition later.
            condition.value = value;
        }
        return condition;
    }
    // Reached when no word after the first is an operator, which includes empty text and text that
    // starts with the operator, such as "contains AMZN".
    throw CommandError{exitUsage, shown + ": write COLUMN OPERATOR VALUE, with OPERATOR one of " +
                                      mapping::codeList(mapping::allRenameOperators) +
                                      " (Description contains AMZN)"};
}

// Refuses the rule with every message the rules sheet would show for it.
void checkRule(const RenameRule &rule, const HeaderCells &header, const mapping::AmountFormat &format) {
    // Patterns are compiled first, without regard to letter case as the regex operator matches, so
    // that a broken one is reported in ICU's words and under its option.
    for (const auto &condition : rule.conditions) {
        if (condition.op != RenameOperator::regex) continue;
        if (const std::string problem = patternProblem(condition.value, true); !problem.empty())
            throw CommandError{exitUsage, "--if: the regex " + inQuotes(condition.value) + ": " + problem};
    }
    // Pairs each template with its field and the option that set it, so one loop checks both and
    // the message names the right option. The tuples hold pointers, which spares copying the
    // templates.
    for (const auto &[text, field, option] : {std::tuple{&rule.payeeTemplate, mapping::QFXField::payee, "--set-payee"},
                                              std::tuple{&rule.memoTemplate, mapping::QFXField::memo, "--set-memo"}}) {
        // An empty template means the rule leaves that field alone, so there is nothing to check.
        if (text->empty()) continue;
        if (const std::string problem = templateProblem(*text, field, header); !problem.empty())
            throw CommandError{exitUsage, std::string(option) + " " + *text + ": " + problem};
    }
    // Without a file, the columns stand as given: only the values can be wrong.
    std::vector<std::string> cells;
    if (header) {
        cells = *header;
    } else {
        for (const auto &condition : rule.conditions) {
            const auto index = static_cast<std::size_t>(condition.columnIndex);
            if (cells.size() <= index) cells.resize(index + 1);
            cells[index] = condition.headerName;
        }
    }
    const import::RowBuffer row(cells);
    const auto issues = mapping::conditionIssues(rule, row.view(), format);
    // These issues are collected into one message with a line each, whereas a bad pattern or
    // template above stops at the first.
    if (!issues.empty()) {
        std::string message = "The rule is not added:";
        for (const auto &issue : issues) message += "\n  " + issue;
        throw CommandError{exitUsage, message};
    }
}

// Names the column by its stored header cell, or else by its number from 1: index 3 gives "column
// 4". An isEmpty condition ends after the operator because it has no value.
std::string describeCondition(const RenameCondition &condition) {
    std::string column = condition.headerName.empty() ? "column " + std::to_string(condition.columnIndex + 1)
                                                      : condition.headerName;
    std::string text = column + " " + std::string(mapping::toCode(condition.op));
    if (condition.op == RenameOperator::isEmpty) return text;
    text += " \"" + condition.value + "\"";
    if (condition.op == RenameOperator::amountBetween) text += " and \"" + condition.upperValue + "\"";
    return text;
}

// Gives text such as: if Description contains "AMZN"; payee "Amazon". The empty text tells the
// first condition, which gets "if", from later ones, which get "and".
std::string describeRule(const RenameRule &rule) {
    std::string text;
    for (const auto &condition : rule.conditions) text += (text.empty() ? "if " : " and ") + describeCondition(condition);
    // Returns before the templates are looked at, which loses nothing for rules made by addRule,
    // since it refuses a skip rule that has any.
    if (rule.skip) return text + "; leaves the rows out of the export";
    if (!rule.payeeTemplate.empty()) text += "; payee \"" + rule.payeeTemplate + "\"";
    if (!rule.memoTemplate.empty()) text += "; memo \"" + rule.memoTemplate + "\"";
    if (rule.payeeTemplate.empty() && rule.memoTemplate.empty()) text += "; keeps payee and memo (later rules are not tried)";
    return text;
}

// A rule's number as the list shows it (from 1). Throws (usage).
std::size_t ruleIndex(const MappingProfile &profile, std::size_t number, const char *what) {
    // Zero has to be caught before the subtraction, which would wrap to a huge index because the
    // number is unsigned. A profile without rules refuses every number.
    if (number < 1 || number > profile.renameRules.size())
        throw CommandError{exitUsage, std::string(what) + " " + std::to_string(number) + ": " + inQuotes(profile.name) +
                                          " has " + std::to_string(profile.renameRules.size()) +
                                          (profile.renameRules.size() == 1 ? " rule" : " rules") +
                                          ", numbered from 1 (colvaro-cli profiles rule list shows them)"};
    return number - 1;
}

// CLI11 fills this during parsing and addRule reads it afterwards. An unset position means the
// rule goes last; empty payee or memo means that field is not renamed.
struct RuleAddOptions {
    std::string profile;
    std::vector<std::string> conditions;
    std::string payee;
    std::string memo;
    std::string name;
    std::optional<std::size_t> position;
    bool skip = false;
    FromFile from;
};

// Works on its own copy of the profile and saves only after every check has passed, so an error
// before the save leaves the stored profile as it was.
int addRule(const RuleAddOptions &options) {
    ProfileEditor editor;
    MappingProfile profile = editor.named(options.profile);
    // The profile has to be found first, because its settings decide how the header row of the
    // --from file is read. The conditions below then resolve their columns against that row.
    const HeaderCells header = headerOf(profile, options.from);
    RenameRule rule;
    rule.id = base::Uuid::random();
    rule.name = options.name;
    for (const auto &text : options.conditions) rule.conditions.push_back(parseCondition(text, header));
    rule.payeeTemplate = options.payee;
    rule.memoTemplate = options.memo;
    rule.skip = options.skip;
    if (rule.skip && (!rule.payeeTemplate.empty() || !rule.memoTemplate.empty()))
        throw CommandError{exitUsage, "--skip: a rule that leaves rows out renames nothing (drop --set-payee and --set-memo)"};
    // The profile's amount format is passed along so that amounts in the conditions are judged by
    // the same format as the profile's own.
    checkRule(rule, header, profile.amountFormat);
    std::size_t at = profile.renameRules.size();
    if (options.position) {
        // One more than the number of rules is allowed and means the end. With three rules, 1 to 4
        // are valid, and 4 becomes index 3, the end of the list.
        if (*options.position < 1 || *options.position > profile.renameRules.size() + 1)
            throw CommandError{exitUsage, "--position " + std::to_string(*options.position) + ": from 1 to " +
                                              std::to_string(profile.renameRules.size() + 1)};
        at = *options.position - 1;
    }
    // Rules from this place on move down by one. The order counts, because the first matching rule
    // wins.
    profile.renameRules.insert(profile.renameRules.begin() + static_cast<std::ptrdiff_t>(at), rule);
    editor.save(profile);
    std::cout << "Added rule " << at + 1 << " to " << inQuotes(profile.name) << ": " << describeRule(rule) << '\n';
    // Runs after the save, so it only informs: the rule is already stored whatever the trial
    // shows.
    reportTrial(profile, options.from);
    return exitSuccess;
}

// Only reads, so it takes the shared process session and no editor. The numbers printed are the
// ones `rule remove` and `rule move` accept.
int listRules(const std::string &name) {
    FlowSession &session = processSession();
    const auto *profile = findProfileByName(session.flow->profiles(), name);
    if (profile == nullptr) throw CommandError{exitUsage, "No saved profile is named " + inQuotes(name) + "."};
    Output out;
    for (std::size_t i = 0; i < profile->renameRules.size(); ++i) {
        const auto &rule = profile->renameRules[i];
        out.number(i + 1).raw("\t").raw(rule.name).raw("\t").raw(describeRule(rule)).raw("\n");
    }
    out.finish();
    return exitSuccess;
}

int removeRule(const std::string &name, std::size_t number) {
    ProfileEditor editor;
    MappingProfile profile = editor.named(name);
    const std::size_t index = ruleIndex(profile, number, "rule");
    // A copy, not a reference: after the erase the slot holds the next rule or nothing, and the
    // message below still describes the removed one.
    const RenameRule removed = profile.renameRules[index];
    profile.renameRules.erase(profile.renameRules.begin() + static_cast<std::ptrdiff_t>(index));
    editor.save(profile);
    std::cout << "Removed rule " << number << " of " << inQuotes(profile.name) << ": " << describeRule(removed) << '\n';
    return exitSuccess;
}

// Both numbers are checked against the full list before it is changed. The target is the place in
// the finished list: moving 1 to 3 in A B C D leaves B C D after the erase, and inserting at index
// 2 gives B C A D.
int moveRule(const std::string &name, std::size_t number, std::size_t to) {
    ProfileEditor editor;
    MappingProfile profile = editor.named(name);
    const std::size_t from = ruleIndex(profile, number, "rule");
    const std::size_t target = ruleIndex(profile, to, "to");
    RenameRule rule = profile.renameRules[from];
    profile.renameRules.erase(profile.renameRules.begin() + static_cast<std::ptrdiff_t>(from));
    // The list is one shorter here, but the target still fits: the highest one equals the new
    // size, which inserts at the end.
    profile.renameRules.insert(profile.renameRules.begin() + static_cast<std::ptrdiff_t>(target), std::move(rule));
    editor.save(profile);
    std::cout << "Moved rule " << number << " of " << inQuotes(profile.name) << " to " << to << '\n';
    return exitSuccess;
}

// Field and column are kept as typed and resolved in addCleanup, since the column may need the
// header row. A replacement left out stays empty, so the match is deleted.
struct CleanupOptions {
    std::string profile;
    std::string field;
    std::string column;
    std::string pattern;
    std::string replacement;
    FromFile from;
};

// As in addRule, the field, column and pattern are all checked on a copy before the save. Doubts
// about whether the clean-up will have an effect give warnings only.
int addCleanup(const CleanupOptions &options) {
    ProfileEditor editor;
    MappingProfile profile = editor.named(options.profile);
    std::optional<mapping::QFXField> field = mapping::qfxFieldFromCode(trimmed(options.field));
    if (!field)
        throw CommandError{exitUsage, "--field " + options.field + ": not a field code (" +
                                          mapping::codeList(mapping::allQFXFields) + ")"};
    const HeaderCells header = headerOf(profile, options.from);
    const int column = resolveColumnText(options.column, header, "--column " + options.column);
    // Compiled with regard to letter case, unlike the regex of a rule condition.
    if (const std::string problem = patternProblem(options.pattern, false); !problem.empty())
        throw CommandError{exitUsage, "--pattern " + options.pattern + ": " + problem};
    // Only a warning: the clean-up is still saved for the other fields.
    if (*field != mapping::QFXField::payee && *field != mapping::QFXField::memo)
        printWarnings("--field " + options.field,
                      {"clean-ups take effect where a column is put into the payee or memo template; this one has no effect"});
    // Appends, so earlier clean-ups of the same column and field stay, and the same pattern given
    // twice is stored twice.
    profile.columnTransforms[*field][column].push_back({options.pattern, options.replacement});
    editor.save(profile);
    std::cout << "Added a clean-up of column " << column + 1 << " in " << mapping::toCode(*field) << " to "
              << inQuotes(profile.name) << '\n';
    // Checked after the save and not refused, so a clean-up can be added before the template that
    // will use it.
    if (profile.fieldTemplates.count(*field) == 0)
        printWarnings("profile " + inQuotes(profile.name),
                      {std::string("it has no ") + std::string(mapping::toCode(*field)) + " template (" +
                       std::string(mapping::toCode(*field)) +
                       "-template=…): clean-ups apply to the columns a template puts in"});
    reportTrial(profile, options.from);
    return exitSuccess;
}

} // namespace

// Declares the options and ties each command to its function; nothing runs here. Each command's
// values sit in a shared pointer, because CLI11 writes them after this function has returned and
// the action stored in `run` reads them later still.
void addRuleCommands(CLI::App *profiles, Runner &run) {
    auto *rule = profiles->add_subcommand("rule", "A saved profile's rename rules: the first rule whose conditions "
                                                  "all match a row sets its payee and/or memo");
    rule->require_subcommand(1);

    auto addOptions = std::make_shared<RuleAddOptions>();
    auto *add = rule->add_subcommand("add", "Add a rename rule to the saved profile");
    add->add_option("NAME", addOptions->profile, "The profile's name")->required();
    // A vector option would otherwise take several arguments in a row and could swallow the NAME
    // after it. expected(1) gives each --if one argument, and TakeAll keeps the values of all
    // repeats.
    add->add_option("--if", addOptions->conditions,
                    "A condition: COLUMN OPERATOR VALUE, the column by header (with --from) or number from 1, "
                    "OPERATOR one of " + mapping::codeList(mapping::allRenameOperators) +
                        ": 'Description contains AMZN', 'Amount amountBetween -50 -10', 'Amount isEmpty'. Repeat: all "
                        "must match")
        ->required()
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    add->add_option("--set-payee", addOptions->payee, "The new payee: a template such as 'Amazon' or 'Card {Reference}'");
    add->add_option("--set-memo", addOptions->memo, "The new memo, likewise");
    add->add_option("--rule-name", addOptions->name, "A name for the rule");
    add->add_flag("--skip", addOptions->skip,
                  "Leave the rows the rule matches out of the export instead of renaming them (balance lines, "
                  "totals, pending rows); they show as left out by the rule and never hold the export back");
    // The range depends on how many rules the profile has, so it is checked in addRule and not
    // during parsing.
    add->add_option("--position", addOptions->position, "Its place in the list, from 1 (default: last)");
    addOptions->from.addTo(*add);
    add->footer("Text operators compare without regard to letter case; regex is an ICU regular expression "
                "(case-insensitive); amounts are written 1,234.50 or -12.");
    add->callback([&run, addOptions] { run = [addOptions] { return addRule(*addOptions); }; });

    auto listName = std::make_shared<std::string>();
    auto *list = rule->add_subcommand("list", "The profile's rules in order: number, name, what they do (tab-separated)");
    list->add_option("NAME", *listName, "The profile's name")->required();
    list->callback([&run, listName] { run = [listName] { return listRules(*listName); }; });

    auto removeArgs = std::make_shared<std::pair<std::string, std::size_t>>();
    auto *remove = rule->add_subcommand("remove", "Remove the rule with this number (as `rule list` numbers them)");
    remove->add_option("NAME", removeArgs->first, "The profile's name")->required();
    // The check lets 0 through, as row numbers start there; ruleIndex refuses it later, with the
    // number of rules in the message.
    remove->add_option("NUMBER", removeArgs->second, "The rule's number, from 1")->required()->check(rowNumberCheck());
    remove->callback([&run, removeArgs] { run = [removeArgs] { return removeRule(removeArgs->first, removeArgs->second); }; });

    // One shared tuple holds the name, the number and the new number; the options below are bound
    // to its elements in that order, and moveRule receives them in the same order.
    auto moveArgs = std::make_shared<std::tuple<std::string, std::size_t, std::size_t>>();
    auto *move = rule->add_subcommand("move", "Move the rule with this number to another place");
    move->add_option("NAME", std::get<0>(*moveArgs), "The profile's name")->required();
    move->add_option("NUMBER", std::get<1>(*moveArgs), "The rule's number, from 1")->required()->check(rowNumberCheck());
    move->add_option("TO", std::get<2>(*moveArgs), "Its new number, from 1")->required()->check(rowNumberCheck());
    move->callback([&run, moveArgs] {
        run = [moveArgs] { return moveRule(std::get<0>(*moveArgs), std::get<1>(*moveArgs), std::get<2>(*moveArgs)); };
    });

    auto *cleanup = profiles->add_subcommand("cleanup", "A saved profile's column clean-ups (regular-expression "
                                                        "replacements applied where a template puts the column in)");
    cleanup->require_subcommand(1);
    auto cleanupOptions = std::make_shared<CleanupOptions>();
    auto *cleanupAdd = cleanup->add_subcommand("add", "Add a clean-up rule of one column for one field");
    cleanupAdd->add_option("NAME", cleanupOptions->profile, "The profile's name")->required();
    cleanupAdd->add_option("--field", cleanupOptions->field, "The field whose template uses the column: payee or memo")->required();
    cleanupAdd->add_option("--column", cleanupOptions->column, "The column: its header (with --from) or its number from 1")->required();
    cleanupAdd->add_option("--pattern", cleanupOptions->pattern, "An ICU regular expression (case-sensitive); its first match is replaced")->required();
    cleanupAdd->add_option("--replace", cleanupOptions->replacement, "The text put in its place (literal; may be empty)");
    // Binds --from and --header-row to the shared options, so the file reaches addCleanup with the
    // rest.
    cleanupOptions->from.addTo(*cleanupAdd);
    cleanupAdd->footer("Example: colvaro-cli profiles cleanup add Checking --field payee --column Description "
                       "--from export.csv --pattern '^POS\\s+' --replace ''");
    cleanupAdd->callback([&run, cleanupOptions] { run = [cleanupOptions] { return addCleanup(*cleanupOptions); }; });
}

} // namespace tv::cli
