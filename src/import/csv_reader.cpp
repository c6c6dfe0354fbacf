#include "import/csv_reader.h"

#include "base/huge_pages.h"
#include "import/csv_splitter.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::import {

namespace csv {

namespace {

// Strict UTF-8 (Unicode table 3-7: no overlongs, no surrogates, nothing above U+10FFFF, no
// truncated sequence): the length of the longest prefix made of whole, valid characters. Runs of
// ASCII are skipped 16 bytes at a time: bank exports are mostly ASCII.
std::size_t validUtf8Prefix(std::string_view text) {
    const auto *const begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *p = begin;
    const auto *end = p + text.size();
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    while (p < end) {
        while (end - p >= 16) {
            std::uint64_t a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + 8, 8);
            if ((a | b) & high) break;
            p += 16;
        }
        if (p == end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t length;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            break;
        }
        if (static_cast<std::size_t>(end - p) < length) break;
        if (p[1] < lo || p[1] > hi) break;
        bool whole = true;
        for (std::size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80) whole = false;
        if (!whole) break;
        p += length;
    }
    return static_cast<std::size_t>(p - begin);
}

bool isStrictUtf8(std::string_view text) { return validUtf8Prefix(text) == text.size(); }

// Checks a text for strict UTF-8 as it arrives in pieces, so that each piece is checked while it
// is still in the cache.
class Utf8Checker {
public:
    // All bytes so far are [0, size) of text.
    void advance(std::string_view text) {
        if (!valid_) return;
        checked_ += validUtf8Prefix(text.substr(checked_));
        // What stopped the check is either a character cut at the end (at most three bytes,
        // completed by the next piece) or a fault.
        if (text.size() - checked_ >= 4) valid_ = false;
    }
    bool validWhole(std::string_view text) {
        advance(text);
        return valid_ && checked_ == text.size();
    }

    // The bytes [checked(), to) are known to be strict UTF-8 (checked elsewhere) and start and
    // end at character boundaries.
    void acceptValid(std::size_t to) { checked_ = to; }
    std::size_t checked() const { return checked_; }
    bool valid() const { return valid_; }

private:
    std::size_t checked_ = 0;
    bool valid_ = true;
};

// A single-byte code page as UTF-8 for each byte value, taken from ICU once. A byte ICU cannot
// map makes the whole decoding attempt fail.
struct ByteTable {
    bool available = false;
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> length{}; // 0: the byte has no mapping
};

std::size_t appendUtf8(char *out, std::uint32_t cp) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

ByteTable loadByteTable(const char *converterName) {
    ByteTable table;
    UErrorCode status = U_ZERO_ERROR;
    // "windows-1252" is an ambiguous alias in ICU and always answers a warning: only a failure counts.
    UConverter *converter = ucnv_open(converterName, &status);
    if (U_FAILURE(status) || converter == nullptr) return table;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return table;
    }
    for (unsigned value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        UChar unit[4];
        status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter);
        const int32_t count = ucnv_toUChars(converter, unit, 4, &byte, 1, &status);
        if (U_FAILURE(status) || count != 1 || (unit[0] >= 0xD800 && unit[0] <= 0xDFFF)) continue;
        table.length[value] = static_cast<std::uint8_t>(appendUtf8(table.utf8[value].data(), unit[0]));
    }
    ucnv_close(converter);
    table.available = true;
    return table;
}

const ByteTable &windows1252() {
    static const ByteTable table = loadByteTable("windows-1252");
    return table;
}

const ByteTable &latin1() {
    static const ByteTable table = loadByteTable("ISO-8859-1");
    return table;
}

std::optional<std::string> decodeSingleByte(std::string_view bytes, const ByteTable &table) {
    if (!table.available) return std::nullopt;
    std::size_t size = 0;
    for (const char b : bytes) {
        const std::size_t n = table.length[static_cast<unsigned char>(b)];
        if (n == 0) return std::nullopt;
        size += n;
    }
    // Three bytes of slack let every character be copied as a fixed four-byte block; the
    // splitter's slack is reserved here too, so that it never moves the text.
    std::string text;
    text.reserve(size + kSlackBytes);
    text.resize(size + 3);
    char *out = text.data();
    for (const char b : bytes) {
        const auto value = static_cast<unsigned char>(b);
        std::memcpy(out, table.utf8[value].data(), 4);
        out += table.length[value];
    }
    text.resize(size);
    return text;
}

} // namespace

std::size_t utf8Prefix(std::string_view text) { return validUtf8Prefix(text); }

std::string_view windows1252Character(unsigned char byte) {
    const ByteTable &table = windows1252().length[byte] != 0 ? windows1252() : latin1();
    return {table.utf8[byte].data(), table.length[byte]};
}

std::optional<FileBytes> readWholeFile(const std::filesystem::path &file) {
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) >= kMaxTextBytes) return std::nullopt;

    constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
    FileBytes result;
    std::string &bytes = result.bytes;
    const std::size_t expected = static_cast<std::size_t>(info.st_size);
    // Room for the splitter's slack, so that it never has to move the text to a larger buffer.
    bytes.reserve(expected + kSlackBytes);
    base::adviseHugePages(bytes.data(), bytes.capacity());
    Utf8Checker utf8;
    std::size_t filled = 0;
    for (;;) {
        if (filled >= expected) {
            // At the size the file had when opened: either its end, or it grew. One more read
            // tells which, into a small buffer so that the common case never regrows the text.
            char probe[64 << 10];
            const ssize_t got = ::read(fd, probe, sizeof probe);
            if (got < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (got == 0) break;
            if (filled + static_cast<std::size_t>(got) >= kMaxTextBytes) return std::nullopt;
            bytes.append(probe, static_cast<std::size_t>(got));
            filled = bytes.size();
            utf8.advance(bytes);
            continue;
        }
        const std::size_t want = std::min(kPieceBytes, expected - filled);
        bytes.resize(filled + want);
        const ssize_t got = ::read(fd, bytes.data() + filled, want);
        if (got < 0) {
            bytes.resize(filled);
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
        bytes.resize(filled);
        if (got == 0) break; // the file shrank
        utf8.advance(bytes);
    }
    result.utf8 = utf8.validWhole(bytes);
    return result;
}

} // namespace csv

namespace CSVImporter {

Result<std::string, CSVImportError> decodeText(std::string bytes) {
    // UTF-16 with its byte-order mark, as several banks write it; no UTF-8 text starts so.
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        const char *codepage = b0 == 0xFF && b1 == 0xFE ? "UTF-16LE" : b0 == 0xFE && b1 == 0xFF ? "UTF-16BE" : nullptr;
        if (codepage != nullptr) {
            if (bytes.size() - 2 > std::size_t(std::numeric_limits<std::int32_t>::max()))
                return unexpected(CSVImportError::fileNotReadable);
            const icu::UnicodeString text(bytes.data() + 2, static_cast<std::int32_t>(bytes.size() - 2), codepage);
            if (text.isBogus()) return unexpected(CSVImportError::unreadableText);
            std::string utf8;
            text.toUTF8String(utf8);
            return utf8;
        }
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, csv::kUtf8Bom) == 0) bytes.erase(0, 3);
    if (csv::isStrictUtf8(bytes)) return Result<std::string, CSVImportError>(std::move(bytes));
    if (auto text = csv::decodeSingleByte(bytes, csv::windows1252())) return std::move(*text);
    if (auto text = csv::decodeSingleByte(bytes, csv::latin1())) return std::move(*text);
    return unexpected(CSVImportError::unreadableText);
}

Result<std::string, CSVImportError> decodeTextAs(std::string_view bytes, std::string_view encoding) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(encoding);
    UConverter *converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || converter == nullptr) return unexpected(CSVImportError::unknownEncoding);
    ucnv_close(converter);
    if (bytes.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return unexpected(CSVImportError::fileNotReadable);
    icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()), name.c_str());
    if (text.isBogus()) return unexpected(CSVImportError::unreadableText);
    if (text.length() > 0 && text.charAt(0) == 0xFEFF) text.remove(0, 1); // its byte-order mark
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace CSVImporter

} // namespace tv::import
