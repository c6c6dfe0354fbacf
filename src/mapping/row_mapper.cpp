#include "mapping/row_mapper.h"

#include "base/text.h"
#include "base/uuid.h"
#include "mapping/date_parser.h"
#include "mapping/field_template.h"
#include "mapping/rename_rule.h"

#include <algorithm>
#include <string>
#include <variant>

namespace tv::mapping {

MappingContext MappingContext::at(std::chrono::system_clock::time_point now) {
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(now)};
    return MappingContext{int(ymd.year())};
}

MappingContext MappingContext::current() { return from(base::SystemClock()); }

ColumnList columnList(const MappingProfile &profile) {
    ColumnList columns;
    for (const auto &[column, field] : profile.columnMappings) // std::map: ascending columns
        if (field != QFXField::ignore) columns.emplace_back(column, field);
    return columns;
}

std::optional<std::string_view> cellText(QFXField field, const ColumnList &columns, RowView row) {
    for (const auto &[column, f] : columns) {
        if (f != field) continue;
        if (column < 0 || std::size_t(column) >= row.size()) continue;
        const std::string_view cell = base::trim(row[std::size_t(column)]);
        if (cell.empty()) return std::nullopt;
        return cell;
    }
    return std::nullopt;
}

std::optional<Day> parseDate(std::string_view text, const MappingContext &context) {
    return DateParser(context.currentYear).parse(base::trim(text));
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number that starts the text: sign, digits, optional "." with digits, optional
// exponent with digits. 0 when no digit follows the sign.
std::size_t numberPrefix(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digitsStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == digitsStart) return 0;
    if (i + 1 < s.size() && s[i] == '.' && isDigit(s[i + 1])) {
        i += 2;
        while (i < s.size() && isDigit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The usual amount, "-1234.56": no exponent and at most 18 significant digits, built straight
// from its digits (an int64 coefficient and the fraction's length as exponent) instead of going
// through the general parser. Nothing for any other number.
std::optional<base::Decimal> smallAmount(std::string_view number) {
    std::int64_t coefficient = 0;
    std::int32_t exponent = 0;
    int digits = 0;
    bool fraction = false;
    for (const char c : number) {
        if (c == '.') {
            fraction = true;
        } else if (isDigit(c)) {
            // Counted before multiplying: a 19th significant digit may already pass INT64_MAX.
            if ((coefficient != 0 || c != '0') && ++digits > 18) return std::nullopt;
            coefficient = coefficient * 10 + (c - '0');
            if (fraction) --exponent;
        } else if (c != '+' && c != '-') {
            return std::nullopt; // an exponent
        }
    }
    return base::Decimal(number[0] == '-' ? -coefficient : coefficient, exponent);
}

} // namespace

std::optional<base::Decimal> readAmount(std::string_view text) {
    text = base::trim(text);
    std::string withoutCommas;
    if (text.find(',') != std::string_view::npos) {
        withoutCommas.reserve(text.size());
        for (const char c : text)
            if (c != ',') withoutCommas += c;
        text = base::trim(withoutCommas);
    }
    const std::size_t length = numberPrefix(text);
    if (length == 0) return std::nullopt;
    // Without an exponent the plain text has no more digits than were written.
    if (length <= maxAmountDigits)
        if (auto small = smallAmount(text.substr(0, length))) return small;
    auto amount = base::Decimal::parse(text.substr(0, length));
    if (!amount) return std::nullopt; // exponent beyond what Decimal holds
    // Without an exponent the plain text has no more digits than were written: no need to measure.
    const std::string_view number = text.substr(0, length);
    if (length <= maxAmountDigits && std::none_of(number.begin(), number.end(), [](char c) {
            return c == 'e' || c == 'E';
        }))
        return amount;
    const std::size_t plain = amount->plainLength();
    if (plain > maxAmountDigits) {
        // Sign and point are not digits; only this rare long case spells the text out.
        if (plain > maxAmountDigits + 2) return std::nullopt;
        const std::string s = amount->toPlainString();
        if (std::size_t(std::count_if(s.begin(), s.end(), isDigit)) > maxAmountDigits)
            return std::nullopt;
    }
    return amount;
}

namespace {

// cellText for one field with that field's columns listed ahead, ascending.
std::optional<std::string_view> cellOf(const std::vector<int> &columns, RowView row) {
    for (const int column : columns) {
        if (column < 0 || std::size_t(column) >= row.size()) continue;
        const std::string_view cell = base::trim(row[std::size_t(column)]);
        if (cell.empty()) return std::nullopt;
        return cell;
    }
    return std::nullopt;
}

} // namespace

struct RowMapper::Impl {
    ColumnList columns;
    // columns split by field, so a row's cell is found without walking the whole list.
    std::vector<int> dateColumns, amountColumns, currencyColumns, memoColumns, payeeColumns;
    std::string accountCurrency;
    DateParser dates;
    CompiledTemplate payeeTemplate;
    CompiledTemplate memoTemplate;
    PreparedTemplate payeeRender;
    PreparedTemplate memoRender;
    PreparedTransforms payeeTransforms;
    PreparedTransforms memoTransforms;
    PreparedRenameRules renameRules;
    bool hasRenameRules = false;
    std::string scratch;
    // The rows' texts, side by side instead of one heap block each.
    base::SharedText::Arena texts;
    // The text each rename rule gave last, for payees and for memos: a rule whose template has
    // no placeholder gives one text for every row it renames, which is then shared instead of
    // stored again (a rule renaming 140,000 rows to "Ride or coffee" stored it 140,000 times).
    struct RenamedText {
        base::Uuid rule;
        base::SharedText text;
    };
    static constexpr std::size_t kRememberedRules = 64;
    std::vector<RenamedText> renamedPayees;
    std::vector<RenamedText> renamedMemos;

    base::SharedText renamedText(std::vector<RenamedText> &remembered, const base::Uuid &rule,
                                 std::string_view text) {
        for (RenamedText &entry : remembered) {
            if (entry.rule != rule) continue;
            if (entry.text != text) entry.text = texts.make(text);
            return entry.text;
        }
        base::SharedText made = texts.make(text);
        if (remembered.size() < kRememberedRules) remembered.push_back({rule, made});
        return made;
    }
    // Exports list rows by date, so most rows repeat the date text of the row before: its
    // result is kept (the parse depends on the text alone).
    std::string lastDateText;
    std::optional<Day> lastDate;
    bool hasLastDate = false;

    std::optional<Day> parseDate(std::string_view text) {
        if (hasLastDate && text == lastDateText) return lastDate;
        lastDate = dates.parse(text);
        lastDateText.assign(text);
        hasLastDate = true;
        return lastDate;
    }

    const std::vector<int> &columnsOf(QFXField field) const {
        switch (field) {
        case QFXField::date: return dateColumns;
        case QFXField::amount: return amountColumns;
        case QFXField::currency: return currencyColumns;
        case QFXField::memo: return memoColumns;
        default: return payeeColumns;
        }
    }

    Impl(RowView headerRow, const MappingProfile &profile, std::string_view currency,
         const MappingContext &context)
        : columns(columnList(profile)), accountCurrency(currency), dates(context.currentYear) {
        for (const auto &[column, field] : columns) {
            switch (field) {
            case QFXField::date: dateColumns.push_back(column); break;
            case QFXField::amount: amountColumns.push_back(column); break;
            case QFXField::currency: currencyColumns.push_back(column); break;
            case QFXField::memo: memoColumns.push_back(column); break;
            case QFXField::payee: payeeColumns.push_back(column); break;
            case QFXField::ignore: break;
            }
        }
        auto templateFor = [&](QFXField field) -> CompiledTemplate {
            const auto it = profile.fieldTemplates.find(field);
            if (it == profile.fieldTemplates.end()) return compile(std::nullopt, field, headerRow);
            return compile(std::string_view(it->second), field, headerRow);
        };
        auto transformsFor = [&](QFXField field) {
            const auto it = profile.columnTransforms.find(field);
            return it == profile.columnTransforms.end() ? PreparedTransforms()
                                                        : PreparedTransforms(it->second);
        };
        payeeTemplate = templateFor(QFXField::payee);
        memoTemplate = templateFor(QFXField::memo);
        if (auto *valid = std::get_if<ValidTemplate>(&payeeTemplate))
            payeeRender = PreparedTemplate(*valid);
        if (auto *valid = std::get_if<ValidTemplate>(&memoTemplate))
            memoRender = PreparedTemplate(*valid);
        payeeTransforms = transformsFor(QFXField::payee);
        memoTransforms = transformsFor(QFXField::memo);
        hasRenameRules = !profile.renameRules.empty();
        if (hasRenameRules)
            renameRules = PreparedRenameRules(profile.renameRules, headerRow, profile.columnTransforms);
    }

    // One text field from its template, or straight from its column. Nothing: the template's
    // message is the row's error (in *message).
    bool fieldText(const CompiledTemplate &compiled, const PreparedTemplate &prepared,
                   PreparedTransforms &transforms, QFXField field, RowView row, base::SharedText &out,
                   const std::string *&message) {
        switch (compiled.index()) {
        case 2:
            // Rendered into a buffer kept across rows, then copied once at its final size: a
            // text grown piece by piece would reallocate several times per row.
            scratch.clear();
            prepared.renderInto(row, transforms, scratch);
            out = texts.make(scratch);
            return true;
        case 1: message = &std::get<InvalidTemplate>(compiled).message; return false;
        default:
            if (auto cell = cellOf(columnsOf(field), row)) out = texts.make(*cell);
            return true;
        }
    }

    // Fills the outcome in place (it holds a default Transaction on entry): the row's texts are
    // written once, into the vector that keeps them, instead of being moved through a
    // Transaction, an Outcome and a MappedRow on the way there.
    void mapInto(RowView row, MappedRow::Outcome &outcome) {
        auto fail = [&](std::string message) { outcome = RowError{std::move(message)}; };
        const auto dateText = cellOf(dateColumns, row);
        if (!dateText) return fail("Missing or unmapped date");
        const auto date = parseDate(*dateText);
        if (!date) return fail("Could not parse date '" + std::string(*dateText) + "'");

        const auto amountText = cellOf(amountColumns, row);
        if (!amountText) return fail("Missing or unmapped amount");
        auto amount = readAmount(*amountText);
        if (!amount) return fail("Could not parse amount '" + std::string(*amountText) + "'");

        if (const auto currency = cellOf(currencyColumns, row)) {
            if (*currency != accountCurrency && !base::equalsIgnoringCase(*currency, accountCurrency))
                return fail("Currency '" + std::string(*currency) +
                            "' does not match account currency '" + accountCurrency + "'");
        }

        Transaction &t = std::get<Transaction>(outcome);
        t.date = *date;
        t.amount = std::move(*amount);
        const std::string *message = nullptr;
        if (!fieldText(payeeTemplate, payeeRender, payeeTransforms, QFXField::payee, row,
                       t.originalPayee, message))
            return fail(*message);
        if (std::holds_alternative<NoTemplate>(memoTemplate)) {
            // A file without memo column gets the payee text as memo.
            const auto cell = cellOf(memoColumns, row);
            if (cell) t.originalMemo = texts.make(*cell);
            else t.originalMemo = t.originalPayee;
        } else if (!fieldText(memoTemplate, memoRender, memoTransforms, QFXField::memo, row,
                              t.originalMemo, message)) {
            return fail(*message);
        }

        std::optional<RenameResult> renamed;
        if (hasRenameRules) renamed = renameRules.firstMatch(row);
        if (renamed && renamed->payee) t.payee = renamedText(renamedPayees, renamed->ruleID, *renamed->payee);
        else t.payee = t.originalPayee;
        if (renamed && renamed->memo) t.memo = renamedText(renamedMemos, renamed->ruleID, *renamed->memo);
        else t.memo = t.originalMemo;
    }
};

RowMapper::RowMapper(RowView headerRow, const MappingProfile &profile,
                     std::string_view accountCurrency, const MappingContext &context)
    : impl_(std::make_unique<Impl>(headerRow, profile, accountCurrency, context)) {}
RowMapper::RowMapper(RowMapper &&) noexcept = default;
RowMapper &RowMapper::operator=(RowMapper &&) noexcept = default;
RowMapper::~RowMapper() = default;

void RowMapper::addGiveUps(RegexGiveUps &out) const {
    impl_->payeeTransforms.addGiveUps(out);
    impl_->memoTransforms.addGiveUps(out);
    if (impl_->hasRenameRules) impl_->renameRules.addGiveUps(out);
}

std::optional<MappedRow::Outcome> RowMapper::outcome(RowView row) {
    if (rowIsBlank(row)) return std::nullopt;
    MappedRow::Outcome result;
    impl_->mapInto(row, result);
    return result;
}

bool RowMapper::mapRowInto(RowView row, std::size_t sourceRowIndex, MappedRow &slot) {
    if (rowIsBlank(row)) return false;
    slot.id = base::Uuid::random();
    slot.sourceRowIndex = sourceRowIndex;
    impl_->mapInto(row, slot.outcome);
    return true;
}

void RowMapper::mapRow(RowView row, std::size_t sourceRowIndex, std::vector<MappedRow> &out) {
    if (rowIsBlank(row)) return;
    MappedRow &mapped = out.emplace_back();
    mapped.id = base::Uuid::random();
    mapped.sourceRowIndex = sourceRowIndex;
    impl_->mapInto(row, mapped.outcome);
}

} // namespace tv::mapping
