#include "qfx/windows1252.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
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

// encodeWindows1252 and the in-place form feed the text through the piece encoder in pieces of
// this size, so their buffers stay small whatever the text's length.
constexpr std::size_t kPieceBytes = 1 << 20;

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7FULL;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::uint64_t load8(const char *p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// Line feeds, eight bytes at a time: a byte equal to 0x0A becomes zero after the XOR, and
// ((x & 0x7F) + 0x7F) | x has its top bit clear exactly for zero bytes (no carry crosses bytes).
std::size_t countLineFeeds(const char *p, std::size_t n) {
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x = load8(p + i) ^ 0x0A0A0A0A0A0A0A0AULL;
        const std::uint64_t nonZero = ((x & kLowSeven) + kLowSeven) | x;
        count += static_cast<std::size_t>(std::popcount(~nonZero & kHighBits));
    }
    for (; i < n; ++i) count += p[i] == '\n';
    return count;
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

// A failure inside the text being converted: where it is, in bytes from the start of that text.
struct LocalFailure {
    std::size_t offset;
    char32_t codePoint;
    Kind kind;
};

} // namespace

struct Windows1252Encoder::State {
    std::unique_ptr<UConverter, ConverterCloser> converter;
    std::optional<Windows1252Error> failure;
    // The position of the next byte in the whole text: its offset, line, and column (code points
    // since the last line feed).
    std::size_t offset = 0;
    std::size_t line = 1;
    std::size_t column = 1;
    std::string carry; // the start of a character the last piece did not finish
    std::string joined;
    std::unique_ptr<char[]> out;
    std::size_t outCapacity = 0;
    std::vector<UChar> units;

    State() {
        UErrorCode status = U_ZERO_ERROR;
        // The alias resolves to ibm-5348 with U_AMBIGUOUS_ALIAS_WARNING: only failures matter.
        converter.reset(ucnv_open("windows-1252", &status));
        if (U_FAILURE(status)) {
            // ICU's data always has this table; without it nothing can be stored.
            converter.reset();
            Windows1252Error error;
            error.kind = Kind::converterMissing;
            failure = error;
            return;
        }
        // No substitution character: the first unmappable character ends the conversion.
        ucnv_setFromUCallBack(converter.get(), stopOnEveryUnmappable, nullptr, nullptr, nullptr,
                              &status);
        ucnv_setFallback(converter.get(), false);
    }

    // Records the failure at `local` bytes into `text`, which starts at the current position and
    // is well-formed before that point.
    Windows1252Error fail(std::string_view text, const LocalFailure &local) {
        Windows1252Error error;
        error.kind = local.kind;
        error.codePoint = local.codePoint;
        error.byteOffset = offset + local.offset;
        const std::string_view before = text.substr(0, local.offset);
        error.line = line + countLineFeeds(before.data(), before.size());
        const std::size_t newline = before.rfind('\n');
        error.column = newline == std::string_view::npos
                           ? column + countCharacters(before)
                           : 1 + countCharacters(before.substr(newline + 1));
        failure = error;
        return error;
    }

    // Moves the position past `text`, converted without error.
    void advance(std::string_view text) {
        offset += text.size();
        const std::size_t lineFeeds = countLineFeeds(text.data(), text.size());
        if (lineFeeds == 0) {
            column += countCharacters(text);
            return;
        }
        line += lineFeeds;
        column = 1 + countCharacters(text.substr(text.rfind('\n') + 1));
    }

    // Converts a run of non-ASCII text (whole characters) through ICU, writing at `target`.
    std::optional<LocalFailure> convertRun(std::string_view run, char *&target) {
        std::size_t position = 0;
        while (position < run.size()) {
            std::size_t sliceEnd = std::min(run.size(), position + kSliceBytes);
            for (int back = 0; back < 3 && sliceEnd < run.size() && sliceEnd > position + 1 &&
                               isContinuationByte(run[sliceEnd]);
                 ++back) {
                --sliceEnd;
            }
            const std::string_view slice = run.substr(position, sliceEnd - position);
            units.resize(slice.size() + 8);
            UErrorCode status = U_ZERO_ERROR;
            int32_t unitCount = 0;
            u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &unitCount, slice.data(),
                          static_cast<int32_t>(slice.size()), &status);
            if (U_FAILURE(status)) {
                const auto [at, byte] = firstInvalidUtf8(slice);
                return LocalFailure{position + at, byte, Kind::invalidUtf8};
            }
            // One byte per code point: never more bytes than the slice has.
            char *const sliceTarget = target;
            const UChar *source = units.data();
            const UChar *const sourceLimit = units.data() + unitCount;
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter.get(), &target, sliceTarget + slice.size(), &source,
                             sourceLimit, nullptr, true, &status);
            if (U_FAILURE(status)) {
                UChar invalid[4];
                int8_t invalidLength = 4;
                UErrorCode ignored = U_ZERO_ERROR;
                ucnv_getInvalidUChars(converter.get(), invalid, &invalidLength, &ignored);
                if (U_FAILURE(ignored)) invalidLength = 0;
                UChar32 codePoint = 0;
                if (invalidLength > 0) {
                    int32_t i = 0;
                    U16_NEXT(invalid, i, invalidLength, codePoint);
                }
                const auto unitIndex = static_cast<std::size_t>(source - units.data()) -
                                       static_cast<std::size_t>(invalidLength);
                return LocalFailure{position + utf8OffsetOfUnit(slice, unitIndex),
                                    static_cast<char32_t>(codePoint), Kind::unmappableCharacter};
            }
            position = sliceEnd;
        }
        return std::nullopt;
    }

    // Converts whole characters into `out`; the count of bytes written, or where it stopped.
    Result<std::size_t, LocalFailure> convert(std::string_view text) {
        if (outCapacity < text.size()) {
            outCapacity = std::max(text.size(), outCapacity * 2);
            out = std::make_unique_for_overwrite<char[]>(outCapacity);
        }
        const char *const bytes = text.data();
        const std::size_t size = text.size();
        char *target = out.get();
        std::size_t position = 0;
        while (position < size) {
            // ASCII is the same byte in both encodings and makes up nearly all of a document:
            // copy its runs eight bytes at a time.
            std::size_t end = position;
            while (end + 8 <= size && (load8(bytes + end) & kHighBits) == 0) end += 8;
            while (end < size && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
            std::memcpy(target, bytes + position, end - position);
            target += end - position;
            position = end;

            // U+00A0 to U+00FF (accented Latin letters, the no-break space) have the same value in
            // Windows-1252; the rest of a non-ASCII run goes through the converter.
            while (position + 1 < size) {
                const auto lead = static_cast<unsigned char>(bytes[position]);
                const auto trail = static_cast<unsigned char>(bytes[position + 1]);
                const bool latin1 = (lead == 0xC2 && trail >= 0xA0 && trail <= 0xBF) ||
                                    (lead == 0xC3 && trail >= 0x80 && trail <= 0xBF);
                if (!latin1) break;
                *target++ = static_cast<char>(((lead & 0x03) << 6) | (trail & 0x3F));
                position += 2;
            }
            if (position == size || static_cast<unsigned char>(bytes[position]) < 0x80) continue;
            std::size_t runEnd = position;
            while (runEnd < size && static_cast<unsigned char>(bytes[runEnd]) >= 0x80) ++runEnd;
            if (auto failed = convertRun(text.substr(position, runEnd - position), target)) {
                failed->offset += position;
                return unexpected(*failed);
            }
            position = runEnd;
        }
        return static_cast<std::size_t>(target - out.get());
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
    if (!s.carry.empty()) {
        s.joined.assign(s.carry);
        s.joined.append(piece);
        s.carry.clear();
        text = s.joined;
    }
    const std::size_t held = incompleteTail(text);
    const std::string_view whole = text.substr(0, text.size() - held);
    const auto converted = s.convert(whole);
    if (!converted) return unexpected(s.fail(whole, converted.error()));
    s.carry.assign(text.substr(whole.size()));
    s.advance(whole);
    return std::string_view(s.out.get(), *converted);
}

Result<void, Windows1252Error> Windows1252Encoder::finish() {
    State &s = *state_;
    if (s.failure) return unexpected(*s.failure);
    if (s.carry.empty()) return {};
    // A truncated sequence at the very end, as the strict converter reports it: its first byte.
    const std::string carry = std::exchange(s.carry, std::string());
    return unexpected(s.fail(carry, LocalFailure{0, static_cast<unsigned char>(carry[0]),
                                                 Kind::invalidUtf8}));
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
    Windows1252Encoder encoder;
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size(); at += kPieceBytes) {
        const auto encoded = encoder.encode(utf8.substr(at, kPieceBytes));
        if (!encoded) return unexpected(encoded.error());
        out.append(*encoded);
    }
    if (auto finished = encoder.finish(); !finished) return unexpected(finished.error());
    return out;
}

Result<void, Windows1252Error> encodeWindows1252InPlace(std::string &text) {
    // A character never takes more bytes in Windows-1252 than in UTF-8, so the converted bytes
    // written back at `written` never overtake the piece being read.
    Windows1252Encoder encoder;
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size(); at += kPieceBytes) {
        const auto encoded = encoder.encode(std::string_view(text).substr(at, kPieceBytes));
        if (!encoded) return unexpected(encoded.error());
        std::memmove(text.data() + written, encoded->data(), encoded->size());
        written += encoded->size();
    }
    if (auto finished = encoder.finish(); !finished) return unexpected(finished.error());
    text.resize(written);
    return {};
}

} // namespace tv::qfx
