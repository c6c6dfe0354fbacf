// Small builders shared by the QFX tests.
#pragma once

#include "base/decimal.h"
#include "mapping/mapping_profile.h"
#include "mapping/transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tv::qfx::test {

// Text that does not parse fails the test but yields a default Decimal, so the caller runs on.
// ASSERT_TRUE cannot be used in a function that returns a value.
inline base::Decimal dec(std::string_view text) {
    const auto value = base::Decimal::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(base::Decimal());
}

// The day is not validated: chrono carries a day past the end of its month into the next one, so
// 31 April becomes 1 May.
inline mapping::Day day(int y, unsigned m, unsigned d) {
    return mapping::Day(std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d)));
}

// Payee and memo equal their pre-rename texts unless given.
inline mapping::Transaction txn(mapping::Day date, std::string_view amount, std::string payee,
                                std::string memo = "") {
    mapping::Transaction t;
    t.date = date;
    t.amount = dec(amount);
    t.payee = payee;
    t.memo = memo;
    // The moves come last because payee and memo were copied from the same parameters just above.
    t.originalPayee = std::move(payee);
    t.originalMemo = std::move(memo);
    return t;
}

// The text after the last line feed is kept as a line, even when empty: "a\n" gives "a" and "",
// and empty text gives one empty line. Carriage returns stay in the line. Indexes into the result
// are zero-based.
inline std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// A file that cannot be opened fails the test and reads as empty text.
inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::chrono::system_clock::time_point at(int y, unsigned m, unsigned d, int h, int min,
                                                int s) {
    return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) /
                                 std::chrono::day(d)) +
           std::chrono::hours(h) + std::chrono::minutes(min) + std::chrono::seconds(s);
}

// The statement of tests/fixtures/qfx/statement.qfx: out of date order, a repeated coffee whose
// payee and memo were renamed differently, a zero amount, a third decimal, text to escape.
struct Statement {
    mapping::AccountSettings settings;
    std::vector<mapping::Transaction> transactions;
    std::chrono::system_clock::time_point now;
};

// These values are tied to the fixture file, so a change to one needs the same change in the
// other. Sorted by date the document lists payroll, fee, rent, coffee, second coffee.
inline Statement goldenStatement() {
    Statement s;
    s.settings.bankID = "121000248";
    s.settings.accountID = "000123456789";
    s.settings.accountType = mapping::AccountType::creditLine;
    s.settings.currency = "USD";
    s.now = at(2024, 4, 1, 12, 34, 56);

    // txn sets the original texts too, so overwriting payee or memo afterwards acts as a rename.
    // Both coffees keep the originals "Coffee" and "Latte" and therefore count as repeats.
    mapping::Transaction coffee = txn(day(2024, 3, 5), "-4.5", "Coffee", "Latte");
    coffee.payee = "Caf\u00e9 M\u00fcller";
    mapping::Transaction payroll = txn(day(2024, 3, 1), "1250", "ACME PAYROLL 0301", "");
    payroll.payee = "ACME Payroll";
    mapping::Transaction secondCoffee = txn(day(2024, 3, 5), "-4.5", "Coffee", "Latte");
    secondCoffee.memo = "Latte macchiato";
    mapping::Transaction fee = txn(day(2024, 3, 3), "0.00", "A&B <CO>", "Fee waived");
    fee.payee = "A&B <Co>";
    mapping::Transaction rent = txn(day(2024, 3, 3), "-1234.567", "RENT", "MARCH");
    rent.payee = "Rent";
    rent.memo = "March";
    s.transactions = {coffee, payroll, secondCoffee, fee, rent};
    return s;
}

} // namespace tv::qfx::test
