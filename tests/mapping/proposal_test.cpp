/*
 * Checks what proposeMapping makes of small sheets typed in as rows of text, and that
 * applyProposal carries the answer into a profile. The tests hand their rows to one helper, which
 * wraps them in a grid and fixes the current year. They then read the returned Proposal: header
 * row, column mappings and formats directly, and confidence through a second helper that searches
 * the list of choices. A table covers whole layouts, and the tests after it take up single
 * decisions such as doubtful dates or a sheet without transactions. Rows and columns count from
 * zero.
 */
#include "mapping/proposal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using enum QFXField;

// The grid is local and gone on return, so a Proposal must stand on its own without referring to
// the rows it was made from. The year is a constant rather than the clock's, so the input is the
// same on whatever day the tests run.
Proposal propose(const Rows &rows) {
    const import::SheetGrid grid("Sheet", rows);
    ProposalInput input;
    input.rows = grid.allRows();
    input.currentYear = 2025;
    return proposeMapping(input);
}

// Gives the first choice of the kind; with no field given, the field is not looked at. The pointer
// leads into p.choices, so p must be a named Proposal that outlives it, not a temporary. Null
// means there is no such choice, which is why callers assert before reading it.
const ProposedChoice *choiceOf(const Proposal &p, ChoiceKind kind, std::optional<QFXField> field = std::nullopt) {
    for (const auto &c : p.choices)
        if (c.kind == kind && (!field || c.field == field)) return &c;
    return nullptr;
}

// One small export per layout family: what must come out of it.
struct Case {
    const char *family;
    Rows rows;
    // Index into rows, with title and empty lines counted; nullopt expects the proposal to find no
    // header.
    std::optional<std::size_t> headerRow;
    // Compared as a whole map, so a column mapped beyond these fails the case just as a missing
    // one does. Value date columns are left out here for that reason.
    std::map<int, QFXField> columns;
    // Checked in every case: nullopt expects the proposal to leave the mark unset, as for
    // "2,500.00" in the first case.
    std::optional<DecimalMark> mark = std::nullopt;
    // Unlike the mark, nullopt here means the order is not checked at all.
    std::optional<DateOrder> order = std::nullopt;
    // True where the balance moves against the amounts: in the card case -20.00 is followed by a
    // charge of 12.50 and a balance of -32.50, so the charge has to count as -12.50.
    bool flipSign = false;
    // False is a demand too: the sign choice must then have a confidence other than unsure.
    bool unsureSign = false;
    // Counted from the first row after the header, not from the top of the sheet: the closing line
    // is row 6 and the header row 3, so it is expected as 6 - 3 - 1 = 2.
    std::vector<std::size_t> summaryRows = {};
};

TEST(Proposal, LayoutFamilies) {
    // Where a balance is present, its arithmetic settles sign and direction. Newest first, the sum
    // works upwards: 800.00 + 1000.00 = 1800.00, then 1800.00 - 45.10 = 1754.90. With the balance
    // before each row it works downwards, 100.00 + 200.00 = 300.00, and that column stays
    // unmapped.
    const Case cases[] = {
        {"US checking",
         {{"Posting Date", "Description", "Amount", "Check Number"},
          {"03/25/2024", "COFFEE SHOP", "-4.50", "1001"},
          {"03/26/2024", "PAYROLL ACME", "2,500.00", ""},
          {"03/27/2024", "GROCERY STORE", "-61.17", "1002"}},
         0, {{0, date}, {1, payee}, {2, amount}}, std::nullopt, DateOrder::monthFirst},
        {"split debit/credit",
         {{"Date", "Description", "Withdrawals", "Deposits"},
          {"2024-03-01", "Rent", "1200.00", ""},
          {"2024-03-02", "Salary", "", "3000.00"},
          {"2024-03-03", "Fuel", "45.10", ""},
          {"2024-03-04", "Refund", "", "12.00"}},
         0, {{0, date}, {1, payee}, {2, debit}, {3, credit}}},
        {"indicator column",
         {{"Date", "Payee", "Amount", "Type"},
          {"2024-03-01", "Rent", "1200.00", "DR"},
          {"2024-03-02", "Salary", "3000.00", "CR"},
          {"2024-03-03", "Fuel", "45.10", "DR"}},
         0, {{0, date}, {1, payee}, {2, amount}, {3, debitCreditIndicator}}},
        {"decimal comma",
         {{"Buchungstag", "Valuta", "Empfänger", "Verwendungszweck", "Betrag"},
          {"01.03.2024", "02.03.2024", "Stadtwerke", "Abschlag März", "-1.234,56"},
          {"05.03.2024", "05.03.2024", "Arbeitgeber GmbH", "Gehalt", "2.500,00"},
          {"07.03.2024", "08.03.2024", "Bäckerei", "Kartenzahlung", "-3,20"}},
         0, {{0, date}, {2, payee}, {3, memo}, {4, amount}}, DecimalMark::comma},
        {"title lines and a closing line",
         {{"Account statement"},
          {"Account", "12345678"},
          {},
          {"Date", "Details", "Amount"},
          {"25/03/2024", "Coffee", "-4.50"},
          {"26/03/2024", "Salary", "2500.00"},
          {"Closing balance", "", "2495.50"}},
         3, {{0, date}, {1, payee}, {2, amount}}, std::nullopt, DateOrder::dayFirst, false, false, {2}},
        {"no header",
         {{"03/25/2024", "COFFEE SHOP", "-4.50"},
          {"03/26/2024", "PAYROLL ACME", "2500.00"},
          {"03/27/2024", "GROCERY", "-61.17"}},
         std::nullopt, {{0, date}, {1, payee}, {2, amount}}, std::nullopt, DateOrder::monthFirst},
        {"newest first with a balance",
         {{"Date", "Description", "Amount", "Balance"},
          {"2024-03-05", "Fuel", "-45.10", "1754.90"},
          {"2024-03-04", "Salary", "1000.00", "1800.00"},
          {"2024-03-03", "Rent", "-1200.00", "800.00"},
          {"2024-03-02", "Deposit", "2000.00", "2000.00"}},
         0, {{0, date}, {1, payee}, {2, amount}, {3, balance}}},
        // Read bottom up, a balance before each row looks like one after it with every sign
        // turned; the dates say the rows run down.
        {"balance before each row, oldest first",
         {{"Date", "Description", "Balance before", "Amount"},
          {"2024-03-01", "Deposit", "100.00", "200.00"},
          {"2024-03-02", "Rent", "300.00", "-150.00"},
          {"2024-03-03", "Fuel", "150.00", "-40.00"},
          {"2024-03-04", "Shop", "110.00", "-10.00"}},
         0, {{0, date}, {1, payee}, {3, amount}}},
        {"card with positive charges and a balance",
         {{"Transaction Date", "Merchant", "Amount", "Balance"},
          {"2024-03-01", "Book shop", "20.00", "-20.00"},
          {"2024-03-02", "Cinema", "12.50", "-32.50"},
          {"2024-03-03", "Payment, thank you", "-32.50", "0.00"},
          {"2024-03-04", "Taxi", "7.25", "-7.25"}},
         0, {{0, date}, {1, payee}, {2, amount}, {3, balance}}, std::nullopt, std::nullopt, true},
        // The balance of what is owed rises with the charges just as a checking balance rises
        // with deposits: the file cannot tell which it is.
        {"card whose balance is what is owed",
         {{"Date", "Merchant", "Amount", "Balance"},
          {"2024-03-01", "Book shop", "20.00", "20.00"},
          {"2024-03-02", "Cinema", "12.50", "32.50"},
          {"2024-03-03", "Taxi", "7.25", "39.75"}},
         0, {{0, date}, {1, payee}, {2, amount}, {3, balance}}, std::nullopt, std::nullopt, false, true},
        {"card with positive charges alone",
         {{"Date", "Merchant", "Amount"},
          {"2024-03-01", "Book shop", "20.00"},
          {"2024-03-02", "Cinema", "12.50"}},
         0, {{0, date}, {1, payee}, {2, amount}}, std::nullopt, std::nullopt, false, true},
        {"Cyrillic headers",
         {{"Дата операции", "Дата валютирования", "Описание", "Сумма", "Валюта", "Остаток"},
          {"25.03.2024", "26.03.2024", "Перевод", "-1 000,00", "RUB", "9 000,00"},
          {"26.03.2024", "27.03.2024", "Зарплата", "50 000,00", "RUB", "59 000,00"},
          {"27.03.2024", "27.03.2024", "Магазин", "-250,50", "RUB", "58 749,50"}},
         0, {{0, date}, {2, payee}, {3, amount}, {4, currency}, {5, balance}}, DecimalMark::comma},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        const Proposal p = propose(c.rows);
        EXPECT_EQ(p.headerRowIndex, c.headerRow);
        EXPECT_EQ(p.columnMappings, c.columns);
        EXPECT_EQ(p.amountFormat.decimalMark, c.mark);
        if (c.order) {
            EXPECT_EQ(p.dateFormat.order, c.order);
        }
        EXPECT_EQ(p.amountFormat.flipSign, c.flipSign);
        const auto *sign = choiceOf(p, ChoiceKind::sign);
        // Asserted because the next line reads through the pointer. A failure here leaves the
        // whole test, so the layouts after this one are not tried.
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->confidence == Confidence::unsure, c.unsureSign) << sign->reason;
        EXPECT_EQ(p.summaryRows, c.summaryRows);
    }
}

TEST(Proposal, CurrencyColumnSetsTheAccountCurrency) {
    const Proposal p = propose({{"Date", "Payee", "Amount", "Currency"},
                                {"2024-03-01", "Rent", "-1200.00", "EUR"},
                                {"2024-03-02", "Salary", "3000.00", "EUR"}});
    EXPECT_EQ(p.accountCurrency, std::optional<std::string>("EUR"));
}

// Without a header no name tells the two date columns apart. One of them must still be offered as
// the date, but marked as unsure.
TEST(Proposal, TwoUnnamedDateColumnsAreUnsure) {
    const Proposal p = propose({{"03/01/2024", "03/02/2024", "Rent", "-1200.00"},
                                {"03/02/2024", "03/04/2024", "Salary", "3000.00"}});
    const auto *dateChoice = choiceOf(p, ChoiceKind::column, date);
    ASSERT_NE(dateChoice, nullptr);
    EXPECT_EQ(dateChoice->confidence, Confidence::unsure);
}

// In 03/04 and 05/06 both numbers could be a month, so day first and month first fit equally well.
TEST(Proposal, DatesNoneOfWhichTellsTheOrderAreUnsure) {
    const Proposal p = propose({{"Date", "Payee", "Amount"},
                                {"03/04/2024", "Rent", "-1200.00"},
                                {"05/06/2024", "Salary", "3000.00"}});
    const auto *order = choiceOf(p, ChoiceKind::dateFormat);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->confidence, Confidence::unsure);
    // Pins the count in the wording: the two data rows are counted, the header is not.
    EXPECT_NE(order->reason.find("None of the 2 dates"), std::string::npos) << order->reason;
}

// The value date stands first and parses just as well, so taking the leftmost date column would
// give the wrong answer; the header text has to decide.
TEST(Proposal, BookingDatePreferredOverValueDate) {
    const Proposal p = propose({{"Value date", "Booking date", "Text", "Amount"},
                                {"2024-03-02", "2024-03-01", "Rent", "-1200.00"},
                                {"2024-03-03", "2024-03-02", "Salary", "3000.00"}});
    // If column 1 is unmapped, at() throws and the test fails there.
    EXPECT_EQ(p.columnMappings.at(1), date);
    EXPECT_EQ(p.columnMappings.count(0), 0u);
}

TEST(Proposal, SheetWithoutTransactionsProposesNoColumns) {
    const Proposal p = propose({{"Name", "City"}, {"Ann", "Oslo"}});
    EXPECT_TRUE(p.columnMappings.empty());
    // An empty mapping must not pass for a confident answer: at least one choice has to be
    // reported as unsure.
    ASSERT_FALSE(p.unsure().empty());
}

TEST(Proposal, AppliedToAProfile) {
    Proposal p = propose({{"03/25/2024", "COFFEE", "-4.50"}, {"03/26/2024", "PAY", "2500.00"}});
    // Set by hand, as these rows have no currency column to take it from; the last check then
    // shows that the value reaches the account settings.
    p.accountCurrency = "EUR";
    MappingProfile profile = MappingProfile::blank();
    applyProposal(p, profile);
    // The first row is already a transaction, so the missing header has to be passed on to the
    // profile.
    EXPECT_TRUE(profile.noHeaderRow);
    EXPECT_EQ(profile.columnMappings, p.columnMappings);
    EXPECT_EQ(profile.accountSettings.currency, "EUR");
}

} // namespace
} // namespace tv::mapping
