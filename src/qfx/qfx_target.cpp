/*
 * Fits payees and memos to the limits of the program a file is meant for, and words the warnings
 * about what that changed. writtenTexts spells, fills in and cuts the two texts of one
 * transaction; TargetCheck runs the same function on each row and keeps only counts and first
 * rows, so its warnings follow the same decisions. Both take their limits from the table in
 * rulesOf. Rows have to go in through add before notes is called.
 */
#include "qfx/qfx_target.h"

#include "base/text.h"
#include "qfx/qfx_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

namespace tv::qfx {

namespace {

using mapping::QFXTarget;
using mapping::QFXText;

constexpr std::size_t kOfxNameCharacters = 32;
constexpr std::size_t kOfxMemoCharacters = 255;
// What libofx copies of the two elements; the rest of a longer one is lost, possibly in the middle
// of a character.
constexpr std::size_t kLibofxNameBytes = 97;
constexpr std::size_t kLibofxMemoBytes = 391;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// UTF-8 bytes after the first of a character have the form 10xxxxxx; counting the others counts
// code points, so C3 A9 (é) is one.
std::size_t codePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += isContinuation(c) ? 0 : 1;
    return count;
}

bool withinLimits(std::string_view utf8, std::optional<std::size_t> codePoints, std::optional<std::size_t> bytes) {
    return (!bytes || utf8.size() <= *bytes) && (!codePoints || codePointCount(utf8) <= *codePoints);
}

std::string trimmedEnd(std::string_view text) {
    // The result is used as a view into the same text, so the pointer difference is the white
    // space in front, which stays: two spaces, "ab" and a space keep 2 + 2 bytes.
    const std::string_view trimmed = base::trim(text);
    if (trimmed.empty()) return {};
    return std::string(text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size()));
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// " (row 5)" for one row, " (the first is row 5)" for several.
std::string firstRow(std::size_t rows, const std::optional<std::size_t> &row) {
    if (!row) return {};
    return (rows == 1 ? " (row " : " (the first is row ") + std::to_string(*row) + ")";
}

std::string limitText(std::optional<std::size_t> characters, std::optional<std::size_t> bytes) {
    if (characters) return std::to_string(*characters) + " characters";
    return std::to_string(bytes.value_or(0)) + " bytes";
}

FileNote::Values valuesOf(std::size_t rows, std::string_view program, std::optional<std::size_t> characters = {},
                          std::optional<std::size_t> bytes = {}, std::vector<std::string> missing = {}) {
    FileNote::Values values;
    values.rows = rows;
    values.program = program;
    values.limitCharacters = characters;
    values.limitBytes = bytes;
    values.missing = std::move(missing);
    return values;
}

} // namespace

DocumentRules DocumentRules::of(const mapping::MappingProfile *profile) {
    if (profile == nullptr) return {};
    return {profile->qfxText, profile->qfxTarget};
}

const TargetRules &rulesOf(QFXTarget target) {
    // Static, so that a TargetCheck can hold the returned reference. The braces fill name
    // characters, name bytes, memo characters, memo bytes, then the three flags.
    static const TargetRules generic{"a generic reader", {}, {}, {}, {}, false, false, false};
    static const TargetRules quicken{"Quicken", kOfxNameCharacters, {}, kOfxMemoCharacters, {}, true, true, true};
    static const TargetRules money{"Microsoft Money", kOfxNameCharacters, {}, kOfxMemoCharacters, {}, true, false, true};
    static const TargetRules libofx{"libofx", {}, kLibofxNameBytes, {}, kLibofxMemoBytes, true, false, false};
    switch (target) {
    case QFXTarget::generic: return generic;
    case QFXTarget::quicken: return quicken;
    case QFXTarget::money: return money;
    case QFXTarget::libofx: return libofx;
    }
    // A value that no case names is treated as generic, without limits.
    return generic;
}

// Walks the character boundaries and keeps the last one at which both limits still hold. With a
// limit of 32 code points, 31 letters followed by e and a combining accent reach 33, so the cut
// stays at 31. When the first character alone is too long, the head is empty and everything goes
// to the rest. Text within the limits comes back untrimmed.
CutText cutAtCharacter(std::string_view utf8, std::optional<std::size_t> codePoints, std::optional<std::size_t> bytes) {
    if (withinLimits(utf8, codePoints, bytes)) return {std::string(utf8), {}};
    // Grapheme boundaries found on the UTF-8 text itself: the iterator's positions are byte offsets.
    UErrorCode status = U_ZERO_ERROR;
    UText *text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::size_t cut = 0;
    // Both ICU calls share the status, and the second does nothing once the first has failed, so
    // one test covers them.
    if (U_SUCCESS(status)) {
        characters->setText(text, status);
        std::size_t points = 0;
        std::size_t previous = 0;
        for (int32_t at = characters->next(); at != icu::BreakIterator::DONE && U_SUCCESS(status);
             at = characters->next()) {
            const auto end = static_cast<std::size_t>(at);
            points += codePointCount(utf8.substr(previous, end - previous));
            if ((bytes && end > *bytes) || (codePoints && points > *codePoints)) break;
            cut = end;
            previous = end;
        }
    } else {
        // Without ICU's break data: the last code point boundary within the limits.
        std::size_t points = 0;
        // i runs up to the size itself, so that the end of the text is a candidate too; points
        // holds the code points before i. With a limit of 4 bytes, "aéé" has boundaries at 0, 1, 3
        // and 5, and the cut is 3.
        for (std::size_t i = 0; i <= utf8.size(); ++i) {
            if (i < utf8.size() && isContinuation(utf8[i])) continue;
            if ((bytes && i > *bytes) || (codePoints && points > *codePoints)) break;
            cut = i;
            ++points;
        }
    }
    // Both branches pass here, since opening with a null first argument allocated the UText.
    utext_close(text);
    // White space at the cut belongs to neither part: "Anna Maria" cut at 5 gives "Anna" and
    // "Maria".
    return {trimmedEnd(utf8.substr(0, cut)), std::string(base::trim(utf8.substr(cut)))};
}

// The order of steps matters: spelling changes lengths, and the rest of a long payee lengthens the
// memo, so the memo is measured last. For Quicken, an unbroken payee of 40 letters with the memo
// "Rent" becomes a name of 32 letters and a memo of 8 letters, a space and "Rent".
WrittenTexts writtenTexts(std::string_view payee, std::string_view memo, const DocumentRules &rules) {
    WrittenTexts out;
    std::string name(payee);
    std::string note(memo);
    if (rules.text == QFXText::latin) {
        LatinSpelling spelled = spellInLatin(name);
        name = std::move(spelled.text);
        out.questionMarks += spelled.questionMarks;
        spelled = spellInLatin(note);
        note = std::move(spelled.text);
        out.questionMarks += spelled.questionMarks;
    }
    const TargetRules &target = rulesOf(rules.target);
    bool nameIsMemo = false;
    if (target.leavesOutEmptyElements && base::isBlank(name)) {
        if (!base::isBlank(note)) {
            name = note;
            nameIsMemo = true;
        } else {
            name = noPayeeText;
            out.noPayee = true;
        }
    }
    if (!withinLimits(name, target.nameCharacters, target.nameBytes)) {
        CutText cut = cutAtCharacter(name, target.nameCharacters, target.nameBytes);
        name = std::move(cut.head);
        out.nameCut = true;
        // A name taken from the memo leaves the memo whole.
        if (!nameIsMemo && !cut.rest.empty()) note = base::isBlank(note) ? cut.rest : cut.rest + " " + note;
    }
    if (!withinLimits(note, target.memoCharacters, target.memoBytes)) {
        note = cutAtCharacter(note, target.memoCharacters, target.memoBytes).head;
        out.memoCut = true;
    }
    out.name = std::move(name);
    // Under generic a blank memo stays set, and so its line is kept.
    if (!(target.leavesOutEmptyElements && base::isBlank(note))) out.memo = std::move(note);
    return out;
}

TargetCheck::TargetCheck(DocumentRules rules, const mapping::AccountSettings &settings)
    : rules_(rules), target_(rulesOf(rules.target)), settings_(settings) {}

void TargetCheck::add(std::size_t row, std::string_view payee, std::string_view memo) {
    // generic sets no limit and fills nothing in, so none of the three flags could come up.
    if (rules_.target == QFXTarget::generic) return;
    // The texts as the writer writes them: Latin spelling changes their lengths.
    const WrittenTexts written = writtenTexts(payee, memo, rules_);
    // One row can raise two counts: 8 letters and a space put in front of a 250-character memo
    // make 259, over Quicken's 255.
    if (written.nameCut) namesCut_.add(row);
    if (written.memoCut) memosCut_.add(row);
    if (written.noPayee) noPayee_.add(row);
}

// The notes on encoding and institution rest on the rules and settings alone, so they can appear
// even when no row was added, and carry no row number; the other three need a count above zero.
std::vector<FileNote> TargetCheck::notes() const {
    using Severity = FileNote::Severity;
    std::vector<FileNote> out;
    const std::string program(target_.program);
    if (target_.readsWindows1252Only && rules_.text == QFXText::utf8)
        out.push_back({"textMisread", Severity::warning,
                       program + " reads the file's text as Windows-1252: letters outside plain ASCII will look "
                                 "wrong there. " + std::string(kTextMisreadAdvice),
                       {},
                       valuesOf(0, program)});
    if (namesCut_.rows > 0)
        out.push_back({"nameCut", Severity::warning,
                       plural(namesCut_.rows, "payee is", "payees are") + " longer than " + program + " takes (" +
                           limitText(target_.nameCharacters, target_.nameBytes) +
                           "): cut where a character ends, the rest put at the start of the memo" +
                           firstRow(namesCut_.rows, namesCut_.first) + ".",
                       namesCut_.first,
                       valuesOf(namesCut_.rows, program, target_.nameCharacters, target_.nameBytes)});
    if (memosCut_.rows > 0)
        out.push_back({"memoCut", Severity::warning,
                       plural(memosCut_.rows, "memo is", "memos are") + " longer than " + program + " takes (" +
                           limitText(target_.memoCharacters, target_.memoBytes) +
                           "): cut where a character ends, the rest left out" + firstRow(memosCut_.rows, memosCut_.first) + ".",
                       memosCut_.first,
                       valuesOf(memosCut_.rows, program, target_.memoCharacters, target_.memoBytes)});
    if (noPayee_.rows > 0)
        out.push_back({"noPayee", Severity::warning,
                       plural(noPayee_.rows, "row has", "rows have") + " neither payee nor memo: written with the payee \u201C" +
                           std::string(noPayeeText) + "\u201D" + firstRow(noPayee_.rows, noPayee_.first) + ".",
                       noPayee_.first,
                       valuesOf(noPayee_.rows, {})});
    if (target_.wantsInstitution) {
        std::vector<std::string> absent;
        for (const auto &[name, value] : {std::pair{"ORG", &settings_.fiOrg}, std::pair{"FID", &settings_.fiId},
                                          std::pair{"INTU.BID", &settings_.intuBid}})
            if (base::isBlank(*value)) absent.emplace_back(name);
        std::string missing;
        // Joins one, two or three names as "ORG", "ORG and FID" or "ORG, FID and INTU.BID".
        for (std::size_t i = 0; i < absent.size(); ++i)
            missing += (i == 0 ? "" : i + 1 == absent.size() ? " and " : ", ") + absent[i];
        if (!missing.empty())
            out.push_back({"institutionMissing", Severity::warning,
                           program + " expects the bank's institution (FI ORG and FID) and its INTU.BID, and " +
                               missing + (absent.size() == 1 ? " is" : " are") +
                               " not set: it may refuse the file, or mix its transactions with another bank's. " +
                               std::string(kInstitutionAdvice),
                           {},
                           valuesOf(0, program, {}, {}, absent)});
    }
    return out;
}

} // namespace tv::qfx
