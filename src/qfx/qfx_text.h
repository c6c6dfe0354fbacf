// The text form of a QFX file (mapping::QFXText): what its header says about the text, which
// characters it can hold, and the Latin spelling of what code page 1252 cannot hold.
//
// windows1252 and latin files are stored in code page 1252 and say so in the header as files have
// always said ("ENCODING:USASCII", "CHARSET:1252"); a utf8 file holds UTF-8 bytes and says
// "ENCODING:UTF-8", "CHARSET:NONE", as libofx and ofxparse read it.
//
// The Latin spelling changes only the runs of characters code page 1252 has no byte for, so
// "Café Été" stays as it is: Cyrillic text by the BGN romanisation (Ukrainian when the run holds a
// letter only Ukrainian uses, else Russian: "Пятёрочка" becomes "Pyatërochka", "Київ" "Kyyiv"),
// any other script by ICU's Any-Latin, and what is still outside code page 1252 by Latin-ASCII
// ("Łódź" becomes "Lódz"; "ễ" "e"). A character with no Latin form (an emoji, a flag) becomes one
// "?" per user-perceived character.
#pragma once

#include "mapping/mapping_profile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::qfx {

// The two header lines that name the text's form.
std::string_view encodingHeaderLine(mapping::QFXText text); // "ENCODING:USASCII" or "ENCODING:UTF-8"
std::string_view charsetHeaderLine(mapping::QFXText text);  // "CHARSET:1252" or "CHARSET:NONE"

// Whether the stored form is code page 1252 (windows1252 and latin).
inline bool storedInWindows1252(mapping::QFXText text) { return text != mapping::QFXText::utf8; }

// Whether code page 1252 has a byte for the code point, as the stored form's converter has.
bool inWindows1252(char32_t codePoint);

// A character code page 1252 has no byte for, where it is in a text.
struct OutsideWindows1252 {
    char32_t codePoint = 0;
    std::size_t byteOffset = 0; // in the UTF-8 text, zero-based
    std::size_t column = 1;     // one-based, in code points
    friend bool operator==(const OutsideWindows1252 &, const OutsideWindows1252 &) = default;
};

// The characters of a UTF-8 text code page 1252 has no byte for, in text order (each occurrence);
// an ill-formed sequence counts as U+FFFD. Quick for text in code page 1252.
std::vector<OutsideWindows1252> charactersOutsideWindows1252(std::string_view utf8);
// The same one by one, without a list, until `each` answers false (a scan of a million rows).
void forEachOutsideWindows1252(std::string_view utf8, const std::function<bool(const OutsideWindows1252 &)> &each);
bool fitsWindows1252(std::string_view utf8);

// "“К” (U+041A)": the character between typographic quotes and its code point.
std::string describeCharacter(char32_t codePoint);

// Whether the character keeps a Latin form in the spelling (false: it becomes "?").
bool hasLatinForm(char32_t codePoint);

struct LatinSpelling {
    std::string text;
    std::size_t questionMarks = 0; // characters with no Latin form, each written as "?"
};

// The text with what code page 1252 cannot hold spelled in Latin letters; the text itself when it
// fits. Safe on any thread.
LatinSpelling spellInLatin(std::string_view utf8);

} // namespace tv::qfx
