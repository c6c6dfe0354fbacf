// The mapping profile: how the exports of one bank account become QFX transactions. Plain values
// with field-by-field equality; maps compare as sets of entries.
#pragma once

#include "base/uuid.h"
#include "mapping/amount_format.h"
#include "mapping/date_format.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::mapping {

using base::Uuid;

// A credit card has a statement form of its own (a card account block holding only the account
// id); the other types are bank accounts, named in the bank account block by their code.
enum class AccountType { checking, savings, moneyMarket, creditLine, creditCard };
inline constexpr std::array allAccountTypes{AccountType::checking, AccountType::savings,
                                            AccountType::moneyMarket, AccountType::creditLine,
                                            AccountType::creditCard};
// "CHECKING", "SAVINGS", "MONEYMRKT", "CREDITLINE", "CREDITCARD"
std::string_view toCode(AccountType type);
std::optional<AccountType> accountTypeFromCode(std::string_view code);
// The card statement form has no bank id.
inline bool isCreditCard(AccountType type) { return type == AccountType::creditCard; }

// debit, credit and debitCreditIndicator feed the amount instead of an amount column: the
// amount is the credit, or the debit as money out; or the amount column's number signed by the
// indicator's word (see AmountFormat). balance is a running balance: the statement's closing
// balance and a check of the amounts against it (see balance_check.h).
enum class QFXField { date, amount, payee, memo, currency, debit, credit, debitCreditIndicator, balance, ignore };
inline constexpr std::array allQFXFields{QFXField::date,     QFXField::amount,   QFXField::payee,
                                         QFXField::memo,     QFXField::currency, QFXField::debit,
                                         QFXField::credit,   QFXField::debitCreditIndicator,
                                         QFXField::balance,  QFXField::ignore};
std::string_view toCode(QFXField field); // "date", "amount", …
std::optional<QFXField> qfxFieldFromCode(std::string_view code);
std::string_view label(QFXField field); // "Date (DTPOSTED)", …

// isEmpty: the cell is blank or the row has no such column (its value is not used).
enum class RenameOperator { contains, startsWith, equals, regex, amountEquals, amountBetween, isEmpty };
inline constexpr std::array allRenameOperators{
    RenameOperator::contains, RenameOperator::startsWith,   RenameOperator::equals,       RenameOperator::regex,
    RenameOperator::amountEquals, RenameOperator::amountBetween, RenameOperator::isEmpty};
std::string_view toCode(RenameOperator op); // the case's own name
std::optional<RenameOperator> renameOperatorFromCode(std::string_view code);
// These operators compare the cell as a number; the others compare it as text.
inline bool isAmountOperator(RenameOperator op) {
    return op == RenameOperator::amountEquals || op == RenameOperator::amountBetween;
}

// How the QFX file holds its text. windows1252: code page 1252, a character it has no byte for
// stops the export; utf8: UTF-8 bytes, said so in the header; latin: code page 1252, with what it
// cannot hold spelled in Latin letters (see qfx/qfx_text.h).
enum class QFXText { windows1252, utf8, latin };
inline constexpr std::array allQFXTexts{QFXText::windows1252, QFXText::utf8, QFXText::latin};
std::string_view toCode(QFXText text); // "windows1252", "utf8", "latin"
std::optional<QFXText> qfxTextFromCode(std::string_view code);

// The program the file is written for, each with its own rules about lengths, empty elements and
// the sign-on block (see qfx/qfx_target.h); generic writes the file as it always was.
enum class QFXTarget { generic, quicken, money, libofx };
inline constexpr std::array allQFXTargets{QFXTarget::generic, QFXTarget::quicken, QFXTarget::money,
                                          QFXTarget::libofx};
std::string_view toCode(QFXTarget target); // "generic", "quicken", "money", "libofx"
std::optional<QFXTarget> qfxTargetFromCode(std::string_view code);

// The codes of every case, comma-separated ("CHECKING, SAVINGS, …"): what a message about an
// unknown code lists as allowed.
template <class E, std::size_t N>
std::string codeList(const std::array<E, N> &cases) {
    std::string list;
    for (const E e : cases) {
        if (!list.empty()) list += ", ";
        list += toCode(e);
    }
    return list;
}

struct AccountSettings {
    std::string bankID;
    std::string accountID;
    AccountType accountType = AccountType::checking;
    std::string currency = "USD";
    // The institution in the sign-on (<FI><ORG>…<FID>…</FI>), written when either is set; and the
    // Intuit bank id (INTU.BID) in place of the usual 3000 when set.
    std::string fiOrg = {};
    std::string fiId = {};
    std::string intuBid = {};
    friend bool operator==(const AccountSettings &, const AccountSettings &) = default;
};

struct ColumnTransformRule {
    std::string pattern;
    std::string replacement;
    friend bool operator==(const ColumnTransformRule &, const ColumnTransformRule &) = default;
};

// Clean-up rules of one field: column index -> rules in order.
using ColumnTransforms = std::map<int, std::vector<ColumnTransformRule>>;

struct RenameCondition {
    Uuid id;
    // Zero-based. A negative index or one past the end of the row makes the condition fail instead
    // of raising an error.
    int columnIndex = 0;
    // The heading saved with the condition. conditionIssues compares it with the header row at
    // hand; matching goes by columnIndex alone.
    std::string headerName;
    RenameOperator op = RenameOperator::contains;
    std::string value;
    // Matters to matching only for amountBetween, as the other inclusive bound; the two may come
    // in either order.
    std::string upperValue;
    friend bool operator==(const RenameCondition &, const RenameCondition &) = default;
};

struct RenameRule {
    Uuid id;
    std::string name;
    std::vector<RenameCondition> conditions;
    std::string payeeTemplate;
    std::string memoTemplate;
    // Instead of renaming, the rows the rule matches are left out of the export (balance lines,
    // totals, pending rows); its templates are then not used.
    bool skip = false;
    friend bool operator==(const RenameRule &, const RenameRule &) = default;
};

struct MappingProfile {
    Uuid id;
    std::string name;
    std::map<int, QFXField> columnMappings;
    AccountSettings accountSettings;
    std::map<QFXField, ColumnTransforms> columnTransforms;
    std::map<QFXField, std::string> fieldTemplates;
    std::vector<RenameRule> renameRules;
    std::vector<std::string> identifiers; // account identifiers, stored as "fingerprints"
    // How the amounts are written; the default reads them as profiles always did.
    AmountFormat amountFormat;
    // How the dates are written; automatic by default.
    DateFormat dateFormat;
    // The workbook sheet the account's exports keep their rows on; empty: the first sheet.
    std::string sheetName;
    // The files have no header row: every row is a transaction, and the columns are named
    // "Column 1", "Column 2", … for templates and pickers.
    bool noHeaderRow = false;
    // The text encoding of the CSV files (an ICU name: "windows-1250", "KOI8-R"…); empty: found
    // from the bytes (UTF-8 or UTF-16 with a byte-order mark, else Windows-1252).
    std::string encoding;
    // The QFX file's text form and the program it is written for.
    QFXText qfxText = QFXText::windows1252;
    QFXTarget qfxTarget = QFXTarget::generic;

    // A fresh random id, everything else empty or default.
    static MappingProfile blank();

    friend bool operator==(const MappingProfile &, const MappingProfile &) = default;
};

} // namespace tv::mapping
