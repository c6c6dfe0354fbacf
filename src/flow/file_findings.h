// What the flow finds out about the file before it is written: the characters the profile's text
// form cannot hold (with their rows), what the profile's target would refuse or misread, and
// whether the ledger balance will be a known one. The preview's hint, the export check's lines and
// the command line's refusal are all made here from the mapped rows.
#pragma once

#include "base/decimal.h"
#include "mapping/balance_check.h"
#include "mapping/mapping_profile.h"
#include "mapping/row_diagnostics.h"
#include "mapping/transaction.h"
#include "qfx/qfx_target.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tv::flow {

// The rows whose payee or memo holds characters code page 1252 cannot hold, for a file stored in
// it (windows1252 and latin); nothing to find for utf8.
struct TextNotInEncoding {
    mapping::QFXText text = mapping::QFXText::windows1252;
    std::size_t rows = 0;                 // rows holding such characters
    std::vector<std::size_t> firstRows;   // the first few, as the preview numbers rows
    std::vector<char32_t> characters;     // the first few different ones, in order of appearance
    std::size_t questionMarks = 0;        // latin: characters with no Latin form, written as "?"
    std::optional<std::size_t> firstQuestionMarkRow;
    // The first occurrence: its row, field, position in the field's text, and the source column
    // the field is read from when it is one column (1-based, as the profile's settings number them).
    struct Where {
        std::size_t row = 0;
        mapping::QFXField field = mapping::QFXField::payee;
        std::size_t column = 1; // in code points of the field's text
        char32_t codePoint = 0;
        std::optional<int> sourceColumn;
    };
    std::optional<Where> first;
};

// The advice the texts end with, in the window's words (the command line says its own).
inline constexpr std::string_view kTextFormHintAdvice =
    "Choose UTF-8 or Latin letters for the file's text on the Mapping tab.";
inline constexpr std::string_view kTextFormAdvice = "Choose UTF-8 or Latin letters for the file's text.";
inline constexpr std::string_view kClosingBalanceAdvice = "Give the statement's closing balance to have it written.";

// Over the rows that would be exported (not excluded, no error). Nothing when every character can
// be written (or the text form is utf8).
std::optional<TextNotInEncoding> findTextNotInEncoding(std::span<const mapping::MappedRow> rows,
                                                       const mapping::RowDiagnostics::ExcludedIDs &excluded,
                                                       const mapping::MappingProfile *profile);

// The preview's hint (code "textNotInEncoding").
std::string textNotInEncodingHint(const TextNotInEncoding &found);
// The export check's line: a refusal for windows1252, a warning for latin.
qfx::FileNote textNotInEncodingNote(const TextNotInEncoding &found);
// "The character “К” (U+041A) in row 47, column 3 (payee), cannot be written in Windows-1252":
// the first occurrence, by the source row and column (never a line of the unwritten file).
std::string firstCharacterNotInEncoding(const TextNotInEncoding &found);

// A closing balance the user gives (a statement without a balance column): the amount, and the day
// it is the balance of; without a day, the day of the latest transaction exported.
struct StatedBalance {
    base::Decimal amount;
    std::optional<mapping::Day> asOf;
    friend bool operator==(const StatedBalance &, const StatedBalance &) = default;
};

// The ledger balance the stated one gives for these rows (the exported ones' latest day when it
// names none; with none exported, the given day or nothing).
std::optional<mapping::LedgerBalance> ledgerBalanceOf(const StatedBalance &stated,
                                                      std::span<const mapping::MappedRow> rows,
                                                      const mapping::RowDiagnostics::ExcludedIDs &excluded);

// The closing balance when nothing gives one: the file says 0.00, and readers take it as the
// account's balance.
qfx::FileNote noClosingBalanceNote();

// Every line of the export check about the file: the text form's, the target's (see
// qfx::TargetCheck), and the ledger balance's when no closing balance is known.
std::vector<qfx::FileNote> fileNotes(std::span<const mapping::MappedRow> rows,
                                     const mapping::RowDiagnostics::ExcludedIDs &excluded,
                                     const mapping::MappingProfile *profile, bool closingBalanceKnown);

} // namespace tv::flow
