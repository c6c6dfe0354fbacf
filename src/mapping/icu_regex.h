// User-typed regular expressions (ICU syntax) compiled once and matched against UTF-8 text many
// times. A pattern typed in the profile editor can backtrack catastrophically ("(a+)+$" against a
// long cell) and the window remaps on every keystroke, so every match attempt runs on a bounded
// budget: an attempt that exhausts it counts as no match, like an uncompilable pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace tv::mapping {

// Budget of one match attempt in ICU time-limit units. ICU counts steps of its matching engine
// (10,000 per unit), so the outcome does not depend on the machine's speed or load.
inline constexpr std::int32_t regexTimeLimit = 10;

// Once a pattern has run out of budget this many times, it is treated as not matching for the
// rest of that CompiledRegex's life (one mapping run): a runaway pattern then costs a bounded
// time per run instead of its budget on every row.
inline constexpr int regexTimeoutsBeforeGivingUp = 4;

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
// object's life (bounded; see RegexMemo), so keep one per mapping run.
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
    // attempt ran out of budget. Invalid UTF-8 is read as U+FFFD.
    std::optional<RegexMatch> find(std::string_view text);
    bool search(std::string_view text) { return find(text).has_value(); }

    // How many attempts have run out of budget so far.
    int timeouts() const;

private:
    struct Impl;
    explicit CompiledRegex(std::unique_ptr<Impl> impl);
    std::optional<RegexMatch> match(std::string_view text);
    std::unique_ptr<Impl> impl_;
};

// Whether the pattern compiles under the given options.
bool regexCompiles(std::string_view pattern, bool caseInsensitive = false);

} // namespace tv::mapping
