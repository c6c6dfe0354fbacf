// What a user's pattern says about every one of its matches, read from the pattern's text, so
// that a cell that cannot match is turned away without running the matcher: "^POS\\s+" against a
// cell starting "AMAZON", "\\s+#?[0-9]{3,}.*$" against a cell without three digits in a row. The
// answers are the matcher's either way; only the time differs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tv::mapping::detail {

// True when the text is ASCII and holds no run of `run` ASCII digits.
bool asciiWithoutDigitRun(std::string_view text, std::size_t run);

// False when the text cannot start with any of the (ASCII) literals; true when it might.
// Case-insensitively an ASCII letter also matches non-ASCII letters, so non-ASCII text at the
// start is left to the matcher.
bool mayStartWithOneOf(std::string_view text, const std::vector<std::string> &literals, bool caseInsensitive);

class RegexShortcuts {
public:
    RegexShortcuts() = default;
    RegexShortcuts(std::string_view pattern, bool caseInsensitive);

    // True when the pattern cannot match the text; false when it might. Inline: most patterns
    // have no shortcut, and every cell asks.
    bool rulesOut(std::string_view text) const {
        if (!prefixes_.empty() && !mayStartWithOneOf(text, prefixes_, caseInsensitive_)) return true;
        return digitRun_ > 0 && asciiWithoutDigitRun(text, digitRun_);
    }

private:
    bool caseInsensitive_ = false;
    // What every match starts with, one of them; empty when nothing is known.
    std::vector<std::string> prefixes_;
    // A run of ASCII digits every match holds; 0 when none is known.
    std::size_t digitRun_ = 0;
};

} // namespace tv::mapping::detail
