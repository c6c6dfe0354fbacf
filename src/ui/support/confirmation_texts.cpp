#include "ui/support/confirmation_texts.h"

#include "flow/file_findings.h"
#include "store/profile_matcher.h"
#include "ui/support/qt_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <variant>

namespace tv::ui {

namespace {


QString masked(const std::string &identifier) { return toQString(store::ProfileMatcher::maskedIdentifier(identifier)); }

} // namespace

QString confirmationTitle() { return QCoreApplication::translate("ConfirmationTexts", "Confirm account before export"); }

QString confirmationCancelTitle() { return QCoreApplication::translate("ConfirmationTexts", "Cancel"); }

QList<std::pair<QString, QString>> confirmationSummaryRows(const flow::ExportCheck &check) {
    QList<std::pair<QString, QString>> rows{
        {QCoreApplication::translate("ConfirmationTexts", "Mapping profile"), toQString(check.profileName)},
        {QCoreApplication::translate("ConfirmationTexts", "Account"), toQString(check.accountSummary)},
        {QCoreApplication::translate("ConfirmationTexts", "Dates"), toQString(check.dateRange)},
        {QCoreApplication::translate("ConfirmationTexts", "Transactions"), QString::number(qulonglong(check.transactionCount))},
        {QCoreApplication::translate("ConfirmationTexts", "Net total"), toQString(flow::ExportConfirmation::netTotalText(check))},
    };
    if (check.balance) rows.append({QCoreApplication::translate("ConfirmationTexts", "Closing balance"), toQString(check.balance->closing)});
    if (const std::size_t n = check.exportedBeforeLeftOut; n > 0)
        rows.append({QCoreApplication::translate("ConfirmationTexts", "Exported before"),
                     n == 1 ? QCoreApplication::translate("ConfirmationTexts", "1 row left out") : QCoreApplication::translate("ConfirmationTexts", "%1 rows left out").arg(qulonglong(n))});
    return rows;
}

QString verdictText(const flow::ExportCheck &check) {
    const QString profile = toQString(check.profileName);
    if (const auto *v = std::get_if<store::VerdictConfirmed>(&check.verdict))
        return QCoreApplication::translate("ConfirmationTexts", "File contains %1, which belongs to this profile.").arg(masked(v->identifier));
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
    if (!flow::ExportConfirmation::balanceLine(check)) return std::nullopt;
    const std::size_t n = check.balance->rowsNotAddingUp;
    if (n == 0) return QCoreApplication::translate("ConfirmationTexts", "Every row adds up to its balance");
    if (n == 1) return QCoreApplication::translate("ConfirmationTexts", "1 row does not add up to its balance");
    return QCoreApplication::translate("ConfirmationTexts", "%1 rows do not add up to their balance").arg(qulonglong(n));
}

std::optional<QString> acknowledgementText(const flow::ExportCheck &check) {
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

QString fileNoteText(const qfx::FileNote &note) {
    if (note.code == "noClosingBalance")
        return QCoreApplication::translate("ConfirmationTexts", "No closing balance is known, so the file's balance (LEDGERBAL) is 0.00, and finance programs "
                  "take it as the account's balance. Give the statement's closing balance to have it written.");
    return toQString(note.text);
}

} // namespace tv::ui
