#include "mapping/rename_rule.h"

#include "base/text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tv::mapping {

namespace {


// Collects the bits of all bytes and tests once at the end: bit 0x80 is set in the result exactly
// when some byte is outside ASCII. Empty text counts as ASCII.
bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Unicode full case folding of ASCII text is ASCII lower-casing, so ASCII cells are compared in
// place against the folded needle; other cells are folded through ICU.
bool equalsFoldedAscii(std::string_view text, std::string_view folded) {
    // The second argument must already be folded, as only the first is lowered here: "ABC" equals
    // "abc", but "abc" does not equal "ABC".
    if (text.size() != folded.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (asciiLower(text[i]) != folded[i]) return false;
    return true;
}

// The needle is folded, so its first byte is a lower-case letter or no letter at all: the scan
// for where it may start compares two bytes, the rest is compared only there. For a letter the
// scan looks at eight bytes at a time: setting bit 0x20 maps both cases of an ASCII letter to the
// lower one, so the bytes where (b | 0x20) equals it are the candidates (a word with a zero byte
// where they stand; the usual test for one may also mark a byte above a true one, which the
// comparison then rejects).
std::size_t findFoldedAscii(std::string_view text, std::string_view folded) {
    if (folded.empty()) return 0;
    // Keeps the subtraction for last below from wrapping around, as both sizes are unsigned.
    if (folded.size() > text.size()) return std::string_view::npos;
    const char lower = folded[0];
    const bool letter = lower >= 'a' && lower <= 'z';
    const char upper = letter ? static_cast<char>(lower - ('a' - 'A')) : lower;
    const std::string_view rest = folded.substr(1);
    // The last position where the needle still fits: with 10 bytes of text and a needle of 3 it is
    // 7.
    const std::size_t last = text.size() - folded.size();
    const auto startsHere = [&](std::size_t i) {
        return (text[i] == lower || text[i] == upper) && equalsFoldedAscii(text.substr(i + 1, rest.size()), rest);
    };
    std::size_t i = 0;
    // Little-endian only, because there the lowest byte of the word is the first byte of the text,
    // so counting zeros from the low end finds the leftmost candidate. Elsewhere the plain loop
    // below does all the work.
    if (letter && std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        const std::uint64_t wanted = ones * static_cast<unsigned char>(lower);
        // With i + 7 at most last, the eight bytes loaded lie inside the text and the needle fits
        // at each of the eight positions, so startsHere needs no bounds check.
        for (; i + 7 <= last; i += 8) {
            std::uint64_t word;
            // memcpy because the position need not be aligned for a 64-bit read.
            std::memcpy(&word, text.data() + i, sizeof word);
            // A candidate byte becomes zero: for the needle letter 'c' (0x63), a 'C' (0x43) gets
            // bit 0x20 to become 0x63, and the exclusive or with 0x63 leaves 0.
            const std::uint64_t differences = (word | ones * 0x20) ^ wanted;
            std::uint64_t marks = (differences - ones) & ~differences & highs;
            // Clearing the lowest set bit moves on to the next candidate in text order, so the
            // first hit returned is the leftmost.
            for (; marks != 0; marks &= marks - 1) {
                // Each mark is the top bit of its byte: a mark at bit 23 gives 23 / 8 = 2, the
                // third byte of the word.
                const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
                if (startsHere(at)) return at;
            }
        }
    }
    // Picks up where the word loop stopped, for the remaining fewer than eight positions, or
    // starts from 0 when that loop did not run.
    for (; i <= last; ++i)
        if (startsHere(i)) return i;
    return std::string_view::npos;
}

// What the conditions of a rule list derive from one cell (trimmed, ASCII or not, case-folded,
// read as an amount), worked out once per row and cell however many conditions ask: a list of a
// thousand rules on one column trims and scans each cell once instead of a thousand times.
struct CellFacts {
    std::uint64_t row = 0; // the row these facts are of (see Table)
    std::string_view cell;
    bool ascii = true;
    bool folded = false;
    bool read = false;
    std::string foldedCell;
    std::optional<base::Decimal> amount;

    const std::string &foldedText() {
        if (!folded) foldedCell = base::foldCase(cell), folded = true;
        return foldedCell;
    }
    // All amount conditions of one list read with the same format.
    const std::optional<base::Decimal> &amountIn(const AmountFormat &format) {
        if (!read) amount = readAmount(cell, format), read = true;
        return amount;
    }

    // Facts by column for the row being tested; next() makes every entry stale.
    class Table {
    public:
        void next() { ++row_; }
        CellFacts &of(std::size_t column, RowView row) {
            if (column >= facts_.size()) facts_.resize(column + 1);
            CellFacts &fact = facts_[column];
            if (fact.row != row_) {
                fact.row = row_;
                fact.cell = base::trim(row[column]);
                fact.ascii = isAscii(fact.cell);
                fact.folded = fact.read = false;
            }
            return fact;
        }

    private:
        std::vector<CellFacts> facts_;
        std::uint64_t row_ = 1;
    };
};

// A condition with its value trimmed, folded, compiled or parsed once.
struct PreparedCondition {
    int column = 0;
    RenameOperator op = RenameOperator::contains;
    bool never = false; // a blank value, an uncompilable pattern or an unreadable amount
    std::string needle; // the trimmed value, case-folded (text operators)
    // Holds a value whenever op is regex and never is false; test relies on that when it
    // dereferences it.
    std::optional<CompiledRegex> regex;
    // Inclusive bounds, set only for the amount operators.
    base::Decimal low;
    base::Decimal high;

    const AmountFormat *format = nullptr; // the profile's, kept alive by the caller

    PreparedCondition(const RenameCondition &condition, const AmountFormat &amountFormat)
        : column(condition.columnIndex), op(condition.op), format(&amountFormat) {
        switch (op) {
        case RenameOperator::amountEquals:
        case RenameOperator::amountBetween: {
            const auto value = readTypedAmount(condition.value, amountFormat);
            const auto upper = op == RenameOperator::amountBetween
                                   ? readTypedAmount(condition.upperValue, amountFormat)
                                   : value;
            if (!value || !upper) {
                never = true;
                break;
            }
            // The user may enter the bounds in either order.
            low = std::min(*value, *upper);
            high = std::max(*value, *upper);
            break;
        }
        case RenameOperator::isEmpty:
            break;
        case RenameOperator::regex:
            if (base::isBlank(condition.value)) {
                never = true;
                break;
            }
            regex = CompiledRegex::compile(condition.value, /*caseInsensitive=*/true);
            never = !regex.has_value();
            break;
        case RenameOperator::contains:
        case RenameOperator::startsWith:
        case RenameOperator::equals: {
            const std::string_view value = base::trim(condition.value);
            never = value.empty();
            needle = base::foldCase(value);
            break;
        }
        }
    }

    bool test(RowView row, CellFacts::Table &facts) {
        if (op == RenameOperator::isEmpty)
            return column >= 0 && (static_cast<std::size_t>(column) >= row.size() ||
                                   base::isBlank(row[static_cast<std::size_t>(column)]));
        if (never || column < 0 || static_cast<std::size_t>(column) >= row.size()) return false;
        CellFacts &fact = facts.of(static_cast<std::size_t>(column), row);
        const std::string_view cell = fact.cell;
        if (cell.empty()) return false;
        switch (op) {
        case RenameOperator::isEmpty:
            return false;
        case RenameOperator::amountEquals:
        case RenameOperator::amountBetween: {
            const auto &amount = fact.amountIn(*format);
            return amount && low <= *amount && *amount <= high;
        }
        case RenameOperator::regex:
            return regex->search(cell);
        case RenameOperator::contains:
        case RenameOperator::startsWith:
        case RenameOperator::equals:
            break;
        }
        std::string_view folded = cell;
        if (!fact.ascii) {
            folded = fact.foldedText();
        } else if (op == RenameOperator::contains) {
            return findFoldedAscii(cell, needle) != std::string_view::npos;
        } else if (op == RenameOperator::startsWith) {
            return cell.size() >= needle.size() && equalsFoldedAscii(cell.substr(0, needle.size()), needle);
        } else {
            return equalsFoldedAscii(cell, needle);
        }
        if (op == RenameOperator::contains) return folded.find(needle) != std::string_view::npos;
        if (op == RenameOperator::startsWith) return folded.starts_with(needle);
        return folded == needle;
    }
};

struct PreparedRule {
    Uuid id;
    bool skip = false;
    std::vector<PreparedCondition> conditions;
    // A rule without conditions, or with a template that does not compile, never matches.
    bool usable = true;
    std::optional<PreparedTemplate> payee; // nothing: the template is blank
    std::optional<PreparedTemplate> memo;
};

// Nothing for a blank template; false when a non-blank one does not compile.
bool prepareTemplate(const std::string &text, QFXField field, RowView headerRow, const WorkLimits &limits,
                     std::optional<PreparedTemplate> &out) {
    if (base::isBlank(text)) return true;
    const CompiledTemplate compiled = compile(text, field, headerRow, limits);
    const auto *valid = std::get_if<ValidTemplate>(&compiled);
    if (valid == nullptr) return false;
    out.emplace(*valid);
    return true;
}

// Returns a reference in both cases: to the caller's map, or to one shared empty table that is
// static so that it outlives the call.
const ColumnTransforms &transformsOf(const FieldTransforms &transforms, QFXField field) {
    static const ColumnTransforms none;
    const auto found = transforms.find(field);
    return found == transforms.end() ? none : found->second;
}

} // namespace

bool matches(const RenameCondition &condition, RowView row, const AmountFormat &format) {
    CellFacts::Table facts;
    return PreparedCondition(condition, format).test(row, facts);
}

struct PreparedRenameRules::Impl {
    AmountFormat format; // the conditions point at it: Impl stays where it is
    std::vector<PreparedRule> rules;
    PreparedTransforms payeeTransforms;
    PreparedTransforms memoTransforms;
    CellFacts::Table facts;
    std::size_t budget = unlimited;
};

void PreparedRenameRules::addGiveUps(RegexGiveUps &out) const {
    for (const PreparedRule &rule : impl_->rules)
        for (const PreparedCondition &condition : rule.conditions)
            if (condition.regex) condition.regex->addGiveUps(out);
    impl_->payeeTransforms.addGiveUps(out);
    impl_->memoTransforms.addGiveUps(out);
}

PreparedRenameRules::PreparedRenameRules() : impl_(std::make_unique<Impl>()) {}

PreparedRenameRules::PreparedRenameRules(const std::vector<RenameRule> &rules, RowView headerRow,
                                         const FieldTransforms &transforms, const AmountFormat &format,
                                         const WorkLimits &limits)
    : impl_(std::make_unique<Impl>()) {
    impl_->format = format;
    impl_->budget = limits.fieldBytes();
    impl_->rules.reserve(rules.size());
    for (const RenameRule &rule : rules) {
        PreparedRule prepared;
        prepared.id = rule.id;
        prepared.skip = rule.skip;
        // A rule that skips renames nothing: its templates, whatever they say, play no part.
        prepared.usable = !rule.conditions.empty() &&
                          (rule.skip ||
                           (prepareTemplate(rule.payeeTemplate, QFXField::payee, headerRow, limits, prepared.payee) &&
                            prepareTemplate(rule.memoTemplate, QFXField::memo, headerRow, limits, prepared.memo)));
        if (prepared.usable) {
            prepared.conditions.reserve(rule.conditions.size());
            for (const RenameCondition &condition : rule.conditions)
                prepared.conditions.emplace_back(condition, impl_->format);
        }
        impl_->rules.push_back(std::move(prepared));
    }
    impl_->payeeTransforms = PreparedTransforms(transformsOf(transforms, QFXField::payee));
    impl_->memoTransforms = PreparedTransforms(transformsOf(transforms, QFXField::memo));
}

// Defined here and not in the header because unique_ptr needs the complete Impl to destroy it.
PreparedRenameRules::PreparedRenameRules(PreparedRenameRules &&) noexcept = default;
PreparedRenameRules &PreparedRenameRules::operator=(PreparedRenameRules &&) noexcept = default;
PreparedRenameRules::~PreparedRenameRules() = default;

// A moved-from object has no Impl and counts as empty. Unusable rules do count, so false does not
// promise that a rule can match.
bool PreparedRenameRules::empty() const { return !impl_ || impl_->rules.empty(); }

std::optional<RenameResult> PreparedRenameRules::firstMatch(RowView row) {
    if (!impl_) return std::nullopt;
    Impl &d = *impl_;
    d.facts.next();
    for (PreparedRule &rule : d.rules) {
        if (!rule.usable) continue;
        const bool all = std::all_of(rule.conditions.begin(), rule.conditions.end(),
                                     [&](PreparedCondition &c) { return c.test(row, d.facts); });
        if (!all) continue;
        RenameResult result{rule.id, std::nullopt, std::nullopt, rule.skip};
        if (rule.payee) result.payee = rule.payee->render(row, d.payeeTransforms, d.budget);
        if (rule.memo) result.memo = rule.memo->render(row, d.memoTransforms, d.budget);
        return result;
    }
    return std::nullopt;
}

std::optional<RenameResult> firstMatch(const std::vector<RenameRule> &rules, RowView headerRow,
                                       RowView row, const FieldTransforms &transforms, const AmountFormat &format) {
    return PreparedRenameRules(rules, headerRow, transforms, format).firstMatch(row);
}

std::vector<std::string> conditionIssues(const RenameRule &rule, RowView headerRow, const AmountFormat &format) {
    if (rule.conditions.empty()) return {"Add at least one condition."};
    std::vector<std::string> issues;
    for (std::size_t n = 0; n < rule.conditions.size(); ++n) {
        const RenameCondition &condition = rule.conditions[n];
        const std::string prefix = "Condition " + std::to_string(n + 1);
        const int c = condition.columnIndex;
        // 64-bit so that the largest index still prints as one more than itself.
        const std::string columnNumber = std::to_string(static_cast<long long>(c) + 1);
        if (c < 0 || static_cast<std::size_t>(c) >= headerRow.size()) {
            issues.push_back(prefix + ": column " + columnNumber + " is not in this file.");
        } else {
            const std::string_view here = base::trim(headerRow[static_cast<std::size_t>(c)]);
            const std::string_view saved = base::trim(condition.headerName);
            if (!saved.empty() && !base::equalsIgnoringCase(saved, here))
                issues.push_back(prefix + ": column " + columnNumber + " is '" + std::string(here) +
                                 "' here, not '" + std::string(saved) + "'.");
        }
        if (condition.op == RenameOperator::isEmpty) {
            // No value to check.
        } else if (isAmountOperator(condition.op)) {
            if (!readTypedAmount(condition.value, format))
                issues.push_back(prefix + ": amount is missing or not a number.");
            if (condition.op == RenameOperator::amountBetween && !readTypedAmount(condition.upperValue, format))
                issues.push_back(prefix + ": upper amount is missing or not a number.");
        } else if (base::isBlank(condition.value)) {
            issues.push_back(prefix + ": value is empty.");
        } else if (condition.op == RenameOperator::regex &&
                   !regexCompiles(condition.value, /*caseInsensitive=*/true)) {
            issues.push_back(prefix + ": invalid regular expression.");
        }
    }
    return issues;
}

std::vector<std::string> templateIssues(const RenameRule &rule, RowView headerRow) {
    std::vector<std::string> issues;
    if (rule.skip) return issues;
    const std::pair<const std::string *, QFXField> templates[] = {
        {&rule.payeeTemplate, QFXField::payee}, {&rule.memoTemplate, QFXField::memo}};
    for (const auto &[text, field] : templates) {
        if (base::isBlank(*text)) continue;
        const CompiledTemplate compiled = compile(*text, field, headerRow);
        if (const auto *invalid = std::get_if<InvalidTemplate>(&compiled))
            issues.push_back(invalid->message + ".");
    }
    return issues;
}

// A row without cells counts as blank, because all_of is true for an empty range.
bool rowIsBlank(RowView row) {
    return std::all_of(row.begin(), row.end(), [](std::string_view cell) { return base::isBlank(cell); });
}

} // namespace tv::mapping
