#include "store/profile_matcher.h"

#include "base/text.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace tv::store::ProfileMatcher {

namespace {

using mapping::MappingProfile;

// ---------------------------------------------------------------------------------------------
// Case folding

// Full case folding is the same everywhere except in Turkish and Azerbaijani, where I pairs with
// dotless ı and İ with i.
enum class Folding { standard, turkic };

Folding foldingFor(std::string_view locale) {
    std::string language;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
    const bool turkic = language == "tr" || language == "tur" || language == "az" || language == "aze";
    return turkic ? Folding::turkic : Folding::standard;
}

constexpr char32_t dotlessI = 0x131;

// Folded ASCII bytes as key bytes. In Turkic folding, I folds to ı; the key byte 'I' stands for ı
// so that ASCII cells can still be compared byte by byte. Bytes 0x80 and up map to 0xFF, which no
// key byte equals.
struct AsciiKeys {
    std::array<unsigned char, 256> key{};
    explicit AsciiKeys(Folding folding) {
        for (int b = 0; b < 256; ++b)
            key[b] = b >= 0x80 ? 0xFF : (b >= 'A' && b <= 'Z') ? (unsigned char)(b + 32) : (unsigned char)b;
        if (folding == Folding::turkic) key['I'] = 'I';
    }
};

void foldCodePoint(UChar32 c, Folding folding, std::u32string &out) {
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z') {
            out.push_back(folding == Folding::turkic && c == 'I' ? dotlessI : char32_t(c + 32));
        } else {
            out.push_back(char32_t(c));
        }
        return;
    }
    UChar source[2];
    int32_t sourceLength = 0;
    U16_APPEND_UNSAFE(source, sourceLength, c);
    UChar folded[8]; // full folding expands one code point to at most three
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = folding == Folding::turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    const int32_t length = u_strFoldCase(folded, 8, source, sourceLength, options, &status);
    if (U_FAILURE(status)) {
        out.push_back(char32_t(c));
        return;
    }
    for (int32_t i = 0; i < length;) {
        UChar32 f;
        U16_NEXT(folded, i, length, f);
        out.push_back(char32_t(f));
    }
}

// Folds UTF-8 text code point by code point (folding is context-free). When `starts` is given it
// receives, for every folded unit plus one past the end, whether a source code point begins there:
// a match must begin and end on such a boundary, so "ß" (folded "ss") is not half matched by "s".
void foldText(std::string_view text, Folding folding, std::u32string &out, std::vector<char> *starts) {
    out.clear();
    if (starts) starts->clear();
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    const std::int64_t length = std::int64_t(text.size());
    for (std::int64_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) c = 0xFFFD;
        const std::size_t at = out.size();
        foldCodePoint(c, folding, out);
        if (starts) {
            starts->resize(out.size(), 0);
            (*starts)[at] = 1;
        }
    }
    if (starts) starts->push_back(1);
}

// A match of `needle` at `s` in folded text, beginning and ending on code point boundaries.
bool foldedMatchAt(const std::u32string &hay, const std::vector<char> &starts, std::size_t s,
                   const std::u32string &needle) {
    const std::size_t m = needle.size();
    if (s + m > hay.size() || !starts[s + m]) return false;
    return std::equal(needle.begin(), needle.end(), hay.begin() + std::ptrdiff_t(s));
}

// Whether the match of `length` units at `s` starts or ends a run of digits that goes on beyond
// it: such a match is part of a longer number, not the identifier. Any decimal digit counts, as
// ICU's \d would.
bool insideDigitRun(const std::u32string &hay, std::size_t s, std::size_t length) {
    const auto digit = [](char32_t u) { return u_isdigit(UChar32(u)) != 0; };
    if (digit(hay[s]) && s > 0 && digit(hay[s - 1])) return true;
    const std::size_t after = s + length;
    return digit(hay[after - 1]) && after < hay.size() && digit(hay[after]);
}

// ---------------------------------------------------------------------------------------------
// Searching many identifiers at once

bool allAscii(const unsigned char *p, std::size_t n) {
    std::size_t i = 0;
    std::uint64_t bits = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        bits |= word;
    }
    for (; i < n; ++i) bits |= p[i];
    return (bits & 0x8080808080808080ULL) == 0;
}

// Searches all pending needles at once. ASCII text (nearly all of a bank export) is scanned once,
// filtered by a table of the first two bytes of every needle in every letter case, so most bytes
// cost one table probe; a whole row of ASCII cells is scanned as one span, a candidate then being
// checked not to run past the end of its cell. A cell with any other byte is folded with ICU and
// searched exactly. Both paths give the same answer: in ASCII text every byte is a code point
// boundary and folds to one key byte.
class MultiSearch {
public:
    MultiSearch(Folding folding, const std::vector<std::string_view> &needles)
        : folding_(folding), keys_(folding) {
        std::map<std::u32string, std::size_t> seen;
        std::u32string folded;
        for (std::string_view text : needles) {
            foldText(text, folding, folded, nullptr);
            auto [it, added] = seen.try_emplace(folded, needles_.size());
            if (added) needles_.push_back(makeNeedle(folded));
            needleOf_.push_back(it->second);
        }
        pending_.assign(needles_.size(), 1);
        pendingCount_ = needles_.size();
        rawOf_.fill({});
        for (int b = 0; b < 0x80; ++b) rawOf_[keys_.key[b]].push_back((unsigned char)b);
        rebuildDispatch();
    }

    // Whether the search text with this index (as passed to the constructor) was found.
    bool found(std::size_t text) const { return !pending_[needleOf_[text]]; }
    bool done() const { return pendingCount_ == 0; }

    // Each scan returns true when something new was found.
    bool scan(std::string_view cell) {
        if (pendingCount_ == 0 || cell.empty()) return false;
        const std::size_t before = pendingCount_;
        const auto *p = reinterpret_cast<const unsigned char *>(cell.data());
        if (allAscii(p, cell.size())) {
            const CellSpan whole{0, cell.size()};
            scanAscii(p, cell.size(), [whole](std::size_t) { return whole; });
        } else {
            scanFolded(cell);
        }
        return pendingCount_ != before;
    }

    // The cells of a grid row lie back to back in the grid's text arena.
    bool scan(const import::RowView &row) {
        if (pendingCount_ == 0 || row.empty()) return false;
        const std::size_t before = pendingCount_;
        const auto *base = reinterpret_cast<const unsigned char *>(row[0].data());
        const std::string_view last = row[row.size() - 1];
        const auto length = std::size_t(reinterpret_cast<const unsigned char *>(last.data()) + last.size() - base);
        if (allAscii(base, length)) {
            std::size_t cell = 0;
            scanAscii(base, length, [&](std::size_t i) {
                while (cell + 1 < row.size() && endOf(row, cell, base) <= i) ++cell;
                const std::size_t end = endOf(row, cell, base);
                return CellSpan{end - row[cell].size(), end};
            });
        } else {
            for (std::size_t c = 0; c < row.size() && pendingCount_ > 0; ++c) scan(row[c]);
        }
        return pendingCount_ != before;
    }

private:
    struct Needle {
        std::u32string folded;
        std::string asciiKey; // the folded needle as key bytes; empty when no ASCII text can hold it
    };

    static std::size_t endOf(const import::RowView &row, std::size_t cell, const unsigned char *base) {
        const std::string_view text = row[cell];
        return std::size_t(reinterpret_cast<const unsigned char *>(text.data()) + text.size() - base);
    }

    Needle makeNeedle(const std::u32string &folded) const {
        Needle needle{folded, {}};
        for (char32_t u : folded) {
            if (u < 0x80) {
                needle.asciiKey.push_back(char(u));
            } else if (folding_ == Folding::turkic && u == dotlessI) {
                needle.asciiKey.push_back('I');
            } else {
                needle.asciiKey.clear();
                break;
            }
        }
        return needle;
    }

    // Where the cell holding a position starts and ends; a match lies within one cell.
    struct CellSpan {
        std::size_t start, end;
    };

    // `cellAt(i)` gives the cell holding position i.
    template <class CellAt> void scanAscii(const unsigned char *p, std::size_t n, CellAt &&cellAt) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const unsigned pair = unsigned(p[i]) | unsigned(p[i + 1]) << 8;
            if (!pairHit_[pair]) continue;
            tryAt(p, i, cellAt(i));
            if (pendingCount_ == 0) return;
        }
        // The last byte can only start a one-character needle.
        if (n > 0 && singleFirst_[p[n - 1]]) tryAt(p, n - 1, cellAt(n - 1));
    }

    static bool asciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    void tryAt(const unsigned char *p, std::size_t i, CellSpan cell) {
        for (std::size_t idx : byFirst_[keys_.key[p[i]]]) {
            const std::string &key = needles_[idx].asciiKey;
            if (!pending_[idx] || i + key.size() > cell.end) continue;
            std::size_t j = 1;
            while (j < key.size() && keys_.key[p[i + j]] == (unsigned char)key[j]) ++j;
            if (j != key.size()) continue;
            // "1234" is not found inside "51234.00" or "0012345": a run of digits matches only a
            // whole run of digits.
            if (asciiDigit(p[i]) && i > cell.start && asciiDigit(p[i - 1])) continue;
            const std::size_t after = i + key.size();
            if (asciiDigit(p[after - 1]) && after < cell.end && asciiDigit(p[after])) continue;
            markFound(idx);
        }
        if (dispatchDirty_) rebuildDispatch();
    }

    void markFound(std::size_t idx) {
        if (!pending_[idx]) return;
        pending_[idx] = 0;
        --pendingCount_;
        dispatchDirty_ = true;
    }

    void setPair(unsigned first, unsigned second) {
        const unsigned pair = first | (second << 8);
        pairHit_[pair] = 1;
    }

    void rebuildDispatch() {
        pairHit_.assign(65536, 0);
        singleFirst_.fill(0);
        for (auto &list : byFirst_) list.clear();
        for (auto &list : foldedByFirst_) list.clear();
        foldedOtherFirst_.clear();
        for (std::size_t idx = 0; idx < needles_.size(); ++idx) {
            if (!pending_[idx]) continue;
            const char32_t f0 = needles_[idx].folded[0];
            (f0 < 0x80 ? foldedByFirst_[f0] : foldedOtherFirst_).push_back(idx);
            const std::string &key = needles_[idx].asciiKey;
            if (key.empty()) continue;
            const auto k0 = (unsigned char)key[0];
            byFirst_[k0].push_back(idx);
            for (unsigned char r0 : rawOf_[k0]) {
                if (key.size() == 1) {
                    singleFirst_[r0] = 1;
                    for (unsigned r1 = 0; r1 < 256; ++r1) setPair(r0, r1);
                } else {
                    for (unsigned char r1 : rawOf_[(unsigned char)key[1]]) setPair(r0, r1);
                }
            }
        }
        dispatchDirty_ = false;
    }

    void scanFolded(std::string_view cell) {
        foldText(cell, folding_, folded_, &starts_);
        for (std::size_t s = 0; s < folded_.size(); ++s) {
            if (!starts_[s]) continue;
            const char32_t c = folded_[s];
            for (std::size_t idx : c < 0x80 ? foldedByFirst_[c] : foldedOtherFirst_)
                if (pending_[idx] && needles_[idx].folded[0] == c &&
                    foldedMatchAt(folded_, starts_, s, needles_[idx].folded) &&
                    !insideDigitRun(folded_, s, needles_[idx].folded.size()))
                    markFound(idx);
            if (dispatchDirty_) {
                rebuildDispatch();
                if (pendingCount_ == 0) return;
            }
        }
    }

    Folding folding_;
    AsciiKeys keys_;
    std::vector<Needle> needles_;
    std::vector<std::size_t> needleOf_;
    std::vector<char> pending_;
    std::size_t pendingCount_ = 0;
    std::array<std::vector<unsigned char>, 256> rawOf_; // key byte -> the ASCII bytes folding to it
    std::vector<char> pairHit_; // by first two raw bytes: may a match start here? (a byte table, as a
                                // bit test costs a dependent shift on every byte)
    std::array<char, 256> singleFirst_{};
    std::array<std::vector<std::size_t>, 256> byFirst_;
    std::array<std::vector<std::size_t>, 128> foldedByFirst_; // by first folded unit, when ASCII
    std::vector<std::size_t> foldedOtherFirst_;
    bool dispatchDirty_ = false;
    std::u32string folded_;
    std::vector<char> starts_;
};

// ---------------------------------------------------------------------------------------------
// Cell sources: one flat sequence of cells, row by row, left to right. `visit` returns false to stop.

template <class Visit> void forEachCell(import::RowRange rows, Visit &&visit) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const import::RowView row = rows[r];
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!visit(row[c])) return;
    }
}

template <class Visit> void forEachCell(const Rows &rows, Visit &&visit) {
    for (const auto &row : rows)
        for (const auto &cell : row)
            if (!visit(std::string_view(cell))) return;
}

// Runs the search over all cells until everything is found or `stopAfterNewFind` says so.
template <class Stop> void scanAll(MultiSearch &search, import::RowRange rows, Stop &&stopAfterNewFind) {
    for (std::size_t r = 0; r < rows.size() && !search.done(); ++r)
        if (search.scan(rows[r]) && stopAfterNewFind()) return;
}

template <class Stop> void scanAll(MultiSearch &search, const Rows &rows, Stop &&stopAfterNewFind) {
    for (const auto &row : rows)
        for (const auto &cell : row) {
            if (search.done()) return;
            if (search.scan(std::string_view(cell)) && stopAfterNewFind()) return;
        }
}

constexpr auto never = [] { return false; };

// The non-empty identifiers of a profile, in stored order, each exact text once.
std::vector<std::string_view> searchableIdentifiers(const MappingProfile &profile) {
    std::vector<std::string_view> result;
    std::unordered_set<std::string_view> seen;
    for (const auto &identifier : profile.identifiers)
        if (!identifier.empty() && seen.insert(identifier).second) result.push_back(identifier);
    return result;
}

template <class Source>
std::vector<std::string> matchedIdentifiersIn(const MappingProfile &profile, const Source &rows,
                                              std::string_view locale) {
    const auto identifiers = searchableIdentifiers(profile);
    std::vector<std::string> result;
    if (identifiers.empty()) return result;
    MultiSearch search(foldingFor(locale), identifiers);
    scanAll(search, rows, never);
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        if (search.found(i)) result.emplace_back(identifiers[i]);
    return result;
}

template <class Source>
std::optional<MappingProfile> detectProfileIn(const Source &rows, const std::vector<MappingProfile> &profiles,
                                              std::string_view locale) {
    std::vector<std::string_view> texts;
    std::vector<std::size_t> owner; // profile index of each text
    for (std::size_t p = 0; p < profiles.size(); ++p)
        for (std::string_view identifier : searchableIdentifiers(profiles[p])) {
            texts.push_back(identifier);
            owner.push_back(p);
        }
    if (texts.empty()) return std::nullopt;

    MultiSearch search(foldingFor(locale), texts);
    const auto matchedProfiles = [&] {
        std::vector<std::size_t> matched;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (search.found(i) && (matched.empty() || matched.back() != owner[i])) matched.push_back(owner[i]);
        return matched;
    };
    // Once two profiles have matched the answer is "none", whatever the rest of the file holds.
    scanAll(search, rows, [&] { return matchedProfiles().size() > 1; });
    const auto matched = matchedProfiles();
    if (matched.size() != 1) return std::nullopt;
    return profiles[matched.front()];
}

template <class Source>
Verdict verdictIn(const Source &rows, const MappingProfile *chosen, const std::vector<MappingProfile> &profiles,
                  std::string_view locale) {
    std::unordered_set<std::string_view> own;
    std::vector<std::string_view> ownSearchable;
    if (chosen) {
        own.insert(chosen->identifiers.begin(), chosen->identifiers.end());
        ownSearchable = searchableIdentifiers(*chosen);
    }

    // Only identifiers that could decide the verdict are searched: the chosen profile's own, and
    // the other profiles' identifiers the chosen profile does not list.
    struct Candidate {
        std::size_t profile;
        std::string_view identifier;
    };
    std::vector<Candidate> others;
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        if (chosen && profiles[p].id == chosen->id) continue;
        for (std::string_view identifier : searchableIdentifiers(profiles[p]))
            if (!own.count(identifier)) others.push_back({p, identifier});
    }

    std::vector<std::string_view> texts;
    for (const auto &candidate : others) texts.push_back(candidate.identifier);
    texts.insert(texts.end(), ownSearchable.begin(), ownSearchable.end());

    if (!texts.empty()) {
        MultiSearch search(foldingFor(locale), texts);
        scanAll(search, rows, never);
        for (std::size_t i = 0; i < others.size(); ++i)
            if (search.found(i))
                return VerdictConflict{profiles[others[i].profile].name, std::string(others[i].identifier)};
        for (std::size_t i = 0; i < ownSearchable.size(); ++i)
            if (search.found(others.size() + i)) return VerdictConfirmed{std::string(ownSearchable[i])};
    }
    if (chosen && !chosen->identifiers.empty()) return VerdictMissing{chosen->identifiers};
    return VerdictUnverified{};
}

// ---------------------------------------------------------------------------------------------
// Card numbers

constexpr char16_t cardPattern[] = u"(?<!\\d)\\d{16}(?!\\d)";

std::unique_ptr<icu::RegexPattern> compileCardPattern() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(cardPattern), 0, status));
    if (U_FAILURE(status)) return nullptr;
    return pattern;
}

bool isAsciiDigit(unsigned char b) { return b >= '0' && b <= '9'; }

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

std::vector<std::string> orderedByCount(std::vector<std::pair<std::string, std::size_t>> counted) {
    std::sort(counted.begin(), counted.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<std::string> result;
    result.reserve(counted.size());
    for (auto &entry : counted) result.push_back(std::move(entry.first));
    return result;
}

// Counts Luhn-valid sixteen-digit runs. Runs of ASCII digits are counted under their value, which
// fits 64 bits, so that a file with a card number on every row costs no string per row.
class CardCounter {
public:
    // False when the expression fails to compile: the whole answer is then empty.
    bool ok() const { return !failed_; }

    void add(std::string_view cell) {
        // Sixteen digits take at least sixteen bytes; most cells of a statement are shorter.
        if (failed_ || cell.size() < 16) return;
        const auto *p = reinterpret_cast<const unsigned char *>(cell.data());
        const std::size_t n = cell.size();
        // Next to a non-ASCII character the regex decides: that character may be a digit too.
        if (!allAscii(p, n)) {
            addByRegex(cell);
            return;
        }
        for (std::size_t i = 0; i < n;) {
            if (!isAsciiDigit(p[i])) {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < n && isAsciiDigit(p[j])) ++j;
            if (j - i == 16) addAscii(cell.substr(i, 16));
            i = j;
        }
    }

    std::vector<std::string> result() const {
        if (failed_) return {};
        std::vector<std::pair<std::string, std::size_t>> counted;
        counted.reserve(byValue_.size() + byText_.size());
        for (const auto &[value, count] : byValue_) {
            std::string text(16, '0');
            std::uint64_t v = value;
            for (std::size_t k = 16; k-- > 0; v /= 10) text[k] = char('0' + v % 10);
            counted.emplace_back(std::move(text), count);
        }
        for (const auto &[text, count] : byText_) counted.emplace_back(text, count);
        return orderedByCount(std::move(counted));
    }

private:
    void addAscii(std::string_view digits) {
        if (!isLuhnValid(digits)) return;
        std::uint64_t value = 0;
        for (char c : digits) value = value * 10 + std::uint64_t(c - '0');
        ++byValue_[value];
    }

    void addByRegex(std::string_view cell) {
        // Cheap bound first: every \d is an ASCII digit or one non-ASCII code point.
        std::size_t possibleDigits = 0;
        for (unsigned char b : cell)
            if (isAsciiDigit(b) || b >= 0xC0) ++possibleDigits;
        if (possibleDigits < 16) return;

        if (!matcher_) {
            pattern_ = compileCardPattern();
            UErrorCode status = U_ZERO_ERROR;
            if (pattern_) matcher_.reset(pattern_->matcher(status));
            if (!pattern_ || U_FAILURE(status)) {
                failed_ = true;
                return;
            }
        }
        text_ = icu::UnicodeString::fromUTF8(icu::StringPiece(cell.data(), int32_t(cell.size())));
        matcher_->reset(text_);
        UErrorCode status = U_ZERO_ERROR;
        while (matcher_->find(status) && U_SUCCESS(status)) {
            std::string match;
            matcher_->group(status).toUTF8String(match);
            if (U_FAILURE(status)) break;
            if (isAscii(match)) {
                addAscii(match);
            } else if (isLuhnValid(match)) {
                ++byText_[match];
            }
        }
    }

    bool failed_ = false;
    std::unordered_map<std::uint64_t, std::size_t> byValue_;
    std::map<std::string, std::size_t> byText_;
    std::unique_ptr<icu::RegexPattern> pattern_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
    icu::UnicodeString text_;
};

template <class Source> std::vector<std::string> cardNumbersIn(const Source &rows) {
    CardCounter counter;
    forEachCell(rows, [&](std::string_view cell) {
        counter.add(cell);
        return counter.ok();
    });
    return counter.result();
}

int decimalDigitValue(UChar32 c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 0 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER) return int(u_charDigitValue(c));
    return -1;
}

} // namespace

bool contains(std::string_view cell, std::string_view identifier, std::string_view locale) {
    if (identifier.empty()) return false;
    MultiSearch search(foldingFor(locale), {identifier});
    search.scan(std::string_view(cell));
    return search.done();
}

std::vector<std::string> matchedIdentifiers(const MappingProfile &profile, import::RowRange rows,
                                            std::string_view locale) {
    return matchedIdentifiersIn(profile, rows, locale);
}
std::vector<std::string> matchedIdentifiers(const MappingProfile &profile, const import::SheetGrid &grid,
                                            std::string_view locale) {
    return matchedIdentifiersIn(profile, grid.allRows(), locale);
}
std::vector<std::string> matchedIdentifiers(const MappingProfile &profile, const Rows &rows,
                                            std::string_view locale) {
    return matchedIdentifiersIn(profile, rows, locale);
}

std::optional<MappingProfile> detectProfile(import::RowRange rows, const std::vector<MappingProfile> &profiles,
                                            std::string_view locale) {
    return detectProfileIn(rows, profiles, locale);
}
std::optional<MappingProfile> detectProfile(const import::SheetGrid &grid,
                                            const std::vector<MappingProfile> &profiles, std::string_view locale) {
    return detectProfileIn(grid.allRows(), profiles, locale);
}
std::optional<MappingProfile> detectProfile(const Rows &rows, const std::vector<MappingProfile> &profiles,
                                            std::string_view locale) {
    return detectProfileIn(rows, profiles, locale);
}

Verdict verdict(import::RowRange rows, const MappingProfile *chosen, const std::vector<MappingProfile> &profiles,
                std::string_view locale) {
    return verdictIn(rows, chosen, profiles, locale);
}
Verdict verdict(const import::SheetGrid &grid, const MappingProfile *chosen,
                const std::vector<MappingProfile> &profiles, std::string_view locale) {
    return verdictIn(grid.allRows(), chosen, profiles, locale);
}
Verdict verdict(const Rows &rows, const MappingProfile *chosen, const std::vector<MappingProfile> &profiles,
                std::string_view locale) {
    return verdictIn(rows, chosen, profiles, locale);
}

std::vector<std::string> cardNumberSuggestions(import::RowRange rows) { return cardNumbersIn(rows); }
std::vector<std::string> cardNumberSuggestions(const import::SheetGrid &grid) {
    return cardNumbersIn(grid.allRows());
}
std::vector<std::string> cardNumberSuggestions(const Rows &rows) { return cardNumbersIn(rows); }

std::vector<std::string> cardNumberSuggestionsByRegex(const Rows &rows) {
    const auto pattern = compileCardPattern();
    if (!pattern) return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    if (U_FAILURE(status)) return {};
    std::map<std::string, std::size_t> counts;
    for (const auto &row : rows)
        for (const auto &cell : row) {
            const auto text = icu::UnicodeString::fromUTF8(cell);
            matcher->reset(text);
            while (matcher->find(status) && U_SUCCESS(status)) {
                std::string match;
                matcher->group(status).toUTF8String(match);
                if (isLuhnValid(match)) ++counts[match];
            }
        }
    return orderedByCount({counts.begin(), counts.end()});
}

bool isLuhnValid(std::string_view text) {
    // Walked forwards (UTF-8 cannot be counted from the end cheaply) keeping both sums: with the
    // digit at index k doubled when k is odd, and when k is even. The total count then says which
    // one numbers positions from the last digit.
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    const std::int64_t length = std::int64_t(text.size());
    std::uint64_t oddDoubled = 0;
    std::uint64_t evenDoubled = 0;
    std::uint64_t count = 0;
    for (std::int64_t i = 0; i < length; ++count) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const int d = decimalDigitValue(c);
        if (d < 0) return false;
        const int doubled = d < 5 ? 2 * d : 2 * d - 9;
        (count % 2 == 1 ? oddDoubled : evenDoubled) += unsigned(doubled);
        (count % 2 == 1 ? evenDoubled : oddDoubled) += unsigned(d);
    }
    if (count == 0) return false;
    // The last digit (index count - 1) sits at position 0, so doubled indices have the other parity.
    const std::uint64_t sum = (count - 1) % 2 == 0 ? oddDoubled : evenDoubled;
    return sum % 10 == 0;
}

std::string maskedIdentifier(std::string_view text) {
    if (base::characterCount(text) < 5) return std::string(text);
    return "\u2026" + std::string(base::lastCharacters(text, 4));
}

} // namespace tv::store::ProfileMatcher
