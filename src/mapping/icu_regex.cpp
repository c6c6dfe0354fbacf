#include "mapping/icu_regex.h"

#include "base/huge_pages.h"
#include "mapping/bytes_hash.h"
#include "mapping/icu_memory.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tv::mapping {

namespace {

// Widens ASCII text into `out`; false (out unspecified) at the first byte above 0x7F.
bool widenAscii(std::string_view text, std::u16string &out) {
    out.resize(text.size());
    unsigned char any = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        any |= c;
        out[i] = c;
    }
    return any < 0x80;
}

std::unique_ptr<icu::RegexPattern> compilePattern(std::string_view pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const auto source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        source, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    throwIfOutOfMemory(status);
    if (U_FAILURE(status)) return nullptr;
    return compiled;
}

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

// True when the text is ASCII and holds no run of `run` ASCII digits.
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

// False when the text cannot start with any of the (ASCII) literals; true when it might.
bool mayStartWithOneOf(std::string_view text, const std::vector<std::string> &literals, bool caseInsensitive) {
    return std::any_of(literals.begin(), literals.end(),
                       [&](const std::string &literal) { return mayStartWith(text, literal, caseInsensitive); });
}

// Bank exports repeat the same cell texts (one merchant, one transfer text), so results are
// remembered per text during one run. Bounded: long texts are not remembered, and the memo is
// emptied when full, at about 10 MB (2 MB of slots and 8 MB of texts). A million-row export with
// 200,000 distinct descriptions fits: at 65,536 entries the memo was emptied over and over, and
// 80,000 of its 360,000 matcher runs were repeats.
constexpr std::size_t memoMaxTextBytes = 128;
constexpr std::size_t memoMaxEntries = 1 << 17;
constexpr std::size_t memoMaxArenaBytes = std::size_t{8} << 20;

// The memo is asked once per row and pattern, and most texts are asked once or a few times: an
// open-addressing table of small slots with the texts in one arena costs one or two cache misses
// per question, where a node-based map costs three and an allocation per new text.
class ResultMemo {
public:
    struct Found {
        bool known = false;
        std::optional<RegexMatch> result;
    };

    Found find(std::string_view text, std::uint64_t hash) const {
        if (slots_.empty()) return {};
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots_[i];
            if (slot.length == 0) return {};
            if (slot.tag == tagOf(hash) && std::size_t{slot.length} == text.size() + 1 &&
                (text.empty() || std::memcmp(arena_.data() + slot.offset, text.data(), text.size()) == 0)) {
                if (slot.end == kNoMatch) return {true, std::nullopt};
                return {true, RegexMatch{slot.begin, slot.end}};
            }
        }
    }

    // Texts are at most memoMaxTextBytes long, so match offsets fit a byte.
    void add(std::string_view text, std::uint64_t hash, std::optional<RegexMatch> result) {
        if (entries_ >= memoMaxEntries || arena_.size() + text.size() > memoMaxArenaBytes) clear();
        if (2 * (entries_ + 1) > slots_.size()) grow();
        slots_[freeSlot(hash)] = Slot{static_cast<std::uint32_t>(arena_.size()),
                         static_cast<std::uint8_t>(text.size() + 1), tagOf(hash),
                         static_cast<std::uint8_t>(result ? result->begin : 0),
                         result ? static_cast<std::uint8_t>(result->end) : kNoMatch};
        arena_.insert(arena_.end(), text.begin(), text.end());
        ++entries_;
    }

private:
    void clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        arena_.clear();
        entries_ = 0;
    }

    std::size_t freeSlot(std::uint64_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        while (slots_[i].length != 0) i = (i + 1) & mask;
        return i;
    }

    // Small files need a small table: it starts small and doubles.
    void grow() {
        decltype(slots_) old(std::max<std::size_t>(1024, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot &slot : old)
            if (slot.length != 0) slots_[freeSlot(hashOf(slot))] = slot;
    }

    // A slot keeps 8 bits of its text's hash (not those that pick the slot) to skip most
    // comparisons; regrowing hashes the texts again. Two words of table per text instead of
    // four: a full memo's table is 2 MB, not 4.
    struct Slot {
        std::uint32_t offset = 0;
        std::uint8_t length = 0; // text length + 1; 0: empty
        std::uint8_t tag = 0;
        std::uint8_t begin = 0;
        std::uint8_t end = 0; // kNoMatch: the pattern does not match the text
    };
    static_assert(sizeof(Slot) == 8);
    static_assert(memoMaxTextBytes < 255);
    static constexpr std::uint8_t kNoMatch = 0xFF;
    static std::uint8_t tagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> 56); }
    std::uint64_t hashOf(const Slot &slot) const {
        return detail::bytesHash(std::string_view(arena_.data() + slot.offset, slot.length - 1u));
    }

    // Both grow to megabytes on a large file: in huge pages, they fault in a few times instead of
    // thousands of times.
    std::vector<Slot, base::HugePageAllocator<Slot>> slots_; // a power of two, at least twice the entries: probes stay short
    std::vector<char, base::HugePageAllocator<char>> arena_;
    std::size_t entries_ = 0;
};

// For patterns too cheap for the memo: the last result per slot of a small direct-mapped table
// that stays in the processor's cache (256 KiB), so that a lookup costs a fraction of a match.
// Bank exports repeat their merchants' texts: on the bench file 42% of the questions are answered.
class RecentResults {
public:
    static constexpr std::size_t kLongestText = 61;

    RecentResults() : slots_(kSlots) {}

    ResultMemo::Found find(std::string_view text, std::uint64_t hash) const {
        const Slot &slot = slots_[hash & (kSlots - 1)];
        if (slot.length != text.size() + 1 || std::memcmp(slot.text, text.data(), text.size()) != 0) return {};
        if (slot.end == kNoMatch) return {true, std::nullopt};
        return {true, RegexMatch{slot.begin, slot.end}};
    }
    void add(std::string_view text, std::uint64_t hash, std::optional<RegexMatch> result) {
        Slot &slot = slots_[hash & (kSlots - 1)];
        slot.length = static_cast<std::uint8_t>(text.size() + 1);
        slot.begin = static_cast<std::uint8_t>(result ? result->begin : 0);
        slot.end = result ? static_cast<std::uint8_t>(result->end) : kNoMatch;
        std::memcpy(slot.text, text.data(), text.size());
    }

private:
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::uint8_t kNoMatch = 0xFF;
    struct alignas(64) Slot {
        std::uint8_t length = 0; // text length + 1; 0: empty
        std::uint8_t begin = 0;
        std::uint8_t end = 0;
        char text[kLongestText];
    };
    static_assert(sizeof(Slot) == 64 && kLongestText < kNoMatch);
    std::vector<Slot> slots_;
};

// The texts a pattern gave up on: asked again, they give up at once instead of spending their
// budget again. Bounded at 4 MB of text; beyond that a text simply runs out of budget again, with
// the same answer.
class RanAway {
public:
    bool contains(std::string_view text) const { return !texts_.empty() && texts_.find(text) != texts_.end(); }
    void add(std::string_view text) {
        if (bytes_ + text.size() > kMostBytes) return;
        bytes_ += texts_.emplace(text).second ? text.size() : 0;
    }

private:
    static constexpr std::size_t kMostBytes = std::size_t{4} << 20;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return detail::bytesHash(text); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
    std::size_t bytes_ = 0;
};

} // namespace

// Whether remembering pays is measured, not assumed: on a file of a million rows the memo's table
// and texts outgrow the caches, and a question costs two cache misses (about 0.25 us here), about
// what the matcher takes for a plain pattern on a bank description (0.1 to 0.5 us), while the memo
// holds 10 MB per pattern and thread. The first matcher runs are timed; a pattern that mostly
// matches in under kCostlyMatch, a few lookups' time (so that a slow or busy machine does not
// tip a plain pattern over), drops its memo and keeps only RecentResults from then on. Only speed
// and memory depend on the timing: the answers are the matcher's either way.
constexpr int kSampledMatches = 64;
constexpr std::chrono::nanoseconds kCostlyMatch{1000};

struct CompiledRegex::Impl {
    std::string source;
    bool caseInsensitive = false;
    // What every match starts with, one of them (see anchoredLiteral and anchoredAlternatives);
    // empty when nothing is known.
    std::vector<std::string> prefixes;
    // A run of ASCII digits every match holds (see requiredDigitRun); 0 when none is known.
    std::size_t digitRun = 0;
    RegexMemo memoUse = RegexMemo::whenMatchingIsCostly;
    std::unique_ptr<RecentResults> recent; // in place of the memo, once it has been dropped
    int sampled = 0;
    int costly = 0;
    ResultMemo memo;
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    // ASCII text is widened into this reused buffer: ICU matches UTF-16 held in one chunk much
    // faster than UTF-8 read through a UText, and for ASCII the indexes equal byte offsets.
    // `wide` is a read-only alias of it, so handing it to the matcher copies nothing.
    std::u16string buffer;
    icu::UnicodeString wide;
    // Other text is matched in place as UTF-8; a UTF-8 UText's native indexes are byte offsets.
    UText utf8 = UTEXT_INITIALIZER;
    std::int32_t timeLimit = 0; // the matcher's, as last set
    bool timedOut = false;      // the last match ran out of budget
    RanAway ranAway;
    std::size_t gaveUp = 0;

    ~Impl() {
        matcher.reset(); // it holds a clone of utf8
        utext_close(&utf8);
    }
};

CompiledRegex::CompiledRegex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CompiledRegex::CompiledRegex(CompiledRegex &&) noexcept = default;
CompiledRegex &CompiledRegex::operator=(CompiledRegex &&) noexcept = default;
CompiledRegex::~CompiledRegex() = default;

std::optional<CompiledRegex> CompiledRegex::compile(std::string_view pattern, bool caseInsensitive, RegexMemo memo) {
    auto impl = std::make_unique<Impl>();
    impl->memoUse = memo;
    impl->pattern = compilePattern(pattern, caseInsensitive);
    if (!impl->pattern) return std::nullopt;
    impl->source = std::string(pattern);
    impl->caseInsensitive = caseInsensitive;
    impl->prefixes = anchoredAlternatives(pattern);
    if (std::string literal = anchoredLiteral(pattern); !literal.empty()) impl->prefixes = {std::move(literal)};
    impl->digitRun = requiredDigitRun(pattern);
    UErrorCode status = U_ZERO_ERROR;
    impl->matcher.reset(impl->pattern->matcher(status));
    throwIfOutOfMemory(status);
    if (U_FAILURE(status)) return std::nullopt;
    madeOrThrow(impl->matcher.get());
    return CompiledRegex(std::move(impl));
}

std::optional<RegexMatch> CompiledRegex::find(std::string_view text) {
    Impl &d = *impl_;
    if (!d.prefixes.empty() && !mayStartWithOneOf(text, d.prefixes, d.caseInsensitive)) return std::nullopt;
    if (d.digitRun > 0 && asciiWithoutDigitRun(text, d.digitRun)) return std::nullopt;
    if (d.ranAway.contains(text)) {
        ++d.gaveUp;
        return std::nullopt;
    }
    // A text the pattern gave up on goes to ranAway, never to the memos: those keep answers.
    const auto matched = [&d, this, text] {
        auto result = match(text);
        if (d.timedOut) {
            d.ranAway.add(text);
            ++d.gaveUp;
        }
        return result;
    };
    if (d.recent) {
        if (text.size() > RecentResults::kLongestText) return matched();
        const std::uint64_t hash = detail::bytesHash(text);
        if (const auto known = d.recent->find(text, hash); known.known) return known.result;
        const auto result = matched();
        if (!d.timedOut) d.recent->add(text, hash, result);
        return result;
    }
    if (text.size() > memoMaxTextBytes) return matched();
    const std::uint64_t hash = detail::bytesHash(text);
    if (const auto known = d.memo.find(text, hash); known.known) return known.result;
    if (d.memoUse == RegexMemo::always || d.sampled == kSampledMatches) {
        const auto result = matched();
        if (!d.timedOut) d.memo.add(text, hash, result);
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto result = matched();
    if (std::chrono::steady_clock::now() - start >= kCostlyMatch) ++d.costly;
    if (++d.sampled == kSampledMatches && 2 * d.costly < kSampledMatches) {
        d.recent = std::make_unique<RecentResults>();
        d.memo = ResultMemo();
        return result;
    }
    if (!d.timedOut) d.memo.add(text, hash, result);
    return result;
}

std::optional<RegexMatch> CompiledRegex::match(std::string_view text) {
    Impl &d = *impl_;
    d.timedOut = false;
    // ICU indexes are 32-bit for UTF-16 strings; a cell this long is not searched at all.
    if (text.size() > 0x3fffffffU) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (const std::int32_t limit = regexTimeLimitFor(text.size()); limit != d.timeLimit) {
        d.matcher->setTimeLimit(limit, status);
        if (U_FAILURE(status)) return std::nullopt;
        d.timeLimit = limit;
    }
    const auto length = static_cast<int32_t>(text.size());
    if (widenAscii(text, d.buffer)) {
        d.wide.setTo(false, d.buffer.data(), length);
        d.matcher->reset(d.wide);
    } else {
        utext_openUTF8(&d.utf8, text.data(), length, &status);
        throwIfOutOfMemory(status);
        if (U_FAILURE(status)) return std::nullopt;
        d.matcher->reset(&d.utf8);
    }

    const bool found = d.matcher->find(status);
    // Taken for no match, a failed allocation would also be remembered for the text.
    throwIfOutOfMemory(status);
    d.timedOut = status == U_REGEX_TIME_OUT;
    if (U_FAILURE(status) || !found) return std::nullopt;
    const int64_t begin = d.matcher->start64(status);
    const int64_t end = d.matcher->end64(status);
    if (U_FAILURE(status) || begin < 0 || end < begin) return std::nullopt;
    return RegexMatch{static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

std::size_t CompiledRegex::gaveUp() const { return impl_->gaveUp; }

const std::string &CompiledRegex::pattern() const { return impl_->source; }

void CompiledRegex::addGiveUps(RegexGiveUps &out) const {
    if (impl_->gaveUp != 0) out[impl_->source] += impl_->gaveUp;
}

bool regexCompiles(std::string_view pattern, bool caseInsensitive) {
    return compilePattern(pattern, caseInsensitive) != nullptr;
}

} // namespace tv::mapping
