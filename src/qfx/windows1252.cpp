#include "qfx/windows1252.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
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
    UErrorCode status = U_ZERO_ERROR;
    // The alias resolves to ibm-5348 with U_AMBIGUOUS_ALIAS_WARNING: only failures matter.
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("windows-1252", &status));
    if (U_FAILURE(status)) {
        // ICU's data always has this table; without it nothing can be stored.
        return unexpected(locate(utf8, 0, 0, Kind::converterMissing));
    }
    // No substitution character: the first unmappable character ends the conversion.
    ucnv_setFromUCallBack(converter.get(), stopOnEveryUnmappable, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setFallback(converter.get(), false);

    // One byte per code point: never more bytes than the UTF-8 input has.
    std::string out(utf8.size(), '\0');
    char *target = out.data();
    char *const targetLimit = out.data() + out.size();
    std::vector<UChar> units(kSliceBytes + 8);

    std::size_t position = 0;
    while (position < utf8.size()) {
        std::size_t end = std::min(utf8.size(), position + kSliceBytes);
        // Cut at a character boundary (at most three continuation bytes back).
        for (int back = 0; back < 3 && end < utf8.size() && end > position + 1 &&
                           isContinuationByte(utf8[end]);
             ++back) {
            --end;
        }
        const std::string_view slice = utf8.substr(position, end - position);

        status = U_ZERO_ERROR;
        int32_t unitCount = 0;
        u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &unitCount, slice.data(),
                      static_cast<int32_t>(slice.size()), &status);
        if (U_FAILURE(status)) return unexpected(firstInvalidUtf8(utf8, position));

        const UChar *source = units.data();
        const UChar *const sourceLimit = units.data() + unitCount;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.get(), &target, targetLimit, &source, sourceLimit, nullptr,
                         end == utf8.size(), &status);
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
            const auto unitIndex =
                static_cast<std::size_t>(source - units.data()) - static_cast<std::size_t>(invalidLength);
            return unexpected(locate(utf8, position + utf8OffsetOfUnit(slice, unitIndex),
                                     static_cast<char32_t>(codePoint), Kind::unmappableCharacter));
        }
        position = end;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

} // namespace tv::qfx
