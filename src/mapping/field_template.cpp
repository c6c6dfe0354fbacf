/*
 * Turns a template such as "{Payee} - {Memo}" into a field's text for each row. A template is
 * checked and split into segments by compile, which ties its placeholders to header columns once;
 * rendering then walks the segments, fetches each cell, trims it, runs the column's clean-up rules
 * and appends the result within a byte budget. There are two routes to the same text: one works
 * straight from the profile's rules and compiles patterns on every call, the other uses
 * PreparedTransforms and PreparedTemplate, built once and reused over many rows. The prepared
 * transforms carry the matchers and their give-up records, so they must outlive the rows and be
 * asked for give-ups afterwards.
 */
#include "mapping/field_template.h"

#include "base/text.h"

#include <algorithm>
#include <utility>

namespace tv::mapping {

// One flag is enough because braces may not nest: "{{a}}" fails at its second "{", "a}" at its
// "}", and "{a" at the end of the text.
bool bracesBalanced(std::string_view text) {
    bool inside = false;
    for (const char c : text) {
        if (c == '{') {
            if (inside) return false;
            inside = true;
        } else if (c == '}') {
            if (!inside) return false;
            inside = false;
        }
    }
    return !inside;
}

// Braces are ASCII, so scanning bytes never splits a UTF-8 sequence.
std::vector<TemplateSegment> parseSegments(std::string_view text) {
    // Tolerates unbalanced text instead of reporting it: "a}b" gives the literal "ab", "{a{b}"
    // gives only the placeholder "b", and "a{b" gives only the literal "a". Callers that must
    // refuse such text check bracesBalanced first, as compile does.
    std::vector<TemplateSegment> segments;
    std::string literal;
    std::optional<std::string> placeholder;
    for (const char c : text) {
        if (c == '{') {
            // Empty literals are never stored, so "{A}{B}" gives two segments. The exchange leaves
            // the buffer empty for the text after the placeholder.
            if (!literal.empty()) segments.emplace_back(Literal{std::exchange(literal, {})});
            placeholder.emplace(); // an already open placeholder is discarded
        } else if (c == '}') {
            if (placeholder) {
                segments.emplace_back(Placeholder{std::move(*placeholder)});
                // A moved-from optional still holds a value; without the reset, the text after "}"
                // would be collected as a placeholder.
                placeholder.reset();
            }
        } else if (placeholder) {
            placeholder->push_back(c);
        } else {
            literal.push_back(c);
        }
    }
    if (!literal.empty()) segments.emplace_back(Literal{std::move(literal)});
    return segments;
}

std::optional<int> resolveColumn(std::string_view placeholder, RowView headerRow) {
    const std::string_view name = base::trim(placeholder);
    for (std::size_t i = 0; i < headerRow.size(); ++i)
        if (base::equalsIgnoringCase(base::trim(headerRow[i]), name)) return static_cast<int>(i);
    return std::nullopt;
}

CompiledTemplate compile(std::optional<std::string_view> text, QFXField field, RowView headerRow,
                         const WorkLimits &limits) {
    if (!text || text->empty()) return NoTemplate{};
    const auto invalid = [field](RowErrorKind kind, std::initializer_list<std::string_view> values) {
        // The field is stored in the error so that each row can report it.
        RowError error = RowError::of(kind, values, field);
        // Braced initializers run left to right, so the message is copied before the error is
        // moved from.
        return InvalidTemplate{error.message, std::move(error)};
    };
    if (!bracesBalanced(*text)) return invalid(RowErrorKind::templateBraces, {});
    // Balanced: every "{" opens a placeholder. Counted before the segments are made.
    if (static_cast<std::size_t>(std::count(text->begin(), text->end(), '{')) > limits.templatePlaceholders)
        return invalid(RowErrorKind::templatePlaceholders, {withThousands(limits.templatePlaceholders)});

    ValidTemplate compiled;
    compiled.segments = parseSegments(*text);
    for (const TemplateSegment &segment : compiled.segments) {
        const auto *placeholder = std::get_if<Placeholder>(&segment);
        if (placeholder == nullptr) continue;
        // Must come before the column lookup: a blank name trims to "" and would match the first
        // blank header cell.
        if (base::isBlank(placeholder->text)) return invalid(RowErrorKind::templateEmptyPlaceholder, {});
        const std::optional<int> column = resolveColumn(placeholder->text, headerRow);
        if (!column) return invalid(RowErrorKind::templateUnknownColumn, {placeholder->text});
        // Keyed by the untrimmed text, since rendering looks up the segment's own text. "{Date}"
        // and "{ date }" are two keys for one column; a repeated placeholder keeps its existing
        // entry.
        compiled.columnOf.emplace(placeholder->text, *column);
    }
    return compiled;
}

namespace {

// The replacement is spliced in as typed: ICU's replaceFirst would expand "$1" and backslashes.
std::string splice(std::string_view value, RegexMatch match, std::string_view replacement) {
    std::string out;
    // The match is a byte range, end excluded: "ab12cd" with match 2 to 4 and replacement "-"
    // needs 6 - 2 + 1 = 5 bytes, "ab-cd".
    out.reserve(value.size() - (match.end - match.begin) + replacement.size());
    out.append(value.substr(0, match.begin));
    out.append(replacement);
    out.append(value.substr(match.end));
    return out;
}

} // namespace

std::string applyTransforms(std::string_view value, const std::vector<ColumnTransformRule> &rules) {
    for (const ColumnTransformRule &rule : rules) {
        if (rule.pattern.empty()) continue;
        auto regex = CompiledRegex::compile(rule.pattern);
        if (!regex) continue;
        // A rule that doesn't match passes the value on unchanged; after a match, later rules
        // never see the new text.
        if (const auto match = regex->find(value)) return splice(value, *match, rule.replacement);
    }
    return std::string(value);
}

PreparedTransforms::PreparedTransforms(const ColumnTransforms &transforms) {
    for (const auto &[column, rules] : transforms) {
        std::vector<Rule> &prepared = rules_[column];
        prepared.reserve(rules.size());
        for (const ColumnTransformRule &rule : rules) {
            Rule r;
            // A pattern that is empty or fails to compile leaves the regex unset, and
            // appendTransformed steps over the rule.
            if (!rule.pattern.empty()) r.regex = CompiledRegex::compile(rule.pattern);
            r.replacement = rule.replacement;
            prepared.push_back(std::move(r));
        }
    }
}

bool PreparedTransforms::appendTransformed(int column, std::string_view value, std::string &out,
                                           std::size_t budget) {
    const auto found = rules_.find(column);
    if (found != rules_.end()) {
        for (Rule &rule : found->second) {
            if (!rule.regex) continue;
            if (const auto match = rule.regex->find(value)) {
                // Piece by piece: the same text as the spliced value appended whole.
                return appendWithin(out, value.substr(0, match->begin), budget) &&
                       appendWithin(out, rule.replacement, budget) &&
                       appendWithin(out, value.substr(match->end), budget);
            }
        }
    }
    return appendWithin(out, value, budget);
}

std::string PreparedTransforms::apply(int column, std::string_view value) {
    std::string out;
    appendTransformed(column, value, out);
    return out;
}

void PreparedTransforms::addGiveUps(RegexGiveUps &out) const {
    for (const auto &[column, rules] : rules_)
        for (const Rule &rule : rules)
            if (rule.regex) rule.regex->addGiveUps(out);
}

std::string render(const std::vector<TemplateSegment> &segments,
                   const std::map<std::string, int> &columnOf, RowView row,
                   const ColumnTransforms &transforms, std::size_t budget) {
    // A shared empty list lets the choice below yield a reference, so a column's rules aren't
    // copied for each cell.
    static const std::vector<ColumnTransformRule> noRules;
    std::string out;
    for (const TemplateSegment &segment : segments) {
        if (const auto *literal = std::get_if<Literal>(&segment)) {
            if (!appendWithin(out, literal->text, budget)) break;
            continue;
        }
        const auto column = columnOf.find(std::get<Placeholder>(segment).text);
        // The sign is tested before the cast, which would turn a negative index into a huge one.
        if (column == columnOf.end() || column->second < 0 ||
            static_cast<std::size_t>(column->second) >= row.size())
            continue;
        const auto rules = transforms.find(column->second);
        if (!appendWithin(out,
                          applyTransforms(base::trim(row[static_cast<std::size_t>(column->second)]),
                                          rules == transforms.end() ? noRules : rules->second),
                          budget))
            break;
    }
    return out;
}

std::string render(const ValidTemplate &compiled, RowView row, const ColumnTransforms &transforms,
                   std::size_t budget) {
    return render(compiled.segments, compiled.columnOf, row, transforms, budget);
}

bool renderInto(const ValidTemplate &compiled, RowView row, PreparedTransforms &transforms,
                std::string &out, std::size_t budget) {
    // Builds the pieces anew on each call; a loop over many rows should keep one PreparedTemplate
    // instead.
    return PreparedTemplate(compiled).renderInto(row, transforms, out, budget);
}

std::string render(const ValidTemplate &compiled, RowView row, PreparedTransforms &transforms,
                   std::size_t budget) {
    std::string out;
    renderInto(compiled, row, transforms, out, budget);
    return out;
}

PreparedTemplate::PreparedTemplate(const ValidTemplate &compiled) {
    // Literals and column indexes are copied, so the compiled template need not outlive this
    // object.
    pieces_.reserve(compiled.segments.size());
    for (const TemplateSegment &segment : compiled.segments) {
        if (const auto *literal = std::get_if<Literal>(&segment)) {
            pieces_.push_back({literal->text, -1});
            continue;
        }
        const auto column = compiled.columnOf.find(std::get<Placeholder>(segment).text);
        // An unresolved or negative column contributes nothing, like a cell past the row's end.
        if (column != compiled.columnOf.end() && column->second >= 0)
            pieces_.push_back({{}, column->second});
    }
}

bool PreparedTemplate::renderInto(RowView row, PreparedTransforms &transforms, std::string &out,
                                  std::size_t budget) const {
    // Appends without clearing, so a caller reusing one buffer across rows empties it first. On
    // false, out keeps what was appended so far.
    for (const Piece &piece : pieces_) {
        if (piece.column < 0) {
            if (!appendWithin(out, piece.literal, budget)) return false;
        } else if (static_cast<std::size_t>(piece.column) < row.size()) {
            if (!transforms.appendTransformed(piece.column,
                                              base::trim(row[static_cast<std::size_t>(piece.column)]), out, budget))
                return false;
        }
    }
    return true;
}

std::string PreparedTemplate::render(RowView row, PreparedTransforms &transforms, std::size_t budget) const {
    std::string out;
    // The result is dropped here; a caller that sets a budget compares the returned text's length
    // with it.
    renderInto(row, transforms, out, budget);
    return out;
}

} // namespace tv::mapping
