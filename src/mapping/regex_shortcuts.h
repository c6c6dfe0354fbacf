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

class RegexShortcuts {
public:
    RegexShortcuts() = default;
    RegexShortcuts(std::string_view pattern, bool caseInsensitive);

    // True when the pattern cannot match the text; false when it might.
    bool rulesOut(std::string_view text) const;

private:
    bool caseInsensitive_ = false;
    // What every match starts with, one of them; empty when nothing is known.
    std::vector<std::string> prefixes_;
    // A run of ASCII digits every match holds; 0 when none is known.
    std::size_t digitRun_ = 0;
};

} // namespace tv::mapping::detail
