// Documents the writer produces, read back by an independent OFX reader (libofx's ofxdump).
// ofxdump shows dates as midnight UTC shifted by a fixed amount, so dates are compared by day.
#include "mapping/map_rows.h"
#include "qfx/qfx_writer.h"
#include "qfx/windows1252.h"
#include "qfx_test_support.h"
#include "support/ofxdump_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tv::qfx {
namespace {

using namespace tv::qfx::test;
using mapping::AccountSettings;
using mapping::Transaction;

using ::tv::test::kOfxdump;
using ::tv::test::OfxDump;

// Builds the day as the reader prints it, with the day of the month unpadded: 2024-03-05 becomes
// "Mar 5 2024". The table is indexed by month minus one because chrono counts months from 1.
std::string expectedDay(mapping::Day day) {
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::chrono::year_month_day ymd(day);
    return std::string(months[static_cast<unsigned>(ymd.month()) - 1]) + " " +
           std::to_string(static_cast<unsigned>(ymd.day())) + " " +
           std::to_string(static_cast<int>(ymd.year()));
}

// Stores the document as Windows-1252, as a .qfx file would be, and hands the file to ofxdump.
// Text outside that character set fails the test and gives an empty OfxDump, so the caller's
// comparisons fail too. The name keeps the files of different tests apart in one directory.
OfxDump runOfxdump(const std::string &document, const std::string &name) {
    const auto stored = encodeWindows1252(document);
    EXPECT_TRUE(stored.has_value());
    if (!stored) return {};
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qfx_ofxdump";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".qfx");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before ofxdump opens it.
    std::ofstream(file, std::ios::binary) << *stored;
    // The qualification matters: a path converts to std::string here, so the bare name would call
    // this function again without end.
    return ::tv::test::runOfxdump(file, dir / (name + ".err"));
}

// Checks that ofxdump reads back what was written: account, count, and per transaction (in the
// document's sorted order) type, day, amount, FITID, payee and memo.
void expectReadBack(const AccountSettings &settings, std::vector<Transaction> transactions,
                    const std::string &name, const QFXWriter::Balance &balance = std::nullopt) {
    const std::string document =
        QFXWriter::makeDocument(settings, transactions, at(2024, 4, 1, 12, 0, 0), 1, balance);
    const auto fitids = QFXWriter::makeFITIDs(transactions);
    std::vector<std::size_t> order(transactions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return transactions[a].date < transactions[b].date;
    });

    const OfxDump dump = runOfxdump(document, name);
    EXPECT_EQ(dump.exitCode, 0) << dump.messages;
    EXPECT_FALSE(dump.hasProblems()) << dump.messages << dump.output;
    EXPECT_EQ(dump.accountNumber, settings.accountID);
    // A card statement has no bank id; libofx names its account type as we code it.
    EXPECT_EQ(dump.bankID, mapping::isCreditCard(settings.accountType) ? "" : settings.bankID);
    EXPECT_EQ(dump.accountType, std::string(mapping::toCode(settings.accountType)));
    EXPECT_EQ(dump.currency, settings.currency);
    if (balance) {
        EXPECT_EQ(dump.ledgerBalance, QFXWriter::formatAmount(balance->amount));
        EXPECT_EQ(dump.ledgerBalanceDate, expectedDay(balance->asOf));
    } else {
        EXPECT_EQ(dump.ledgerBalance, "0.00");
    }
    ASSERT_EQ(dump.transactions.size(), transactions.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Transaction &t = transactions[order[k]];
        const ::tv::test::DumpedTransaction &d = dump.transactions[k];
        SCOPED_TRACE(t.payee);
        EXPECT_EQ(d.type.substr(0, d.type.find(':')), t.amount.sign() < 0 ? "DEBIT" : "CREDIT");
        EXPECT_EQ(d.date, expectedDay(t.date));
        EXPECT_EQ(d.amount, QFXWriter::formatAmount(t.amount));
        EXPECT_EQ(d.fitid, fitids[order[k]]);
        EXPECT_EQ(d.name, t.payee);
        EXPECT_EQ(d.memo, t.memo);
    }
}

class Ofxdump : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kOfxdump)) GTEST_SKIP() << "ofxdump is not installed";
    }
};

TEST_F(Ofxdump, GoldenStatement_ReadsBackAsWritten) {
    const Statement s = goldenStatement();
    expectReadBack(s.settings, s.transactions, "golden");
}

// Every account type, each with and without a closing balance: the bank types read back as bank
// accounts of their type, the credit card as a credit-card account.
TEST_F(Ofxdump, EveryAccountType_ReadsBackAsItsKindOfAccount) {
    const Statement s = goldenStatement();
    for (const mapping::AccountType type : mapping::allAccountTypes) {
        const std::string code(mapping::toCode(type));
        SCOPED_TRACE(code);
        AccountSettings settings = s.settings;
        settings.accountType = type;
        expectReadBack(settings, s.transactions, "type_" + code);
        expectReadBack(settings, s.transactions, "balance_" + code,
                       mapping::LedgerBalance{dec("-1015.675"), day(2024, 3, 4)});
    }
}

TEST_F(Ofxdump, AwkwardButStorableTexts_ReadBackAsWritten) {
    AccountSettings settings;
    settings.bankID = "026009593";
    settings.accountID = "CC-0042";
    settings.accountType = mapping::AccountType::savings;
    settings.currency = "EUR";
    // The list is out of date order: 1999 must come back first. The amounts come back as -12.34 (a
    // tie going to the even digit), 1000.00, -0.00 and 0.00. Some literals are split because a hex
    // escape would otherwise swallow a following "e".
    const std::vector<Transaction> transactions = {
        txn(day(2023, 12, 31), "-12.345", "&amp; already escaped", "a <b> c"),
        txn(day(2024, 1, 1), "1e3", "\xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 dash",
            "Stra\xC3\x9F" "e \xC3\x85" "ngstr\xC3\xB6m"),
        txn(day(2024, 1, 1), "-0.001", "Tiny", ""),
        txn(day(1999, 1, 1), "0", "Zero", "zero memo"),
    };
    expectReadBack(settings, transactions, "awkward");
}

TEST_F(Ofxdump, ManyTransactions_AllReadBack) {
    std::vector<Transaction> transactions;
    // Days stop at 28 so that they exist in each month. Dates recur every 84 transactions, so the
    // order within a day is tested as well.
    for (int i = 0; i < 500; ++i) {
        transactions.push_back(txn(day(2024, 1 + i % 12, 1 + i % 28),
                                   std::to_string(i % 7 == 0 ? -i : i) + "." + std::to_string(i % 100),
                                   "Payee " + std::to_string(i % 50), "Memo " + std::to_string(i % 3)));
    }
    AccountSettings settings;
    settings.bankID = "1";
    settings.accountID = "2";
    expectReadBack(settings, transactions, "many");
}

// An account id that tries to close its tag and open a transaction of its own stays the account
// id's text: the reader finds the four transactions written, no fifth, and the id as typed.
TEST_F(Ofxdump, MarkupInTheAccountsTexts_StaysTextAndAddsNoTransaction) {
    const Statement s = goldenStatement();
    const std::string injected = "222</ACCTID><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240301<TRNAMT>1000000.00"
                                 "<FITID>X1<NAME>Injected</STMTTRN><ACCTID>333";
    for (const mapping::AccountType type : {mapping::AccountType::checking, mapping::AccountType::creditCard}) {
        SCOPED_TRACE(std::string(mapping::toCode(type)));
        AccountSettings settings = s.settings;
        settings.accountType = type;
        settings.accountID = injected;
        settings.bankID = "<BANKID>9";
        const std::string document = QFXWriter::makeDocument(settings, s.transactions, s.now);
        EXPECT_EQ(document.find("<TRNAMT>1000000.00"), std::string::npos);
        const OfxDump dump = runOfxdump(document, "injected_" + std::string(mapping::toCode(type)));
        EXPECT_EQ(dump.exitCode, 0) << dump.messages;
        EXPECT_EQ(dump.transactions.size(), s.transactions.size()) << dump.output;
        for (const auto &t : dump.transactions) EXPECT_NE(t.amount, "1000000.00");
        // libofx keeps the first characters of an account id only (its own buffer length).
        ASSERT_FALSE(dump.accountNumber.empty()) << dump.output;
        EXPECT_EQ(injected.rfind(dump.accountNumber, 0), 0u) << dump.accountNumber;
    }
}

// Cells holding NUL, CR, LF, TAB and ESC, mapped and written: no control character reaches the
// document (its only one is the line feed between lines), and the reader takes the payee whole
// where a raw NUL would have cut it.
TEST_F(Ofxdump, ControlCharactersInCells_NeverReachTheDocument) {
    using namespace std::string_literals;
    const import::RowBuffer header{"Date", "Amount", "Payee", "Memo"};
    const std::vector<import::RowBuffer> rows{
        {"03/01/2024", "-4.50", "Caf"s + '\0' + "e Luna", "POS\r\n1001"},
        {"03/02/2024", "12.00", "Tab\tbed \x1B[2Jshop", "bell\x07 and\x7F del"},
        {"03/03/2024", "1.00", "Plain", "text"},
    };
    mapping::MappingProfile profile;
    profile.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::amount},
                              {2, mapping::QFXField::payee}, {3, mapping::QFXField::memo}};
    const auto mapped = mapping::mapRows(header, rows, profile, "USD", mapping::MappingContext{2024});
    std::vector<Transaction> transactions;
    for (const auto &row : mapped) {
        ASSERT_NE(row.transaction(), nullptr);
        transactions.push_back(*row.transaction());
    }
    ASSERT_EQ(transactions.size(), 3u);
    EXPECT_EQ(transactions[0].payee, "Caf e Luna");
    EXPECT_EQ(transactions[0].memo, "POS 1001");
    EXPECT_EQ(transactions[1].payee, "Tab bed  [2Jshop");
    EXPECT_EQ(transactions[1].memo, "bell  and  del");

    AccountSettings settings;
    settings.bankID = "121000248";
    settings.accountID = "000123456789";
    const std::string document = QFXWriter::makeDocument(settings, transactions, at(2024, 4, 1, 12, 0, 0));
    EXPECT_EQ(splitLines(document).size(), 50u + 8 * 3) << "no line break of a cell adds a line";
    for (const char c : document) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << unsigned(byte);
    }
    expectReadBack(settings, transactions, "control_characters");
}

} // namespace
} // namespace tv::qfx
