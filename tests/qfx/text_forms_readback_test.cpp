// A statement in Cyrillic, Polish, an emoji and Windows-1252 accents, written in each text form:
// the documents match golden files written from the rules, and two independent OFX readers
// (libofx's ofxdump and python3-ofxparse) read every name of them back.
#include "qfx/qfx_writer.h"
#include "qfx/windows1252.h"
#include "qfx_test_support.h"
#include "support/ofxdump_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tv::qfx {
namespace {

using namespace tv::qfx::test;
using mapping::QFXTarget;
using mapping::QFXText;

// A fixed instant, 2024-04-01 12:34:56 UTC. The golden files are compared byte for byte, so the
// time given to the writer must not come from the clock.
const std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days(std::chrono::year(2024) / 4 / 1) + std::chrono::hours(12) + std::chrono::minutes(34) +
    std::chrono::seconds(56);

// The institution name and id set here are the ones expectNamesReadBack looks for in both readers'
// results, so change them together. The INTU.BID setting is left alone for the tests to fill in.
mapping::AccountSettings settings() {
    mapping::AccountSettings s;
    s.bankID = "121000248";
    s.accountID = "000123456789";
    s.fiOrg = "Example Bank";
    s.fiId = "10898";
    return s;
}

// The order of the rows matters: kLatinNames pairs with them by index, and the Windows-1252 test
// picks the row at index 2. The last payee is 41 characters long, and its latin name is expected
// cut to 32, ending in "Kantselyar".
std::vector<mapping::Transaction> statement() {
    return {txn(day(2024, 3, 1), "-12.5", "Покупка в магазине Пятёрочка", "Карта *1234"),
            txn(day(2024, 3, 2), "-8.99", "Zakup Łódź", "Żabka sklep"),
            txn(day(2024, 3, 3), "25", "Café Été", "Crème brûlée & co"),
            txn(day(2024, 3, 4), "-3", "Coffee \U0001F600", ""),
            txn(day(2024, 3, 5), "-100", "ООО Ромашка Поставка Канцелярских Товаров", "Счёт 17")};
}

// The names as the latin text form under the quicken target writes them.
const std::vector<std::string> kLatinNames{"Pokupka v magazine Pyatërochka", "Zakup Lódz", "Café Été", "Coffee ?",
                                           "OOO Romashka Postavka Kantselyar"};

// The stream is a temporary, so the file is flushed and closed at the end of that statement,
// before another process opens it. Binary mode keeps the bytes as they were compared with the
// golden file.
std::filesystem::path stored(const std::string &bytes, const std::string &name) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qfx_text_forms";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".qfx");
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

nlohmann::json readWithOfxparse(const std::filesystem::path &file) {
    // Standard error joins standard output so that a failure message can show the script's own
    // complaint. Anything printed there also ends up in the text parsed as JSON.
    const std::string command = "/usr/bin/python3 '" COLVARO_FIXTURES "/../support/ofxparse_read.py' '" +
                                file.string() + "' 2>&1";
    FILE *pipe = ::popen(command.c_str(), "r");
    // The empty result is a JSON null, which the caller's is_object check turns into a test
    // failure.
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    // A fatal assertion returns without a value and would not compile in a function that returns
    // one, so this one lets the function go on.
    EXPECT_EQ(status, 0) << "python3-ofxparse could not read the file (is the package installed?): " << out;
    // With exceptions turned off, malformed output gives a discarded value, which is not an object
    // and fails in the caller.
    return nlohmann::json::parse(out, nullptr, false);
}

// Expects the names in UTF-8 and in statement order. A fatal assertion here leaves only this
// function, not the test that called it.
void expectNamesReadBack(const std::filesystem::path &file, const std::vector<std::string> &names) {
    const ::tv::test::OfxDump dump = ::tv::test::runOfxdump(file, file.string() + ".err");
    EXPECT_EQ(dump.exitCode, 0) << dump.messages;
    EXPECT_EQ(dump.output.find("ERROR"), std::string::npos) << dump.output;
    EXPECT_EQ(dump.messages.find("ERROR"), std::string::npos) << dump.messages;
    // The sizes must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(dump.transactions.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(dump.transactions[i].name, names[i]) << "ofxdump";

    const nlohmann::json parsed = readWithOfxparse(file);
    // The lookups below need an object: operator[] with a key throws on other JSON types.
    ASSERT_TRUE(parsed.is_object()) << parsed;
    EXPECT_EQ(parsed["organization"], "Example Bank");
    EXPECT_EQ(parsed["fid"], "10898");
    ASSERT_EQ(parsed["transactions"].size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(parsed["transactions"][i]["payee"], names[i]) << "ofxparse";
}

TEST(QFXTextForms, Utf8_MatchesGoldenFileAndReadsBackWhole) {
    const auto transactions = statement();
    const std::string document =
        QFXWriter::makeDocument(settings(), transactions, kNow, 1, std::nullopt, {QFXText::utf8, QFXTarget::generic});
    EXPECT_EQ(document, readFile(COLVARO_FIXTURES "/qfx/text_utf8.qfx"));
    std::vector<std::string> names;
    // The whole payees are expected back, including the one the latin form cuts.
    for (const auto &t : transactions) names.emplace_back(t.payee);
    expectNamesReadBack(stored(document, "utf8"), names);
}

TEST(QFXTextForms, LatinForQuicken_MatchesGoldenFileAndReadsBack) {
    mapping::AccountSettings s = settings();
    s.intuBid = "10898";
    const std::string document =
        QFXWriter::makeDocument(s, statement(), kNow, 1, std::nullopt, {QFXText::latin, QFXTarget::quicken});
    const auto bytes = encodeWindows1252(document);
    // This also shows that no character without a byte is left, as the emoji has become "?". The
    // message is evaluated only on failure, so error() is not called on a result that holds bytes.
    ASSERT_TRUE(bytes.has_value()) << bytes.error().description();
    EXPECT_EQ(*bytes, readFile(COLVARO_FIXTURES "/qfx/text_latin.qfx"));
    // The file holds Windows-1252 bytes and the expected names are UTF-8, so they match only if
    // each reader decodes the accents: ë is the single byte 0xEB in the file.
    expectNamesReadBack(stored(*bytes, "latin"), kLatinNames);
}

TEST(QFXTextForms, Windows1252_MatchesGoldenFile) {
    // The only row whose characters all have a Windows-1252 byte.
    const std::vector<mapping::Transaction> accents{statement()[2]};
    mapping::AccountSettings s = settings();
    // Both settings have to be empty for the institution block to be left out.
    s.fiOrg.clear();
    s.fiId.clear();
    const auto bytes = encodeWindows1252(QFXWriter::makeDocument(s, accents, kNow));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, readFile(COLVARO_FIXTURES "/qfx/text_windows1252.qfx"));
}

// The institution block is written when either of its settings is set, each text on one line and
// escaped; INTU.BID is 3000 unless set.
TEST(QFXTextForms, SignOn_InstitutionWhenSet) {
    mapping::AccountSettings s = settings();
    s.fiOrg = "A & B\nBank";
    s.fiId.clear();
    const auto lines = splitLines(QFXWriter::makeDocument(s, {}, kNow));
    const auto language = std::find(lines.begin(), lines.end(), "<LANGUAGE>ENG");
    ASSERT_NE(language, lines.end());
    // The half-open range takes the five lines after the language line. Comparing them as a whole
    // also shows that the empty id adds no line between the name and </FI>.
    EXPECT_EQ(std::vector<std::string>(language + 1, language + 6),
              (std::vector<std::string>{"<FI>", "<ORG>A &amp; B Bank", "</FI>", "<INTU.BID>3000", "</SONRS>"}));
}

// FITIDs hash the rows' own texts: no text form or target changes them.
TEST(QFXTextForms, Fitids_AreTheSameInEveryForm) {
    // Keeps the lines in document order, so comparing two results checks the number and order of
    // the ids as well as their values.
    const auto fitidLines = [](const std::string &document) {
        std::vector<std::string> out;
        for (const auto &line : splitLines(document))
            if (line.starts_with("<FITID>")) out.push_back(line);
        return out;
    };
    const auto transactions = statement();
    const auto plain = fitidLines(QFXWriter::makeDocument(settings(), transactions, kNow));
    for (const QFXText text : mapping::allQFXTexts)
        for (const QFXTarget target : mapping::allQFXTargets)
            EXPECT_EQ(fitidLines(QFXWriter::makeDocument(settings(), transactions, kNow, 1, std::nullopt, {text, target})),
                      plain);
}

} // namespace
} // namespace tv::qfx
