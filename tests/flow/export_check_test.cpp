/*
 * Pins down the figures and the wording a user sees before confirming an export. ExportCheck::make
 * condenses the transactions, an optional chosen profile, the raw file rows, the saved profiles
 * and a locale into one value; the ExportConfirmation functions then turn that value into summary
 * rows, a verdict line, an acknowledgement label and a button state. The tests of make derive
 * their verdicts from cell contents, while the wording tests set a verdict by hand through
 * checkWith. Balance figures are not part of make: they are added afterwards with withBalance.
 * Texts are compared as exact UTF-8 strings, so a changed space, dash or quote fails a test.
 */
#include "flow/export_check.h"

#include "qfx/qfx_test_support.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <memory>

namespace tv::flow {
namespace {

using namespace tv::qfx::test;
using mapping::AccountType;
using mapping::MappingProfile;
using mapping::Transaction;
namespace EC = ExportConfirmation;

// Starts from a blank profile and overwrites just the fields these tests vary. The identifiers are
// what the verdict looks for in the file's cells; the account settings feed the summary and the
// currency.
MappingProfile profile(std::string name, std::vector<std::string> identifiers,
                       AccountType type = AccountType::checking, std::string accountID = "",
                       std::string currency = "USD") {
    MappingProfile p = MappingProfile::blank();
    p.name = std::move(name);
    p.identifiers = std::move(identifiers);
    p.accountSettings.accountType = type;
    p.accountSettings.accountID = std::move(accountID);
    p.accountSettings.currency = std::move(currency);
    return p;
}

// Sets the verdict directly instead of deriving it from rows, so the wording can be tested apart
// from the matching. The default name reappears in the expected texts, so changing it means
// changing them too.
ExportCheck checkWith(store::Verdict verdict, std::string profileName = "Visa") {
    ExportCheck check;
    check.profileName = std::move(profileName);
    check.verdict = std::move(verdict);
    return check;
}

// Spelled as UTF-8 bytes so the expected text does not depend on the encoding the source is
// compiled with. They are std::string rather than char pointers because two string literals cannot
// be joined with +.
const std::string kLeft = "\xE2\x80\x9C";  // “
const std::string kRight = "\xE2\x80\x9D"; // ”

TEST(ExportCheck, Make_NothingToExportWithoutProfile) {
    const ExportCheck check = ExportCheck::make({}, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US");
    EXPECT_FALSE(check.id.isNil());
    EXPECT_EQ(check.profileName, "(none)");
    // The trailing space is intended: the account code and the id are joined by a space even when
    // the id is empty. Without a profile the code falls back to CHECKING and the currency to USD.
    EXPECT_EQ(check.accountSummary, "CHECKING ");
    // An em dash stands for the range when there are no transactions to take a first and last day
    // from.
    EXPECT_EQ(check.dateRange, "\xE2\x80\x94");
    EXPECT_EQ(check.transactionCount, 0u);
    EXPECT_TRUE(check.netTotal.isZero());
    EXPECT_EQ(check.currency, "USD");
    // With no chosen profile and no saved ones there is no identifier to look for, so the result
    // is unverified rather than missing.
    EXPECT_EQ(check.verdict, store::Verdict(store::VerdictUnverified{}));
    EXPECT_EQ(EC::netTotalText(check), "0 USD");
    EXPECT_EQ(EC::verdictLine(check).text,
              kLeft + "(none)" + kRight +
                  " has no account identifiers, so this file can't be checked automatically. "
                  "Add some on the Mapping tab to enable this.");
}

TEST(ExportCheck, Make_SummarisesTransactionsOfTheChosenProfile) {
    const MappingProfile chosen =
        profile("Savings", {"4111111111111111"}, AccountType::savings, "9876543210", "EUR");
    // Deliberately out of date order, so the range has to come from the earliest and latest day,
    // not from the first and last element. The total is -1234.50 + 0.1 + 0.2 = -1234.2.
    const std::vector<Transaction> transactions = {
        txn(day(2024, 2, 10), "-1234.50", "Rent"),
        txn(day(2024, 1, 5), "0.1", "Interest"),
        txn(day(2024, 1, 20), "0.2", "Interest"),
    };
    // The identifier sits inside a longer cell, so the match has to work on part of a cell and not
    // just on the whole of it.
    const store::ProfileMatcher::Rows rows = {{"Card", "VISA 4111111111111111"}};
    const ExportCheck check =
        ExportCheck::make(transactions, &chosen, rows, {chosen}, "en_US");
    EXPECT_EQ(check.profileName, "Savings");
    // The literal is split after the ellipsis because a hex escape takes in every hex digit that
    // follows: written as one literal, the 3210 would become part of the last escape. The en dash
    // below needs no split, since a space follows it.
    EXPECT_EQ(check.accountSummary, "SAVINGS \xE2\x80\xA6" "3210");
    EXPECT_EQ(check.dateRange, "Jan 5, 2024 \xE2\x80\x93 Feb 10, 2024");
    EXPECT_EQ(check.transactionCount, 3u);
    EXPECT_EQ(check.netTotal, dec("-1234.2"));
    EXPECT_EQ(check.currency, "EUR");
    EXPECT_EQ(check.verdict, store::Verdict(store::VerdictConfirmed{"4111111111111111"}));

    const std::vector<EC::SummaryRow> expected = {
        {"Mapping profile", "Savings"},
        {"Account", "SAVINGS \xE2\x80\xA6" "3210"},
        {"Dates", "Jan 5, 2024 \xE2\x80\x93 Feb 10, 2024"},
        {"Transactions", "3"},
        {"Net total", "-1234.2 EUR"},
    };
    EXPECT_EQ(EC::summaryRows(check), expected);
}

TEST(ExportCheck, Make_WithoutProfile_ConflictsWithASavedProfileFoundInTheFile) {
    // The first saved profile's identifier is absent from the rows, so the conflict has to name
    // the second profile, the one whose number is really in the file.
    const std::vector<MappingProfile> saved = {profile("Checking", {"12345678"}),
                                               profile("Card", {"4111111111111111"})};
    const store::ProfileMatcher::Rows rows = {{"Date", "Detail"}, {"1/5/2024", "card 4111111111111111"}};
    const ExportCheck check = ExportCheck::make({}, nullptr, rows, saved, "en_US");
    // A missing profile does not switch the comparison off: a number belonging to a saved profile
    // still yields a conflict, with "(none)" taking the place of the chosen name in the text.
    EXPECT_EQ(check.verdict, store::Verdict(store::VerdictConflict{"Card", "4111111111111111"}));
    EXPECT_EQ(EC::verdictLine(check).text,
              "This file contains \xE2\x80\xA6" "1111, which belongs to profile " + kLeft + "Card" +
                  kRight + ", not " + kLeft + "(none)" + kRight +
                  ". You may have picked the wrong profile.");
}

TEST(ExportCheck, Make_ChecksDifferOnlyByTheirId) {
    const ExportCheck a = ExportCheck::make({}, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US");
    const ExportCheck b = ExportCheck::make({}, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US");
    // Every check gets a fresh id and equality includes it, so two checks made from the same input
    // compare unequal. Copying the id across shows that nothing else differs.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    ExportCheck sameButId = b;
    sameButId.id = a.id;
    EXPECT_EQ(a, sameButId);
}

TEST(ExportCheck, AccountSummary_MasksIdsOfFiveOrMoreCharacters) {
    struct Case {
        AccountType type;
        std::string accountID;
        std::string expected;
    };
    // Both sides of the masking limit: four characters are shown whole, while "12345" becomes an
    // ellipsis and its last four, "2345". The empty id keeps the separating space.
    const Case cases[] = {
        {AccountType::checking, "123456789", "CHECKING \xE2\x80\xA6" "6789"},
        {AccountType::savings, "1234", "SAVINGS 1234"},
        {AccountType::moneyMarket, "12345", "MONEYMRKT \xE2\x80\xA6" "2345"},
        {AccountType::creditLine, "", "CREDITLINE "},
    };
    for (const Case &c : cases) {
        mapping::AccountSettings settings;
        settings.accountType = c.type;
        settings.accountID = c.accountID;
        EXPECT_EQ(accountSummary(settings), c.expected);
    }
}

TEST(ExportCheck, DateRange_UsesTheLocalesMediumStyle) {
    const std::vector<Transaction> transactions = {txn(day(2024, 2, 10), "1", "b"),
                                                   txn(day(2024, 1, 5), "1", "a")};
    // Locale names are accepted with an underscore or with a hyphen. The order of day and month,
    // and whether the month is a word or a number, come from the locale; the en dash between the
    // two dates stays the same.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"en_US", "Jan 5, 2024 \xE2\x80\x93 Feb 10, 2024"},
        {"en-GB", "5 Jan 2024 \xE2\x80\x93 10 Feb 2024"},
        {"de_DE", "05.01.2024 \xE2\x80\x93 10.02.2024"},
    };
    for (const auto &[locale, expected] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(ExportCheck::make(transactions, nullptr, store::ProfileMatcher::Rows{}, {}, locale)
                      .dateRange,
                  expected);
    }
    // A single transaction is both the earliest and the latest, and the day is written twice
    // rather than shortened to one date.
    const std::vector<Transaction> one = {txn(day(2024, 3, 5), "1", "a")};
    EXPECT_EQ(ExportCheck::make(one, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US").dateRange,
              "Mar 5, 2024 \xE2\x80\x93 Mar 5, 2024");
}

// Regression: midnight UTC shown in a zone west of UTC would read as the day before.
TEST(ExportCheck, DateRange_ShowsCalendarDaysWhateverTheDefaultTimeZone) {
    // createDefault hands over a copy owned by the caller, kept here so the process-wide zone can
    // be put back afterwards.
    std::unique_ptr<icu::TimeZone> previous(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/Los_Angeles"));
    const std::vector<Transaction> transactions = {txn(day(2024, 1, 5), "1", "a")};
    const std::string range =
        ExportCheck::make(transactions, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US").dateRange;
    // Restored before the comparison, so later tests in the same process do not run in the Los
    // Angeles zone. adoptDefault takes ownership of the pointer; release gives it up here, as
    // otherwise the zone would be deleted twice.
    icu::TimeZone::adoptDefault(previous.release());
    EXPECT_EQ(range, "Jan 5, 2024 \xE2\x80\x93 Jan 5, 2024");
}

TEST(ExportCheck, MediumDate_IsProlepticGregorianForOldDates) {
    // ICU's Gregorian calendar by default changes to Julian dates before October 15, 1582. With
    // that switch in place this day would print as Jun 8, 1200, and October 10, 1582 as Sep 30,
    // 1582.
    EXPECT_EQ(mediumDate(day(1200, 6, 15), "en_US"), "Jun 15, 1200");
    EXPECT_EQ(mediumDate(day(1582, 10, 10), "en_US"), "Oct 10, 1582");
}

TEST(ExportCheck, NetTotal_IsTheExactSumInPlainText) {
    const std::vector<Transaction> transactions = {txn(day(2024, 1, 1), "-1234.50", "a")};
    ExportCheck check =
        ExportCheck::make(transactions, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US");
    EXPECT_EQ(EC::netTotalText(check), "-1234.5 USD");

    std::vector<Transaction> many;
    // A thousand cents add up to 10.00 and the refund takes exactly that away. Sums in binary
    // floating point could leave a tiny remainder; the decimal sum is zero and prints as "0",
    // whatever number of decimals the amounts were written with.
    for (int i = 0; i < 1000; ++i) many.push_back(txn(day(2024, 1, 1), "0.01", "cent"));
    many.push_back(txn(day(2024, 1, 1), "-10.000", "refund"));
    check = ExportCheck::make(many, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US");
    EXPECT_EQ(EC::netTotalText(check), "0 USD");
}

TEST(ExportCheck, CardAccount_SummarisedByItsCode) {
    // The settings are filled by position. The masked digits come from the second string, the
    // account id; the first string does not appear in the summary.
    EXPECT_EQ(accountSummary({"121000248", "4111111111111111", AccountType::creditCard, "USD"}),
              "CREDITCARD \xE2\x80\xA6" "1111");
}

// With a balance column: the closing balance as a row of the summary, and a line saying whether
// the rows add up to their balances; neither without one.
TEST(ExportConfirmation, BalanceRowAndLine) {
    const std::vector<Transaction> transactions = {txn(day(2024, 3, 1), "-5", "a"), txn(day(2024, 3, 28), "500", "b")};
    // Builds a new check for every case, so no balance carries over from the case before.
    const auto make = [&] {
        return ExportCheck::make(transactions, nullptr, store::ProfileMatcher::Rows{}, {}, "en_US");
    };
    const ExportCheck without = make();
    EXPECT_EQ(EC::summaryRows(without).size(), 5u);
    EXPECT_EQ(EC::balanceLine(without), std::nullopt);

    struct Case {
        const char *closingAmount; // none: no exported row has a balance
        unsigned closingDay;
        std::size_t compared;
        std::size_t notAddingUp;
        std::string closing;
        std::optional<EC::VerdictLine> line;
    };
    // The closing amount is printed without trailing zeros, and the number of rows that do not add
    // up decides between "row does" and "rows do". The amounts are unrelated to the transactions
    // above, because withBalance takes its findings as given.
    const Case cases[] = {
        {"-115.40", 28, 4, 3, "-115.4 USD on Mar 28, 2024",
         EC::VerdictLine{EC::VerdictSymbol::warning, EC::VerdictSeverity::caution,
                         "3 rows do not add up to their balance"}},
        {"20", 1, 4, 1, "20 USD on Mar 1, 2024",
         EC::VerdictLine{EC::VerdictSymbol::warning, EC::VerdictSeverity::caution,
                         "1 row does not add up to its balance"}},
        {"0.00", 1, 4, 0, "0 USD on Mar 1, 2024",
         EC::VerdictLine{EC::VerdictSymbol::checkmark, EC::VerdictSeverity::good,
                         "Every row adds up to its balance"}},
        // One balance, or none: nothing was compared.
        {"7", 1, 0, 0, "7 USD on Mar 1, 2024", std::nullopt},
        {nullptr, 1, 0, 0, "\xE2\x80\x94", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.closing);
        mapping::BalanceCheck found;
        // Left empty for the null case. The summary still gets its sixth row then, with a dash as
        // the value: having called withBalance adds the row, not having found a balance.
        if (c.closingAmount) found.closing = mapping::LedgerBalance{dec(c.closingAmount), day(2024, 3, c.closingDay)};
        found.rowsCompared = c.compared;
        found.rowsNotAddingUp = c.notAddingUp;
        const ExportCheck check = make().withBalance(found, "en_US");
        const auto rows = EC::summaryRows(check);
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows.back(), (EC::SummaryRow{"Closing balance", c.closing}));
        // A count of zero mismatches is good news only if something was compared: 4 compared and 0
        // wrong gives the checkmark line, 0 compared and 0 wrong gives no line.
        EXPECT_EQ(EC::balanceLine(check), c.line);
    }
    // Zero takes the plural form. balanceLine words that case differently, so the text is checked
    // here directly.
    EXPECT_EQ(EC::rowsNotAddingUpText(0), "0 rows do not add up to their balance");
}

TEST(ExportConfirmation, VerdictTextsIconsColoursAndButtons) {
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        store::Verdict verdict;
        EC::VerdictLine line;
        std::optional<std::string> acknowledgement;
        std::string button;
    };
    // Identifiers in these texts follow the same masking as account ids: "1234" is shown whole,
    // the card number as its last four digits. Of the four verdicts, the conflict alone changes
    // the button title, and the confirmed one alone asks for no acknowledgement.
    const Case cases[] = {
        {store::VerdictConfirmed{"4111111111111111"},
         {EC::VerdictSymbol::checkmark, EC::VerdictSeverity::good,
          "File contains " + ellipsis + "1111, which belongs to this profile."},
         std::nullopt,
         "Choose location" + ellipsis},
        {store::VerdictConflict{"Checking", "1234"},
         {EC::VerdictSymbol::warning, EC::VerdictSeverity::danger,
          "This file contains 1234, which belongs to profile " + kLeft + "Checking" + kRight +
              ", not " + kLeft + "Visa" + kRight + ". You may have picked the wrong profile."},
         "Export anyway: " + kLeft + "Visa" + kRight + " is correct",
         "Export anyway" + ellipsis},
        {store::VerdictMissing{{"4111111111111111", "1234"}},
         {EC::VerdictSymbol::warning, EC::VerdictSeverity::caution,
          "This file doesn't contain any of " + kLeft + "Visa" + kRight +
              "'s account identifiers (" + ellipsis +
              "1111, 1234). That's expected only if the period has no transactions carrying "
              "them; otherwise you may have the wrong profile."},
         "I've checked that " + kLeft + "Visa" + kRight + " is the right account",
         "Choose location" + ellipsis},
        {store::VerdictUnverified{},
         {EC::VerdictSymbol::question, EC::VerdictSeverity::caution,
          kLeft + "Visa" + kRight +
              " has no account identifiers, so this file can't be checked automatically. Add "
              "some on the Mapping tab to enable this."},
         "I've checked that " + kLeft + "Visa" + kRight + " is the right account",
         "Choose location" + ellipsis},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.text);
        const ExportCheck check = checkWith(c.verdict);
        EXPECT_EQ(EC::verdictLine(check), c.line);
        EXPECT_EQ(EC::acknowledgementLabel(check), c.acknowledgement);
        EXPECT_EQ(EC::confirmButtonTitle(check), c.button);
        // A confirmed verdict enables the button straight away; the other three need the
        // acknowledgement, passed as the second argument.
        const bool confirmed = std::holds_alternative<store::VerdictConfirmed>(c.verdict);
        EXPECT_EQ(EC::isConfirmEnabled(check, false), confirmed);
        EXPECT_TRUE(EC::isConfirmEnabled(check, true));
    }
}

} // namespace
} // namespace tv::flow
