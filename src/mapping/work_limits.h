// How much work a profile may ask of a mapping run, so that its time and memory stay proportional
// to the file: the length of a payee or memo, a template's placeholders, the number of rename
// rules, their conditions and the clean-ups. A profile read from a file or made on the command
// line is refused past these; one that reaches a mapping run anyway turns every row into an error
// with the same message. Tests pass smaller limits; everything else uses the defaults.
#pragma once

#include "mapping/mapping_profile.h"
#include "mapping/row_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tv::mapping {

struct WorkLimits {
    std::size_t fieldCharacters = 10'000; // a payee or memo, however it is made
    std::size_t templatePlaceholders = 1'000;
    std::size_t renameRules = 1'000;
    std::size_t conditionsPerRule = 50;
    std::size_t cleanups = 1'000; // clean-up rules of every field and column together

    // The bytes a text of fieldCharacters characters can take in UTF-8: a rendering may stop
    // once past them, the text is too long whatever follows.
    std::size_t fieldBytes() const { return fieldCharacters * 4; }
};

// Whether the UTF-8 text holds more than `characters` Unicode scalars. Counts only texts longer
// than that in bytes.
bool longerThan(std::string_view text, std::size_t characters);

// "Payee (NAME) is longer than 10,000 characters".
std::string fieldTooLongMessage(QFXField field, const WorkLimits &limits = {});
// The same as a row's error; " after rename rules" when the rules made the text.
RowError fieldTooLongError(QFXField field, const WorkLimits &limits = {}, bool afterRenameRules = false);
// "Template for Payee (NAME) has more than 1,000 placeholders".
std::string tooManyPlaceholdersMessage(QFXField field, const WorkLimits &limits = {});

// The first limit the profile goes past, as the message that refuses it; nothing when it keeps
// to them all. A template's placeholders are counted as "{" (compile says more about a template
// that is not balanced).
std::optional<std::string> profileOverLimits(const MappingProfile &profile, const WorkLimits &limits = {});

// Appends text to out while out stays within `budget` bytes. When it does not fit, appends a
// prefix that takes out just past the budget, cut where a character ends, and returns false.
bool appendWithin(std::string &out, std::string_view text, std::size_t budget);

// 10000 as "10,000".
std::string withThousands(std::size_t number);

} // namespace tv::mapping
