/*
 * Byte-level checks that decide, before an XML parser sees the part, whether it can be cut and
 * where. readInSegments asks readableInSegments once, about the first bytes read, then calls
 * findStartTag on its growing buffer for each cut. Neither keeps state.
 */
#include "import/xlsx_segments.h"

#include <cctype>

namespace tv::import::xlsx {

namespace {

bool isPrefixChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool isTagDelimiter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

} // namespace

bool readableInSegments(std::string_view start) {
    if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
    // UTF-16 without a byte order mark still shows here, as its ASCII characters carry zero bytes.
    if (start.empty() || start[0] != '<' || start.find('\0') != std::string_view::npos) return false;
    if (!start.starts_with("<?xml")) return true;
    const auto close = start.find("?>");
    if (close == std::string_view::npos) return false;
    const std::string_view declaration = start.substr(0, close);
    const auto at = declaration.find("encoding");
    if (at == std::string_view::npos) return true;
    std::string_view rest = declaration.substr(at + 8);
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '=' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n'))
        rest.remove_prefix(1);
    // Seven characters are two matching quotes around a five-letter name; "utf-16" puts its 6
    // where the closing quote must be.
    if (rest.size() < 7 || (rest[0] != '"' && rest[0] != '\'') || rest[6] != rest[0]) return false;
    std::string name(rest.substr(1, 5));
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "utf-8";
}

std::optional<std::pair<std::size_t, std::string_view>> findStartTag(std::string_view text, std::string_view local,
                                                                     std::size_t from, std::size_t to) {
    // `to` bounds only the '<'; the name may run past it.
    while (from < to) {
        const void *found = std::memchr(text.data() + from, '<', to - from);
        if (found == nullptr) return std::nullopt;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
        std::size_t k = at + 1;
        while (k < text.size() && k - at <= 64 && isPrefixChar(text[k])) ++k;
        // In "<x:row>" at 0, k stops at 2, name is 3 and the prefix "x:"; without a colon the name
        // follows '<'.
        const std::size_t name = k < text.size() && text[k] == ':' ? k + 1 : at + 1;
        // The strict size test keeps the delimiter readable, and the delimiter rules out
        // "<rowBreaks".
        if (text.size() > name + local.size() && text.compare(name, local.size(), local) == 0 &&
            isTagDelimiter(text[name + local.size()]))
            return std::pair{at, text.substr(at + 1, name - at - 1)};
        from = at + 1;
    }
    return std::nullopt;
}

} // namespace tv::import::xlsx
