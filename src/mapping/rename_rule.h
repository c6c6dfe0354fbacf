// Rename rules: the first rule whose conditions all match a row rewrites its payee and/or memo, or,
// for a rule that skips, leaves the row out of the export.
// Conditions test the cells as they are in the file (trimmed only), never the transformed values.
#pragma once

#include "base/control_characters.h"
#include "base/decimal.h"
#include "import/sheet_grid.h"
#include "mapping/amount_reader.h"
#include "mapping/field_template.h"
#include "mapping/icu_regex.h"
#include "mapping/mapping_profile.h"
#include "mapping/work_limits.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::mapping {

using import::RowView;

struct RenameResult {
    Uuid ruleID;
    std::optional<std::string> payee; // absent when the rule's payee template is blank
    std::optional<std::string> memo;  // absent when the rule's memo template is blank
    bool skip = false;                // a rule that leaves the row out (no payee, no memo)
    friend bool operator==(const RenameResult &, const RenameResult &) = default;
};

struct RenameRulePreviewRow {
    std::size_t id = 0; // index among the data rows given
    std::vector<std::string> cells;
    bool matches = false;
    std::optional<std::string> payee;
    std::optional<std::string> memo;
    friend bool operator==(const RenameRulePreviewRow &, const RenameRulePreviewRow &) = default;
};

// The profile's transforms, keyed by target field.
using FieldTransforms = std::map<QFXField, ColumnTransforms>;

// Amount conditions read the cell with readAmount and the values typed into them with
// readTypedAmount (nothing may follow the number), both with the profile's
// AmountFormat (its decimal mark, negative forms and currency signs; the sign flip and the
// indicator column are the row's, not the cell's).
bool matches(const RenameCondition &condition, RowView row, const AmountFormat &format = {});

std::optional<RenameResult> firstMatch(const std::vector<RenameRule> &rules, RowView headerRow,
                                       RowView row, const FieldTransforms &transforms,
                                       const AmountFormat &format = {});

// Editor messages for one rule, against the header row of the open file.
std::vector<std::string> conditionIssues(const RenameRule &rule, RowView headerRow, const AmountFormat &format = {});
std::vector<std::string> templateIssues(const RenameRule &rule, RowView headerRow);

// The rule list with conditions, templates and patterns prepared once, for evaluating many rows
// against one header row. Holds matchers: one per mapping run and thread.
class PreparedRenameRules {
public:
    PreparedRenameRules();
    // Templates render within the limits' field length: a text past it is cut just past it.
    PreparedRenameRules(const std::vector<RenameRule> &rules, RowView headerRow,
                        const FieldTransforms &transforms, const AmountFormat &format = {},
                        const WorkLimits &limits = {});
    PreparedRenameRules(PreparedRenameRules &&) noexcept;
    PreparedRenameRules &operator=(PreparedRenameRules &&) noexcept;
    ~PreparedRenameRules();

    bool empty() const;
    std::optional<RenameResult> firstMatch(RowView row);
    // The cells each pattern (conditions and the templates' clean-ups) gave up on so far.
    void addGiveUps(RegexGiveUps &out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether every cell of the row is blank (also true for a row without cells).
bool rowIsBlank(RowView row);

// The live preview of one rule: one entry per non-blank data row, ids keeping the rows' indexes.
// Payee and memo are shown as the mapper makes them (control characters as spaces).
// Rows is any indexable sequence whose elements convert to RowView (RowRange, vector<RowBuffer>).
template <class Rows>
std::vector<RenameRulePreviewRow> previewRows(const RenameRule &rule, RowView headerRow,
                                              const Rows &dataRows,
                                              const FieldTransforms &transforms,
                                              const AmountFormat &format = {}) {
    PreparedRenameRules prepared({rule}, headerRow, transforms, format);
    std::vector<RenameRulePreviewRow> out;
    for (std::size_t i = 0; i < dataRows.size(); ++i) {
        const RowView row = dataRows[i];
        if (rowIsBlank(row)) continue;
        auto result = prepared.firstMatch(row);
        RenameRulePreviewRow preview{i, row.toStrings(), result.has_value(), {}, {}};
        if (result) {
            if (result->payee) preview.payee = base::spaceForControlCharacters(*result->payee);
            if (result->memo) preview.memo = base::spaceForControlCharacters(*result->memo);
        }
        out.push_back(std::move(preview));
    }
    return out;
}

} // namespace tv::mapping
