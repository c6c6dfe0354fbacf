/*
 * Walks the rows an export would write, finds payee and memo text that code page 1252 cannot hold,
 * and words the result for the preview and the export check. findTextNotInEncoding gathers its
 * finding into one TextNotInEncoding record, and the text builders only read that record, so hint
 * and note agree on rows and characters. The text form decides the weight: a refusal for
 * windows1252, a warning for latin, where the letters are respelled. fileNotes joins the export
 * lines in a fixed order: text form, target, closing balance. No state is kept between calls.
 */
#include "flow/file_findings.h"

#include "flow/preview_summary.h"
#include "qfx/qfx_text.h"

#include <algorithm>

namespace tv::flow {

namespace {

using mapping::QFXField;
using mapping::QFXText;

// How many rows and characters the texts name before "…".
constexpr std::size_t kRowsNamed = 3;
constexpr std::size_t kCharactersNamed = 5;

// A row without a transaction is left out even when its ID is not in the set. Testing for an empty
// set first spares the lookup per row.
bool included(const mapping::MappedRow &row, const mapping::RowDiagnostics::ExcludedIDs &excluded) {
    return row.transaction() != nullptr && (excluded.empty() || excluded.count(row.id) == 0);
}

// The one source column a field is read from: none when a template composes it or several columns
// feed it.
std::optional<int> sourceColumnOf(const mapping::MappingProfile *profile, QFXField field) {
    if (profile == nullptr) return std::nullopt;
    // A template wins even when a column is also mapped to the field, because a position in
    // composed text points at no single column. An empty template counts as none.
    if (const auto it = profile->fieldTemplates.find(field); it != profile->fieldTemplates.end() && !it->second.empty())
        return std::nullopt;
    std::optional<int> column;
    for (const auto &[index, mapped] : profile->columnMappings) {
        if (mapped != field) continue;
        // A second column for the same field ends the search: payee on indices 0 and 2 gives
        // nothing, while payee on index 2 alone gives column 3.
        if (column) return std::nullopt;
        column = index + 1;
    }
    return column;
}

std::string rowList(const std::vector<std::size_t> &rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only the last entry is joined with "and": rows 47 and 52 give "47 and 52", and a single
        // row gets no joiner.
        if (i > 0) out += i + 1 == rows.size() ? " and " : ", ";
        out += std::to_string(rows[i]);
    }
    return out;
}

std::string characterList(const std::vector<char32_t> &characters, bool more) {
    std::string out;
    for (const char32_t c : characters) {
        std::string described = qfx::describeCharacter(c);
        // Keeps the part of the description before its first " ("; without one, find gives npos
        // and substr keeps the whole text.
        out += (out.empty() ? "" : ", ") + described.substr(0, described.find(" ("));
    }
    return more ? out + ", …" : out;
}

// "Row 47 holds" / "Rows 47, 52 and 60 hold" / "312 rows hold … (the first are rows 47, 52 and 60)".
std::string rowsHolding(const TextNotInEncoding &found, const std::string &what) {
    // Needs at least one entry in firstRows, which findTextNotInEncoding ensures by filling it
    // before it counts the row.
    if (found.rows == 1) return "Row " + std::to_string(found.firstRows.front()) + " holds " + what;
    // Up to this limit firstRows is the complete list; beyond it only the first three are known,
    // so the count leads the sentence.
    if (found.rows <= kRowsNamed) return "Rows " + rowList(found.firstRows) + " hold " + what;
    return std::to_string(found.rows) + " rows hold " + what + " (the first are rows " + rowList(found.firstRows) + ")";
}

std::string charactersText(const TextNotInEncoding &found) {
    // Collecting stops at five characters without recording whether a sixth exists, so a full list
    // ends with the ellipsis even when there were exactly five.
    return "characters Windows-1252 cannot hold (" +
           characterList(found.characters, found.characters.size() >= kCharactersNamed) + ")";
}

// Expects a count above zero; both callers test that first.
std::string questionMarksText(const TextNotInEncoding &found) {
    return std::to_string(found.questionMarks) +
           (found.questionMarks == 1 ? " character has no Latin form and will be written as \u201C?\u201D"
                                     : " characters have no Latin form and will be written as \u201C?\u201D") +
           (found.firstQuestionMarkRow ? " (the first in row " + std::to_string(*found.firstQuestionMarkRow) + ")"
                                       : std::string()) +
           ".";
}

} // namespace

std::optional<TextNotInEncoding> findTextNotInEncoding(std::span<const mapping::MappedRow> rows,
                                                       const mapping::RowDiagnostics::ExcludedIDs &excluded,
                                                       const mapping::MappingProfile *profile) {
    // Without a profile the text is judged as windows1252, the form whose finding is a refusal.
    const QFXText text = profile ? profile->qfxText : QFXText::windows1252;
    if (!qfx::storedInWindows1252(text)) return std::nullopt;
    TextNotInEncoding found;
    found.text = text;
    for (const auto &row : rows) {
        if (!included(row, excluded)) continue;
        const mapping::Transaction &transaction = *row.transaction();
        // Shared by both fields, so a row with such characters in payee and memo is counted once.
        bool holds = false;
        for (const auto &entry : {std::pair{QFXField::payee, std::string_view(transaction.payee)},
                                  std::pair{QFXField::memo, std::string_view(transaction.memo)}}) {
            // Named copies: a lambda below takes them, which clang 14 refuses for structured bindings.
            const QFXField field = entry.first;
            const std::string_view value = entry.second;
            // A memo that repeats the payee (a file without memo column) is the same text to the user.
            if (field == QFXField::memo && value == std::string_view(transaction.payee)) continue;
            if (qfx::fitsWindows1252(value)) continue;
            const std::size_t number = previewRowNumber(row);
            bool noLatinForm = false;
            qfx::forEachOutsideWindows1252(value, [&](const qfx::OutsideWindows1252 &character) {
                if (!holds && !found.first)
                    found.first = TextNotInEncoding::Where{number, field, character.column, character.codePoint,
                                                           sourceColumnOf(profile, field)};
                holds = true;
                // A repeated character takes one of the five places only once, across all rows and
                // both fields.
                if (found.characters.size() < kCharactersNamed &&
                    std::find(found.characters.begin(), found.characters.end(), character.codePoint) ==
                        found.characters.end())
                    found.characters.push_back(character.codePoint);
                // One character without a Latin form is enough to mark this text, so the question
                // is not asked again for it.
                if (text == QFXText::latin && !noLatinForm) noLatinForm = !qfx::hasLatinForm(character.codePoint);
                // Once the characters are named, only Latin spelling needs to see the rest.
                return found.characters.size() < kCharactersNamed || (text == QFXText::latin && !noLatinForm);
            });
            // Only a text with a character that has no Latin form of its own is spelled to count its "?".
            if (noLatinForm) {
                // The walk may stop at the first character without a Latin form, so the total
                // comes from spelling the whole value. If that yields no question mark, the count
                // and its first row stay untouched.
                if (const std::size_t marks = qfx::spellInLatin(value).questionMarks; marks > 0) {
                    found.questionMarks += marks;
                    if (!found.firstQuestionMarkRow) found.firstQuestionMarkRow = number;
                }
            }
        }
        if (!holds) continue;
        // With 312 such rows this keeps the first three. It runs before the count rises, so a
        // returned record has at least one row here.
        if (found.firstRows.size() < kRowsNamed) found.firstRows.push_back(previewRowNumber(row));
        ++found.rows;
    }
    if (found.rows == 0) return std::nullopt;
    return found;
}

std::string textNotInEncodingHint(const TextNotInEncoding &found) {
    if (found.text == QFXText::latin) {
        std::string hint = rowsHolding(found, charactersText(found)) + ": they will be spelled in Latin letters.";
        // The count stays zero unless the form is latin, and also when every character has a Latin
        // spelling; the sentence is then left out.
        if (found.questionMarks > 0) hint += " " + questionMarksText(found);
        return hint;
    }
    return rowsHolding(found, charactersText(found)) +
           ", so the file cannot be written in Windows-1252. " + std::string(kTextFormHintAdvice);
}

std::string firstCharacterNotInEncoding(const TextNotInEncoding &found) {
    if (!found.first) return {};
    const auto &where = *found.first;
    std::string place = "row " + std::to_string(where.row) + ", ";
    // The bracket opened here is closed below under the same condition: "row 47, column 3 (…,
    // character 2)" with a source column, "row 47, …, character 2" without one, the field's code
    // standing in the gap.
    if (where.sourceColumn) place += "column " + std::to_string(*where.sourceColumn) + " (";
    place += std::string(mapping::toCode(where.field)) + ", character " + std::to_string(where.column);
    if (where.sourceColumn) place += ")";
    return "The character " + qfx::describeCharacter(where.codePoint) + " in " + place +
           " cannot be written in Windows-1252";
}

qfx::FileNote textNotInEncodingNote(const TextNotInEncoding &found) {
    const std::optional<std::size_t> row = found.firstRows.empty() ? std::nullopt
                                                                   : std::optional(found.firstRows.front());
    if (found.text == QFXText::latin) {
        std::string text = rowsHolding(found, charactersText(found)) + ": they are spelled in Latin letters.";
        if (found.questionMarks > 0) text += " " + questionMarksText(found);
        return {"textNotInEncoding", qfx::FileNote::Severity::warning, std::move(text), row};
    }
    std::string text = firstCharacterNotInEncoding(found);
    // The first row is already described, so it is taken off the count: 2 rows give "1 more row
    // holds", 3 give "2 more rows hold".
    if (found.rows > 1)
        text += ", and " + std::to_string(found.rows - 1) + (found.rows == 2 ? " more row holds" : " more rows hold") +
                " such characters";
    // firstCharacterNotInEncoding ends without a full stop so that the count can follow it; the
    // sentence is closed here in both cases.
    text += ". " + std::string(kTextFormAdvice);
    return {"textNotInEncoding", qfx::FileNote::Severity::refusal, std::move(text), row};
}

std::optional<mapping::LedgerBalance> ledgerBalanceOf(const StatedBalance &stated,
                                                      std::span<const mapping::MappedRow> rows,
                                                      const mapping::RowDiagnostics::ExcludedIDs &excluded) {
    // A given day is used without looking at the rows, so the balance exists even when none is
    // exported.
    if (stated.asOf) return mapping::LedgerBalance{stated.amount, *stated.asOf};
    std::optional<mapping::Day> last;
    // Compares every exported date, so the rows may come in any order: the 3rd, 9th and 5th of a
    // month give the 9th.
    for (const auto &row : rows)
        if (included(row, excluded) && (!last || *last < row.transaction()->date)) last = row.transaction()->date;
    if (!last) return std::nullopt;
    return mapping::LedgerBalance{stated.amount, *last};
}

qfx::FileNote noClosingBalanceNote() {
    return {"noClosingBalance", qfx::FileNote::Severity::warning,
            "No closing balance is known, so the file's balance (LEDGERBAL) is 0.00, and finance programs take "
            "it as the account's balance. " + std::string(kClosingBalanceAdvice),
            {}};
}

std::vector<qfx::FileNote> fileNotes(std::span<const mapping::MappedRow> rows,
                                     const mapping::RowDiagnostics::ExcludedIDs &excluded,
                                     const mapping::MappingProfile *profile, bool closingBalanceKnown) {
    std::vector<qfx::FileNote> out;
    if (const auto found = findTextNotInEncoding(rows, excluded, profile)) out.push_back(textNotInEncodingNote(*found));
    const qfx::DocumentRules rules = qfx::DocumentRules::of(profile);
    if (rules.target != mapping::QFXTarget::generic) {
        // Takes the exported rows one by one under their preview numbers, so its notes are
        // collected only after the loop has fed it all of them.
        qfx::TargetCheck check(rules, profile ? profile->accountSettings : mapping::AccountSettings{});
        for (const auto &row : rows)
            if (included(row, excluded))
                check.add(previewRowNumber(row), row.transaction()->payee, row.transaction()->memo);
        for (auto &note : check.notes()) out.push_back(std::move(note));
    }
    // Does not depend on the rows, so this line appears even when nothing is exported.
    if (!closingBalanceKnown) out.push_back(noClosingBalanceNote());
    return out;
}

} // namespace tv::flow
