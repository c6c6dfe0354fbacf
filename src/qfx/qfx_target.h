// The program a QFX file is written for (mapping::QFXTarget), as a named set of rules: how long a
// NAME and a MEMO may be, whether empty elements are left out, whether the sign-on must name the
// institution. The writer applies the rules to each transaction's texts (writtenTexts); the check
// before saving (TargetCheck) lists what the program would refuse or misread.
//
// What the programs were seen or are known to do: libofx (GnuCash, KMyMoney, HomeBank, Skrooge)
// keeps the first 97 bytes of a NAME and 391 of a MEMO and may cut inside a character; Quicken and
// Microsoft Money take a NAME of up to 32 characters and a MEMO of up to 255 (OFX 1.02), Money
// refusing longer names; Quicken expects the institution (FI ORG and FID) with its INTU.BID.
// generic writes every text as it is, as files were always written.
#pragma once

#include "mapping/mapping_profile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::qfx {

// The writer's choices for one file.
struct DocumentRules {
    mapping::QFXText text = mapping::QFXText::windows1252;
    mapping::QFXTarget target = mapping::QFXTarget::generic;

    // The profile's; the defaults without one.
    static DocumentRules of(const mapping::MappingProfile *profile);
    // Whether every payee and memo is written as it is (generic, without Latin spelling): the
    // writer's fast path.
    bool keepsTexts() const { return target == mapping::QFXTarget::generic && text != mapping::QFXText::latin; }
    friend bool operator==(const DocumentRules &, const DocumentRules &) = default;
};

struct TargetRules {
    std::string_view program;                   // "Quicken", … as messages name it
    std::optional<std::size_t> nameCharacters;  // NAME cut at this many characters
    std::optional<std::size_t> nameBytes;       // NAME cut at this many UTF-8 bytes
    std::optional<std::size_t> memoCharacters;  // MEMO cut at this many characters
    std::optional<std::size_t> memoBytes;       // MEMO cut at this many UTF-8 bytes
    bool leavesOutEmptyElements = false;        // no empty <NAME> or <MEMO>
    bool wantsInstitution = false;              // FI ORG, FID and INTU.BID expected
    bool readsWindows1252Only = false;          // a UTF-8 file is misread
};

const TargetRules &rulesOf(mapping::QFXTarget target);

// The payee written when a row has neither payee nor memo, under a target that writes no empty
// elements.
inline constexpr std::string_view noPayeeText = "(no payee)";

// What a transaction's NAME and MEMO lines hold under the rules; nothing for a line left out.
struct WrittenTexts {
    std::optional<std::string> name;
    std::optional<std::string> memo;
    bool nameCut = false;      // the payee was longer than the target takes: the rest starts the memo
    bool memoCut = false;      // the memo was longer than the target takes: the rest is dropped
    bool noPayee = false;      // neither payee nor memo: noPayeeText
    std::size_t questionMarks = 0; // characters with no Latin form (latin text)
};

WrittenTexts writtenTexts(std::string_view payee, std::string_view memo, const DocumentRules &rules);

// The longest start of the text within both limits (in code points and in UTF-8 bytes) that ends
// where a user-perceived character ends; its end trimmed of white space. The rest follows, its
// start trimmed.
struct CutText {
    std::string head;
    std::string rest;
};
CutText cutAtCharacter(std::string_view utf8, std::optional<std::size_t> codePoints,
                       std::optional<std::size_t> bytes);

// The advice two of the check's texts end with, in the window's words.
inline constexpr std::string_view kInstitutionAdvice = "Set them in the account settings (the bank's own values).";
inline constexpr std::string_view kTextMisreadAdvice = "Write the text as Windows-1252 or in Latin letters.";

// A line of the export check about the file itself: what a reader will refuse or misread, or what
// the file will say that the user should know.
struct FileNote {
    enum class Severity { warning, refusal };
    std::string code; // "textNotInEncoding", "nameCut", "memoCut", "noPayee", "institutionMissing",
                      // "textMisread", "noClosingBalance"
    Severity severity = Severity::warning;
    std::string text;
    std::optional<std::size_t> row; // the first row concerned, as the preview numbers rows
    // What the text is made of, for a front end that words the note in its own language.
    struct Values {
        std::size_t rows = 0;     // "nameCut", "memoCut", "noPayee": how many rows
        std::string program;      // the target's program, for the notes that name it
        std::optional<std::size_t> limitCharacters; // "nameCut", "memoCut": the limit, in characters
        std::optional<std::size_t> limitBytes;      // … or else in bytes
        std::vector<std::string> missing;           // "institutionMissing": "ORG", "FID", "INTU.BID"
        friend bool operator==(const Values &, const Values &) = default;
    };
    Values values = {};
    friend bool operator==(const FileNote &, const FileNote &) = default;
};

// The target's check before saving: the rows are added one by one (in preview order), then the
// notes say what the target's program would refuse or misread.
class TargetCheck {
public:
    TargetCheck(DocumentRules rules, const mapping::AccountSettings &settings);
    void add(std::size_t row, std::string_view payee, std::string_view memo);
    std::vector<FileNote> notes() const;

private:
    struct Count {
        std::size_t rows = 0;
        std::optional<std::size_t> first;
        void add(std::size_t row) {
            if (rows++ == 0) first = row;
        }
    };
    DocumentRules rules_;
    const TargetRules &target_;
    mapping::AccountSettings settings_;
    Count namesCut_;
    Count memosCut_;
    Count noPayee_;
};

} // namespace tv::qfx
