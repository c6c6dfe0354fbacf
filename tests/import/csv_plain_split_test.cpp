// The splitter against the splitting rules written plainly (csv::splitPlainly), on random texts
// made of the bytes that matter to it, split in order and in many small parts.
#include "import/csv_importer.h"
#include "import/csv_plain_split.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace tv::import {
namespace {

std::string randomText(std::mt19937 &random, std::string_view alphabet, std::size_t longest) {
    std::string text(random() % (longest + 1), ' ');
    for (char &c : text) c = alphabet[random() % alphabet.size()];
    return text;
}

TEST(CSVPlainSplit, RandomTexts_SplitterFollowsThePlainRules) {
    struct Case {
        char delimiter;
        std::string_view alphabet;
    };
    const Case cases[] = {
        {',', "ab,;\"\n\r \xC3\xA9"},
        {';', "a;,\"\"\n\r"},
        {'\t', "x\t\"\n\r,"},
        {'"', "a\"\n\r,"},
    };
    std::mt19937 random(30);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "delimiter " << static_cast<int>(c.delimiter));
        for (int i = 0; i < 1500; ++i) {
            // Some long enough for the 64-byte blocks and the in-place moves of 16 bytes.
            const std::string text = randomText(random, c.alphabet, i % 10 == 0 ? 400 : 90);
            const auto expected = csv::splitPlainly(text, c.delimiter);
            ASSERT_EQ(CSVImporter::parseRows(text, c.delimiter).toVectors(), expected) << text;
            CSVImportThreads threads;
            threads.workers = 3;
            threads.minPartBytes = 1 + random() % 40;
            threads.syncWindowBytes = 1 + random() % 100;
            ASSERT_EQ(CSVImporter::parseRows(text, c.delimiter, {}, threads).toVectors(), expected) << text;
        }
    }
}

} // namespace
} // namespace tv::import
