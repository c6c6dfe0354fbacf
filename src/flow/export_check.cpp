/*
 * Builds the summary a user confirms before an export and words it for display. Every factory ends
 * in one makeCheck template, which totals the transactions and stores a verdict, either handed in
 * or found by matching the sheet's rows against the profiles. withBalance can then add the balance
 * column's findings. The ExportConfirmation functions only read the finished check, so the same
 * check gives the same rows, lines, labels and button state.
 */
#include "flow/export_check.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>

namespace tv::flow {

namespace {

using mapping::AccountSettings;
using mapping::MappingProfile;
using mapping::Transaction;
using store::ProfileMatcher::maskedIdentifier;

constexpr std::string_view kNoProfileName = "(none)";
// Stands in for a missing date range and for a missing closing balance alike.
constexpr std::string_view kNoDates = "\u2014";         // em dash
constexpr std::string_view kRangeSeparator = " \u2013 "; // en dash between spaces
constexpr std::string_view kOpenQuote = "\u201C";
constexpr std::string_view kCloseQuote = "\u201D";

std::string inQuotes(std::string_view text) {
    std::string out(kOpenQuote);
    out += text;
    out += kCloseQuote;
    return out;
}

// A date formatter in the locale's medium style that shows calendar days as they are: the
// instant is midnight UTC, so the zone is UTC; and ICU's Gregorian calendar would switch to
// Julian dates before 1582, so the switch is moved before any representable date.
std::unique_ptr<icu::DateFormat> mediumDateFormat(std::string_view locale) {
    // A string_view need not end in a null character, which ICU's constructor expects, hence the
    // copy.
    const icu::Locale icuLocale(std::string(locale).c_str());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
    if (!format) return nullptr;
    // The format hands out its calendar as const, so a copy is changed and given back. A calendar
    // that is not a GregorianCalendar goes back unchanged.
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    if (auto *gregorian = dynamic_cast<icu::GregorianCalendar *>(calendar.get())) {
        UErrorCode status = U_ZERO_ERROR;
        gregorian->setGregorianChange(-1.8e17, status); // below ICU's earliest millisecond
    }
    // adoptCalendar takes ownership, hence release(). The zone is set afterwards because it
    // belongs to the calendar in use: set earlier on the format, it would be lost with the
    // calendar replaced here.
    format->adoptCalendar(calendar.release());
    format->setTimeZone(*icu::TimeZone::getGMT());
    return format;
}

std::string formatDay(icu::DateFormat &format, mapping::Day day) {
    // ICU counts milliseconds from 1970 and Day counts days, so 5 March 2021, day 18691, becomes
    // 1614902400000, midnight UTC of that day.
    const UDate millis = static_cast<UDate>(day.time_since_epoch().count()) * 86400000.0;
    icu::UnicodeString text;
    format.format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// These overloads let listTotals be written once for values, pointers and mapped rows. Pointers
// are followed unchecked, so none in the list may be null.
const Transaction &transactionAt(std::span<const Transaction> list, std::size_t i) { return list[i]; }
const Transaction &transactionAt(std::span<const Transaction *const> list, std::size_t i) { return *list[i]; }
const Transaction &transactionAt(const mapping::RowTransactions &list, std::size_t i) { return list[i]; }

// The earliest and latest day and the sum of the amounts, in one pass over a million rows.
struct ListTotals {
    // Empty only for an empty list; `latest` means nothing then, so test this first.
    std::optional<mapping::Day> earliest;
    mapping::Day latest{};
    base::Decimal netTotal;
};

// The list need not be sorted by date. Amounts of -20, 50 and -5.50 on 3, 1 and 9 May give 1 May,
// 9 May and 24.50. Both dates start from the first transaction, not from a default Day, which
// would pull the range to 1970.
template <class List>
ListTotals listTotals(List transactions) {
    ListTotals totals;
    if (transactions.empty()) return totals;
    mapping::Day earliest = transactionAt(transactions, 0).date;
    mapping::Day latest = earliest;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        const Transaction &transaction = transactionAt(transactions, i);
        earliest = std::min(earliest, transaction.date);
        latest = std::max(latest, transaction.date);
        totals.netTotal += transaction.amount;
    }
    totals.earliest = earliest;
    totals.latest = latest;
    return totals;
}

// One formatter serves both ends. A list with a single day shows that day twice, and a formatter
// ICU cannot create gives the same dash as an empty list.
std::string dateRangeText(const ListTotals &totals, std::string_view locale) {
    if (!totals.earliest) return std::string(kNoDates);
    const std::unique_ptr<icu::DateFormat> format = mediumDateFormat(locale);
    if (!format) return std::string(kNoDates);
    std::string out = formatDay(*format, *totals.earliest);
    out += kRangeSeparator;
    out += formatDay(*format, totals.latest);
    return out;
}

// A null profile is allowed: the name becomes "(none)" and the account and currency come from
// default settings. The verdict is taken as given and not compared with the transactions. Each
// check gets a fresh random id, so two checks of the same data still differ in it.
template <class List>
ExportCheck makeCheck(List transactions, const MappingProfile *profile, store::Verdict verdict,
                      std::string_view locale) {
    const AccountSettings settings = profile ? profile->accountSettings : AccountSettings{};
    ExportCheck check;
    check.id = base::Uuid::random();
    check.profileName = profile ? profile->name : std::string(kNoProfileName);
    check.accountSummary = accountSummary(settings);
    ListTotals totals = listTotals(transactions);
    check.dateRange = dateRangeText(totals, locale);
    check.transactionCount = transactions.size();
    check.netTotal = std::move(totals.netTotal);
    check.currency = settings.currency;
    check.verdict = std::move(verdict);
    return check;
}

// Finds the verdict first, then joins the path above. `Rows` is a template parameter so that a
// sheet's row range and the matcher's own row type both fit.
template <class List, class Rows>
ExportCheck makeCheck(List transactions, const MappingProfile *profile,
                      const Rows &sheetRows, const std::vector<MappingProfile> &profiles,
                      std::string_view locale) {
    return makeCheck(transactions, profile, store::ProfileMatcher::verdict(sheetRows, profile, profiles, locale),
                     locale);
}

// Merges several lambdas into one visitor. std::visit needs a handler for every alternative, so a
// new kind of verdict will not compile until verdictLine words it.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

bool isConfirmed(const ExportCheck &check) {
    return std::holds_alternative<store::VerdictConfirmed>(check.verdict);
}

} // namespace

std::string accountSummary(const AccountSettings &settings) {
    std::string out(mapping::toCode(settings.accountType));
    out += ' ';
    out += maskedIdentifier(settings.accountID);
    return out;
}

// Creates a formatter on every call, so a caller with many dates pays for each. Without a
// formatter the result is empty, not the dash dateRangeText gives.
std::string mediumDate(mapping::Day day, std::string_view locale) {
    const std::unique_ptr<icu::DateFormat> format = mediumDateFormat(locale);
    return format ? formatDay(*format, day) : std::string();
}

ExportCheck ExportCheck::make(std::span<const Transaction> transactions,
                              const MappingProfile *profile, import::RowRange sheetRows,
                              const std::vector<MappingProfile> &profiles,
                              std::string_view locale) {
    return makeCheck(transactions, profile, sheetRows, profiles, locale);
}

// Takes pointers so that transactions held elsewhere need not be copied into one list. They are
// read only during the call; the check keeps totals and texts, not references.
ExportCheck ExportCheck::makeByReference(std::span<const Transaction *const> transactions,
                                         const MappingProfile *profile, import::RowRange sheetRows,
                                         const std::vector<MappingProfile> &profiles,
                                         std::string_view locale) {
    return makeCheck(transactions, profile, sheetRows, profiles, locale);
}

// Needs no sheet, so it still works with a verdict found before the sheet's memory was given back.
ExportCheck ExportCheck::makeByReference(std::span<const Transaction *const> transactions,
                                         const MappingProfile *profile, store::Verdict verdict,
                                         std::string_view locale) {
    return makeCheck(transactions, profile, std::move(verdict), locale);
}

ExportCheck ExportCheck::makeByReference(mapping::RowTransactions transactions, const MappingProfile *profile,
                                         import::RowRange sheetRows, const std::vector<MappingProfile> &profiles,
                                         std::string_view locale) {
    return makeCheck(transactions, profile, sheetRows, profiles, locale);
}

ExportCheck ExportCheck::makeByReference(mapping::RowTransactions transactions, const MappingProfile *profile,
                                         store::Verdict verdict, std::string_view locale) {
    return makeCheck(transactions, profile, std::move(verdict), locale);
}

ExportCheck ExportCheck::make(std::span<const Transaction> transactions,
                              const MappingProfile *profile,
                              const store::ProfileMatcher::Rows &sheetRows,
                              const std::vector<MappingProfile> &profiles,
                              std::string_view locale) {
    return makeCheck(transactions, profile, sheetRows, profiles, locale);
}

// Callable only on an rvalue, as in std::move(check).withBalance(...): the check is moved into the
// result, so use only what is returned. The closing text takes its currency from the check, which
// must therefore be set already. Without a closing balance the text is a dash, but the row counts
// are still filled in.
ExportCheck ExportCheck::withBalance(const mapping::BalanceCheck &found, std::string_view locale) && {
    Balance summary;
    if (found.closing) {
        summary.closing = found.closing->amount.toPlainString() + " " + currency + " on " +
                          mediumDate(found.closing->asOf, locale);
    } else {
        summary.closing = std::string(kNoDates);
    }
    summary.rowsCompared = found.rowsCompared;
    summary.rowsNotAddingUp = found.rowsNotAddingUp;
    balance = std::move(summary);
    return std::move(*this);
}

namespace ExportConfirmation {

std::string netTotalText(const ExportCheck &check) {
    return check.netTotal.toPlainString() + " " + check.currency;
}

// The first five rows are there for every check, in this order. The last two depend on the data: a
// closing balance row appears once withBalance has run, even if it shows only a dash, and the
// other only when the count is above zero.
std::vector<SummaryRow> summaryRows(const ExportCheck &check) {
    std::vector<SummaryRow> rows{
        {"Mapping profile", check.profileName},
        {"Account", check.accountSummary},
        {"Dates", check.dateRange},
        {"Transactions", std::to_string(check.transactionCount)},
        {"Net total", netTotalText(check)},
    };
    if (check.balance) rows.push_back({"Closing balance", check.balance->closing});
    if (check.exportedBeforeLeftOut > 0)
        rows.push_back({"Exported before", std::to_string(check.exportedBeforeLeftOut) +
                                               (check.exportedBeforeLeftOut == 1 ? " row left out" : " rows left out")});
    return rows;
}

// One refusal among the notes is enough; no notes means no refusal.
bool hasRefusal(const ExportCheck &check) {
    return std::any_of(check.fileNotes.begin(), check.fileNotes.end(),
                       [](const qfx::FileNote &note) { return note.severity == qfx::FileNote::Severity::refusal; });
}

std::string rowsNotAddingUpText(std::size_t rows) {
    if (rows == 1) return "1 row does not add up to its balance";
    return std::to_string(rows) + " rows do not add up to their balance";
}

// With no rows compared, the count of mismatches is zero too, and the line would claim that every
// row adds up. That case gives no line instead.
std::optional<VerdictLine> balanceLine(const ExportCheck &check) {
    if (!check.balance || check.balance->rowsCompared == 0) return std::nullopt;
    if (check.balance->rowsNotAddingUp == 0)
        return VerdictLine{VerdictSymbol::checkmark, VerdictSeverity::good, "Every row adds up to its balance"};
    return VerdictLine{VerdictSymbol::warning, VerdictSeverity::caution,
                       rowsNotAddingUpText(check.balance->rowsNotAddingUp)};
}

// Only a conflict is marked as danger; missing and unverified are cautions, since neither shows
// that the profile is wrong. Account identifiers go through maskedIdentifier before they enter a
// text.
VerdictLine verdictLine(const ExportCheck &check) {
    const std::string &profileName = check.profileName;
    return std::visit(
        Overloaded{
            [](const store::VerdictConfirmed &v) {
                return VerdictLine{VerdictSymbol::checkmark, VerdictSeverity::good,
                                   "File contains " + maskedIdentifier(v.identifier) +
                                       ", which belongs to this profile."};
            },
            [&](const store::VerdictConflict &v) {
                return VerdictLine{VerdictSymbol::warning, VerdictSeverity::danger,
                                   "This file contains " + maskedIdentifier(v.identifier) +
                                       ", which belongs to profile " + inQuotes(v.otherProfileName) +
                                       ", not " + inQuotes(profileName) +
                                       ". You may have picked the wrong profile."};
            },
            [&](const store::VerdictMissing &v) {
                std::string list;
                for (const std::string &identifier : v.identifiers) {
                    if (!list.empty()) list += ", ";
                    list += maskedIdentifier(identifier);
                }
                return VerdictLine{VerdictSymbol::warning, VerdictSeverity::caution,
                                   "This file doesn't contain any of " + inQuotes(profileName) +
                                       "'s account identifiers (" + list +
                                       "). That's expected only if the period has no "
                                       "transactions carrying them; otherwise you may have the "
                                       "wrong profile."};
            },
            [&](const store::VerdictUnverified &) {
                return VerdictLine{VerdictSymbol::question, VerdictSeverity::caution,
                                   unverifiedFacts(profileName) + " Add some on the Mapping tab to enable this."};
            },
        },
        check.verdict);
}

// Holds the facts alone; verdictLine appends the advice about the Mapping tab.
std::string unverifiedFacts(std::string_view profileName) {
    return inQuotes(profileName) + " has no account identifiers, so this file can't be checked automatically.";
}

// No label means there is nothing to acknowledge. Missing and unverified verdicts share the last
// wording, while a conflict asks the user to insist on the profile.
std::optional<std::string> acknowledgementLabel(const ExportCheck &check) {
    if (isConfirmed(check)) return std::nullopt;
    if (std::holds_alternative<store::VerdictConflict>(check.verdict)) {
        return "Export anyway: " + inQuotes(check.profileName) + " is correct";
    }
    return "I've checked that " + inQuotes(check.profileName) + " is the right account";
}

// Depends on the verdict alone, so ticking the acknowledgement does not change the title.
std::string confirmButtonTitle(const ExportCheck &check) {
    return std::holds_alternative<store::VerdictConflict>(check.verdict) ? "Export anyway\u2026"
                                                                         : "Choose location\u2026";
}

// A confirmed verdict needs no acknowledgement; every other verdict does, conflicts included. File
// notes play no part in this answer: hasRefusal reports on those separately.
bool isConfirmEnabled(const ExportCheck &check, bool acknowledged) {
    return isConfirmed(check) || acknowledged;
}

} // namespace ExportConfirmation

} // namespace tv::flow
