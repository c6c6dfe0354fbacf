/*
 * Turns the mapping profile's enum values into the text codes that stand for them and back again,
 * and makes new profiles. Each toCode switch is the one place where its codes are spelled; the
 * reverse lookups go through fromCode, which tries the cases in the header's arrays against
 * toCode. A new case therefore needs both its switch entry and its array entry: without the latter
 * it can be written but not read back.
 */
#include "mapping/mapping_profile.h"

namespace tv::mapping {

namespace {

// Compares whole codes byte by byte, so case counts: "SAVINGS" gives AccountType::savings, while
// "savings" or an empty string gives nothing. The caller decides what an unknown code means.
template <class E, std::size_t N>
std::optional<E> fromCode(const std::array<E, N> &all, std::string_view code) {
    for (E e : all)
        if (toCode(e) == code) return e;
    return std::nullopt;
}

} // namespace

std::string_view toCode(AccountType type) {
    switch (type) {
    case AccountType::checking: return "CHECKING";
    case AccountType::savings: return "SAVINGS";
    case AccountType::moneyMarket: return "MONEYMRKT";
    case AccountType::creditLine: return "CREDITLINE";
    case AccountType::creditCard: return "CREDITCARD";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; without
    // it the function would end with no return value, which is undefined. The switch has no
    // default, so compilers can warn about a case left out.
    return "CHECKING";
}

std::optional<AccountType> accountTypeFromCode(std::string_view code) { return fromCode(allAccountTypes, code); }

std::string_view toCode(QFXField field) {
    switch (field) {
    case QFXField::date: return "date";
    case QFXField::amount: return "amount";
    case QFXField::payee: return "payee";
    case QFXField::memo: return "memo";
    case QFXField::currency: return "currency";
    case QFXField::debit: return "debit";
    case QFXField::credit: return "credit";
    case QFXField::debitCreditIndicator: return "debitCreditIndicator";
    case QFXField::balance: return "balance";
    case QFXField::ignore: return "ignore";
    }
    return "ignore";
}

std::optional<QFXField> qfxFieldFromCode(std::string_view code) { return fromCode(allQFXFields, code); }

// Text for display: unlike the codes, it has no lookup back to a field here.
std::string_view label(QFXField field) {
    switch (field) {
    case QFXField::date: return "Date (DTPOSTED)";
    case QFXField::amount: return "Amount (TRNAMT)";
    case QFXField::payee: return "Payee (NAME)";
    case QFXField::memo: return "Memo (MEMO)";
    case QFXField::currency: return "Currency";
    case QFXField::debit: return "Debit (money out)";
    case QFXField::credit: return "Credit (money in)";
    case QFXField::debitCreditIndicator: return "Debit/credit indicator";
    case QFXField::balance: return "Balance (LEDGERBAL)";
    case QFXField::ignore: return "Ignore";
    }
    return "Ignore";
}

std::string_view toCode(RenameOperator op) {
    switch (op) {
    case RenameOperator::contains: return "contains";
    case RenameOperator::startsWith: return "startsWith";
    case RenameOperator::equals: return "equals";
    case RenameOperator::regex: return "regex";
    case RenameOperator::amountEquals: return "amountEquals";
    case RenameOperator::amountBetween: return "amountBetween";
    case RenameOperator::isEmpty: return "isEmpty";
    }
    return "contains";
}

std::optional<RenameOperator> renameOperatorFromCode(std::string_view code) {
    return fromCode(allRenameOperators, code);
}

std::string_view toCode(QFXText text) {
    switch (text) {
    case QFXText::windows1252: return "windows1252";
    case QFXText::utf8: return "utf8";
    case QFXText::latin: return "latin";
    }
    // The same form a new MappingProfile starts with.
    return "windows1252";
}

std::optional<QFXText> qfxTextFromCode(std::string_view code) { return fromCode(allQFXTexts, code); }

std::string_view toCode(QFXTarget target) {
    switch (target) {
    case QFXTarget::generic: return "generic";
    case QFXTarget::quicken: return "quicken";
    case QFXTarget::money: return "money";
    case QFXTarget::libofx: return "libofx";
    }
    return "generic";
}

std::optional<QFXTarget> qfxTargetFromCode(std::string_view code) { return fromCode(allQFXTargets, code); }

// Equality includes the id, so two blank profiles compare unequal though all their other fields
// match.
MappingProfile MappingProfile::blank() {
    MappingProfile p;
    p.id = Uuid::random();
    return p;
}

} // namespace tv::mapping
