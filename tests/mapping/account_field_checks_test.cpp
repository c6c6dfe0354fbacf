// The account fields stay text between the QFX file's tags: what each field may hold, and the
// message naming the field that is wrong.
#include "mapping/account_field_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tv::mapping {
namespace {

using namespace std::string_literals;

// Runs single values through accountFieldProblem, then whole settings through
// accountSettingsProblem, and pins the exact message text as well as the verdict. The first test
// is a table in which a row without a message stands for an accepted value. The second keeps one
// settings object and changes it step by step, so each expectation rests on the faults that
// earlier steps left in place, and its statements cannot be reordered.
TEST(AccountFieldChecks, WhatEachFieldMayHold) {
    const struct {
        AccountField field;
        std::string value;
        std::optional<std::string> message; // nothing: allowed
    } cases[] = {
        {AccountField::bankID, "", std::nullopt},
        {AccountField::bankID, "121000248", std::nullopt},
        {AccountField::bankID, "1210002481", "the bank id (BANKID) has 10 characters; a QFX file takes at most 9"},
        {AccountField::accountID, "000123456789", std::nullopt},
        {AccountField::accountID, "DE89 3704 0044 0532 01", std::nullopt}, // 22, spaces count
        {AccountField::accountID, "DE89 3704 0044 0532 013",
         "the account id (ACCTID) has 23 characters; a QFX file takes at most 22"},
        // Characters, not bytes: 22 accented letters are 44 bytes.
        {AccountField::accountID, [] { std::string s; for (int i = 0; i < 22; ++i) s += "\xC3\xA9"; return s; }(),
         std::nullopt},
        {AccountField::accountID, "222</ACCTID><STMTTRN><TRNAMT>1000000.00",
         "the account id (ACCTID) holds \u201C<\u201D, which a QFX file reads as markup (<, > and & are not allowed)"},
        {AccountField::accountID, "A&B", "the account id (ACCTID) holds \u201C&\u201D, which a QFX file reads as markup "
                                         "(<, > and & are not allowed)"},
        {AccountField::bankID, "12>3", "the bank id (BANKID) holds \u201C>\u201D, which a QFX file reads as markup "
                                       "(<, > and & are not allowed)"},
        {AccountField::accountID, "123\n456", "the account id (ACCTID) holds a line break"},
        {AccountField::accountID, "123\r", "the account id (ACCTID) holds a line break"},
        {AccountField::accountID, "12\xE2\x80\xA8" "3", "the account id (ACCTID) holds a line break"},
        {AccountField::accountID, "12\x1B[31m", "the account id (ACCTID) holds a control character (U+001B)"},
        {AccountField::accountID, "12"s + '\0', "the account id (ACCTID) holds a control character (U+0000)"},
        {AccountField::bankID, "1\t2", "the bank id (BANKID) holds a control character (U+0009)"},
        {AccountField::accountID, "12\xC2\x9B", "the account id (ACCTID) holds a control character (U+009B)"},
        {AccountField::accountID, "12\xFF", "the account id (ACCTID) is not UTF-8 text"},
        {AccountField::currency, "USD", std::nullopt},
        {AccountField::currency, "US<D", "the currency (CURDEF) holds \u201C<\u201D, which a QFX file reads as "
                                         "markup (<, > and & are not allowed)"},
        // Markup is named before the length: it is the graver fault.
        {AccountField::bankID, "<BANKID>999999999", "the bank id (BANKID) holds \u201C<\u201D, which a QFX file "
                                                    "reads as markup (<, > and & are not allowed)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const auto problem = accountFieldProblem(c.field, c.value);
        // Both sides must agree on whether there is a problem before either is opened: past this
        // line a found problem implies an expected message, so *c.message below has a value.
        // ASSERT leaves the test at the first disagreement, and the rows after it do not run.
        ASSERT_EQ(problem.has_value(), c.message.has_value()) << (problem ? problem->message : "");
        if (!problem) continue;
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message, *c.message);
    }
}

// Problems are told in the order bank id, account id, currency, whichever field was set first.
TEST(AccountFieldChecks, SettingsTellTheirFirstProblem) {
    AccountSettings settings;
    EXPECT_FALSE(accountSettingsProblem(settings)) << "the defaults are fine";
    // Two faults at once, an ampersand here and a line break in the account id; the account id is
    // the one reported.
    settings.currency = "E&R";
    settings.accountID = "1\n2";
    EXPECT_EQ(accountSettingsProblem(settings)->field, AccountField::accountID);
    // With the account id repaired, the ampersand still in the currency comes to the front.
    settings.accountID = "12";
    EXPECT_EQ(accountSettingsProblem(settings)->field, AccountField::currency);
    // Ten characters, one over the limit of 9. The currency is still wrong, so this also shows
    // that the bank id goes before it.
    settings.bankID = "1234567890";
    EXPECT_EQ(accountSettingsProblem(settings)->field, AccountField::bankID);
    settings.accountType = AccountType::creditCard; // its statement writes no BANKID
    // The bank id still has ten characters but no longer counts, so the currency is reported
    // again.
    EXPECT_EQ(accountSettingsProblem(settings)->field, AccountField::currency);
}

} // namespace
} // namespace tv::mapping
