#include "base/text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <new>

namespace tv::base {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool asciiEqualIgnoringCase(char a, char b) { return asciiLower(a) == asciiLower(b); }

std::int32_t icuLength(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

struct Decoded {
    UChar32 c;          // negative for an ill-formed sequence
    std::size_t length; // bytes taken
};

// ICU's macros index with int32_t; a window of at most four bytes (the longest sequence) keeps
// them in range whatever the length of the text.
Decoded decodeAt(std::string_view text, std::size_t at) {
    const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4));
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(text.data() + at, i, window, c);
    return {c, static_cast<std::size_t>(i)};
}

// The character that ends just before `end`, looking back no further than `begin`.
Decoded decodeBefore(std::string_view text, std::size_t begin, std::size_t end) {
    const std::size_t base = std::max(begin, end >= 4 ? end - 4 : 0);
    auto i = static_cast<std::int32_t>(end - base);
    const std::int32_t stop = i;
    UChar32 c = 0;
    U8_PREV(text.data() + base, 0, i, c);
    return {c, static_cast<std::size_t>(stop - i)};
}

// Full case folding maps one character to up to three ("ß" to "ss"), so comparisons fold whole
// texts rather than compare character by character. A string ICU had no memory for is "bogus"
// and reads as empty: thrown as out of memory instead, or a rename rule's folded needle would be
// empty and match every row.
icu::UnicodeString foldedUtf16(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), icuLength(text)));
    s.foldCase(U_FOLD_CASE_DEFAULT);
    if (s.isBogus()) throw std::bad_alloc();
    return s;
}

// Creating a character break iterator loads rule data and takes tens of microseconds; one per
// thread is reused. One that could not be made (no memory at the time) is tried again on the next
// call, so that a thread which once failed does not count differently from the others for good.
icu::BreakIterator *characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    if (!iterator) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) iterator.reset();
    }
    return iterator.get();
}

// Points the shared iterator at UTF-8 text directly, so its boundaries are byte offsets into it.
// Ill-formed sequences read as U+FFFD.
icu::BreakIterator *iterateCharacters(std::string_view text) {
    icu::BreakIterator *iterator = characterIterator();
    if (!iterator) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), text.size(), &status);
    if (U_SUCCESS(status)) iterator->setText(&utext, status);
    utext_close(&utext);
    return U_SUCCESS(status) ? iterator : nullptr;
}

} // namespace

std::string_view detail::trimEnds(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto byte = static_cast<unsigned char>(text[begin]);
        if (byte < 0x80) {
            if (!isAsciiSpace(byte)) break;
            ++begin;
            continue;
        }
        const auto [c, length] = decodeAt(text, begin);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const auto byte = static_cast<unsigned char>(text[end - 1]);
        if (byte < 0x80) {
            if (!isAsciiSpace(byte)) break;
            --end;
            continue;
        }
        const auto [c, length] = decodeBefore(text, begin, end);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

bool isBlank(std::string_view text) { return trim(text).empty(); }

std::string foldCase(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char &c : out) c = asciiLower(c);
        return out;
    }
    std::string out;
    foldedUtf16(text).toUTF8String(out);
    return out;
}

// Only when both sides are ASCII is the ASCII answer certain: the Kelvin sign folds to "k" and
// "ß" to "ss".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), asciiEqualIgnoringCase);
    return foldedUtf16(a) == foldedUtf16(b);
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    if (isAscii(haystack) && isAscii(needle))
        return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                           asciiEqualIgnoringCase) != haystack.end();
    return foldedUtf16(haystack).indexOf(foldedUtf16(needle)) >= 0;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) return true;
    if (isAscii(text) && isAscii(prefix))
        return text.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), text.begin(), asciiEqualIgnoringCase);
    return foldedUtf16(text).startsWith(foldedUtf16(prefix));
}

std::size_t characterCount(std::string_view text) {
    if (text.empty()) return 0;
    if (isAscii(text)) {
        // Among ASCII characters only CR LF joins into one cluster.
        std::size_t count = text.size();
        for (std::size_t i = 1; i < text.size(); ++i)
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        return count;
    }
    icu::BreakIterator *iterator = iterateCharacters(text);
    if (!iterator) return text.size();
    std::size_t count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

std::string_view lastCharacters(std::string_view text, std::size_t n) {
    if (n == 0) return text.substr(text.size());
    if (isAscii(text)) {
        std::size_t begin = text.size();
        for (std::size_t taken = 0; taken < n && begin > 0; ++taken) {
            --begin;
            if (begin > 0 && text[begin] == '\n' && text[begin - 1] == '\r') --begin;
        }
        return text.substr(begin);
    }
    icu::BreakIterator *iterator = iterateCharacters(text);
    if (!iterator) return text;
    std::int32_t begin = iterator->last();
    for (std::size_t taken = 0; taken < n; ++taken) {
        const std::int32_t previous = iterator->previous();
        if (previous == icu::BreakIterator::DONE) break;
        begin = previous;
    }
    return text.substr(static_cast<std::size_t>(begin));
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        // ICU's U8_NEXT follows the well-formed byte sequences of the Unicode standard: it rejects
        // overlongs, surrogates, values past U+10FFFF and truncated sequences.
        const auto [c, length] = decodeAt(bytes, i);
        if (c < 0) return false;
        i += length;
    }
    return true;
}

} // namespace tv::base
