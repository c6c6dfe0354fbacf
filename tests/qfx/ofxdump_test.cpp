// Documents the writer produces, read back by an independent OFX reader (libofx's ofxdump).
// ofxdump shows dates as midnight UTC shifted by a fixed amount, so dates are compared by day.
#include "qfx/qfx_writer.h"
#include "qfx/windows1252.h"
#include "qfx_test_support.h"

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

constexpr const char *kOfxdump = "/usr/bin/ofxdump";

struct DumpedTransaction {
    std::string type;
    std::string date; // "Mar 5 2024"
    std::string amount;
    std::string fitid;
    std::string name;
    std::string memo;
};

struct Dump {
    int exitCode = -1;
    std::string output;   // stdout
    std::string messages; // stderr
    std::string accountNumber;
    std::string bankID;
    std::string accountType;
    std::string currency;
    std::vector<DumpedTransaction> transactions;
};

std::string valueAfter(const std::string &line, std::string_view label) {
    const std::size_t at = line.find(label);
    return at == std::string::npos ? std::string() : line.substr(at + label.size());
}

// "Tue Mar  5 10:59:00 2024 UTC" -> "Mar 5 2024"
std::string dayOf(const std::string &shown) {
    std::istringstream in(shown);
    std::string weekday, month, dayNumber, time, year;
    in >> weekday >> month >> dayNumber >> time >> year;
    return month + " " + dayNumber + " " + year;
}

std::string expectedDay(mapping::Day day) {
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::chrono::year_month_day ymd(day);
    return std::string(months[static_cast<unsigned>(ymd.month()) - 1]) + " " +
           std::to_string(static_cast<unsigned>(ymd.day())) + " " +
           std::to_string(static_cast<int>(ymd.year()));
}

Dump runOfxdump(const std::string &document, const std::string &name) {
    Dump dump;
    const auto stored = encodeWindows1252(document);
    EXPECT_TRUE(stored.has_value());
    if (!stored) return dump;
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qfx_ofxdump";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".qfx");
    const std::filesystem::path errors = dir / (name + ".err");
    std::ofstream(file, std::ios::binary) << *stored;

    const std::string command =
        std::string(kOfxdump) + " '" + file.string() + "' 2>'" + errors.string() + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return dump;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) dump.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    dump.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    dump.messages = readFile(errors.string());

    std::istringstream lines(dump.output);
    std::string line;
    DumpedTransaction *current = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("ofx_proc_transaction()", 0) == 0) {
            dump.transactions.emplace_back();
            current = &dump.transactions.back();
        } else if (line.rfind("ofx_proc", 0) == 0) {
            current = nullptr;
        }
        if (line.find("    Account #: ") == 0) dump.accountNumber = valueAfter(line, "Account #: ");
        if (line.find("    Bank ID: ") == 0) dump.bankID = valueAfter(line, "Bank ID: ");
        if (line.find("    Account type: ") == 0) dump.accountType = valueAfter(line, "Account type: ");
        if (line.find("    Default Currency: ") == 0) dump.currency = valueAfter(line, "Default Currency: ");
        if (!current) continue;
        if (line.find("    Transaction type: ") == 0) current->type = valueAfter(line, "Transaction type: ");
        if (line.find("    Date posted: ") == 0) current->date = dayOf(valueAfter(line, "Date posted: "));
        if (line.find("    Total money amount: ") == 0) current->amount = valueAfter(line, "Total money amount: ");
        if (line.find("    Financial institution's ID for this transaction: ") == 0)
            current->fitid = valueAfter(line, "transaction: ");
        if (line.find("    Name of payee or transaction description: ") == 0)
            current->name = valueAfter(line, "description: ");
        if (line.find("    Extra transaction information (memo): ") == 0)
            current->memo = valueAfter(line, "(memo): ");
    }
    return dump;
}

bool hasProblemLines(const std::string &text) {
    return text.find("ERROR") != std::string::npos || text.find("WARNING") != std::string::npos;
}

// Checks that ofxdump reads back what was written: account, count, and per transaction (in the
// document's sorted order) type, day, amount, FITID, payee and memo.
void expectReadBack(const AccountSettings &settings, std::vector<Transaction> transactions,
                    const std::string &name) {
    const std::string document =
        QFXWriter::makeDocument(settings, transactions, at(2024, 4, 1, 12, 0, 0));
    const auto fitids = QFXWriter::makeFITIDs(transactions);
    std::vector<std::size_t> order(transactions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return transactions[a].date < transactions[b].date;
    });

    const Dump dump = runOfxdump(document, name);
    EXPECT_EQ(dump.exitCode, 0) << dump.messages;
    EXPECT_FALSE(hasProblemLines(dump.messages)) << dump.messages;
    EXPECT_FALSE(hasProblemLines(dump.output)) << dump.output;
    EXPECT_EQ(dump.accountNumber, settings.accountID);
    EXPECT_EQ(dump.bankID, settings.bankID);
    EXPECT_EQ(dump.accountType, std::string(mapping::toCode(settings.accountType)));
    EXPECT_EQ(dump.currency, settings.currency);
    ASSERT_EQ(dump.transactions.size(), transactions.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Transaction &t = transactions[order[k]];
        const DumpedTransaction &d = dump.transactions[k];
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

TEST_F(Ofxdump, AwkwardButStorableTexts_ReadBackAsWritten) {
    AccountSettings settings;
    settings.bankID = "026009593";
    settings.accountID = "CC-0042";
    settings.accountType = mapping::AccountType::savings;
    settings.currency = "EUR";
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

} // namespace
} // namespace tv::qfx
