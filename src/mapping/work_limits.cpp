/*
 * Measures texts and profiles against a set of limits and words the refusals. Length and
 * placeholder messages are built as a RowError and reduced to its text, while the other profile
 * refusals are composed here. Every number in them goes through withThousands. All comparisons are
 * strict, so a value equal to its limit passes. No state is kept between calls.
 */
#include "mapping/work_limits.h"

#include <algorithm>

namespace tv::mapping {

namespace {

// UTF-8 bytes after a character's first have the top bits 10 (0x80 to 0xBF), so skipping them
// counts characters: "é" is C3 A9 and counts once.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

bool longerThan(std::string_view text, std::size_t characters) {
    if (text.size() <= characters) return false; // never more characters than bytes
    std::size_t count = 0;
    // Stops at the first character past the limit, so a huge text is not read to its end.
    for (const char c : text)
        if (!isContinuation(c) && ++count > characters) return true;
    return false;
}

std::string withThousands(std::size_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so the positions still to come do not shift: 1234567 becomes 1234,567,
    // then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// Leaves afterRenameRules at its default, so this wording never mentions rename rules.
std::string fieldTooLongMessage(QFXField field, const WorkLimits &limits) {
    return fieldTooLongError(field, limits).message;
}

RowError fieldTooLongError(QFXField field, const WorkLimits &limits, bool afterRenameRules) {
    return RowError::of(afterRenameRules ? RowErrorKind::fieldTooLongRenamed : RowErrorKind::fieldTooLong,
                        {withThousands(limits.fieldCharacters)}, field);
}

std::string tooManyPlaceholdersMessage(QFXField field, const WorkLimits &limits) {
    return RowError::of(RowErrorKind::templatePlaceholders, {withThousands(limits.templatePlaceholders)}, field)
        .message;
}

std::optional<std::string> profileOverLimits(const MappingProfile &profile, const WorkLimits &limits) {
    const auto over = [](std::size_t count, std::size_t limit, const std::string &what) {
        return "The profile has " + withThousands(count) + " " + what + "; at most " + withThousands(limit) +
               " are allowed.";
    };
    // Checked first, so the loops over the rules below run at most limits.renameRules times.
    if (profile.renameRules.size() > limits.renameRules)
        return over(profile.renameRules.size(), limits.renameRules, "rename rules");
    for (std::size_t i = 0; i < profile.renameRules.size(); ++i) {
        const std::size_t conditions = profile.renameRules[i].conditions.size();
        if (conditions > limits.conditionsPerRule)
            return "Rename rule " + withThousands(i + 1) + " has " + withThousands(conditions) +
                   " conditions; at most " + withThousands(limits.conditionsPerRule) + " are allowed.";
    }
    const auto placeholders = [](const std::string &text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '{'));
    };
    for (const auto &[field, text] : profile.fieldTemplates)
        if (placeholders(text) > limits.templatePlaceholders) return tooManyPlaceholdersMessage(field, limits) + ".";
    for (const RenameRule &rule : profile.renameRules) {
        if (placeholders(rule.payeeTemplate) > limits.templatePlaceholders)
            return tooManyPlaceholdersMessage(QFXField::payee, limits) + " in a rename rule.";
        if (placeholders(rule.memoTemplate) > limits.templatePlaceholders)
            return tooManyPlaceholdersMessage(QFXField::memo, limits) + " in a rename rule.";
    }
    // Summed over all fields and columns, since the limit is on the total.
    std::size_t cleanups = 0;
    for (const auto &[field, columns] : profile.columnTransforms)
        for (const auto &[column, rules] : columns) cleanups += rules.size();
    if (cleanups > limits.cleanups) return over(cleanups, limits.cleanups, "clean-up rules");
    return std::nullopt;
}

bool appendWithin(std::string &out, std::string_view text, std::size_t budget) {
    if (out.size() + text.size() <= budget) {
        out.append(text);
        return true;
    }
    // One byte past the budget is enough to show the overflow: with 3 bytes in out and a budget of
    // 5, take starts at 3 and out ends at 6, or slightly more to finish a character. The
    // comparison keeps the unsigned subtraction from wrapping when out is already past the budget.
    std::size_t take = out.size() < budget ? budget + 1 - out.size() : 1;
    while (take < text.size() && isContinuation(text[take])) ++take;
    out.append(text.substr(0, take));
    return false;
}

} // namespace tv::mapping
