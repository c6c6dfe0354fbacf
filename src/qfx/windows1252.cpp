#include "qfx/windows1252.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tv::qfx {

namespace {

// Converting in slices keeps the UTF-16 buffer small when a long run of non-ASCII text reaches
// the converter.
constexpr std::size_t kSliceBytes = 1 << 16;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t countLineFeeds(const char *p, std::size_t n) {
    return static_cast<std::size_t>(std::count(p, p + n, '\n'));
}

// The end of the run of ASCII that starts at `from`, its line feeds added to `lineFeeds`. Blocks
// short enough for byte-wide counters are checked and counted whole, in a loop the compiler turns
// into vector instructions; the block holding the run's end is walked byte by byte.
std::size_t asciiRunEnd(std::string_view text, std::size_t from, std::size_t &lineFeeds) {
    const auto *const p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    constexpr std::size_t kBlock = 240; // under 256: a byte counts a block's line feeds
    std::size_t at = from;
    while (at < n) {
        const std::size_t end = std::min(n, at + kBlock);
        unsigned char blockCount = 0;
        unsigned char blockHigh = 0;
        for (std::size_t i = at; i < end; ++i) {
            blockHigh |= p[i];
            blockCount += p[i] == '\n';
        }
        if (blockHigh < 0x80) {
            lineFeeds += blockCount;
            at = end;
            continue;
        }
        for (; p[at] < 0x80; ++at) lineFeeds += p[at] == '\n';
        break;
    }
    return at;
}

// Code points in well-formed UTF-8: every byte but continuation bytes starts one.
std::size_t countCharacters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !isContinuationByte(c); }));
}

// The length of a sequence that starts with `lead`, or 0 when it cannot start one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 0;
}

// Bytes at the end of the text that start a character the text does not finish.
std::size_t incompleteTail(std::string_view utf8) {
    const std::size_t size = utf8.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const char c = utf8[size - back];
        if (isContinuationByte(c)) continue;
        return sequenceLength(static_cast<unsigned char>(c)) > back ? back : 0;
    }
    return 0;
}

using Kind = Windows1252Error::Kind;

// Offset, within a slice, of the first ill-formed sequence, and its first byte.
std::pair<std::size_t, char32_t> firstInvalidUtf8(std::string_view utf8) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(utf8.data());
    const auto length = static_cast<int64_t>(utf8.size());
    int64_t i = 0;
    while (i < length) {
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return {static_cast<std::size_t>(start), bytes[start]};
    }
    // Not reached for input the strict converter refused; report the end rather than nothing.
    return {utf8.size(), 0};
}

// Byte offset, within a well-formed UTF-8 slice, of the code point that starts at UTF-16 index
// `unitIndex` of the same text.
std::size_t utf8OffsetOfUnit(std::string_view slice, std::size_t unitIndex) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(slice.data());
    const auto length = static_cast<int64_t>(slice.size());
    int64_t i = 0;
    std::size_t units = 0;
    while (i < length && units < unitIndex) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        units += c > 0xFFFF ? 2 : 1;
    }
    return static_cast<std::size_t>(i);
}

// ICU's own STOP callback lets unmappable default-ignorable characters (zero-width space and
// joiner, byte order mark, variation selectors) vanish without an error. This one stops on every
// unmappable character: a stored file never silently differs from the document.
void stopOnEveryUnmappable(const void *, UConverterFromUnicodeArgs *, const UChar *, int32_t,
                           UChar32, UConverterCallbackReason, UErrorCode *) {}

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

// Where a conversion starts in the whole text: byte offset, line, and column (one-based, in
// code points).
struct Position {
    std::size_t offset = 0;
    std::size_t line = 1;
    std::size_t column = 1;

    // Moves past converted bytes: one byte per character, so the output measures the columns.
    void advance(std::string_view input, std::string_view output) {
        advance(input, output, countLineFeeds(output.data(), output.size()));
    }
    // The same, with the output's line feeds already counted.
    void advance(std::string_view input, std::string_view output, std::size_t lineFeeds) {
        offset += input.size();
        if (lineFeeds == 0) {
            column += output.size();
            return;
        }
        line += lineFeeds;
        column = output.size() - output.rfind('\n');
    }
};

// Where a conversion stopped: the offset in its input, the bytes it had written (a one-byte
// image of every character before the failing slice), and the characters of that slice before
// the failure.
struct Stop {
    std::size_t inputOffset = 0;
    std::size_t written = 0;
    std::size_t charactersInSlice = 0;
    char32_t codePoint = 0;
    Kind kind = Kind::invalidUtf8;

    Windows1252Error locate(const Position &start, const char *output) const {
        Windows1252Error error;
        error.kind = kind;
        error.codePoint = codePoint;
        error.byteOffset = start.offset + inputOffset;
        Position reached = start;
        reached.advance({}, std::string_view(output, written));
        error.line = reached.line;
        error.column = reached.column + charactersInSlice;
        return error;
    }
};

// Windows-1252 from UTF-8. The output never takes more bytes than the input and never overtakes
// the read position, so it may be written over the input itself.
class Converter {
public:
    Converter() {
        UErrorCode status = U_ZERO_ERROR;
        // The alias resolves to ibm-5348 with U_AMBIGUOUS_ALIAS_WARNING: only failures matter.
        converter_.reset(ucnv_open("windows-1252", &status));
        if (U_FAILURE(status)) {
            converter_.reset();
            return;
        }
        // No substitution character: the first unmappable character ends the conversion.
        ucnv_setFromUCallBack(converter_.get(), stopOnEveryUnmappable, nullptr, nullptr, nullptr,
                              &status);
        ucnv_setFallback(converter_.get(), false);
    }

    // ICU's data always has this table; without it nothing can be stored.
    bool available() const { return converter_ != nullptr; }

    // The number of bytes written to `target`, which has room for text.size() bytes; the line
    // feeds converted are added to `lineFeeds`. The first `asciiPrefix` bytes are known to be
    // ASCII, their line feeds already counted.
    Result<std::size_t, Stop> convert(std::string_view text, char *const target, std::size_t &lineFeeds,
                                      std::size_t asciiPrefix = 0) {
        const char *const bytes = text.data();
        const std::size_t size = text.size();
        std::size_t position = 0;
        std::size_t written = 0;
        while (position < size) {
            // ASCII is the same byte in both encodings and makes up nearly all of a document:
            // its runs are found and counted a block at a time and copied whole.
            const std::size_t end = position < asciiPrefix ? asciiPrefix : asciiRunEnd(text, position, lineFeeds);
            if (target + written != bytes + position)
                std::memmove(target + written, bytes + position, end - position);
            written += end - position;
            position = end;

            // U+00A0 to U+00FF (accented Latin letters, the no-break space) have the same value in
            // Windows-1252; the rest of a non-ASCII run goes through the converter.
            while (position + 1 < size) {
                const auto lead = static_cast<unsigned char>(bytes[position]);
                const auto trail = static_cast<unsigned char>(bytes[position + 1]);
                const bool latin1 = (lead == 0xC2 && trail >= 0xA0 && trail <= 0xBF) ||
                                    (lead == 0xC3 && trail >= 0x80 && trail <= 0xBF);
                if (!latin1) break;
                target[written++] = static_cast<char>(((lead & 0x03) << 6) | (trail & 0x3F));
                position += 2;
            }
            if (position == size || static_cast<unsigned char>(bytes[position]) < 0x80) continue;
            std::size_t runEnd = position;
            while (runEnd < size && static_cast<unsigned char>(bytes[runEnd]) >= 0x80) ++runEnd;
            if (auto stopped = convertRun(text, position, runEnd, target, written)) return unexpected(*stopped);
            position = runEnd;
        }
        return written;
    }

private:
    // A run of non-ASCII characters through ICU, in slices cut at character boundaries. Each
    // slice is converted aside and copied on success, so the input of a failing slice is intact
    // for locating the failure.
    std::optional<Stop> convertRun(std::string_view text, std::size_t position, std::size_t runEnd,
                                   char *target, std::size_t &written) {
        while (position < runEnd) {
            std::size_t sliceEnd = std::min(runEnd, position + kSliceBytes);
            for (int back = 0; back < 3 && sliceEnd < runEnd && sliceEnd > position + 1 &&
                               isContinuationByte(text[sliceEnd]);
                 ++back) {
                --sliceEnd;
            }
            const std::string_view slice = text.substr(position, sliceEnd - position);
            units_.resize(slice.size() + 8);
            UErrorCode status = U_ZERO_ERROR;
            int32_t unitCount = 0;
            u_strFromUTF8(units_.data(), static_cast<int32_t>(units_.size()), &unitCount, slice.data(),
                          static_cast<int32_t>(slice.size()), &status);
            if (U_FAILURE(status)) {
                const auto [at, byte] = firstInvalidUtf8(slice);
                return Stop{position + at, written, countCharacters(slice.substr(0, at)), byte,
                            Kind::invalidUtf8};
            }
            // One byte per code point: never more bytes than the slice has.
            converted_.resize(slice.size());
            char *out = converted_.data();
            const UChar *source = units_.data();
            const UChar *const sourceLimit = units_.data() + unitCount;
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter_.get(), &out, converted_.data() + converted_.size(), &source,
                             sourceLimit, nullptr, true, &status);
            if (U_FAILURE(status)) {
                UChar invalid[4];
                int8_t invalidLength = 4;
                UErrorCode ignored = U_ZERO_ERROR;
                ucnv_getInvalidUChars(converter_.get(), invalid, &invalidLength, &ignored);
                if (U_FAILURE(ignored)) invalidLength = 0;
                UChar32 codePoint = 0;
                if (invalidLength > 0) {
                    int32_t i = 0;
                    U16_NEXT(invalid, i, invalidLength, codePoint);
                }
                const auto unitIndex = static_cast<std::size_t>(source - units_.data()) -
                                       static_cast<std::size_t>(invalidLength);
                const std::size_t at = utf8OffsetOfUnit(slice, unitIndex);
                return Stop{position + at, written, countCharacters(slice.substr(0, at)),
                            static_cast<char32_t>(codePoint), Kind::unmappableCharacter};
            }
            const auto length = static_cast<std::size_t>(out - converted_.data());
            std::memcpy(target + written, converted_.data(), length);
            written += length;
            position = sliceEnd;
        }
        return std::nullopt;
    }

    std::unique_ptr<UConverter, ConverterCloser> converter_;
    std::vector<UChar> units_;
    std::string converted_;
};

Windows1252Error converterMissing() {
    Windows1252Error error;
    error.kind = Kind::converterMissing;
    return error;
}

} // namespace

struct Windows1252Encoder::State {
    Converter converter;
    std::optional<Windows1252Error> failure;
    Position position; // of the next byte of the whole text
    std::string carry;  // the start of a character the last piece did not finish
    std::string joined;
    std::unique_ptr<char[]> out;
    std::size_t outCapacity = 0;

    State() {
        if (!converter.available()) failure = converterMissing();
    }
};

Windows1252Encoder::Windows1252Encoder() : state_(std::make_unique<State>()) {}
Windows1252Encoder::Windows1252Encoder(Windows1252Encoder &&) noexcept = default;
Windows1252Encoder &Windows1252Encoder::operator=(Windows1252Encoder &&) noexcept = default;
Windows1252Encoder::~Windows1252Encoder() = default;

Result<std::string_view, Windows1252Error> Windows1252Encoder::encode(std::string_view piece) {
    State &s = *state_;
    if (s.failure) return unexpected(*s.failure);
    std::string_view text = piece;
    std::size_t lineFeeds = 0;
    std::size_t ascii = 0; // bytes at the start known to be ASCII, their line feeds counted
    if (s.carry.empty()) {
        // Nearly every piece of a document is ASCII, the same bytes in Windows-1252: the piece
        // itself is the output, checked and measured in one pass and copied nowhere.
        ascii = asciiRunEnd(piece, 0, lineFeeds);
        if (ascii == piece.size()) {
            s.position.advance(piece, piece, lineFeeds);
            return piece;
        }
    } else {
        s.joined.assign(s.carry);
        s.joined.append(piece);
        s.carry.clear();
        text = s.joined;
    }
    // The ASCII prefix ends before any incomplete character at the end.
    const std::string_view whole = text.substr(0, text.size() - incompleteTail(text));
    if (s.outCapacity < whole.size()) {
        s.outCapacity = std::max(whole.size(), s.outCapacity * 2);
        s.out = std::make_unique_for_overwrite<char[]>(s.outCapacity);
    }
    const auto converted = s.converter.convert(whole, s.out.get(), lineFeeds, ascii);
    if (!converted) {
        s.failure = converted.error().locate(s.position, s.out.get());
        return unexpected(*s.failure);
    }
    s.carry.assign(text.substr(whole.size()));
    const std::string_view output(s.out.get(), *converted);
    s.position.advance(whole, output, lineFeeds);
    return output;
}

Result<void, Windows1252Error> Windows1252Encoder::finish() {
    State &s = *state_;
    if (s.failure) return unexpected(*s.failure);
    if (s.carry.empty()) return {};
    // A truncated sequence at the very end, as the strict converter reports it: its first byte.
    Stop stop;
    stop.codePoint = static_cast<unsigned char>(s.carry[0]);
    s.failure = stop.locate(s.position, nullptr);
    return unexpected(*s.failure);
}

std::string Windows1252Error::description() const {
    char buffer[160];
    if (kind == Kind::converterMissing) {
        return "The Windows-1252 converter is not available.";
    }
    if (kind == Kind::invalidUtf8) {
        std::snprintf(buffer, sizeof buffer,
                      "The text holds an invalid UTF-8 byte 0x%02X on line %zu, column %zu and "
                      "cannot be written in Windows-1252.",
                      static_cast<unsigned>(codePoint), line, column);
        return buffer;
    }
    std::string shown;
    // Invisible characters (format marks, unassigned code points) are named by number only.
    if (u_isgraph(static_cast<UChar32>(codePoint))) {
        char utf8[U8_MAX_LENGTH];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t *>(utf8), length, U8_MAX_LENGTH,
                  static_cast<UChar32>(codePoint), error);
        if (!error) shown = "\u201C" + std::string(utf8, static_cast<std::size_t>(length)) + "\u201D ";
    }
    std::snprintf(buffer, sizeof buffer,
                  "(U+%04X) on line %zu, column %zu cannot be written in Windows-1252.",
                  static_cast<unsigned>(codePoint), line, column);
    return "The character " + shown + buffer;
}

Result<std::string, Windows1252Error> encodeWindows1252(std::string_view utf8) {
    Converter converter;
    if (!converter.available()) return unexpected(converterMissing());
    std::string out(utf8.size(), '\0');
    std::size_t lineFeeds = 0;
    const auto converted = converter.convert(utf8, out.data(), lineFeeds);
    if (!converted) return unexpected(converted.error().locate(Position{}, out.data()));
    out.resize(*converted);
    return out;
}

Result<void, Windows1252Error> encodeWindows1252InPlace(std::string &text) {
    Converter converter;
    if (!converter.available()) return unexpected(converterMissing());
    std::size_t lineFeeds = 0;
    const auto converted = converter.convert(text, text.data(), lineFeeds);
    if (!converted) return unexpected(converted.error().locate(Position{}, text.data()));
    text.resize(*converted);
    return {};
}

} // namespace tv::qfx
