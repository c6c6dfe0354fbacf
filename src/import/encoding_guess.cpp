/*
 * Guesses a text's encoding from a leading sample of its bytes, in two independent ways. One asks
 * ICU's detector and passes on its answer only if it clears a confidence floor and is not on a
 * list of excluded names. The other uses no library and compares how many zero bytes fall at even
 * and at odd offsets. Neither keeps state between calls, and both answer doubt with an empty
 * result.
 */
#include "import/encoding_guess.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tv::import {

namespace {

constexpr std::size_t kSampleBytes = 64 * 1024;
// The detector's confidence runs from 0 to 100; real exports in Central European and Cyrillic
// code pages score 20 to 40, Western ones read that way score lower for those encodings.
constexpr std::int32_t kMinConfidence = 20;

bool isWesternOrUnicode(std::string_view name) {
    constexpr std::array<std::string_view, 8> names{"windows-1252", "ISO-8859-1", "ISO-8859-15", "US-ASCII",
                                                    "UTF-8",        "UTF-16BE",   "UTF-16LE",    "UTF-32"};
    // Matching by prefix lets the one entry "UTF-32" cover both UTF-32BE and UTF-32LE.
    return std::any_of(names.begin(), names.end(), [&](std::string_view known) { return name.starts_with(known); });
}

struct DetectorClose {
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

} // namespace

std::string likelyOtherEncoding(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return {};
    const std::string_view sample = bytes.substr(0, kSampleBytes);
    // ICU keeps a pointer to the text instead of copying it, so the bytes must outlive the
    // detection. The sample limit keeps the size well inside 32 bits.
    ucsdet_setText(detector.get(), sample.data(), static_cast<std::int32_t>(sample.size()), &status);
    const UCharsetMatch *best = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || best == nullptr) return {};
    const char *name = ucsdet_getName(best, &status);
    const std::int32_t confidence = ucsdet_getConfidence(best, &status);
    if (U_FAILURE(status) || name == nullptr || confidence < kMinConfidence || isWesternOrUnicode(name)) return {};
    // The name is copied into the returned string before the detector, which owns the match, is
    // closed.
    return name;
}

std::optional<std::string_view> unmarkedUtf16(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, kSampleBytes);
    if (sample.size() < 4 || std::memchr(sample.data(), 0, sample.size()) == nullptr) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sample[i]); };
    if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)) return std::nullopt;
    // "AB" as 41 00 42 00 has 2 pairs, 2 odd zeros and no even ones, so it passes as
    // little-endian.
    std::size_t evenZeros = 0, oddZeros = 0;
    const std::size_t pairs = sample.size() / 2;
    for (std::size_t i = 0; i < pairs * 2; i += 2) {
        evenZeros += byte(i) == 0;
        oddZeros += byte(i + 1) == 0;
    }
    // A NUL character zeroes both bytes of its pair; a letter such as U+0100 only the low one.
    if (oddZeros * 2 >= pairs && evenZeros * 8 < oddZeros) return "UTF-16LE";
    if (evenZeros * 2 >= pairs && oddZeros * 8 < evenZeros) return "UTF-16BE";
    return std::nullopt;
}

} // namespace tv::import
