// The stored form of a QFX document: Windows-1252 bytes. The document text is UTF-8 and may hold
// any character a bank export held; the conversion stops at the first one code page 1252 has no
// byte for, so that nothing half-converted (or silently substituted) is ever written.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tv::qfx {

struct Windows1252Error {
    enum class Kind {
        unmappableCharacter, // a character code page 1252 has no byte for
        invalidUtf8,         // the text itself is not well-formed UTF-8
        converterMissing,    // ICU's data lacks the code page (a broken installation)
    };
    Kind kind = Kind::unmappableCharacter;
    // The offending code point, or the first byte of an ill-formed UTF-8 sequence.
    char32_t codePoint = 0;
    std::size_t byteOffset = 0; // in the UTF-8 input, zero-based
    std::size_t line = 1;       // one-based; lines end at line feeds
    std::size_t column = 1;     // one-based, in code points

    // "The character “😀” (U+1F600) on line 57, column 7 cannot be written in Windows-1252."
    std::string description() const;

    friend bool operator==(const Windows1252Error &, const Windows1252Error &) = default;
};

// The conversion of a text that arrives in pieces (a document streamed to a file): each piece is
// converted as it comes, and an error names the line and column in the whole text, exactly as
// converting the text at once would. A piece may end inside a character; its first bytes wait
// for the next piece.
class Windows1252Encoder {
public:
    Windows1252Encoder();
    Windows1252Encoder(Windows1252Encoder &&) noexcept;
    Windows1252Encoder &operator=(Windows1252Encoder &&) noexcept;
    ~Windows1252Encoder();

    // The Windows-1252 bytes of the piece, valid until the next call and no longer than the piece
    // (a piece of ASCII is its own output). After an error every later call repeats it.
    [[nodiscard]] Result<std::string_view, Windows1252Error> encode(std::string_view piece);
    // The end of the text: a character left incomplete by the last piece is an error.
    [[nodiscard]] Result<void, Windows1252Error> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Byte for byte Windows-1252, or the first character without a Windows-1252 form.
[[nodiscard]] Result<std::string, Windows1252Error> encodeWindows1252(std::string_view utf8);

// The same conversion done inside the text itself (a character never takes more bytes in
// Windows-1252 than in UTF-8), so a document of hundreds of megabytes is never held twice. On
// failure the text's contents are unspecified; the error describes the original text.
[[nodiscard]] Result<void, Windows1252Error> encodeWindows1252InPlace(std::string &text);

} // namespace tv::qfx
