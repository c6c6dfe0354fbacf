/*
 * Turns values and codes from the mapping core into translated sentences and short labels, all
 * looked up under the one translation context "CoreTexts". The functions hold no state and can be
 * called in any order. Most pick a literal by enum value, variant alternative or option key, then
 * fill in numbers and names; where a code or key has no wording here, the row error and amount
 * option functions fall back to the core's own English. The texts stay literal inside each
 * translate call because Qt's lupdate collects them from the source, so building them from
 * variables would leave them untranslated.
 */
#include "ui/support/core_texts.h"

#include "mapping/amount_options.h"

#include <QCoreApplication>
#include <QLocale>

#include <filesystem>
#include <string_view>

namespace tv::ui {

namespace {

// The cast picks the same QString::number overload whatever type std::size_t is on the platform.
// The digits come out ungrouped, 1200 as "1200", unlike the limits in rowErrorText, which follow
// the locale.
QString number(std::size_t n) { return QString::number(qulonglong(n)); }

} // namespace

// The switch has no default, so a compiler that checks enum switches can report a new field that
// has no label. At run time such a value would read "Ignore", the same as the ignore field itself.
QString fieldLabel(mapping::QFXField field) {
    using mapping::QFXField;
    switch (field) {
    case QFXField::date: return QCoreApplication::translate("CoreTexts", "Date (DTPOSTED)");
    case QFXField::amount: return QCoreApplication::translate("CoreTexts", "Amount (TRNAMT)");
    case QFXField::payee: return QCoreApplication::translate("CoreTexts", "Payee (NAME)");
    case QFXField::memo: return QCoreApplication::translate("CoreTexts", "Memo (MEMO)");
    case QFXField::currency: return QCoreApplication::translate("CoreTexts", "Currency");
    case QFXField::debit: return QCoreApplication::translate("CoreTexts", "Debit (money out)");
    case QFXField::credit: return QCoreApplication::translate("CoreTexts", "Credit (money in)");
    case QFXField::debitCreditIndicator: return QCoreApplication::translate("CoreTexts", "Debit/credit indicator");
    case QFXField::balance: return QCoreApplication::translate("CoreTexts", "Balance (LEDGERBAL)");
    case QFXField::ignore: break;
    }
    return QCoreApplication::translate("CoreTexts", "Ignore");
}

QString rowStatusText(const mapping::RowDiagnostics::RowStatus &status) {
    using Status = mapping::RowDiagnostics::RowStatus;
    // Holds the earlier row's number when there is one. It is worded just for included and
    // excluded rows; an error, a rule or an earlier export takes precedence and the duplicate goes
    // unmentioned.
    const auto &duplicate = status.duplicateOfRow;
    if (std::holds_alternative<Status::Error>(status.disposition))
        return QCoreApplication::translate("CoreTexts", "Not exported \u2013 error");
    if (const auto *leftOut = std::get_if<Status::LeftOutByRule>(&status.disposition))
        return QCoreApplication::translate("CoreTexts", "Left out by rule \u201C%1\u201D")
            .arg(QString::fromStdString(leftOut->ruleName));
    // The file name alone is shown: a stored "/data/out/march.qfx" gives "march.qfx". Passing both
    // values to one arg call fills the two places in a single pass, so a "%2" inside a value is
    // not taken for a placeholder.
    if (const auto *before = std::get_if<Status::ExportedBefore>(&status.disposition))
        return QCoreApplication::translate("CoreTexts", "Exported on %1 (%2)")
            .arg(QString::fromStdString(before->exportedOnText),
                 QString::fromStdString(std::filesystem::path(before->exportedTo).filename().string()));
    if (std::holds_alternative<Status::Included>(status.disposition))
        return duplicate ? QCoreApplication::translate("CoreTexts", "Included \u2013 duplicate of row %1").arg(number(*duplicate))
                         : QCoreApplication::translate("CoreTexts", "Included");
    // Reached by elimination, once the four alternatives above are ruled out. An alternative added
    // to the disposition needs its own test before this line, or its rows would be described as
    // excluded by the user.
    return duplicate ? QCoreApplication::translate("CoreTexts", "Excluded by you (duplicate of row %1)").arg(number(*duplicate))
                     : QCoreApplication::translate("CoreTexts", "Excluded by you");
}

QString rowErrorText(const mapping::RowError &error) {
    using K = mapping::RowErrorKind;
    // Both of the first two values are read whatever the kind, so values() has to supply at least
    // two entries, even for kinds whose sentence uses none. Sizes are passed along because the
    // data need not end in a null character.
    const auto values = error.values();
    const QString first = QString::fromUtf8(values[0].data(), qsizetype(values[0].size()));
    const QString second = QString::fromUtf8(values[1].data(), qsizetype(values[1].size()));
    // A limit as the window's locale writes numbers: "10,000" in the message, "10.000" in German;
    // as the message has it without a locale.
    const auto count = [&first] {
        if (QLocale().language() == QLocale::C) return first;
        QString digits = first;
        digits.remove(QLatin1Char(','));
        // Text that still does not parse as a number once its commas are gone is shown as it came,
        // so an unexpected limit costs the formatting but never the message.
        bool ok = false;
        const qulonglong n = digits.toULongLong(&ok);
        return ok ? QLocale().toString(n) : first;
    };
    // Worked out before the switch for the length and template errors; the other kinds leave it
    // unused, since their sentences already name what is wrong.
    const QString field = fieldLabel(error.field);
    switch (error.kind) {
    case K::other: break;
    case K::dateMissing: return QCoreApplication::translate("CoreTexts", "Missing or unmapped date");
    case K::dateUnreadable: return QCoreApplication::translate("CoreTexts", "Could not parse date '%1'").arg(first);
    case K::amountMissing: return QCoreApplication::translate("CoreTexts", "Missing or unmapped amount");
    case K::amountUnreadable: return QCoreApplication::translate("CoreTexts", "Could not parse amount '%1'").arg(first);
    case K::indicatorMissing: return QCoreApplication::translate("CoreTexts", "Missing debit/credit indicator");
    case K::indicatorUnknown:
        return QCoreApplication::translate("CoreTexts", "Unknown debit/credit indicator '%1'").arg(first);
    // The two values are cell contents and may hold anything. One arg call with both keeps them
    // apart: chained calls would replace a "%2" inside the debit text with the credit.
    case K::debitAndCreditFilled:
        return QCoreApplication::translate("CoreTexts", "Debit '%1' and credit '%2' are both filled").arg(first, second);
    case K::debitAndCreditEmpty: return QCoreApplication::translate("CoreTexts", "Debit and credit are both empty");
    case K::currencyMismatch:
        return QCoreApplication::translate("CoreTexts", "Currency '%1' does not match account currency '%2'")
            .arg(first, second);
    case K::balanceUnreadable: return QCoreApplication::translate("CoreTexts", "Could not parse balance '%1'").arg(first);
    case K::fieldTooLong:
        return QCoreApplication::translate("CoreTexts", "%1 is longer than %2 characters").arg(field, count());
    case K::fieldTooLongRenamed:
        return QCoreApplication::translate("CoreTexts", "%1 is longer than %2 characters after rename rules")
            .arg(field, count());
    case K::templateBraces:
        return QCoreApplication::translate("CoreTexts", "Template for %1 has mismatched { } braces").arg(field);
    case K::templatePlaceholders:
        return QCoreApplication::translate("CoreTexts", "Template for %1 has more than %2 placeholders")
            .arg(field, count());
    case K::templateEmptyPlaceholder:
        return QCoreApplication::translate("CoreTexts", "Template for %1 has an empty {} placeholder").arg(field);
    case K::templateUnknownColumn:
        return QCoreApplication::translate("CoreTexts", "Template for %1 references unknown column '%2'")
            .arg(field, first);
    }
    // Reached by the kind "other" and by a kind the switch does not list. The message is the
    // core's English, so it stays untranslated.
    return QString::fromStdString(error.message);
}

QString previewSummaryText(const mapping::RowDiagnostics::Summary &summary) {
    QStringList parts;
    parts << QCoreApplication::translate("CoreTexts", "%1 rows").arg(number(summary.total));
    parts << QCoreApplication::translate("CoreTexts", "%1 will be exported").arg(number(summary.included));
    if (summary.excluded > 0)
        parts << QCoreApplication::translate("CoreTexts", "%1 excluded by you").arg(number(summary.excluded));
    if (summary.leftOut > 0)
        parts << QCoreApplication::translate("CoreTexts", "%1 left out by rules").arg(number(summary.leftOut));
    if (summary.exportedBefore > 0)
        parts << QCoreApplication::translate("CoreTexts", "%1 exported before").arg(number(summary.exportedBefore));
    if (summary.errors > 0)
        parts << QCoreApplication::translate("CoreTexts", "%1 with errors (not exported)").arg(number(summary.errors));
    // Singular and plural are two separate texts, as these calls pass no count for Qt to choose a
    // plural form by. The parts need not add up to the total: rowStatusText shows that a duplicate
    // can also be an included or excluded row.
    if (summary.duplicates > 0)
        parts << (summary.duplicates == 1
                      ? QCoreApplication::translate("CoreTexts", "1 duplicate of an earlier row")
                      : QCoreApplication::translate("CoreTexts", "%1 duplicates of an earlier row").arg(number(summary.duplicates)));
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Names what the new format brings, with the decimal mark first and then the flags in the order
// changesBetween lists them. The list is empty when the formats agree, and also when the sole
// difference is a flag being switched off.
QStringList amountFormatChangeNames(const mapping::AmountFormat &from, const mapping::AmountFormat &to) {
    using mapping::DecimalMark;
    const auto differ = mapping::changesBetween(from, to);
    QStringList changes;
    if (differ.decimalMark) {
        // The wording depends on the new mark alone: changing from point to comma gives "decimal
        // comma", whatever the old grouping was. The last branch takes any mark that is neither
        // comma nor point.
        if (to.decimalMark == DecimalMark::comma) changes << QCoreApplication::translate("CoreTexts", "decimal comma");
        else if (to.decimalMark == DecimalMark::point)
            changes << QCoreApplication::translate("CoreTexts", "decimal point with any grouping");
        else changes << QCoreApplication::translate("CoreTexts", "plain decimal point");
    }
    // By the option's key: the names the core gives them are English.
    for (const auto *option : differ.flags) {
        // The option carries a pointer to its flag in AmountFormat, read here from the new format.
        // A flag that was switched off is passed over, as is an option that has no name to
        // suggest.
        if (!(to.*option->member) || option->suggestedName.empty()) continue;
        // These keys have to match the option table's spelling exactly. A key renamed there would
        // not fail here but quietly show the table's English name.
        const std::string_view key = option->jsonKey;
        if (key == "negativeParentheses") changes << QCoreApplication::translate("CoreTexts", "negatives in parentheses");
        else if (key == "negativeTrailingMinus") changes << QCoreApplication::translate("CoreTexts", "trailing minus");
        else if (key == "debitCreditMarks") changes << QCoreApplication::translate("CoreTexts", "CR/DR marks");
        else if (key == "currencySigns") changes << QCoreApplication::translate("CoreTexts", "currency signs");
        else changes << QString::fromUtf8(option->suggestedName.data(), qsizetype(option->suggestedName.size()));
    }
    return changes;
}

// Compares whole keys, case included. The four flag keys also appear in amountFormatChangeNames
// with shorter wording, so a new or renamed key usually needs a change in both places.
QString amountOptionLabel(std::string_view key, std::string_view english) {
    if (key == "negativeParentheses") return QCoreApplication::translate("CoreTexts", "Negative in parentheses: (12.50)");
    if (key == "negativeTrailingMinus") return QCoreApplication::translate("CoreTexts", "Trailing minus: 12.50-");
    if (key == "debitCreditMarks") return QCoreApplication::translate("CoreTexts", "CR / DR marks: 12.50 DR");
    if (key == "currencySigns") return QCoreApplication::translate("CoreTexts", "Currency signs: $12.50, 12,50 \u20AC");
    if (key == "flipSign") return QCoreApplication::translate("CoreTexts", "Flip the sign of every amount");
    if (key == "debitWords") return QCoreApplication::translate("CoreTexts", "Debit words");
    if (key == "creditWords") return QCoreApplication::translate("CoreTexts", "Credit words");
    if (key == "decimalMark") return QCoreApplication::translate("CoreTexts", "Decimal mark");
    // The length is passed explicitly because a string_view need not be null-terminated.
    return QString::fromUtf8(english.data(), qsizetype(english.size()));
}

} // namespace tv::ui
