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
#include <vector>

namespace tv::qfx {

namespace {

// Converting in slices keeps the UTF-16 buffer small for documents of a million transactions.
constexpr std::size_t kSliceBytes = 1 << 16;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

using Kind = Windows1252Error::Kind;

Windows1252Error locate(std::string_view utf8, std::size_t byteOffset, char32_t codePoint,
                        Kind kind) {
    Windows1252Error error;
    error.kind = kind;
    error.codePoint = codePoint;
    error.byteOffset = byteOffset;
    const std::string_view before = utf8.substr(0, byteOffset);
    error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0
                                                                               : before.rfind('\n') + 1;
    // Everything before the offset is well-formed UTF-8: count lead bytes.
    error.column = 1 + static_cast<std::size_t>(std::count_if(
                           before.begin() + static_cast<std::ptrdiff_t>(lineStart), before.end(),
                           [](char c) { return !isContinuationByte(c); }));
    return error;
}

// The first ill-formed sequence at or after `from`, which starts at a character boundary.
Windows1252Error firstInvalidUtf8(std::string_view utf8, std::size_t from) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(utf8.data());
    const auto length = static_cast<int64_t>(utf8.size());
    int64_t i = static_cast<int64_t>(from);
    while (i < length) {
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            return locate(utf8, static_cast<std::size_t>(start), bytes[start], Kind::invalidUtf8);
        }
    }
    // Not reached for input the strict converter refused; report the end rather than nothing.
    return locate(utf8, utf8.size(), 0, Kind::invalidUtf8);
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

} // namespace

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
    std::string out(utf8);
    if (auto converted = encodeWindows1252InPlace(out); !converted) return unexpected(converted.error());
    return out;
}

Result<void, Windows1252Error> encodeWindows1252InPlace(std::string &text) {
    UErrorCode status = U_ZERO_ERROR;
    // The alias resolves to ibm-5348 with U_AMBIGUOUS_ALIAS_WARNING: only failures matter.
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("windows-1252", &status));
    if (U_FAILURE(status)) {
        // ICU's data always has this table; without it nothing can be stored.
        return unexpected(locate(text, 0, 0, Kind::converterMissing));
    }
    // No substitution character: the first unmappable character ends the conversion.
    ucnv_setFromUCallBack(converter.get(), stopOnEveryUnmappable, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setFallback(converter.get(), false);

    // ASCII is the same byte in both encodings and makes up nearly all of a document: only the
    // runs of non-ASCII bytes go through the converter. Converted text is written back at
    // `written`, never past the read position `position`, so [0, written) always holds the
    // characters before the read position, one byte each: errors are located from it.
    char *const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t position = 0;
    std::size_t written = 0;
    std::vector<UChar> units;
    std::string converted;

    const auto fail = [&](std::size_t charactersInSlice, std::size_t byteOffset, char32_t codePoint,
                          Kind kind) {
        const std::string_view before(bytes, written);
        Windows1252Error error;
        error.kind = kind;
        error.codePoint = codePoint;
        error.byteOffset = byteOffset;
        error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t newline = before.rfind('\n');
        const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
        error.column = 1 + (written - lineStart) + charactersInSlice;
        return unexpected(error);
    };
    const auto characters = [](std::string_view utf8) {
        return static_cast<std::size_t>(
            std::count_if(utf8.begin(), utf8.end(), [](char c) { return !isContinuationByte(c); }));
    };

    while (position < size) {
        // The ASCII run, eight bytes at a time.
        std::size_t end = position;
        while (end + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + end, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            end += 8;
        }
        while (end < size && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
        if (written != position) std::memmove(bytes + written, bytes + position, end - position);
        written += end - position;
        position = end;
        if (position == size) break;

        // The non-ASCII run that follows, in slices cut at character boundaries.
        std::size_t runEnd = position;
        while (runEnd < size && static_cast<unsigned char>(bytes[runEnd]) >= 0x80) ++runEnd;
        while (position < runEnd) {
            std::size_t sliceEnd = std::min(runEnd, position + kSliceBytes);
            for (int back = 0; back < 3 && sliceEnd < runEnd && sliceEnd > position + 1 &&
                               isContinuationByte(bytes[sliceEnd]);
                 ++back) {
                --sliceEnd;
            }
            const std::string_view slice(bytes + position, sliceEnd - position);
            units.resize(slice.size() + 8);
            status = U_ZERO_ERROR;
            int32_t unitCount = 0;
            u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &unitCount, slice.data(),
                          static_cast<int32_t>(slice.size()), &status);
            if (U_FAILURE(status)) {
                const Windows1252Error invalid = firstInvalidUtf8(slice, 0);
                return fail(characters(slice.substr(0, invalid.byteOffset)),
                            position + invalid.byteOffset, invalid.codePoint, Kind::invalidUtf8);
            }

            // One byte per code point: never more bytes than the slice has.
            converted.resize(slice.size());
            char *target = converted.data();
            const UChar *source = units.data();
            const UChar *const sourceLimit = units.data() + unitCount;
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter.get(), &target, converted.data() + converted.size(), &source,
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
                const std::size_t offset = utf8OffsetOfUnit(slice, unitIndex);
                return fail(characters(slice.substr(0, offset)), position + offset,
                            static_cast<char32_t>(codePoint), Kind::unmappableCharacter);
            }
            const auto length = static_cast<std::size_t>(target - converted.data());
            std::memcpy(bytes + written, converted.data(), length);
            written += length;
            position = sliceEnd;
        }
    }
    text.resize(written);
    return {};
}

} // namespace tv::qfx
