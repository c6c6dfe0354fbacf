// User-typed regular expressions (ICU syntax) compiled once and matched against UTF-8 text many
// times. A pattern typed in the profile editor can backtrack catastrophically ("(a+)+$" against a
// long cell) and the window remaps on every keystroke, so every match attempt runs on a small
// budget: an attempt that exhausts it counts as no match for that cell (the pattern "gave up" on
// it), like an uncompilable pattern, and the pattern still applies to every other cell.
//
// Whether a pattern gives up on a text depends on the pattern and the text alone (the budget
// counts matcher steps, not time), so a mapping gives the same result on any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tv::mapping {

// Budget of one match attempt in ICU time-limit units. ICU counts steps of its matching engine
// (10,000 per unit, about 0.1 ms here), so the outcome does not depend on the machine's speed or
// load. A cell gets one unit per started 256 bytes, at most regexMostTimeLimit: bank cells are
// short, and a pattern that runs away on each of a hundred thousand of them then costs seconds,
// not minutes, while a pattern that is merely quadratic still finishes on a long memo.
inline constexpr std::int32_t regexMostTimeLimit = 10;
constexpr std::int32_t regexTimeLimitFor(std::size_t textBytes) {
    return textBytes / 256 + 1 >= std::size_t(regexMostTimeLimit) ? regexMostTimeLimit
                                                                  : static_cast<std::int32_t>(textBytes / 256 + 1);
}

// Per pattern text, how many cells it gave up on during a mapping (a pattern used in several
// places counts in each). Ordered, so that whatever lists it lists it the same way every time.
using RegexGiveUps = std::map<std::string, std::size_t>;

// Byte offsets of a match within the UTF-8 text searched.
struct RegexMatch {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const RegexMatch &, const RegexMatch &) = default;
};

// When a CompiledRegex remembers its results per text: always, or only when its matcher turns out
// to cost more than looking a text up (it times its first runs; a cheaper pattern keeps only the
// last result per slot of a small table).
enum class RegexMemo { whenMatchingIsCostly, always };

// A compiled pattern with its own reusable matcher. Not shareable between threads; copying is not
// allowed (the matcher carries state), moving is. Results are remembered per text for the
// object's life (bounded; see RegexMemo), so keep one per mapping run; so are the texts it gave
// up on, which then cost their budget once.
class CompiledRegex {
public:
    // Default ICU options (case-sensitive, "." stops at line breaks, "^"/"$" anchor at the ends of
    // the whole text) or the case-insensitive flag. Nothing when the pattern does not compile.
    static std::optional<CompiledRegex> compile(std::string_view pattern, bool caseInsensitive = false,
                                                RegexMemo memo = RegexMemo::whenMatchingIsCostly);

    CompiledRegex(CompiledRegex &&) noexcept;
    CompiledRegex &operator=(CompiledRegex &&) noexcept;
    ~CompiledRegex();

    // The first (leftmost) match anywhere in the text. Nothing when there is none, or when the
    // pattern gives up on the text (it ran out of budget). Invalid UTF-8 is read as U+FFFD.
    std::optional<RegexMatch> find(std::string_view text);
    bool search(std::string_view text) { return find(text).has_value(); }

    // How many of the texts asked so far the pattern gave up on, each text counted every time it
    // was asked (a cell, not a distinct text).
    std::size_t gaveUp() const;
    // The pattern as it was written.
    const std::string &pattern() const;
    // Adds gaveUp() under pattern() when it is not 0.
    void addGiveUps(RegexGiveUps &out) const;

private:
    struct Impl;
    explicit CompiledRegex(std::unique_ptr<Impl> impl);
    std::optional<RegexMatch> match(std::string_view text);
    std::unique_ptr<Impl> impl_;
};

// Whether the pattern compiles under the given options.
bool regexCompiles(std::string_view pattern, bool caseInsensitive = false);

} // namespace tv::mapping
