#include "mapping/row_mapper.h"

#include "base/control_characters.h"
#include "base/text.h"
#include "base/uuid.h"
#include "mapping/balance_check.h"
#include "mapping/date_parser.h"
#include "mapping/date_serial.h"
#include "mapping/field_template.h"
#include "mapping/rename_rule.h"

#include <algorithm>
#include <string>
#include <variant>

namespace tv::mapping {

MappingContext MappingContext::at(std::chrono::system_clock::time_point now) {
    const Day today = std::chrono::time_point_cast<Day::duration>(std::chrono::floor<std::chrono::days>(now));
    MappingContext context{int(std::chrono::year_month_day{today}.year())};
    context.today = today;
    return context;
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

std::optional<std::string_view> firstCell(const std::vector<int> &columns, RowView row) {
    for (const int column : columns) {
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

std::optional<base::Decimal> readAmount(std::string_view text) {
    static const AmountFormat defaultFormat; // made once: its word lists are on the heap
    return readAmount(text, defaultFormat);
}

namespace {

// cellOf, and whether that cell holds a workbook's date serial.
struct DateCell {
    std::string_view text;
    std::optional<import::DateSystem> serial;
};
std::optional<DateCell> dateCellOf(const std::vector<int> &columns, RowView row) {
    for (const int column : columns) {
        if (column < 0 || std::size_t(column) >= row.size()) continue;
        const std::string_view cell = base::trim(row[std::size_t(column)]);
        if (cell.empty()) return std::nullopt;
        return DateCell{cell, row.dateSerial(std::size_t(column))};
    }
    return std::nullopt;
}

} // namespace

struct RowMapper::Impl {
    ColumnList columns;
    // columns split by field, so a row's cell is found without walking the whole list.
    std::vector<int> dateColumns, amountColumns, currencyColumns, memoColumns, payeeColumns;
    std::vector<int> debitColumns, creditColumns, indicatorColumns;
    AmountFormat amountFormat;
    BalanceColumn balance;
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
    WorkLimits limits;
    std::optional<std::string> overLimits; // the profile's own message, for every row
    RowError payeeTooLong, memoTooLong, payeeTooLongRenamed, memoTooLongRenamed;
    // Rules that leave rows out are asked before anything is read, so that a row a rule leaves
    // out (a balance line, a row without an amount) never becomes an error row.
    std::vector<std::pair<Uuid, std::string>> skipRuleNames;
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

    // Every payee and memo text is made here, from a cell, a template or a rename rule: control
    // characters become spaces before the preview, the FITIDs or the file see the text, so the
    // three always agree. A text without any (nearly every one) is kept byte for byte.
    base::SharedText fieldTextOf(std::string_view text) {
        if (!base::hasControlCharacters(text)) return texts.make(text);
        return texts.make(base::spaceForControlCharacters(text));
    }

    base::SharedText renamedText(std::vector<RenamedText> &remembered, const base::Uuid &rule,
                                 std::string_view text) {
        for (RenamedText &entry : remembered) {
            if (entry.rule != rule) continue;
            if (entry.text != text) entry.text = fieldTextOf(text);
            return entry.text;
        }
        base::SharedText made = fieldTextOf(text);
        if (remembered.size() < kRememberedRules) remembered.push_back({rule, made});
        return made;
    }
    // Exports list rows by date, so most rows repeat the date text of the row before: its
    // result is kept (the parse depends on the text and on whether it is a date serial alone).
    std::string lastDateText;
    std::optional<import::DateSystem> lastDateSerial;
    std::optional<Day> lastDate;
    bool hasLastDate = false;

    std::optional<Day> parseDate(const DateCell &cell) {
        if (hasLastDate && cell.text == lastDateText && cell.serial == lastDateSerial) return lastDate;
        // A date serial that is no number (no spreadsheet writes one) is read as a text.
        const auto serial = cell.serial ? readDateSerial(cell.text) : std::nullopt;
        lastDate = serial ? serialDay(*serial, *cell.serial) : dates.parse(cell.text);
        lastDateText.assign(cell.text);
        lastDateSerial = cell.serial;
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
        : columns(columnList(profile)), balance(profile), accountCurrency(currency),
          dates(context.currentYear, profile.dateFormat, context.ambiguousDatesDayFirst, context.today),
          limits(context.limits), overLimits(profileOverLimits(profile, context.limits)) {
        payeeTooLong = fieldTooLongError(QFXField::payee, limits);
        memoTooLong = fieldTooLongError(QFXField::memo, limits);
        payeeTooLongRenamed = fieldTooLongError(QFXField::payee, limits, true);
        memoTooLongRenamed = fieldTooLongError(QFXField::memo, limits, true);
        for (const auto &[column, field] : columns) {
            switch (field) {
            case QFXField::date: dateColumns.push_back(column); break;
            case QFXField::amount: amountColumns.push_back(column); break;
            case QFXField::currency: currencyColumns.push_back(column); break;
            case QFXField::memo: memoColumns.push_back(column); break;
            case QFXField::payee: payeeColumns.push_back(column); break;
            case QFXField::debit: debitColumns.push_back(column); break;
            case QFXField::credit: creditColumns.push_back(column); break;
            case QFXField::debitCreditIndicator: indicatorColumns.push_back(column); break;
            case QFXField::balance: // BalanceColumn's
            case QFXField::ignore: break;
            }
        }
        amountFormat = profile.amountFormat;
        auto templateFor = [&](QFXField field) -> CompiledTemplate {
            const auto it = profile.fieldTemplates.find(field);
            if (it == profile.fieldTemplates.end()) return compile(std::nullopt, field, headerRow);
            return compile(std::string_view(it->second), field, headerRow, limits);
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
        // A profile past its limits prepares no rules: its rows are all errors.
        hasRenameRules = !profile.renameRules.empty() && !overLimits;
        if (hasRenameRules)
            for (const RenameRule &rule : profile.renameRules)
                if (rule.skip) skipRuleNames.emplace_back(rule.id, rule.name);
        if (hasRenameRules)
            renameRules = PreparedRenameRules(profile.renameRules, headerRow, profile.columnTransforms,
                                              profile.amountFormat, limits);
    }

    const RowError &tooLong(QFXField field) const {
        return field == QFXField::memo ? memoTooLong : payeeTooLong;
    }

    // One text field from its template, or straight from its column. Nothing: the template's
    // message, or the one saying the text is too long, is the row's error (in *message).
    bool fieldText(const CompiledTemplate &compiled, const PreparedTemplate &prepared,
                   PreparedTransforms &transforms, QFXField field, RowView row, base::SharedText &out,
                   const RowError *&message) {
        switch (compiled.index()) {
        case 2:
            // Rendered into a buffer kept across rows, then copied once at its final size: a
            // text grown piece by piece would reallocate several times per row. The rendering
            // stops once the text cannot be short enough, so a template of many placeholders
            // costs no more than the limit.
            scratch.clear();
            if (!prepared.renderInto(row, transforms, scratch, limits.fieldBytes()) ||
                longerThan(scratch, limits.fieldCharacters)) {
                message = &tooLong(field);
                return false;
            }
            out = fieldTextOf(scratch);
            return true;
        case 1: message = &std::get<InvalidTemplate>(compiled).error; return false;
        default:
            if (auto cell = firstCell(columnsOf(field), row)) {
                if (longerThan(*cell, limits.fieldCharacters)) {
                    message = &tooLong(field);
                    return false;
                }
                out = fieldTextOf(*cell);
            }
            return true;
        }
    }

    // The row's amount: from the amount column (signed by the indicator column when one is
    // mapped), else from the debit and credit columns; then the profile's sign flip. Nothing,
    // with the row's message in `problem`, when it cannot be had.
    std::optional<base::Decimal> rowAmount(RowView row, RowError &problem) {
        const auto unreadable = [&problem](std::string_view text) {
            problem = RowError::of(RowErrorKind::amountUnreadable, {text});
            return std::nullopt;
        };
        std::optional<base::Decimal> amount;
        if (!amountColumns.empty() || (debitColumns.empty() && creditColumns.empty())) {
            const auto text = firstCell(amountColumns, row);
            if (!text) {
                problem = RowError::of(RowErrorKind::amountMissing, {});
                return std::nullopt;
            }
            amount = readAmount(*text, amountFormat);
            if (!amount) return unreadable(*text);
            if (!indicatorColumns.empty()) {
                const auto word = firstCell(indicatorColumns, row);
                std::optional<bool> debit;
                if (word) {
                    debit = isDebitIndicator(*word, amountFormat);
                } else if (amountFormat.emptyIndicator != EmptyIndicator::error) {
                    debit = amountFormat.emptyIndicator == EmptyIndicator::debit;
                } else {
                    problem = RowError::of(RowErrorKind::indicatorMissing, {});
                    return std::nullopt;
                }
                if (!debit) {
                    problem = RowError::of(RowErrorKind::indicatorUnknown, {*word});
                    return std::nullopt;
                }
                if ((amount->sign() < 0) != *debit) amount = -*amount;
            }
        } else {
            // A zero on the other side counts as empty: some banks write 0.00 there.
            const auto debitText = firstCell(debitColumns, row);
            const auto creditText = firstCell(creditColumns, row);
            std::optional<base::Decimal> debit, credit;
            if (debitText && !(debit = readAmount(*debitText, amountFormat))) return unreadable(*debitText);
            if (creditText && !(credit = readAmount(*creditText, amountFormat))) return unreadable(*creditText);
            if (debit && credit && !debit->isZero() && !credit->isZero()) {
                problem = RowError::of(RowErrorKind::debitAndCreditFilled, {*debitText, *creditText});
                return std::nullopt;
            }
            if (!debit && !credit) {
                problem = RowError::of(RowErrorKind::debitAndCreditEmpty, {});
                return std::nullopt;
            }
            if (credit && (!debit || !credit->isZero())) {
                amount = std::move(credit);
            } else {
                // Money out, whether the debit is written with its own minus or not.
                amount = debit->sign() > 0 ? -*debit : std::move(*debit);
            }
        }
        if (amountFormat.flipSign && !amount->isZero()) amount = -*amount;
        return amount;
    }

    // Fills the outcome in place (it holds a default Transaction on entry): the row's texts are
    // written once, into the vector that keeps them, instead of being moved through a
    // Transaction, an Outcome and a MappedRow on the way there.
    void mapInto(RowView row, MappedRow::Outcome &outcome) {
        auto fail = [&](RowError error) { outcome = std::move(error); };
        if (overLimits) return fail(RowError(*overLimits));
        std::optional<RenameResult> renamed;
        const bool askedRules = !skipRuleNames.empty();
        if (askedRules) {
            renamed = renameRules.firstMatch(row);
            if (renamed && renamed->skip) {
                for (const auto &[id, name] : skipRuleNames)
                    if (id == renamed->ruleID) outcome = LeftOutByRule{id, name};
                return;
            }
        }
        const auto dateCell = dateCellOf(dateColumns, row);
        if (!dateCell) return fail(RowError::of(RowErrorKind::dateMissing, {}));
        const auto date = parseDate(*dateCell);
        if (!date) return fail(RowError::of(RowErrorKind::dateUnreadable, {dateCell->text}));

        RowError problem;
        auto amount = rowAmount(row, problem);
        if (!amount) return fail(std::move(problem));

        if (const auto currency = firstCell(currencyColumns, row)) {
            if (*currency != accountCurrency && !base::equalsIgnoringCase(*currency, accountCurrency))
                return fail(RowError::of(RowErrorKind::currencyMismatch, {*currency, accountCurrency}));
        }
        // Only a mapped balance column is read; a blank cell is a row without a balance.
        if (balance.isMapped()) {
            if (const auto cell = balance.cell(row); cell && !balance.read(*cell))
                return fail(RowError::of(RowErrorKind::balanceUnreadable, {*cell}));
        }

        Transaction &t = std::get<Transaction>(outcome);
        t.date = *date;
        t.amount = std::move(*amount);
        const RowError *message = nullptr;
        if (!fieldText(payeeTemplate, payeeRender, payeeTransforms, QFXField::payee, row,
                       t.originalPayee, message))
            return fail(*message);
        if (std::holds_alternative<NoTemplate>(memoTemplate)) {
            // A file without memo column gets the payee text as memo.
            const auto cell = firstCell(memoColumns, row);
            if (cell && longerThan(*cell, limits.fieldCharacters)) return fail(memoTooLong);
            if (cell) t.originalMemo = fieldTextOf(*cell);
            else t.originalMemo = t.originalPayee;
        } else if (!fieldText(memoTemplate, memoRender, memoTransforms, QFXField::memo, row,
                              t.originalMemo, message)) {
            return fail(*message);
        }

        if (hasRenameRules && !askedRules) renamed = renameRules.firstMatch(row);
        // The rules stop rendering past the limit too; what they gave is held to it.
        if (renamed && renamed->payee && longerThan(*renamed->payee, limits.fieldCharacters))
            return fail(payeeTooLongRenamed);
        if (renamed && renamed->memo && longerThan(*renamed->memo, limits.fieldCharacters))
            return fail(memoTooLongRenamed);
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
