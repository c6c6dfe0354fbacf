/*
 * Holds the writer to exact output: bytes from fixture files, identifiers worked out once as
 * literals, and line positions inside the generated document. Inputs are built as transaction
 * lists, turned into identifiers or a whole document, and the document is then cut into lines that
 * are checked by index. Those indexes count from zero and assume the bank form, where the block of
 * the k-th transaction in date order opens at 41 + 8k, so a line added to or taken from the
 * document moves them in many tests at once. Larger random inputs have no literals; they are
 * compared with a plain reference computed from the same input, for several thread counts and
 * piece sizes.
 */
#include "qfx/qfx_writer.h"

#include "qfx/document_text.h"
#include "qfx/fitid_rule.h"
#include "qfx/windows1252.h"
#include "qfx_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <cstdlib>
#include <random>

namespace tv::qfx {
namespace {

using namespace tv::qfx::test;
using mapping::AccountSettings;
using mapping::AccountType;
using mapping::Transaction;
using std::chrono::sys_seconds;

// A fixed instant for the documents whose header time does not matter (a braced "{}" would be
// ambiguous between the clock and the time point overloads under clang).
const std::chrono::system_clock::time_point kEpoch{};

// Line positions of a document with n transactions, one-based as in the layout table.
std::size_t documentLineCount(std::size_t transactions) { return 50 + 8 * transactions; }

// The whole document is compared, header and line ends included, so an intended change of the
// output has to go into the fixture together with the code. The statement comes from the shared
// test support and is used by other tests too, so editing it affects them as well as this fixture.
TEST(QFXWriter, MakeDocument_Statement_MatchesGoldenFile) {
    const Statement s = goldenStatement();
    const std::string expected = readFile(COLVARO_FIXTURES "/qfx/statement.qfx");
    EXPECT_EQ(QFXWriter::makeDocument(s.settings, s.transactions, s.now), expected);
}

// The same statement on a credit card with a closing balance: the card message set, an account
// block with the account id alone (the bank id the settings still hold is not written), and the
// balance rounded to cents as of its own day.
TEST(QFXWriter, MakeDocument_CardStatementWithBalance_MatchesGoldenFile) {
    Statement s = goldenStatement();
    s.settings.accountType = AccountType::creditCard;
    s.settings.accountID = "4111111111111111";
    // The third decimal makes this an exact tie: -1015.675 lies halfway between -1015.67 and
    // -1015.68, and half to even picks -1015.68 because 8 is even. The balance day is given apart
    // from the transactions, so the as-of line cannot be taken from them by accident.
    const mapping::LedgerBalance balance{dec("-1015.675"), day(2024, 3, 4)};
    const std::string expected = readFile(COLVARO_FIXTURES "/qfx/card_statement.qfx");
    EXPECT_EQ(QFXWriter::makeDocument(s.settings, s.transactions, s.now, 1, balance), expected);
    // The same call with 2 in place of 1 must give the same bytes, so the closing balance cannot
    // depend on how the work is divided.
    EXPECT_EQ(QFXWriter::makeDocument(s.settings, s.transactions, s.now, 2, balance), expected);
}

TEST(QFXWriter, MakeDocument_Clock_IsReadOnceForServerTime) {
    struct CountingClock : base::Clock {
        // Mutable because now() is const in the interface and still has to count its calls.
        mutable int reads = 0;
        std::chrono::system_clock::time_point now() const override {
            ++reads;
            return at(2031, 12, 31, 23, 59, 59) + std::chrono::milliseconds(999);
        }
    } clock;
    // The server time drops fractions of a second.
    const std::string doc = QFXWriter::makeDocument(AccountSettings{}, {}, clock);
    // With no transactions the server time also fills the start, end and as-of lines. Reading the
    // clock once per line could let a second pass between them and give one document two different
    // times. Here 23:59:59.999 is written as 235959 and must not round up into the next year.
    EXPECT_EQ(clock.reads, 1);
    const auto lines = splitLines(doc);
    EXPECT_EQ(lines[18], "<DTSERVER>20311231235959");
}

TEST(QFXWriter, MakeDocument_ServerTime_FlooredToTheSecondBeforeTheEpochToo) {
    // One millisecond before the epoch separates flooring from truncation: floored it is 23:59:59
    // on 31 December 1969, while cutting the fraction towards zero would give 1 January 1970.
    const base::FixedClock clock(std::chrono::system_clock::time_point{} -
                                 std::chrono::milliseconds(1));
    EXPECT_EQ(splitLines(QFXWriter::makeDocument(AccountSettings{}, {}, clock))[18],
              "<DTSERVER>19691231235959");
}

TEST(QFXWriter, MakeDocument_SystemClock_HonoursSourceDateEpoch) {
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    // The clock is constructed while the variable is set and read after it is unset, so the test
    // passes only if the value is taken at construction. Unsetting it at once also keeps the fixed
    // time away from later tests in the same process. The value 1700000000 is 2023-11-14 22:13:20
    // UTC.
    const base::SystemClock clock;
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(splitLines(QFXWriter::makeDocument(AccountSettings{}, {}, clock))[18],
              "<DTSERVER>20231114221320");
}

TEST(QFXWriter, MakeFITIDs_WorkedExample_AndRepeatGetsOccurrenceOne) {
    const Transaction coffee = txn(day(2024, 3, 5), "-4.5", "Coffee", "Latte");
    const Transaction other = txn(day(2024, 3, 5), "-4.5", "Coffee", "Cappuccino");
    // The first and third entries are the same transaction, so they take occurrences 0 and 1 of
    // one key; the second differs in its memo alone and starts a count of its own. The two
    // literals serve as anchors: other tests expect the same pair for the same day, amount and
    // texts.
    const auto fitids = QFXWriter::makeFITIDs(std::vector{coffee, other, coffee});
    ASSERT_EQ(fitids.size(), 3u);
    EXPECT_EQ(fitids[0], "BA6DF6FF0487D8B86F4E");
    EXPECT_EQ(fitids[2], "7F150617A1B094C0565F") << "not adjacent, still occurrence 1";
    EXPECT_EQ(fitids[1].size(), 20u);
    EXPECT_NE(fitids[1], fitids[0]);
    // A fresh occurrence table per call: the same list gives the same identifiers.
    EXPECT_EQ(QFXWriter::makeFITIDs(std::vector{coffee, other, coffee}), fitids);
}

TEST(QFXWriter, MakeFITIDs_HashOnlyPreRenameTextsDayAndAmountValue) {
    // The new payee and memo are assigned after txn() has built the transactions, so the original
    // texts stay as they were and only the displayed ones change.
    Transaction a = txn(day(2024, 3, 5), "-4.50", "Coffee", "Latte");
    a.payee = "Renamed";
    Transaction b = txn(day(2024, 3, 5), "-45e-1", "Coffee", "Latte");
    b.memo = "Renamed memo";
    const auto fitids = QFXWriter::makeFITIDs(std::vector{a, b});
    // -4.50 and -45e-1 are both -4.5 in the key; renamed texts play no part.
    EXPECT_EQ(fitids[0], "BA6DF6FF0487D8B86F4E");
    // This is the identifier of occurrence 1, so the second transaction was recognised as a repeat
    // of the first. If the new memo or the spelling of the amount entered the key, it would start
    // at occurrence 0 under a different key and this literal could not appear.
    EXPECT_EQ(fitids[1], "7F150617A1B094C0565F");
}

TEST(QFXWriter, MakeFITIDs_RepeatsInUnsortedInput_NumberedInInputOrder) {
    const Transaction coffee = txn(day(2024, 3, 5), "-4.5", "Coffee", "Latte");
    const std::vector<Transaction> input = {
        txn(day(2024, 3, 9), "-4.5", "Coffee", "Latte"), coffee,
        txn(day(2024, 1, 1), "-4.5", "Coffee", "Latte"), coffee,
    };
    // Repeats are counted per day. The first and third entries have the same amount and texts but
    // other dates, so they do not raise the count for 5 March: entry 1 is still occurrence 0 and
    // entry 3 is occurrence 1, although the input is out of date order.
    const auto fitids = QFXWriter::makeFITIDs(input);
    EXPECT_EQ(fitids[1], "BA6DF6FF0487D8B86F4E");
    EXPECT_EQ(fitids[3], "7F150617A1B094C0565F");
}

// Repeats are found by value: an amount written with many trailing zeros (a coefficient too large
// for a machine word) or with an exponent repeats the plain one.
TEST(QFXWriter, MakeFITIDs_RepeatsOfOneValueInAnyForm) {
    const auto d = day(2024, 3, 5);
    const std::vector<Transaction> input = {
        txn(d, "-4.5", "Coffee", "Latte"), txn(d, "-4.50000000000000000000000000000", "Coffee", "Latte"),
        txn(d, "-45e-1", "Coffee", "Latte"), txn(d, "-4.5", "Coffee", "Latte2"),
        txn(d, "0", "Coffee", "Latte"),    txn(d, "0.000", "Coffee", "Latte"),
        txn(d, "123456789012345678901234567890", "Big", ""),
        txn(d, "1234567890123456789012345678900e-1", "Big", "")};
    // By value the input falls into four groups: three times -4.5 with "Latte", once with
    // "Latte2", two zeros, and two equal thirty-digit amounts, the last one written with an extra
    // zero and e-1. Each group counts from 0, so a comparison of spellings, or of amounts cut to
    // 64 bits, would number some of them wrongly.
    const auto fitids = QFXWriter::makeFITIDs(input);
    EXPECT_EQ(fitids, fitidsByTheRule(input));
    EXPECT_EQ(fitids[1], "7F150617A1B094C0565F") << "the second -4.5 of the day";
}

// The base text joins the amount and the original texts with "|": texts that split one base text
// differently repeat each other, or their keys (and identifiers) would be the same.
TEST(QFXWriter, MakeFITIDs_TextsJoiningToOneBaseTextRepeatEachOther) {
    const auto d = day(2024, 3, 5);
    // The first two rows both join to "-1|a|b|c". Counted by their separate fields each would be
    // occurrence 0 and both would get the same identifier; counted by the joined text the second
    // becomes occurrence 1.
    const std::vector<Transaction> input = {txn(d, "-1", "a|b", "c"), txn(d, "-1", "a", "b|c"),
                                            txn(d, "-1", "a|b|c", ""), txn(d, "-1", "", "a|b|c")};
    const auto fitids = QFXWriter::makeFITIDs(input);
    EXPECT_EQ(fitids, fitidsByTheRule(input));
    // Checked apart from the reference, because agreeing with the reference alone would not show
    // that the four identifiers differ from one another.
    EXPECT_EQ(std::set<std::string>(fitids.begin(), fitids.end()).size(), input.size()) << "identifiers repeat";
}

TEST(QFXWriter, MakeFITIDs_AgreeWithInputOrderReferenceOnShuffledRepeats) {
    // Nine days, and one day only: days are counted apart on several threads, and a day longer
    // than a thread's share stays with one thread.
    for (const unsigned days : {9u, 1u}) {
        // The fixed seed makes a failure repeatable within one build. C++ leaves open in which
        // order the arguments of one call are evaluated, so the random draws inside the txn() call
        // may fall differently under another compiler. Expected values must therefore be computed
        // from this very input and not written down as literals.
        std::mt19937 random(11);
        std::vector<Transaction> input;
        for (int i = 0; i < 3000; ++i) {
            const unsigned n = static_cast<unsigned>(random() % days);
            // Maps n from 0 to 8 onto the first three days of January, February and March: n = 5
            // gives 3 February. With 4 amounts, 3 payees and 2 memos a day has 24 different base
            // texts, so 3000 rows repeat each of them many times, also when they are spread over
            // nine days.
            const auto d = day(2024, 1 + n / 3, 1 + n % 3);
            input.push_back(txn(d, std::to_string(random() % 4) + ".5", "P" + std::to_string(random() % 3),
                                random() % 2 ? "" : "m"));
        }
        const auto reference = fitidsByTheRule(input);
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE(testing::Message() << days << " days, " << threads << " threads");
            EXPECT_EQ(QFXWriter::makeFITIDs(input, threads), reference);
        }
    }
}

// Shuffled days with repeats of the same base text, more than one hashing batch of them, and
// texts with multi-byte characters and characters to escape, so that a small piece limit cuts
// inside characters and escapes.
std::vector<Transaction> mixedStatement(std::size_t count) {
    static const char *const payees[] = {"Caf\xC3\xA9 & Bar", "\xE2\x82\xAC shop <online>",
                                         "Plain", "\xF0\x9F\x98\x80 smile", "A>B"};
    // The generator is seeded anew on each call, so one count gives the same statement every time.
    // The streaming test depends on this: it builds the input again for each case but keeps the
    // expected document per count.
    std::mt19937 random(7);
    std::vector<Transaction> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto d = day(2024, 1 + random() % 2, 1 + random() % 4);
        // The cast to int comes before the subtraction because the generator's results are
        // unsigned and 0 - 3 would wrap to a huge number. The amounts run from -3.25 through 0.25
        // to 3.25, so debits and credits both occur.
        const std::string amount = std::to_string(static_cast<int>(random() % 7) - 3) + ".25";
        Transaction t = txn(d, amount, payees[random() % std::size(payees)],
                            random() % 3 == 0 ? "" : "m\xC3\xBC" + std::to_string(random() % 3));
        // Every fifth transaction shows a payee other than its original one. A writer that took
        // identifiers from the displayed payee would disagree with the reference, and the
        // three-byte dash adds another character that a small piece limit can cut.
        if (i % 5 == 0) t.payee = "Renamed \xE2\x80\x94 " + t.payee;
        out.push_back(std::move(t));
    }
    return out;
}

// The pointers refer to the caller's elements, so the vector must outlive them and must not grow
// or be reordered while they are in use. The loop variable has to be a reference; with a copy
// every pointer would hold the address of a local that is gone.
std::vector<const Transaction *> pointersTo(const std::vector<Transaction> &transactions) {
    std::vector<const Transaction *> out;
    for (const Transaction &t : transactions) out.push_back(&t);
    return out;
}

// There are only 1,120 combinations of day, amount and original texts for 20,000 rows, so repeats
// are spread over the whole input and a count restarted at a batch border would show up as a wrong
// identifier.
TEST(QFXWriter, MakeFITIDs_SameForAnyThreadCount_AcrossBatches) {
    const std::vector<Transaction> input = mixedStatement(20'000);
    const auto reference = fitidsByTheRule(input);
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(QFXWriter::makeFITIDs(input, threads), reference);
    }
}

// A batch of whole days counts its repeats itself; a day longer than a batch (by count, or by
// bytes with long payees) is cut into several, whose counts must run on across the cuts. Short
// days around them, repeats everywhere, in date order so that the document lists the
// transactions in input order.
TEST(QFXWriter, MakeFITIDs_DaysLongerThanABatch_CountOnAcrossTheirBatches) {
    std::mt19937 random(5);
    std::vector<Transaction> input;
    // Each day draws from 3 amounts, 4 payees and 2 memos, which is 24 base texts, so the day of
    // 20,000 rows counts each one into the hundreds. The payee length sets the bytes: 700 rows of
    // about 3,000 bytes come to some 2 MB although the row count is small.
    const auto add = [&](unsigned dayOfMonth, std::size_t count, std::size_t payeeBytes) {
        for (std::size_t i = 0; i < count; ++i)
            input.push_back(txn(day(2024, 5, dayOfMonth), std::to_string(random() % 3) + ".5",
                                std::string(payeeBytes, 'p') + std::to_string(random() % 4),
                                random() % 2 ? "" : "m"));
    };
    add(1, 300, 4);
    add(2, 20'000, 4);   // more transactions than a batch holds
    add(3, 10, 4);
    add(4, 700, 3'000);  // more bytes than a batch holds
    add(5, 9'000, 4);
    add(6, 1, 4);
    const auto reference = fitidsByTheRule(input);
    std::vector<const Transaction *> pointers;
    for (const Transaction &t : input) pointers.push_back(&t);
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        EXPECT_EQ(QFXWriter::makeFITIDs(input, threads), reference);
        // The identifiers are also read back from a written document, since writing could number
        // the transactions in another way than makeFITIDs does. The tag "<FITID>" is seven
        // characters long, and the rest of the line is the identifier.
        const std::string document =
            QFXWriter::makeDocumentByReference(goldenStatement().settings, pointers, kEpoch, threads);
        std::vector<std::string> written;
        for (const std::string &line : splitLines(document))
            if (line.starts_with("<FITID>")) written.push_back(line.substr(7));
        EXPECT_EQ(written, reference);
    }
}

TEST(QFXWriter, StreamDocument_PiecesJoinToMakeDocument_ForAnyThreadsAndPieceSize) {
    const AccountSettings settings = goldenStatement().settings;
    struct Case {
        std::size_t transactions;
        std::size_t pieceBytes;
    };
    // Limits below 4 are smaller than the longest UTF-8 character, and small odd sizes make the
    // borders fall at shifting places inside characters and escapes. The last limit is larger than
    // the whole document, which must then arrive as one piece.
    const Case cases[] = {
        {300, 1}, {300, 2}, {300, 3}, {300, 5}, {300, 7}, {300, 64},
        {20'000, 4093}, {20'000, std::size_t{1} << 20}, {20'000, std::size_t{1} << 30},
    };
    std::map<std::size_t, std::string> expected;
    for (const Case &c : cases) {
        const auto input = mixedStatement(c.transactions);
        // Built once per transaction count and reused for each piece size and thread count, so all
        // variants are measured against the same single string.
        if (!expected.count(c.transactions))
            expected[c.transactions] = QFXWriter::makeDocument(settings, input, kEpoch);
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE(testing::Message() << c.transactions << " transactions, pieces of "
                                            << c.pieceBytes << ", " << threads << " threads");
            EXPECT_EQ(QFXWriter::makeDocumentByReference(settings, pointersTo(input), kEpoch, threads),
                      expected[c.transactions]);
            std::string joined;
            std::size_t pieces = 0;
            // The sink gathers its findings in flags, which are checked after the writing; with a
            // limit of one byte it runs many thousands of times, and an expectation inside it
            // could report one mistake as often.
            bool allWithinLimit = true;
            bool allStartCharacters = true;
            const bool complete = QFXWriter::streamDocumentByReference(
                settings, pointersTo(input), kEpoch,
                [&](std::string_view piece) {
                    ++pieces;
                    // Only a character longer than the limit may exceed it.
                    allWithinLimit = allWithinLimit && (piece.size() <= std::max<std::size_t>(c.pieceBytes, 4));
                    // A UTF-8 continuation byte has 10 as its top two bits, so masking with 0xC0
                    // gives 0x80. For "é", stored as C3 A9, a piece beginning with A9 would be
                    // caught: A9 & C0 is 80. The test for an empty piece must come first, as
                    // front() needs at least one byte.
                    allStartCharacters = allStartCharacters && !piece.empty() &&
                                         (static_cast<unsigned char>(piece.front()) & 0xC0) != 0x80;
                    joined.append(piece);
                    return true;
                },
                StreamOptions{c.pieceBytes, threads});
            EXPECT_TRUE(complete);
            EXPECT_TRUE(allWithinLimit);
            EXPECT_TRUE(allStartCharacters) << "a piece boundary split a character";
            if (c.pieceBytes >= joined.size()) {
                EXPECT_EQ(pieces, 1u);
            }
            EXPECT_EQ(joined, expected[c.transactions]);
        }
    }
}

// The export of mapped rows that are all transactions reads them where they are; a list with an
// error row cannot be made.
TEST(QFXWriter, StreamDocument_FromMappedRows_IsTheSameDocument) {
    const AccountSettings settings = goldenStatement().settings;
    for (const std::size_t count : {0u, 300u, 20'000u}) {
        const auto input = mixedStatement(count);
        std::vector<mapping::MappedRow> rows;
        for (std::size_t i = 0; i < input.size(); ++i) rows.push_back({base::Uuid::random(), i, input[i]});
        // The list refers to the transactions inside rows, so rows must stay alive and unchanged
        // until the document is written. Zero rows still give a usable list and not an empty
        // optional.
        const auto list = mapping::RowTransactions::of(rows);
        ASSERT_TRUE(list.has_value());
        for (const unsigned threads : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << count << " transactions, " << threads << " threads");
            std::string joined;
            ASSERT_TRUE(QFXWriter::streamDocumentByReference(
                settings, *list, kEpoch, [&](std::string_view piece) { return joined.append(piece), true; },
                StreamOptions{std::size_t{1} << 16, threads}));
            // Compared as a plain bool, so that a mismatch reports the short message and does not
            // print two documents of several megabytes.
            EXPECT_TRUE(joined == QFXWriter::makeDocument(settings, input, kEpoch)) << "the documents differ";
        }
    }
    // The first row is a valid transaction and only the second is an error: one error row is
    // enough to refuse the whole list, so a document missing some rows is not produced unnoticed.
    std::vector<mapping::MappedRow> rows{{base::Uuid::random(), 0, mixedStatement(1).front()},
                                         {base::Uuid::random(), 1, mapping::RowError{"Invalid date"}}};
    EXPECT_FALSE(mapping::RowTransactions::of(rows).has_value());
}

TEST(QFXWriter, StreamDocument_HugeTexts_ArriveInPartsWithoutCutCharacters) {
    // Payees far longer than the writer's buffer, of two- to four-byte characters and escapes;
    // with a small limit they are copied in parts, with a limit beyond the buffer the buffer
    // fills before the limit is reached.
    struct Case {
        std::size_t pieceBytes;
        std::size_t textBytes;
    };
    const Case cases[] = {{3, 300'000}, {5000, 300'000}, {std::size_t{1} << 30, 18'000'000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pieceBytes);
        const std::size_t pieceBytes = c.pieceBytes;
        std::string huge;
        while (huge.size() < c.textBytes) huge += "\xC3\xA9&\xE2\x82\xAC\xF0\x9F\x98\x80<x";
        // The repeated unit is 12 bytes long (2 for é, 1 for &, 3 for €, 4 for the emoji, 1 each
        // for < and x). Since 100,008 is 12 times 8,334, the shortened memo ends between two
        // units; a length that is not such a multiple could cut a character in the input itself
        // and make the boundary check fail for the wrong reason.
        const std::vector<Transaction> input = {
            txn(day(2024, 2, 1), "-1", huge, "memo"),
            txn(day(2024, 2, 2), "2", "short", huge.substr(0, 100'008))};
        const std::string expected = QFXWriter::makeDocument(AccountSettings{}, input, kEpoch);
        std::string joined;
        bool allStartCharacters = true;
        bool allWithinLimit = true;
        ASSERT_TRUE(QFXWriter::streamDocumentByReference(
            AccountSettings{}, pointersTo(input), kEpoch,
            [&](std::string_view piece) {
                allStartCharacters = allStartCharacters && !piece.empty() &&
                                     (static_cast<unsigned char>(piece.front()) & 0xC0) != 0x80;
                allWithinLimit = allWithinLimit && piece.size() <= std::max<std::size_t>(pieceBytes, 4);
                joined.append(piece);
                return true;
            },
            StreamOptions{pieceBytes, 1}));
        EXPECT_TRUE(allStartCharacters);
        EXPECT_TRUE(allWithinLimit);
        EXPECT_TRUE(joined == expected);
    }
}

TEST(QFXWriter, StreamDocument_SinkThatStops_EndsTheWriting) {
    const auto input = mixedStatement(30'000);
    std::size_t calls = 0;
    std::size_t received = 0;
    const bool complete = QFXWriter::streamDocumentByReference(
        AccountSettings{}, pointersTo(input), kEpoch,
        [&](std::string_view piece) {
            ++calls;
            received += piece.size();
            // Returning false asks the writer to stop. The first call returns true and the second
            // false, so exactly two pieces of at most 1000 bytes may arrive, even with a second
            // thread that may already have prepared more. The return value then tells the caller
            // that the document is incomplete.
            return calls < 2;
        },
        StreamOptions{1000, 2});
    EXPECT_FALSE(complete);
    EXPECT_EQ(calls, 2u);
    EXPECT_LE(received, 2000u);
}

TEST(QFXWriter, FormatDateTime_Cases) {
    struct Case {
        sys_seconds instant;
        std::string expected;
    };
    using std::chrono::hours;
    using std::chrono::minutes;
    using std::chrono::seconds;
    // The instants are in whole seconds because a clock counting nanoseconds in 64 bits reaches
    // only about 292 years either side of 1970. The year is padded to at least four digits but
    // never cut, so year 10000 makes the text one digit longer. The last case is given as a day
    // count because its year, 5477784, is far beyond what std::chrono::year can hold.
    const Case cases[] = {
        {sys_seconds{}, "19700101000000"},
        {day(2024, 3, 5), "20240305000000"},
        {day(2024, 2, 29) + hours(23) + minutes(59) + seconds(59), "20240229235959"},
        {sys_seconds{} - seconds(1), "19691231235959"},
        {day(1900, 3, 1), "19000301000000"},
        {day(2000, 2, 29), "20000229000000"},
        // Proleptic Gregorian: no Julian dates before October 1582.
        {day(1582, 10, 4), "15821004000000"},
        {day(1200, 6, 15), "12000615000000"},
        {day(1, 1, 1), "00010101000000"},
        // Year of the era, as the pattern letter "y" writes it: 1 BC is year 1.
        {day(0, 12, 31), "00011231000000"},
        {day(-99, 7, 4), "01000704000000"},
        {day(9999, 12, 31) + hours(23), "99991231230000"},
        {day(10000, 1, 1), "100000101000000"},
        {mapping::Day(std::chrono::days(2'000'000'000)), "54777840106000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(QFXWriter::formatDateTime(c.instant), c.expected);
    }
}

TEST(QFXWriter, FormatDateTime_AgreesWithChronoCalendarOverItsRange) {
    std::mt19937 random(42);
    // The limit keeps the years inside the range of std::chrono::year, which ends at 32767; the
    // calendar used for the expected value would not be valid beyond it.
    std::uniform_int_distribution<int> days(-11'000'000, 11'000'000); // about +-30,000 years
    for (int i = 0; i < 200'000; ++i) {
        const mapping::Day d{std::chrono::days(days(random))};
        const std::chrono::year_month_day ymd(d);
        const int y = static_cast<int>(ymd.year());
        // There is no year 0 in the era count: chrono year 0 is 1 BC and gives 1, and chrono year
        // -99 is 100 BC and gives 100.
        const int yearOfEra = y > 0 ? y : 1 - y;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%04d%02u%02u000000", yearOfEra,
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        ASSERT_EQ(QFXWriter::formatDateTime(d), expected);
    }
}

TEST(QFXWriter, FormatAmount_Cases) {
    struct Case {
        std::string_view amount;
        std::string_view expected;
    };
    // A tie looks at the last digit kept: in 9.995 that is 9, which is odd, so it rounds up and
    // the carry runs through to 10.00, making the number longer. A zero loses its sign however it
    // is written, while a negative amount that merely rounds to zero keeps it. The cases with
    // exponent -999999999 would need about a billion characters if the value were first written
    // out in plain digits.
    const Case cases[] = {
        {"12.5", "12.50"},
        {"-1234.567", "-1234.57"},
        {"0", "0.00"},
        {"-0", "0.00"},
        {"0.00", "0.00"},
        {"-0.000", "0.00"},
        {"-0.5", "-0.50"},
        {"1000000", "1000000.00"},
        {"1e6", "1000000.00"},
        {"0.125", "0.12"},  // half to even: down to the even digit
        {"0.135", "0.14"},  // half to even: up to the even digit
        {"0.1250001", "0.13"},
        {"-2.675", "-2.68"},
        {"9.995", "10.00"},
        {"-99.999", "-100.00"},
        {"0.004", "0.00"},
        {"-0.004", "-0.00"}, // a negative amount rounding to zero keeps its sign
        {"007.5", "7.50"},
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567890.00"},
        {"-9999999999999999999999999999999999999999.995",
         "-10000000000000000000000000000000000000000.00"},
        {"1e-999999999", "0.00"},
        {"-1e-999999999", "-0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(QFXWriter::formatAmount(dec(c.amount)), c.expected);
    }
    const std::string huge = QFXWriter::formatAmount(dec("1e5000"));
    // The digit 1 and 5000 zeros make 5001 characters, and ".00" adds three.
    EXPECT_EQ(huge.size(), 5004u);
    EXPECT_EQ(huge.substr(0, 3), "100");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
}

TEST(QFXWriter, FormatAmount_DigitRoundingAgreesWithICU) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> exponents(-24, 6);
    std::uniform_int_distribution<int> shapes(0, 5);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 100'000; ++i) {
        std::string coefficient;
        // Each shape aims at one rounding path. A coefficient ending in 5 is half a cent at
        // exponent -3: 125e-3 is 0.125. The ending 50000 gives the same tie with zeros behind it:
        // 1250000e-7 is 0.125 again. Shifting right by one keeps the value within a signed 64-bit
        // integer. Shapes 4 and 5 share the default branch, so about a third of the numbers are of
        // random length, up to 45 digits.
        switch (shapes(random)) {
        case 0: coefficient = std::to_string(random() % 1000); break;                // cents
        case 1: coefficient = std::to_string(random() % 100000) + "5"; break;         // halves
        case 2: coefficient = std::to_string(random() >> 1); break;
        case 3: coefficient = std::to_string(random() % 100) + "50000"; break;       // exact ties
        default: {
            const int length = 1 + static_cast<int>(random() % 45); // beyond 64 bits
            for (int k = 0; k < length; ++k) coefficient += static_cast<char>('0' + digit(random));
        }
        }
        if (random() % 2) coefficient.insert(0, "-");
        const std::string text = coefficient + "e" + std::to_string(exponents(random));
        const base::Decimal value = dec(text);
        ASSERT_EQ(QFXWriter::formatAmount(value), detail::formatAmountWithICU(value)) << text;
        // The route through the plain digit string is compared with ICU as well, so the two ways
        // of formatting an amount cannot drift apart.
        ASSERT_EQ(detail::formatPlainAmount(value.toPlainString()),
                  detail::formatAmountWithICU(value))
            << text;
    }
}

TEST(QFXWriter, Escape_ReplacesAmpersandThenAngleBracketsOnly) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // The ampersand has to be replaced before the brackets, or in the same pass: replaced
    // afterwards, the "&" of a fresh "&lt;" would be escaped again. Text that already looks
    // escaped is treated as plain text, so "&amp;" becomes "&amp;amp;". The digit strings put the
    // special character at the eighth and the ninth byte, which matters to a scan taking eight
    // bytes at a time.
    const Case cases[] = {
        {"A&B <Co>", "A&amp;B &lt;Co&gt;"},
        {"&amp;", "&amp;amp;"},
        {"&lt;", "&amp;lt;"},
        {"<<>>", "&lt;&lt;&gt;&gt;"},
        // Characters to escape after longer runs of plain text, and at their ends.
        {"0123456&", "0123456&amp;"},
        {"01234567&", "01234567&amp;"},
        {"01234567>9abcdef<", "01234567&gt;9abcdef&lt;"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9<", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9&lt;"},
        {"", ""},
        {"  padded\t\"quoted\" 'x' \xC3\xA9\n", "  padded\t\"quoted\" 'x' \xC3\xA9\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QFXWriter::escape(c.text), c.expected);
    }
}

TEST(QFXWriter, MakeDocument_NoTransactions_HasEmptyListAndServerTimeEverywhere) {
    const auto now = at(2024, 6, 30, 8, 15, 0);
    const auto lines = splitLines(QFXWriter::makeDocument(AccountSettings{}, {}, now));
    ASSERT_EQ(lines.size(), documentLineCount(0));
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[18], "<DTSERVER>20240630081500");
    EXPECT_EQ(lines[32], "<CURDEF>USD");
    EXPECT_EQ(lines[34], "<BANKID>");
    EXPECT_EQ(lines[35], "<ACCTID>");
    EXPECT_EQ(lines[36], "<ACCTTYPE>CHECKING");
    EXPECT_EQ(lines[38], "<BANKTRANLIST>");
    // With no dates to take a range from, the start, end and as-of lines fall back to the server
    // time, and the list closes directly after them at the index where a first transaction would
    // open.
    EXPECT_EQ(lines[39], "<DTSTART>20240630081500");
    EXPECT_EQ(lines[40], "<DTEND>20240630081500");
    EXPECT_EQ(lines[41], "</BANKTRANLIST>");
    EXPECT_EQ(lines[44], "<DTASOF>20240630081500");
    EXPECT_EQ(lines.back(), "</OFX>");
    // The single empty line is the one between the header and the body, already checked at index
    // 9; a stray blank line elsewhere would raise the count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 1);
}

TEST(QFXWriter, MakeDocument_SortsStablyByDate_KeepingFITIDsWithTheirTransactions) {
    const std::vector<Transaction> input = {
        txn(day(2024, 5, 3), "-1", "third"),  txn(day(2024, 5, 1), "-2", "first a"),
        txn(day(2024, 5, 2), "-3", "second"), txn(day(2024, 5, 1), "-4", "first b"),
        txn(day(2024, 5, 1), "-5", "first c"),
    };
    const auto fitids = QFXWriter::makeFITIDs(input);
    const auto lines = splitLines(QFXWriter::makeDocument(AccountSettings{}, input, kEpoch));
    ASSERT_EQ(lines.size(), documentLineCount(input.size()));
    // Positions in the input, listed in date order. The three transactions of 1 May keep their
    // input order 1, 3, 4, followed by 2 May and 3 May.
    const std::size_t order[] = {1, 3, 4, 2, 0};
    for (std::size_t k = 0; k < input.size(); ++k) {
        // Index of the line that opens the block; the identifier is four lines further down and
        // the payee five. For k = 3 the block opens at 65, so the identifier is at 69. Identifiers
        // are made in input order, hence the lookup through order[k] and not k.
        const std::size_t first = 41 + 8 * k;
        SCOPED_TRACE(input[order[k]].payee);
        EXPECT_EQ(lines[first + 4], "<FITID>" + fitids[order[k]]);
        EXPECT_EQ(lines[first + 5], "<NAME>" + input[order[k]].payee);
    }
    EXPECT_EQ(lines[39], "<DTSTART>20240501000000");
    EXPECT_EQ(lines[40], "<DTEND>20240503000000");
    // Counted from the end, because the ledger balance comes after a variable number of
    // transactions. Without a closing balance its date is that of the last transaction.
    EXPECT_EQ(lines[lines.size() - 6], "<DTASOF>20240503000000");
}

TEST(QFXWriter, MakeDocument_FirstAndLastDays_StillSortStably) {
    // The distance between the largest and the smallest day does not fit the signed type that
    // counts days. Ordering by subtraction, or by the offset from the first day, would overflow
    // here, while a direct comparison works. The two transactions on the last day also show that
    // ties keep their input order at the extreme.
    const mapping::Day far = mapping::Day::max();
    const mapping::Day before = mapping::Day::min();
    const std::vector<Transaction> input = {txn(far, "1", "far a"), txn(day(2024, 1, 1), "1", "now"),
                                            txn(before, "1", "before"), txn(far, "1", "far b")};
    const auto lines = splitLines(QFXWriter::makeDocument(AccountSettings{}, input, kEpoch));
    const std::string_view expected[] = {"before", "now", "far a", "far b"};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(lines[46 + 8 * k], "<NAME>" + std::string(expected[k]));
}

// Every account type and the statement it writes: the bank form names the type in the bank
// account block (the credit line included); the card form has its own message set and an account
// block holding only the account id. The transactions and the rest are the same in both.
TEST(QFXWriter, MakeDocument_AccountTypes_EachWritesItsStatementForm) {
    const std::vector<std::string> bank = {"<BANKMSGSRSV1>", "<STMTTRNRS>", "<STMTRS>", "</STMTRS>",
                                           "</STMTTRNRS>", "</BANKMSGSRSV1>"};
    const std::vector<std::string> card = {"<CREDITCARDMSGSRSV1>", "<CCSTMTTRNRS>", "<CCSTMTRS>", "</CCSTMTRS>",
                                           "</CCSTMTTRNRS>", "</CREDITCARDMSGSRSV1>"};
    const auto bankBlock = [](std::string type) {
        return std::vector<std::string>{"<BANKACCTFROM>", "<BANKID>026009593", "<ACCTID>A-1", "<ACCTTYPE>" + type,
                                        "</BANKACCTFROM>"};
    };
    struct Case {
        AccountType type;
        std::vector<std::string> envelope; // message set, transaction response, statement: opened, closed
        std::vector<std::string> account;
    };
    const Case cases[] = {
        {AccountType::checking, bank, bankBlock("CHECKING")},
        {AccountType::savings, bank, bankBlock("SAVINGS")},
        {AccountType::moneyMarket, bank, bankBlock("MONEYMRKT")},
        {AccountType::creditLine, bank, bankBlock("CREDITLINE")},
        {AccountType::creditCard, card, {"<CCACCTFROM>", "<ACCTID>A-1", "</CCACCTFROM>"}},
    };
    const std::vector<Transaction> input = {txn(day(2024, 5, 1), "-2", "Shop"), txn(day(2024, 5, 2), "3", "Refund")};
    std::optional<std::vector<std::string>> transactionLines;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(mapping::toCode(c.type)));
        AccountSettings settings;
        settings.bankID = "026009593";
        settings.accountID = "A-1";
        settings.accountType = c.type;
        const auto lines = splitLines(QFXWriter::makeDocument(settings, input, kEpoch));
        // The usual line count includes a bank account block of five lines, which is replaced by
        // the size of the expected block. For two transactions that is 66 lines in the bank form
        // and 64 in the card form, whose block has three.
        ASSERT_EQ(lines.size(), documentLineCount(input.size()) - 5 + c.account.size());
        EXPECT_EQ(lines[23], c.envelope[0]);
        EXPECT_EQ(lines[24], c.envelope[1]);
        EXPECT_EQ(lines[25], "<TRNUID>0");
        EXPECT_EQ(lines[31], c.envelope[2]);
        EXPECT_EQ(lines[32], "<CURDEF>USD");
        const std::vector<std::string> account(lines.begin() + 33, lines.begin() + 33 + std::ptrdiff_t(c.account.size()));
        EXPECT_EQ(account, c.account);
        // The account block starts at index 33 in both forms, but the transaction list follows at
        // 38 after a bank block and at 36 after a card block, so its place is computed from the
        // block's size.
        const auto list = lines.begin() + 33 + std::ptrdiff_t(c.account.size());
        EXPECT_EQ(*list, "<BANKTRANLIST>");
        const std::vector<std::string> tail(lines.end() - 4, lines.end());
        EXPECT_EQ(tail, (std::vector<std::string>{c.envelope[3], c.envelope[4], c.envelope[5], "</OFX>"}));
        // From the transaction list to the ledger balance, the forms agree line for line.
        const std::vector<std::string> body(list, lines.end() - 4);
        // The first case stores its lines and the later ones are compared with them, so the
        // checking account acts as the reference for the other types.
        if (!transactionLines) transactionLines = body;
        EXPECT_EQ(body, *transactionLines);
    }
}

// A closing balance replaces the 0.00 ledger balance and is as of its own day, which need not be
// the statement's last; without transactions too.
TEST(QFXWriter, MakeDocument_LedgerBalance_AmountAndDayOfTheClosingBalance) {
    struct Case {
        std::vector<Transaction> transactions;
        std::optional<mapping::LedgerBalance> balance;
        std::string_view amount;
        std::string_view asOf;
    };
    const std::vector<Transaction> two = {txn(day(2024, 5, 1), "-2", "a"), txn(day(2024, 5, 9), "3", "b")};
    // The balance is rounded like a transaction amount, sign included, so -0.004 gives -0.00.
    // Without a closing balance the day is that of the last transaction, and with no transactions
    // either it is the server time, here the epoch.
    const Case cases[] = {
        {two, std::nullopt, "0.00", "20240509000000"},
        {two, mapping::LedgerBalance{dec("1234.5"), day(2024, 5, 9)}, "1234.50", "20240509000000"},
        {two, mapping::LedgerBalance{dec("-0.004"), day(2024, 5, 1)}, "-0.00", "20240501000000"},
        {two, mapping::LedgerBalance{dec("0"), day(2024, 5, 1)}, "0.00", "20240501000000"},
        {{}, mapping::LedgerBalance{dec("-99.999"), day(2023, 12, 31)}, "-100.00", "20231231000000"},
        {{}, std::nullopt, "0.00", "19700101000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + std::string(c.asOf));
        const auto lines = splitLines(QFXWriter::makeDocument(AccountSettings{}, c.transactions, kEpoch, 1, c.balance));
        // Stops the test before the subtractions below, which on an unsigned size would wrap to a
        // huge index if the document were too short.
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[lines.size() - 8], "<LEDGERBAL>");
        EXPECT_EQ(lines[lines.size() - 7], "<BALAMT>" + std::string(c.amount));
        EXPECT_EQ(lines[lines.size() - 6], "<DTASOF>" + std::string(c.asOf));
        EXPECT_EQ(lines[lines.size() - 5], "</LEDGERBAL>");
    }
}

TEST(QFXWriter, MakeDocument_TypeAndAmountLines) {
    const std::vector<Transaction> input = {
        txn(day(2024, 1, 1), "0", "zero"),         txn(day(2024, 1, 2), "-0.00", "minus zero"),
        txn(day(2024, 1, 3), "-0.5", "half"),      txn(day(2024, 1, 4), "1000000", "million"),
        txn(day(2024, 1, 5), "-0.001", "dust"),
    };
    const auto lines = splitLines(QFXWriter::makeDocument(AccountSettings{}, input, kEpoch));
    // The type follows the sign of the exact amount, not of the rounded text: -0.001 is a debit
    // although it is written as -0.00. Zero counts as a credit, also when it is given as -0.00.
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"CREDIT", "0.00"}, {"CREDIT", "0.00"}, {"DEBIT", "-0.50"},
        {"CREDIT", "1000000.00"}, {"DEBIT", "-0.00"},
    };
    for (std::size_t k = 0; k < input.size(); ++k) {
        SCOPED_TRACE(input[k].payee);
        EXPECT_EQ(lines[42 + 8 * k], "<TRNTYPE>" + std::string(expected[k].first));
        EXPECT_EQ(lines[44 + 8 * k], "<TRNAMT>" + std::string(expected[k].second));
    }
}

TEST(QFXWriter, MakeDocument_HostileTexts_WrittenAsTheyAreApartFromEscaping) {
    AccountSettings settings;
    settings.bankID = "<BANK>";
    settings.accountID = "A&B 12";
    settings.currency = "EUR";
    const std::string forty(40, '9');
    // Given out of date order: the second entry, from year 1, is written first, then 2024, then
    // the day of year 2739877. The checks below follow the written order, so the block at 41
    // belongs to the second entry.
    std::vector<Transaction> input = {
        txn(day(2024, 1, 2), forty, "Tab\there \x01\x7F end", "line one\nline two\r\n"),
        txn(day(1, 1, 1), "-" + forty + ".995", "&amp; <b>bold</b>", "emoji \xF0\x9F\x98\x80"),
        txn(mapping::Day(std::chrono::days(1'000'000'000)), "1e-30", "", ""),
    };
    const std::string doc = QFXWriter::makeDocument(settings, input, kEpoch);
    const auto lines = splitLines(doc);
    // The two line feeds inside a memo add two lines.
    ASSERT_EQ(lines.size(), documentLineCount(3) + 2);
    EXPECT_EQ(lines[32], "<CURDEF>EUR");
    // The account's texts are escaped as payees are: "<BANK>" written raw would be a tag.
    EXPECT_EQ(lines[34], "<BANKID>&lt;BANK&gt;");
    EXPECT_EQ(lines[35], "<ACCTID>A&amp;B 12");
    // Sorted: year 1, 2024, year 2739877.
    EXPECT_EQ(lines[39], "<DTSTART>00010101000000");
    EXPECT_EQ(lines[40], "<DTEND>27398770103000000");
    EXPECT_EQ(lines[42], "<TRNTYPE>DEBIT");
    // The amount -999…9.995 with forty nines is a tie that rounds up and carries through all the
    // digits, giving a 1 with forty zeros.
    EXPECT_EQ(lines[44], "<TRNAMT>-1" + std::string(40, '0') + ".00");
    EXPECT_EQ(lines[46], "<NAME>&amp;amp; &lt;b&gt;bold&lt;/b&gt;");
    EXPECT_EQ(lines[47], "<MEMO>emoji \xF0\x9F\x98\x80");
    EXPECT_EQ(lines[52], "<TRNAMT>" + forty + ".00");
    EXPECT_EQ(lines[54], "<NAME>Tab\there \x01\x7F end");
    EXPECT_EQ(lines[55], "<MEMO>line one");
    // Splitting happens at line feeds only. The memo "line one\nline two\r\n" therefore ends its
    // first line here, keeps the carriage return on the next and leaves an empty third line before
    // the closing tag. The last block moves down by two lines, which puts its amount at index 62
    // and not 60.
    EXPECT_EQ(lines[56], "line two\r");
    EXPECT_EQ(lines[57], "");
    EXPECT_EQ(lines[58], "</STMTTRN>");
    EXPECT_EQ(lines[62], "<TRNAMT>0.00");
    EXPECT_EQ(lines[64], "<NAME>");
    EXPECT_EQ(lines[65], "<MEMO>");
    EXPECT_NE(doc.back(), '\n');

    // Building succeeded; storing refuses the emoji and says where it is.
    const auto stored = encodeWindows1252(doc);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error().codePoint, U'\U0001F600');
    EXPECT_EQ(stored.error().line, 48u);
    EXPECT_EQ(stored.error().column, 13u);
}

TEST(QFXWriter, MakeDocument_GoldenStatement_StoresAsWindows1252) {
    const Statement s = goldenStatement();
    const auto stored = encodeWindows1252(QFXWriter::makeDocument(s.settings, s.transactions, s.now));
    ASSERT_TRUE(stored.has_value()) << stored.error().description();
    // Each accented letter takes two bytes in the UTF-8 document and one in the stored form: é
    // goes from C3 A9 to E9, and ü from C3 BC to FC.
    EXPECT_NE(stored->find("<NAME>Caf\xE9 M\xFCller\n"), std::string::npos);
}

} // namespace
} // namespace tv::qfx
