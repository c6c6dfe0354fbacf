#include "mapping/field_template.h"

#include "base/text.h"

#include <utility>

namespace tv::mapping {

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
    std::vector<TemplateSegment> segments;
    std::string literal;
    std::optional<std::string> placeholder;
    for (const char c : text) {
        if (c == '{') {
            if (!literal.empty()) segments.emplace_back(Literal{std::exchange(literal, {})});
            placeholder.emplace(); // an already open placeholder is discarded
        } else if (c == '}') {
            if (placeholder) {
                segments.emplace_back(Placeholder{std::move(*placeholder)});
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

CompiledTemplate compile(std::optional<std::string_view> text, QFXField field, RowView headerRow) {
    if (!text || text->empty()) return NoTemplate{};
    const std::string prefix = "Template for " + std::string(label(field));
    if (!bracesBalanced(*text)) return InvalidTemplate{prefix + " has mismatched { } braces"};

    ValidTemplate compiled;
    compiled.segments = parseSegments(*text);
    for (const TemplateSegment &segment : compiled.segments) {
        const auto *placeholder = std::get_if<Placeholder>(&segment);
        if (placeholder == nullptr) continue;
        if (base::isBlank(placeholder->text))
            return InvalidTemplate{prefix + " has an empty {} placeholder"};
        const std::optional<int> column = resolveColumn(placeholder->text, headerRow);
        if (!column)
            return InvalidTemplate{prefix + " references unknown column '" + placeholder->text + "'"};
        compiled.columnOf.emplace(placeholder->text, *column);
    }
    return compiled;
}

namespace {

// The replacement is spliced in as typed: ICU's replaceFirst would expand "$1" and backslashes.
std::string splice(std::string_view value, RegexMatch match, std::string_view replacement) {
    std::string out;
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
            if (!rule.pattern.empty()) r.regex = CompiledRegex::compile(rule.pattern);
            r.replacement = rule.replacement;
            prepared.push_back(std::move(r));
        }
    }
}

void PreparedTransforms::appendTransformed(int column, std::string_view value, std::string &out) {
    const auto found = rules_.find(column);
    if (found != rules_.end()) {
        for (Rule &rule : found->second) {
            if (!rule.regex) continue;
            if (const auto match = rule.regex->find(value)) {
                out.append(value.substr(0, match->begin));
                out.append(rule.replacement);
                out.append(value.substr(match->end));
                return;
            }
        }
    }
    out.append(value);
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
                   const ColumnTransforms &transforms) {
    static const std::vector<ColumnTransformRule> noRules;
    std::string out;
    for (const TemplateSegment &segment : segments) {
        if (const auto *literal = std::get_if<Literal>(&segment)) {
            out += literal->text;
            continue;
        }
        const auto column = columnOf.find(std::get<Placeholder>(segment).text);
        if (column == columnOf.end() || column->second < 0 ||
            static_cast<std::size_t>(column->second) >= row.size())
            continue;
        const auto rules = transforms.find(column->second);
        out += applyTransforms(base::trim(row[static_cast<std::size_t>(column->second)]),
                               rules == transforms.end() ? noRules : rules->second);
    }
    return out;
}

std::string render(const ValidTemplate &compiled, RowView row, const ColumnTransforms &transforms) {
    return render(compiled.segments, compiled.columnOf, row, transforms);
}

void renderInto(const ValidTemplate &compiled, RowView row, PreparedTransforms &transforms,
                std::string &out) {
    PreparedTemplate(compiled).renderInto(row, transforms, out);
}

std::string render(const ValidTemplate &compiled, RowView row, PreparedTransforms &transforms) {
    std::string out;
    renderInto(compiled, row, transforms, out);
    return out;
}

PreparedTemplate::PreparedTemplate(const ValidTemplate &compiled) {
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

void PreparedTemplate::renderInto(RowView row, PreparedTransforms &transforms, std::string &out) const {
    for (const Piece &piece : pieces_) {
        if (piece.column < 0) {
            out += piece.literal;
        } else if (static_cast<std::size_t>(piece.column) < row.size()) {
            transforms.appendTransformed(piece.column,
                                         base::trim(row[static_cast<std::size_t>(piece.column)]), out);
        }
    }
}

std::string PreparedTemplate::render(RowView row, PreparedTransforms &transforms) const {
    std::string out;
    renderInto(row, transforms, out);
    return out;
}

} // namespace tv::mapping
