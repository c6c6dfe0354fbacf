// The export confirmation's texts in the window's language: worded from the check's values (the
// profile names and identifiers of its verdict, the counts) and the file notes' codes, never from
// the flow's English, which the command-line tool keeps. English reads as the flow's words.
#pragma once

#include "flow/export_check.h"
#include "qfx/qfx_target.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tv::ui {

QString confirmationTitle();
QString confirmationCancelTitle();
// The summary's label and value pairs, in flow::ExportConfirmation::summaryRows's order.
QList<std::pair<QString, QString>> confirmationSummaryRows(const flow::ExportCheck &check);
// The identifier verdict's sentence.
QString verdictText(const flow::ExportCheck &check);
// How the amounts agree with the balance column; nothing when the flow shows no such line.
std::optional<QString> balanceText(const flow::ExportCheck &check);
std::optional<QString> acknowledgementText(const flow::ExportCheck &check);
QString confirmButtonText(const flow::ExportCheck &check);
// A file note by its code; the note's English for a code whose values the note does not carry.
QString fileNoteText(const qfx::FileNote &note);

} // namespace tv::ui
