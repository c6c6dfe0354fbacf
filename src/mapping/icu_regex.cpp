#include "mapping/icu_regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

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
    if (U_FAILURE(status)) return nullptr;
    return compiled;
}

// Characters that stand for themselves wherever they appear outside a class and a "(?" group.
bool isPlainLiteral(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view(" -_,:;/'\"=<>!@%&~`").find(c) != std::string_view::npos;
}

// For a pattern "^" + plain characters + anything without alternation, those characters: every
// match starts at the beginning of the text with them. Lets a text that does not start with them
// be rejected without running the matcher ("^POS\s+" against a cell starting "AMAZON").
// Empty when the pattern has no such prefix. Any "|" disables it, wherever it stands.
std::string anchoredLiteral(std::string_view pattern) {
    if (pattern.empty() || pattern[0] != '^' || pattern.find('|') != std::string_view::npos) return {};
    std::size_t end = 1;
    while (end < pattern.size() && isPlainLiteral(pattern[end])) ++end;
    std::string literal(pattern.substr(1, end - 1));
    // A quantifier makes the last character optional or repeatable.
    if (!literal.empty() && end < pattern.size() &&
        std::string_view("?*+{").find(pattern[end]) != std::string_view::npos)
        literal.pop_back();
    return literal;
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

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Bank exports repeat the same cell texts (one merchant, one transfer text), so results are
// remembered per text during one run. Bounded: long texts are not remembered, and the memo is
// emptied when full.
constexpr std::size_t memoMaxTextBytes = 128;
constexpr std::size_t memoMaxEntries = 1 << 16;

} // namespace

struct CompiledRegex::Impl {
    bool caseInsensitive = false;
    std::string literalPrefix;
    std::unordered_map<std::string, std::optional<RegexMatch>, TextHash, std::equal_to<>> memo;
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    // ASCII text is widened into this reused buffer: ICU matches UTF-16 held in one chunk much
    // faster than UTF-8 read through a UText, and for ASCII the indexes equal byte offsets.
    // `wide` is a read-only alias of it, so handing it to the matcher copies nothing.
    std::u16string buffer;
    icu::UnicodeString wide;
    // Other text is matched in place as UTF-8; a UTF-8 UText's native indexes are byte offsets.
    UText utf8 = UTEXT_INITIALIZER;
    int timeouts = 0;

    ~Impl() {
        matcher.reset(); // it holds a clone of utf8
        utext_close(&utf8);
    }
};

CompiledRegex::CompiledRegex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CompiledRegex::CompiledRegex(CompiledRegex &&) noexcept = default;
CompiledRegex &CompiledRegex::operator=(CompiledRegex &&) noexcept = default;
CompiledRegex::~CompiledRegex() = default;

std::optional<CompiledRegex> CompiledRegex::compile(std::string_view pattern, bool caseInsensitive) {
    auto impl = std::make_unique<Impl>();
    impl->pattern = compilePattern(pattern, caseInsensitive);
    if (!impl->pattern) return std::nullopt;
    impl->caseInsensitive = caseInsensitive;
    impl->literalPrefix = anchoredLiteral(pattern);
    UErrorCode status = U_ZERO_ERROR;
    impl->matcher.reset(impl->pattern->matcher(status));
    if (U_FAILURE(status) || !impl->matcher) return std::nullopt;
    impl->matcher->setTimeLimit(regexTimeLimit, status);
    if (U_FAILURE(status)) return std::nullopt;
    return CompiledRegex(std::move(impl));
}

std::optional<RegexMatch> CompiledRegex::find(std::string_view text) {
    Impl &d = *impl_;
    if (d.timeouts >= regexTimeoutsBeforeGivingUp) return std::nullopt;
    if (!d.literalPrefix.empty() && !mayStartWith(text, d.literalPrefix, d.caseInsensitive))
        return std::nullopt;
    if (text.size() > memoMaxTextBytes) return match(text);
    if (const auto known = d.memo.find(text); known != d.memo.end()) return known->second;
    const auto result = match(text);
    if (d.memo.size() >= memoMaxEntries) d.memo.clear();
    d.memo.emplace(std::string(text), result);
    return result;
}

std::optional<RegexMatch> CompiledRegex::match(std::string_view text) {
    Impl &d = *impl_;
    // ICU indexes are 32-bit for UTF-16 strings; a cell this long is not searched at all.
    if (text.size() > 0x3fffffffU) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    if (widenAscii(text, d.buffer)) {
        d.wide.setTo(false, d.buffer.data(), length);
        d.matcher->reset(d.wide);
    } else {
        utext_openUTF8(&d.utf8, text.data(), length, &status);
        if (U_FAILURE(status)) return std::nullopt;
        d.matcher->reset(&d.utf8);
    }

    const bool found = d.matcher->find(status);
    if (status == U_REGEX_TIME_OUT) ++d.timeouts;
    if (U_FAILURE(status) || !found) return std::nullopt;
    const int64_t begin = d.matcher->start64(status);
    const int64_t end = d.matcher->end64(status);
    if (U_FAILURE(status) || begin < 0 || end < begin) return std::nullopt;
    return RegexMatch{static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

int CompiledRegex::timeouts() const { return impl_->timeouts; }

bool regexCompiles(std::string_view pattern, bool caseInsensitive) {
    return compilePattern(pattern, caseInsensitive) != nullptr;
}

} // namespace tv::mapping
