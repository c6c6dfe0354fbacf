// The summary the user confirms before a QFX file is written: which profile and account, which
// dates, how many transactions, the net total, and whether the file's account identifiers agree
// with the chosen profile. Every text the confirmation sheet shows comes from the functions here,
// so the desktop application and the command-line tool say the same words.
#pragma once

#include "base/decimal.h"
#include "base/uuid.h"
#include "import/sheet_grid.h"
#include "mapping/balance_check.h"
#include "mapping/mapping_profile.h"
#include "mapping/transaction.h"
#include "qfx/qfx_target.h"
#include "store/profile_matcher.h"
#include "store/verdict.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::flow {

struct ExportCheck {
    base::Uuid id;              // fresh per check: each presentation has its own identity
    std::string profileName;    // "(none)" without a chosen profile
    std::string accountSummary; // "CHECKING …6789", "SAVINGS 1234", "CHECKING "
    std::string dateRange;      // "Jan 5, 2024 – Feb 10, 2024", or "—" without transactions
    std::size_t transactionCount = 0;
    base::Decimal netTotal;
    std::string currency;
    store::Verdict verdict;

    // What the balance column says, when the profile maps one (see withBalance).
    struct Balance {
        std::string closing; // "1036.47 USD on Aug 17, 2022", or "—" when no exported row has one
        std::size_t rowsCompared = 0;
        std::size_t rowsNotAddingUp = 0;
        friend bool operator==(const Balance &, const Balance &) = default;
    };
    std::optional<Balance> balance;
    // Rows left out because they were exported before (the export history recognised them).
    std::size_t exportedBeforeLeftOut = 0;

    // What the file will say or a reader will refuse or misread (characters the text form cannot
    // hold, the target's limits, a ledger balance of 0.00), in the order to show them. A refusal
    // means the file cannot be written as it is.
    std::vector<qfx::FileNote> fileNotes;

    // `profile` may be null (no chosen profile: default account settings). `sheetRows` are all
    // rows of the selected sheet (empty when none is). `locale` is the user's ICU or BCP 47 locale
    // id ("en_US", "de-DE"): the dates take its medium style, and the identifier search its case
    // rules. Dates are the transactions' calendar days (midnight UTC), shown as those days.
    static ExportCheck make(std::span<const mapping::Transaction> transactions,
                            const mapping::MappingProfile *profile, import::RowRange sheetRows,
                            const std::vector<mapping::MappingProfile> &profiles,
                            std::string_view locale);
    static ExportCheck make(std::span<const mapping::Transaction> transactions,
                            const mapping::MappingProfile *profile,
                            const store::ProfileMatcher::Rows &sheetRows,
                            const std::vector<mapping::MappingProfile> &profiles,
                            std::string_view locale);
    // The same from transactions held elsewhere, without copying them.
    static ExportCheck makeByReference(std::span<const mapping::Transaction *const> transactions,
                                       const mapping::MappingProfile *profile, import::RowRange sheetRows,
                                       const std::vector<mapping::MappingProfile> &profiles,
                                       std::string_view locale);
    // The same with the verdict found earlier in the sheet's rows (by store::ProfileMatcher::verdict
    // for this profile and these profiles), for a sheet no longer at hand.
    static ExportCheck makeByReference(std::span<const mapping::Transaction *const> transactions,
                                       const mapping::MappingProfile *profile, store::Verdict verdict,
                                       std::string_view locale);
    // The same from mapped rows that all hold a transaction.
    static ExportCheck makeByReference(mapping::RowTransactions transactions, const mapping::MappingProfile *profile,
                                       import::RowRange sheetRows,
                                       const std::vector<mapping::MappingProfile> &profiles,
                                       std::string_view locale);
    static ExportCheck makeByReference(mapping::RowTransactions transactions, const mapping::MappingProfile *profile,
                                       store::Verdict verdict, std::string_view locale);

    // The same check with the balance column's findings for the same transactions, the closing
    // balance's day in the locale's medium style.
    ExportCheck withBalance(const mapping::BalanceCheck &found, std::string_view locale) &&;

    friend bool operator==(const ExportCheck &, const ExportCheck &) = default;
};

// "CHECKING …6789": the account type code, a space, the masked account id.
std::string accountSummary(const mapping::AccountSettings &settings);

// A calendar day in the locale's medium date style ("Jan 5, 2024", "05.01.2024"), proleptic
// Gregorian (or the locale's own calendar), never shifted by a time zone.
std::string mediumDate(mapping::Day day, std::string_view locale);

// Texts and rules of the confirmation sheet.
namespace ExportConfirmation {

inline constexpr std::string_view title = "Confirm account before export";
inline constexpr std::string_view cancelTitle = "Cancel";

struct SummaryRow {
    std::string label;
    std::string value;
    friend bool operator==(const SummaryRow &, const SummaryRow &) = default;
};

// "Mapping profile", "Account", "Dates", "Transactions", "Net total", in that order; then
// "Closing balance" when a balance column is mapped; then "Exported before" ("3 rows left out")
// when rows exported before are left out.
std::vector<SummaryRow> summaryRows(const ExportCheck &check);

// "-1234.5 USD": the plain decimal text of the total, a space, the currency.
std::string netTotalText(const ExportCheck &check);

// How serious the verdict is; each screen picks its own shade for it (green, orange, red).
enum class VerdictSeverity { good, caution, danger };

// The verdict's symbol: a filled circle with a check mark, a filled warning triangle, a circled
// question mark. Each screen draws it in its own way.
enum class VerdictSymbol { checkmark, warning, question };

struct VerdictLine {
    VerdictSymbol symbol = VerdictSymbol::question;
    VerdictSeverity severity = VerdictSeverity::caution;
    std::string text;
    friend bool operator==(const VerdictLine &, const VerdictLine &) = default;
};

VerdictLine verdictLine(const ExportCheck &check);

// The facts of the verdict without account identifiers: "“Checking” has no account identifiers,
// so this file can't be checked automatically." Each front end adds where its user adds some.
std::string unverifiedFacts(std::string_view profileName);

// "3 rows do not add up to their balance", "1 row does not add up to its balance".
std::string rowsNotAddingUpText(std::size_t rows);

// With a balance column: how the amounts agree with the balances. A warning with the count of rows
// that do not add up (which does not hold the export back), or a check mark when every compared
// row adds up; nothing when no row could be compared (or no balance column is mapped).
std::optional<VerdictLine> balanceLine(const ExportCheck &check);

// Whether a file note says the file cannot be written as it is.
bool hasRefusal(const ExportCheck &check);

// The checkbox the user must tick before exporting; nothing for a confirmed verdict.
std::optional<std::string> acknowledgementLabel(const ExportCheck &check);

// "Export anyway…" for a conflict, "Choose location…" otherwise.
std::string confirmButtonTitle(const ExportCheck &check);

// Always for a confirmed verdict; otherwise only once acknowledged.
bool isConfirmEnabled(const ExportCheck &check, bool acknowledged);

} // namespace ExportConfirmation

} // namespace tv::flow
