#include "mapping/regex_shortcuts.h"

#include <algorithm>

namespace tv::mapping::detail {

namespace {

// Characters that stand for themselves wherever they appear outside a class and a "(?" group.
bool isPlainLiteral(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view(" -_,:;/'\"=<>!@%&~`").find(c) != std::string_view::npos;
}

bool isQuantifier(char c) { return std::string_view("?*+{").find(c) != std::string_view::npos; }

// The plain characters a piece of pattern starts with, the last left out when a quantifier makes
// it optional or repeatable.
std::string_view leadingLiteral(std::string_view piece) {
    std::size_t end = 0;
    while (end < piece.size() && isPlainLiteral(piece[end])) ++end;
    if (end > 0 && end < piece.size() && isQuantifier(piece[end])) --end;
    return piece.substr(0, end);
}

// For a pattern "^" + plain characters + anything without alternation, those characters: every
// match starts at the beginning of the text with them. Lets a text that does not start with them
// be rejected without running the matcher ("^POS\s+" against a cell starting "AMAZON").
// Empty when the pattern has no such prefix. Any "|" disables it, wherever it stands.
std::string anchoredLiteral(std::string_view pattern) {
    if (pattern.empty() || pattern[0] != '^' || pattern.find('|') != std::string_view::npos) return {};
    return std::string(leadingLiteral(pattern.substr(1)));
}

// For a pattern "^(" or "^(?:" + alternatives without classes, escapes or groups, each starting
// with a plain character, + ")" not made optional, the plain characters each alternative starts
// with (a character followed by a quantifier left out): every match starts with one of them
// ("^(sq|uber)\b" gives "sq" and "uber"). Empty for any other shape, when an alternative starts
// with no such character, and when a "|" follows the group (an alternative without the anchor).
std::vector<std::string> anchoredAlternatives(std::string_view pattern) {
    std::size_t open = 0;
    if (pattern.starts_with("^(?:")) open = 4;
    else if (pattern.starts_with("^(") && !pattern.starts_with("^(?")) open = 2;
    else return {};
    const std::size_t close = pattern.find(')', open);
    if (close == std::string_view::npos) return {};
    const std::string_view group = pattern.substr(open, close - open);
    if (group.find_first_of("([\\") != std::string_view::npos) return {};
    if (pattern.find('|', close) != std::string_view::npos) return {};
    if (close + 1 < pattern.size() && pattern[close + 1] != '+' && isQuantifier(pattern[close + 1]))
        return {};
    std::vector<std::string> prefixes;
    for (std::size_t start = 0;;) {
        const std::size_t bar = group.find('|', start);
        const std::string_view alternative =
            group.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        const std::string_view literal = leadingLiteral(alternative);
        if (literal.empty()) return {};
        prefixes.emplace_back(literal);
        if (bar == std::string_view::npos) return prefixes;
        start = bar + 1;
    }
}

// The longest run of ASCII digits some top-level "[0-9]" or "\d" of the pattern demands by its
// quantifier ("\s+#?[0-9]{3,}.*$" gives 3): every match holds such a run, so an ASCII text
// without one cannot match ("\d" matches other scripts' digits only in text that is not ASCII).
// 0 when nothing is known. The reader gives up (0) at anything it is not sure of: alternation,
// "(?" constructs, quoting, escapes other than the plain ones, classes with nested classes or
// escapes.
std::size_t requiredDigitRun(std::string_view pattern) {
    if (pattern.find('|') != std::string_view::npos || pattern.find("(?") != std::string_view::npos) return 0;
    std::size_t required = 0;
    int depth = 0; // of groups
    for (std::size_t i = 0; i < pattern.size();) {
        bool digits = false;
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 1 == pattern.size()) return 0;
            const char escaped = pattern[i + 1];
            if (escaped == 'd') digits = true;
            else if (std::string_view("sSDwWbB.\\-#$^()[]{}*+?/ ").find(escaped) == std::string_view::npos) return 0;
            i += 2;
        } else if (c == '[') {
            const std::size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos) return 0;
            const std::string_view inside = pattern.substr(i + 1, close - i - 1);
            if (inside.empty() || inside == "^" || inside.find_first_of("[\\") != std::string_view::npos) return 0;
            digits = inside == "0-9";
            i = close + 1;
        } else if (c == '(') {
            ++depth;
            ++i;
            continue;
        } else if (c == ')') {
            if (depth == 0) return 0;
            --depth;
            ++i;
        } else if (isQuantifier(c)) {
            return 0; // a quantifier without anything before it
        } else {
            ++i; // a literal, ".", "^" or "$"
        }
        // The quantifier, if any, and its least count; then a lazy or possessive mark.
        std::size_t least = 1;
        if (i < pattern.size() && isQuantifier(pattern[i])) {
            const char q = pattern[i];
            if (q == '{') {
                const std::size_t close = pattern.find('}', i);
                if (close == std::string_view::npos) return 0;
                const std::string_view bounds = pattern.substr(i + 1, close - i - 1);
                const std::size_t comma = bounds.find(',');
                const std::string_view low = bounds.substr(0, comma);
                if (low.empty() || low.size() > 6 || low.find_first_not_of("0123456789") != std::string_view::npos ||
                    (comma != std::string_view::npos &&
                     bounds.find_first_not_of("0123456789", comma + 1) != std::string_view::npos))
                    return 0;
                least = std::stoul(std::string(low));
                i = close + 1;
            } else {
                if (q != '+') least = 0;
                ++i;
            }
            if (i < pattern.size() && (pattern[i] == '?' || pattern[i] == '+')) ++i;
        }
        if (digits && depth == 0) required = std::max(required, least);
    }
    return depth == 0 ? required : 0;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// False when the text cannot start with the (ASCII) literal, so the pattern cannot match; true
// when it might. Case-insensitively an ASCII letter also matches non-ASCII letters (the Kelvin
// sign folds to "k", "ß" to "ss"), so non-ASCII text at the start is left to the matcher.
bool mayStartWith(std::string_view text, std::string_view literal, bool caseInsensitive) {
    if (!caseInsensitive) return text.starts_with(literal);
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (i == text.size()) return false;
        if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
        if (asciiLower(text[i]) != asciiLower(literal[i])) return false;
    }
    return true;
}

} // namespace

bool asciiWithoutDigitRun(std::string_view text, std::size_t run) {
    std::size_t current = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) return false;
        current = static_cast<unsigned>(byte - '0') < 10u ? current + 1 : 0;
        if (current == run) return false;
    }
    return true;
}

bool mayStartWithOneOf(std::string_view text, const std::vector<std::string> &literals, bool caseInsensitive) {
    return std::any_of(literals.begin(), literals.end(),
                       [&](const std::string &literal) { return mayStartWith(text, literal, caseInsensitive); });
}

RegexShortcuts::RegexShortcuts(std::string_view pattern, bool caseInsensitive)
    : caseInsensitive_(caseInsensitive), prefixes_(anchoredAlternatives(pattern)), digitRun_(requiredDigitRun(pattern)) {
    if (std::string literal = anchoredLiteral(pattern); !literal.empty()) prefixes_ = {std::move(literal)};
}

} // namespace tv::mapping::detail
