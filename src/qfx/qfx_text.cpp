/*
 * Decides which characters code page 1252 can hold and respells the others in Latin letters with
 * ICU. spellInLatin returns a text that fits unchanged; any other goes through a per-thread memo
 * to spell, which gathers neighbouring foreign characters into runs, romanises each run as a whole
 * and then settles what is left character by character, with a question mark as the last resort.
 * The transliterators, the break iterator and both caches belong to one thread, so they are used
 * without locks.
 */
#include "qfx/qfx_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace tv::qfx {

namespace {

// Code page 1252's characters at bytes 0x80 to 0x9F besides the five bytes it leaves undefined,
// which the converter passes through as the C1 controls of the same number.
constexpr std::array<char32_t, 32> kHighBytes{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Steps by whole code points, so that a surrogate pair is tested as one character. An empty text
// fits.
bool fitsWindows1252(const icu::UnicodeString &text) {
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (!inWindows1252(static_cast<char32_t>(c))) return false;
        i += U16_LENGTH(c);
    }
    return true;
}

// ICU's transliterators are not to be shared between threads: each thread builds its own, once.
class Spellers {
public:
    static Spellers &forThisThread() {
        thread_local Spellers spellers;
        return spellers;
    }

    // A run of characters code page 1252 cannot hold, in Latin letters as far as ICU has them.
    void romanise(icu::UnicodeString &run, bool ukrainian) {
        // One letter between U+0400 and U+052F is enough. The BGN rules have to run before
        // Any-Latin, which would otherwise spell the Cyrillic itself in its own way; where they
        // are not available, Any-Latin does just that.
        bool cyrillic = false;
        for (int32_t i = 0; i < run.length() && !cyrillic; ++i) cyrillic = run.charAt(i) >= 0x0400 && run.charAt(i) <= 0x052F;
        if (cyrillic) {
            if (auto *bgn = ukrainian ? ukrainian_.get() : russian_.get()) bgn->transliterate(run);
        }
        if (anyLatin_) anyLatin_->transliterate(run);
    }

    // A user-perceived character still outside code page 1252: its ASCII form, or nothing.
    std::optional<icu::UnicodeString> ascii(const icu::UnicodeString &cluster) {
        icu::UnicodeString text = cluster;
        if (latinAscii_) latinAscii_->transliterate(text);
        if (!fitsWindows1252(text)) return std::nullopt;
        return text;
    }

    // Null when ICU could not create it; callers have to test.
    icu::BreakIterator *characters() { return characters_.get(); }

    // Tries the letter alone and by the Russian rules, so neighbours and the language of a text
    // play no part. The answer is kept per code point for the life of the thread.
    bool hasLatinForm(char32_t codePoint) {
        if (const auto it = latinForm_.find(codePoint); it != latinForm_.end()) return it->second;
        icu::UnicodeString text(static_cast<UChar32>(codePoint));
        romanise(text, false);
        const bool has = fitsWindows1252(text) || ascii(text).has_value();
        latinForm_.emplace(codePoint, has);
        return has;
    }

private:
    Spellers()
        : russian_(make("Russian-Latin/BGN")), ukrainian_(make("Ukrainian-Latin/BGN")), anyLatin_(make("Any-Latin")),
          latinAscii_(make("Latin-ASCII")) {
        UErrorCode status = U_ZERO_ERROR;
        characters_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) characters_.reset();
    }

    // A failure leaves a null pointer instead of raising an error, and each use tests for it, so
    // that step is skipped.
    static std::unique_ptr<icu::Transliterator> make(const char *id) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }

    std::unique_ptr<icu::Transliterator> russian_;
    std::unique_ptr<icu::Transliterator> ukrainian_;
    std::unique_ptr<icu::Transliterator> anyLatin_;
    std::unique_ptr<icu::Transliterator> latinAscii_;
    std::unique_ptr<icu::BreakIterator> characters_;
    std::unordered_map<char32_t, bool> latinForm_;
};

// Letters only Ukrainian writes among the Cyrillic alphabets of the exports seen: Є І Ї Ґ.
bool looksUkrainian(const icu::UnicodeString &text) {
    // One such letter decides for the whole text.
    for (int32_t i = 0; i < text.length(); ++i) {
        switch (text.charAt(i)) {
        case 0x0404: case 0x0454: case 0x0406: case 0x0456: case 0x0407: case 0x0457: case 0x0490: case 0x0491:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

// Latin spelling shares the Windows-1252 header lines, because spellInLatin yields nothing outside
// that code page.
std::string_view encodingHeaderLine(mapping::QFXText text) {
    return text == mapping::QFXText::utf8 ? "ENCODING:UTF-8" : "ENCODING:USASCII";
}

std::string_view charsetHeaderLine(mapping::QFXText text) {
    return text == mapping::QFXText::utf8 ? "CHARSET:NONE" : "CHARSET:1252";
}

// Below 0x80 and from 0xA0 to 0xFF the code page matches Unicode, and the table covers the 32
// bytes between. U+0085 is therefore outside, as byte 0x85 is U+2026, while U+0081 is inside.
bool inWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    for (const char32_t high : kHighBytes)
        if (high == c) return true;
    return false;
}

bool fitsWindows1252(std::string_view utf8) {
    // Plain ASCII is answered without decoding; the first higher byte hands the whole text to the
    // full scan.
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) return charactersOutsideWindows1252(utf8).empty();
    return true;
}

std::vector<OutsideWindows1252> charactersOutsideWindows1252(std::string_view utf8) {
    std::vector<OutsideWindows1252> out;
    forEachOutsideWindows1252(utf8, [&out](const OutsideWindows1252 &found) {
        out.push_back(found);
        return true;
    });
    return out;
}

// Reports byte offsets from 0 and columns in code points from 1: in "éЖ" the second letter has
// offset 2 and column 2. The scan ends early when the callback returns false.
void forEachOutsideWindows1252(std::string_view utf8, const std::function<bool(const OutsideWindows1252 &)> &each) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(utf8.data());
    const auto length = static_cast<int64_t>(utf8.size());
    std::size_t column = 1;
    for (int64_t i = 0; i < length; ++column) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT moves i past the sequence and gives a negative value for ill-formed bytes; these
        // become U+FFFD, which is outside the code page, and so are reported.
        const char32_t codePoint = c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
        if (!inWindows1252(codePoint) && !each({codePoint, static_cast<std::size_t>(start), column})) return;
    }
}

std::string describeCharacter(char32_t codePoint) {
    std::string glyph;
    icu::UnicodeString(static_cast<UChar32>(codePoint)).toUTF8String(glyph);
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
    return "\u201C" + glyph + "\u201D (" + number + ")";
}

bool hasLatinForm(char32_t codePoint) {
    // The first test spares building the transliterators for a character that needs none.
    return inWindows1252(codePoint) || Spellers::forThisThread().hasLatinForm(codePoint);
}

namespace {

LatinSpelling spell(std::string_view utf8);

// Statements repeat their payees and memos: each thread keeps the spellings of the last few
// thousand texts (ICU's transliterators take tens of microseconds per text).
class SpellingMemo {
public:
    static SpellingMemo &forThisThread() {
        thread_local SpellingMemo memo;
        return memo;
    }
    // The reference holds only until a later call empties the map, so it has to be copied before
    // that; spellInLatin does so by returning a value.
    const LatinSpelling &spelled(std::string_view utf8) {
        if (const auto it = kept_.find(utf8); it != kept_.end()) return it->second;
        // Empties everything at 4096 texts, since no order of use is kept.
        if (kept_.size() >= kKept) kept_.clear();
        return kept_.emplace(std::string(utf8), spell(utf8)).first->second;
    }

private:
    static constexpr std::size_t kKept = 4096;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, LatinSpelling, Hash, std::equal_to<>> kept_;
};

} // namespace

LatinSpelling spellInLatin(std::string_view utf8) {
    if (fitsWindows1252(utf8)) return {std::string(utf8), 0};
    return SpellingMemo::forThisThread().spelled(utf8);
}

namespace {

LatinSpelling spell(std::string_view utf8) {
    Spellers &spellers = Spellers::forThisThread();
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Decided on the whole text, as a single run may lack the telling letter.
    const bool ukrainian = looksUkrainian(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) nfc = nullptr;

    LatinSpelling out;
    icu::UnicodeString spelled;
    icu::UnicodeString run;
    // An e followed by U+0301 becomes é this way, which fits and needs no spelling.
    const auto composed = [nfc](const icu::UnicodeString &cluster) -> std::optional<icu::UnicodeString> {
        if (nfc == nullptr) return std::nullopt;
        UErrorCode normalised = U_ZERO_ERROR;
        icu::UnicodeString result = nfc->normalize(cluster, normalised);
        if (U_FAILURE(normalised) || !fitsWindows1252(result)) return std::nullopt;
        return result;
    };
    // Without a break iterator the whole text is taken as one character.
    const auto eachCharacter = [&spellers](const icu::UnicodeString &within, const auto &take) {
        icu::BreakIterator *characters = spellers.characters();
        if (characters == nullptr) {
            take(within);
            return;
        }
        // The boundaries first: `take` may split another text with the same iterator.
        characters->setText(within);
        std::vector<int32_t> bounds;
        for (int32_t at = characters->first(); at != icu::BreakIterator::DONE; at = characters->next())
            bounds.push_back(at);
        for (std::size_t k = 1; k < bounds.size(); ++k)
            take(icu::UnicodeString(within, bounds[k - 1], bounds[k] - bounds[k - 1]));
    };
    const auto questionMark = [&] {
        spelled += u'?';
        ++out.questionMarks;
    };
    // The run romanised as a whole (a word's letters spell each other), then each character of it
    // still outside code page 1252 in ASCII, or "?".
    const auto flush = [&] {
        if (run.isEmpty()) return;
        spellers.romanise(run, ukrainian);
        eachCharacter(run, [&](const icu::UnicodeString &cluster) {
            // From the least loss to the greatest: as it is, composed, in ASCII, then one question
            // mark for the whole cluster.
            if (fitsWindows1252(cluster)) spelled += cluster;
            else if (const auto whole = composed(cluster)) spelled += *whole;
            else if (const auto ascii = spellers.ascii(cluster)) spelled += *ascii;
            else questionMark();
        });
        run.remove();
    };
    // Characters that fit end a run, and the run is flushed first to keep the order: in "Иван 5"
    // the space sends off "Иван", then is added itself.
    eachCharacter(text, [&](const icu::UnicodeString &cluster) {
        if (fitsWindows1252(cluster)) {
            flush();
            spelled += cluster;
        } else if (const auto whole = composed(cluster)) {
            flush();
            spelled += *whole;
        } else {
            run += cluster;
        }
    });
    // A text may end inside a run.
    flush();
    spelled.toUTF8String(out.text);
    return out;
}

} // namespace

} // namespace tv::qfx
