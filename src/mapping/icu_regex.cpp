#include "mapping/icu_regex.h"

#include "mapping/icu_memory.h"
#include "mapping/regex_results.h"
#include "mapping/regex_shortcuts.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <chrono>
#include <cstdint>
#include <string>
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

} // namespace

struct CompiledRegex::Impl {
    std::string source;
    detail::RegexShortcuts shortcuts;
    detail::RememberedResults remembered;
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
    detail::RanAway ranAway;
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
    impl->pattern = compilePattern(pattern, caseInsensitive);
    if (!impl->pattern) return std::nullopt;
    impl->source = std::string(pattern);
    impl->shortcuts = detail::RegexShortcuts(pattern, caseInsensitive);
    impl->remembered = detail::RememberedResults(memo);
    UErrorCode status = U_ZERO_ERROR;
    impl->matcher.reset(impl->pattern->matcher(status));
    throwIfOutOfMemory(status);
    if (U_FAILURE(status)) return std::nullopt;
    madeOrThrow(impl->matcher.get());
    return CompiledRegex(std::move(impl));
}

std::optional<RegexMatch> CompiledRegex::find(std::string_view text) {
    Impl &d = *impl_;
    if (d.shortcuts.rulesOut(text)) return std::nullopt;
    if (d.ranAway.contains(text)) {
        ++d.gaveUp;
        return std::nullopt;
    }
    if (const auto known = d.remembered.find(text)) return *known;
    const bool timing = d.remembered.timing();
    const auto start = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    const auto result = match(text);
    const auto took = timing ? std::chrono::steady_clock::now() - start : std::chrono::nanoseconds();
    d.remembered.add(text, result, d.timedOut, took);
    // A text the pattern gave up on gives up at once when it is asked again.
    if (d.timedOut) {
        d.ranAway.add(text);
        ++d.gaveUp;
    }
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
