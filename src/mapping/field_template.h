// Templates that compose a field from literal text and "{Column name}" placeholders, and the
// per-column regular-expression clean-ups applied to a value before it enters a template.
// Pure functions: no I/O, no globals, no exceptions; problems come back as values.
#pragma once

#include "import/sheet_grid.h"
#include "mapping/icu_regex.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_error.h"
#include "mapping/work_limits.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tv::mapping {

using import::RowView;

struct Literal {
    std::string text;
    friend bool operator==(const Literal &, const Literal &) = default;
};
// The column name exactly as written between the braces, surrounding spaces kept; may be empty.
struct Placeholder {
    std::string text;
    friend bool operator==(const Placeholder &, const Placeholder &) = default;
};
using TemplateSegment = std::variant<Literal, Placeholder>;

struct NoTemplate {
    friend bool operator==(const NoTemplate &, const NoTemplate &) = default;
};
struct InvalidTemplate {
    std::string message;
    RowError error = {}; // the message as each row's error, with its kind and values
    friend bool operator==(const InvalidTemplate &a, const InvalidTemplate &b) { return a.message == b.message; }
};
struct ValidTemplate {
    std::vector<TemplateSegment> segments;
    std::map<std::string, int> columnOf; // placeholder text as written -> column index
    friend bool operator==(const ValidTemplate &, const ValidTemplate &) = default;
};
using CompiledTemplate = std::variant<NoTemplate, InvalidTemplate, ValidTemplate>;

// No brace opened inside a placeholder, no "}" without "{", nothing left open.
bool bracesBalanced(std::string_view text);
std::vector<TemplateSegment> parseSegments(std::string_view text);
// Trimmed, case-insensitive match against the trimmed header cells; the lowest index wins.
std::optional<int> resolveColumn(std::string_view placeholder, RowView headerRow);
// NoTemplate for no text or "", otherwise the first problem found or the resolved template. A
// template with more placeholders than the limits allow is invalid.
CompiledTemplate compile(std::optional<std::string_view> text, QFXField field, RowView headerRow,
                         const WorkLimits &limits = {});

// No budget: a rendering may grow as long as its pieces make it.
inline constexpr std::size_t unlimited = std::string::npos;

// The first matching rule replaces its first match with its replacement taken literally ("$1"
// stays "$1") and ends the list. Empty and uncompilable patterns are skipped.
std::string applyTransforms(std::string_view value, const std::vector<ColumnTransformRule> &rules);

// One field's transforms with every pattern compiled once, for filling many rows. Holds matchers,
// so use one per mapping run and thread; copying is not allowed.
class PreparedTransforms {
public:
    PreparedTransforms() = default;
    explicit PreparedTransforms(const ColumnTransforms &transforms);
    PreparedTransforms(PreparedTransforms &&) noexcept = default;
    PreparedTransforms &operator=(PreparedTransforms &&) noexcept = default;

    // applyTransforms with the column's rules (none when the column has no entry), appended to out
    // with appendWithin: false when out went past `budget` bytes.
    bool appendTransformed(int column, std::string_view value, std::string &out, std::size_t budget = unlimited);
    std::string apply(int column, std::string_view value);
    // The cells each pattern gave up on so far (see CompiledRegex::gaveUp).
    void addGiveUps(RegexGiveUps &out) const;

private:
    struct Rule {
        std::optional<CompiledRegex> regex; // nothing: the rule is skipped
        std::string replacement;
    };
    std::map<int, std::vector<Rule>> rules_;
};

// Cells are trimmed, then cleaned by the column's rules; a row too short for a column adds nothing.
// The result is not trimmed. With a budget, rendering stops at the piece that takes the text past
// that many bytes (see appendWithin), so a huge template or cell costs no more than the budget:
// a result longer than the budget means the whole text would be. Every form gives the same text.
std::string render(const std::vector<TemplateSegment> &segments,
                   const std::map<std::string, int> &columnOf, RowView row,
                   const ColumnTransforms &transforms, std::size_t budget = unlimited);
std::string render(const ValidTemplate &compiled, RowView row, const ColumnTransforms &transforms,
                   std::size_t budget = unlimited);
// The same with prepared transforms, appending to out (reuse one buffer across rows); false when
// it stopped past the budget.
bool renderInto(const ValidTemplate &compiled, RowView row, PreparedTransforms &transforms,
                std::string &out, std::size_t budget = unlimited);
std::string render(const ValidTemplate &compiled, RowView row, PreparedTransforms &transforms,
                   std::size_t budget = unlimited);

// A valid template with its placeholders resolved to column indexes, for filling many rows.
class PreparedTemplate {
public:
    PreparedTemplate() = default;
    explicit PreparedTemplate(const ValidTemplate &compiled);
    bool renderInto(RowView row, PreparedTransforms &transforms, std::string &out,
                    std::size_t budget = unlimited) const;
    std::string render(RowView row, PreparedTransforms &transforms, std::size_t budget = unlimited) const;

private:
    struct Piece {
        std::string literal;
        int column = -1; // a placeholder's column; -1 for a literal
    };
    std::vector<Piece> pieces_;
};

} // namespace tv::mapping
