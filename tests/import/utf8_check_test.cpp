// The importer's UTF-8 check (16 bytes at a time over ASCII) against ICU's strict UTF-8 converter,
// on random bytes around the edges of UTF-8: a text ICU converts without error is kept as it is,
// any other is decoded from a single-byte code page (and so changes).
#include "import/csv_importer.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tv::import {
namespace {

bool icuReadsAsUtf8(const std::string &bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("UTF-8", &status), ucnv_close);
    if (U_FAILURE(status)) return false;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> out(bytes.size() + 1);
    ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
    return U_SUCCESS(status);
}

TEST(Utf8Check, RandomBytes_KeptExactlyWhenICUReadsThemAsUtf8) {
    // Lead bytes at and around every boundary of the table of well-formed sequences, continuation
    // bytes at their limits, and ASCII runs long enough for the 16-byte steps.
    const std::vector<std::string> pieces = {
        "a", "0123456789abcdef", "\x7F", "\x80", "\x8F", "\x90", "\x9F", "\xA0", "\xBF", "\xC0", "\xC1",
        "\xC2", "\xDF", "\xE0", "\xE1", "\xEC", "\xED", "\xEE", "\xEF", "\xF0", "\xF1", "\xF3", "\xF4",
        "\xF5", "\xFF", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x92\xB6", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"};
    std::mt19937 random(30);
    int kept = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string bytes = "x"; // never a byte-order mark
        for (std::size_t n = random() % 12; n > 0; --n) bytes += pieces[random() % pieces.size()];
        const auto decoded = CSVImporter::decodeText(bytes);
        ASSERT_TRUE(decoded.has_value());
        const bool utf8 = icuReadsAsUtf8(bytes);
        kept += utf8;
        ASSERT_EQ(*decoded == bytes, utf8) << testing::PrintToString(bytes);
    }
    EXPECT_GT(kept, 300) << "too few valid texts to compare";
}

} // namespace
} // namespace tv::import
