/*
 * Turns an export check into the texts of the confirmation shown before an export: summary rows,
 * the verdict on the account, the balance line, the acknowledgement and the button. Whether a
 * balance line or acknowledgement is due is decided by flow::ExportConfirmation; the functions
 * here choose the wording. The conflict verdict changes the verdict text, the acknowledgement and
 * the button together, so the three must keep testing the same alternative. Notes about the
 * written file are worded separately, from their code and values. The translation context is a
 * literal string, which has to match the one in the translation files.
 */
#include "ui/support/confirmation_texts.h"

#include "flow/file_findings.h"
#include "store/profile_matcher.h"
#include "ui/support/qt_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <variant>

namespace tv::ui {

namespace {


// Account identifiers go through here before they enter a text, so the verdicts show them in
// masked form.
QString masked(const std::string &identifier) { return toQString(store::ProfileMatcher::maskedIdentifier(identifier)); }

} // namespace

QString confirmationTitle() { return QCoreApplication::translate("ConfirmationTexts", "Confirm account before export"); }

QString confirmationCancelTitle() { return QCoreApplication::translate("ConfirmationTexts", "Cancel"); }

// The first five rows are present for any check, in this order; the closing balance and the rows
// left out follow when the check has them.
QList<std::pair<QString, QString>> confirmationSummaryRows(const flow::ExportCheck &check) {
    QList<std::pair<QString, QString>> rows{
        {QCoreApplication::translate("ConfirmationTexts", "Mapping profile"), toQString(check.profileName)},
        {QCoreApplication::translate("ConfirmationTexts", "Account"), toQString(check.accountSummary)},
        {QCoreApplication::translate("ConfirmationTexts", "Dates"), toQString(check.dateRange)},
        {QCoreApplication::translate("ConfirmationTexts", "Transactions"), QString::number(qulonglong(check.transactionCount))},
        {QCoreApplication::translate("ConfirmationTexts", "Net total"), toQString(flow::ExportConfirmation::netTotalText(check))},
    };
    if (check.balance) rows.append({QCoreApplication::translate("ConfirmationTexts", "Closing balance"), toQString(check.balance->closing)});
    // A count of zero adds no row. One and several have separate texts, so that each can be
    // translated as a whole sentence.
    if (const std::size_t n = check.exportedBeforeLeftOut; n > 0)
        rows.append({QCoreApplication::translate("ConfirmationTexts", "Exported before"),
                     n == 1 ? QCoreApplication::translate("ConfirmationTexts", "1 row left out") : QCoreApplication::translate("ConfirmationTexts", "%1 rows left out").arg(qulonglong(n))});
    return rows;
}

// Tries the verdict's alternatives in turn; whatever is not confirmed, conflicting or missing gets
// the last text, which says the profile has no identifiers.
QString verdictText(const flow::ExportCheck &check) {
    const QString profile = toQString(check.profileName);
    if (const auto *v = std::get_if<store::VerdictConfirmed>(&check.verdict))
        return QCoreApplication::translate("ConfirmationTexts", "File contains %1, which belongs to this profile.").arg(masked(v->identifier));
    // The three texts go into one arg() call, which fills all places in a single pass. With
    // chained calls, a profile name containing "%1" would itself be taken for a place to fill.
    if (const auto *v = std::get_if<store::VerdictConflict>(&check.verdict))
        return QCoreApplication::translate("ConfirmationTexts", "This file contains %1, which belongs to profile \u201C%2\u201D, not \u201C%3\u201D. You may have "
                  "picked the wrong profile.")
            .arg(masked(v->identifier), toQString(v->otherProfileName), profile);
    if (const auto *v = std::get_if<store::VerdictMissing>(&check.verdict)) {
        QStringList list;
        for (const std::string &identifier : v->identifiers) list << masked(identifier);
        return QCoreApplication::translate("ConfirmationTexts", "This file doesn't contain any of \u201C%1\u201D's account identifiers (%2). That's expected only "
                  "if the period has no transactions carrying them; otherwise you may have the wrong profile.")
            .arg(profile, list.join(QStringLiteral(", ")));
    }
    return QCoreApplication::translate("ConfirmationTexts", "\u201C%1\u201D has no account identifiers, so this file can't be checked automatically. Add some on "
              "the Mapping tab to enable this.")
        .arg(profile);
}

std::optional<QString> balanceText(const flow::ExportCheck &check) {
    // This test also guards the next line, which reads check.balance without looking: balanceLine
    // has to be empty whenever the check has no balance.
    if (!flow::ExportConfirmation::balanceLine(check)) return std::nullopt;
    const std::size_t n = check.balance->rowsNotAddingUp;
    if (n == 0) return QCoreApplication::translate("ConfirmationTexts", "Every row adds up to its balance");
    if (n == 1) return QCoreApplication::translate("ConfirmationTexts", "1 row does not add up to its balance");
    return QCoreApplication::translate("ConfirmationTexts", "%1 rows do not add up to their balance").arg(qulonglong(n));
}

std::optional<QString> acknowledgementText(const flow::ExportCheck &check) {
    // Nothing is returned when no acknowledgement is asked for, which is different from an empty
    // text.
    if (!flow::ExportConfirmation::acknowledgementLabel(check)) return std::nullopt;
    const QString profile = toQString(check.profileName);
    if (std::holds_alternative<store::VerdictConflict>(check.verdict))
        return QCoreApplication::translate("ConfirmationTexts", "Export anyway: \u201C%1\u201D is correct").arg(profile);
    return QCoreApplication::translate("ConfirmationTexts", "I've checked that \u201C%1\u201D is the right account").arg(profile);
}

QString confirmButtonText(const flow::ExportCheck &check) {
    return std::holds_alternative<store::VerdictConflict>(check.verdict) ? QCoreApplication::translate("ConfirmationTexts", "Export anyway\u2026")
                                                                         : QCoreApplication::translate("ConfirmationTexts", "Choose location\u2026");
}

// Words a note in the user's language when its code is known and the values its sentence needs are
// there; otherwise the note's own text is returned unchanged. The order matters: notes about the
// whole file come first, because the row test further down would send them to that fallback when
// they carry no rows.
QString fileNoteText(const qfx::FileNote &note) {
    const qfx::FileNote::Values &v = note.values;
    const QString program = toQString(v.program);
    if (note.code == "noClosingBalance")
        return QCoreApplication::translate("ConfirmationTexts", "No closing balance is known, so the file's balance (LEDGERBAL) is 0.00, and finance programs "
                  "take it as the account's balance. Give the statement's closing balance to have it written.");
    if (note.code == "textMisread" && !v.program.empty())
        return QCoreApplication::translate("ConfirmationTexts", "%1 reads the file's text as Windows-1252: letters outside plain ASCII will look wrong "
                                           "there. Write the text as Windows-1252 or in Latin letters.")
            .arg(program);
    // The list of missing names must not be empty, since takeLast() below needs an element.
    if (note.code == "institutionMissing" && !v.program.empty() && !v.missing.empty()) {
        QStringList missing;
        for (const std::string &name : v.missing) missing << toQString(name);
        // Joins the names as a sentence would: one name stands alone, while A, B and C give "A, B
        // and C", the last being taken off before the rest are joined with commas.
        const QString last = missing.takeLast();
        const QString list = missing.isEmpty() ? last
                                               : QCoreApplication::translate("ConfirmationTexts", "%1 and %2")
                                                     .arg(missing.join(QStringLiteral(", ")), last);
        // The size of v.missing is used here, not that of the local list, which has already lost
        // its last name. The two texts differ in "is" and "are".
        return (v.missing.size() == 1
                    ? QCoreApplication::translate("ConfirmationTexts", "%1 expects the bank's institution (FI ORG and FID) and its INTU.BID, and %2 is not "
                                                  "set: it may refuse the file, or mix its transactions with another bank's. Set "
                                                  "them in the account settings (the bank's own values).")
                    : QCoreApplication::translate("ConfirmationTexts", "%1 expects the bank's institution (FI ORG and FID) and its INTU.BID, and %2 are not "
                                                  "set: it may refuse the file, or mix its transactions with another bank's. Set "
                                                  "them in the account settings (the bank's own values)."))
            .arg(program, list);
    }
    // The remaining texts need both a row count and a first row to point at.
    if (v.rows == 0 || !note.row) return toQString(note.text);
    const QString rows = QString::number(qulonglong(v.rows));
    const QString row = QString::number(qulonglong(*note.row));
    // Begins with a space because the sentences put it directly after a word or quotation mark.
    // One row 12 gives " (row 12)"; three rows starting there give " (the first is row 12)".
    const QString where = v.rows == 1 ? QCoreApplication::translate("ConfirmationTexts", " (row %1)").arg(row)
                                      : QCoreApplication::translate("ConfirmationTexts", " (the first is row %1)").arg(row);
    const bool one = v.rows == 1;
    if (note.code == "noPayee") {
        const QString payee = toQString(qfx::noPayeeText);
        // The places are numbered differently in the two forms: %1 is the payee for one row but
        // the row count for several, so each has its own argument list.
        return one ? QCoreApplication::translate("ConfirmationTexts", "1 row has neither payee nor memo: written with the payee \u201C%1\u201D%2.")
                         .arg(payee, where)
                   : QCoreApplication::translate("ConfirmationTexts", "%1 rows have neither payee nor memo: written with the payee \u201C%2\u201D%3.")
                         .arg(rows, payee, where);
    }
    if ((note.code != "nameCut" && note.code != "memoCut") || v.program.empty()) return toQString(note.text);
    // A limit in characters wins over one in bytes when both are set.
    const QString limit =
        v.limitCharacters
            ? QCoreApplication::translate("ConfirmationTexts", "%1 characters").arg(qulonglong(*v.limitCharacters))
            : QCoreApplication::translate("ConfirmationTexts", "%1 bytes").arg(qulonglong(v.limitBytes.value_or(0)));
    QString text;
    if (note.code == "nameCut")
        text = one ? QCoreApplication::translate("ConfirmationTexts", "1 payee is longer than %1 takes (%2): cut where a character ends, the rest put at "
                                                 "the start of the memo%3.")
                   : QCoreApplication::translate("ConfirmationTexts", "%4 payees are longer than %1 takes (%2): cut where a character ends, the rest put "
                                                 "at the start of the memo%3.");
    else
        text = one ? QCoreApplication::translate("ConfirmationTexts", "1 memo is longer than %1 takes (%2): cut where a character ends, the rest left out%3.")
                   : QCoreApplication::translate("ConfirmationTexts", "%4 memos are longer than %1 takes (%2): cut where a character ends, the rest left "
                                                 "out%3.");
    // The count is %4 so that %1 to %3 mean the same in both forms; the singular has no %4 and
    // gets no fourth argument, which Qt would warn about. With three payees, a limit of 32
    // characters and first row 12, the text starts "3 payees are longer than", names the program,
    // gives "(32 characters)" and ends with "(the first is row 12).".
    return one ? text.arg(program, limit, where) : text.arg(program, limit, where, rows);
}

} // namespace tv::ui
