// Control characters in texts that come from outside (cells, file names, profile fields): C0
// (U+0000 to U+001F, TAB, CR and LF among them), DEL (U+007F) and C1 (U+0080 to U+009F). A QFX
// field has no use for any of them, and a terminal obeys them.
#pragma once

#include <string>
#include <string_view>

namespace tv::base {

// Whether the UTF-8 text holds a control character. Inline: the mapper asks it of every payee and
// memo, and almost every one holds none.
inline bool hasControlCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls are U+0080 to U+009F: 0xC2 followed by 0x80 to 0x9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

// The text with each run of control characters replaced by one space; a text without any is
// returned unchanged.
std::string spaceForControlCharacters(std::string_view text);

// Whether a line feed stays one when a text is made visible: a message of several lines keeps
// them; a file name or a cell inside a message shows its own.
enum class LineFeeds { keep, show };

// The text for a terminal: control characters written as escapes ("\t", "\n", "\r", "\x1B", and
// "\u009B" for C1), and bytes that are not UTF-8 as "\xFF", so that no escape sequence in a cell
// or a file name reaches the terminal. Everything else as it is.
std::string visibleControlCharacters(std::string_view text, LineFeeds lineFeeds = LineFeeds::show);

} // namespace tv::base
