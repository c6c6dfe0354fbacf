// Every setting of a profile as the command line writes it: `profiles new NAME --KEY VALUE` and
// `profiles set NAME KEY=VALUE`. One table serves both, so the two commands always take the same
// settings; the column settings come from the model's list of fields.
#pragma once

#include "cli/cli_common.h"
#include "mapping/mapping_profile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::cli {

// The header row of the file named by --from, when one was given: column names resolve against
// it. Without it columns are given by their number from 1.
using HeaderCells = std::optional<std::vector<std::string>>;

// How the user wrote a setting, for messages: "--payee Description" or "payee=Description".
enum class Spelling { option, assignment };

struct Assignment {
    std::string key;
    std::string value;
};

struct Setting {
    std::string key;       // "bank-id", "payee", …
    std::string valueName; // "TEXT", "COLUMN", …
    std::string help;
    bool flag = false;       // true or false; `new` takes it as an option without a value
    bool repeatable = false; // each occurrence adds a value: several columns, several identifiers
    bool onNew = true;       // `new` takes its NAME as the profile's name
    bool usesHeader = false; // applied after the --from file's header row is known
    std::function<void(mapping::MappingProfile &, const std::vector<std::string> &values, const HeaderCells &,
                       const std::string &shown)>
        apply; // throws CommandError (usage); `shown` is the setting as written, for messages
};

const std::vector<Setting> &profileSettings();

// "payee=Description" -> {payee, Description}. Throws CommandError (usage) without "=".
Assignment parseAssignment(std::string_view text);

// Applies the assignments, several of one key together (in the order given), the settings that
// name columns after the others. Unknown keys are refused naming the nearest one. Throws
// CommandError; the profile is then half changed and must be dropped.
void applySettings(mapping::MappingProfile &profile, const std::vector<Assignment> &assignments,
                   const HeaderCells &header, Spelling spelling, bool headerPass);

// Whether any of the assignments needs the header row.
bool needsHeader(const std::vector<Assignment> &assignments);

// A column named by its header cell (trimmed, letter case ignored, when there is a header row)
// or by its number from 1; as a zero-based index. Throws CommandError (usage) naming `shown`.
int resolveColumnText(std::string_view text, const HeaderCells &header, const std::string &shown);

// Why the template cannot be used ("" when it can): against the header row when there is one,
// otherwise only its braces and empty placeholders.
std::string templateProblem(const std::string &text, mapping::QFXField field, const HeaderCells &header);

// Why the pattern does not compile, in ICU's words, or "" when it does.
std::string patternProblem(const std::string &pattern, bool caseInsensitive);

// --from FILE and --header-row N of the commands that resolve column names.
struct FromFile {
    std::string file;
    std::optional<std::size_t> headerRow;
    void addTo(CLI::App &command);
};

// The file's header row as the profile reads it (its encoding, sheet, files without a header row).
// Nothing without --from. Throws CommandError.
HeaderCells headerOf(const mapping::MappingProfile &profile, const FromFile &from);

// After a profile was made or changed with --from: how the file maps with it, on stderr (the
// preview's summary line, the first error rows, a better amount format when there is one).
void reportTrial(const mapping::MappingProfile &profile, const FromFile &from);

// CLI11's check that a row number is a whole number from 0 ("-1" is a usage error).
CLI::Validator rowNumberCheck();

} // namespace tv::cli
