// The core's texts the window shows, in the window's language: made from the core's codes and
// values (a field, a row's disposition, the counts, an amount option's key), never from its
// English text. The command-line tool keeps the core's English.
#pragma once

#include "mapping/amount_format.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_diagnostics.h"
#include "mapping/row_error.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace tv::ui {

// "Date (DTPOSTED)", "Ignore", … as the field pickers list them.
QString fieldLabel(mapping::QFXField field);
// "Included", "Included – duplicate of row 3", "Excluded by you", "Not exported – error",
// "Exported on 5 Jan 2027 (march.qfx)" …
QString rowStatusText(const mapping::RowDiagnostics::RowStatus &status);
// Why a row cannot be exported: "Could not parse amount '-4,50'", "Missing or unmapped date", …;
// the core's English message for a kind this does not word.
QString rowErrorText(const mapping::RowError &error);
// "120 rows · 116 will be exported · 2 excluded by you · …"
QString previewSummaryText(const mapping::RowDiagnostics::Summary &summary);
// What a suggested amount format changes against the profile's ("decimal comma", "currency
// signs", …), in the options' order.
QStringList amountFormatChangeNames(const mapping::AmountFormat &from, const mapping::AmountFormat &to);

// The window's label of an amount option, by its key ("negativeParentheses", "debitWords",
// "decimalMark"); `english` (the option table's) for a key this does not know yet.
QString amountOptionLabel(std::string_view key, std::string_view english);

} // namespace tv::ui
