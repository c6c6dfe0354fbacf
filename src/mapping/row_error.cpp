/*
 * Builds a row's error message from a fixed form and its values, and later takes the values back
 * out of the finished text. One table of forms serves both directions, so a change of wording
 * carries over to both. Building records where the first value ends; reading combines that
 * position with the lengths of the fixed pieces and never searches the text.
 */
#include "mapping/row_error.h"

#include <cassert>
#include <initializer_list>

namespace tv::mapping {

namespace {

// A kind's message: before, the first value, between, the second value, after. The field's label
// stands where the form says "%f".
struct Form {
    std::string_view before, between, after;
};

// The switch has no default, so a compiler can warn about a kind without a form; such a kind, like
// other, gets the empty form.
Form formOf(RowErrorKind kind) {
    using K = RowErrorKind;
    switch (kind) {
    case K::other: break;
    case K::dateMissing: return {"Missing or unmapped date", "", ""};
    case K::dateUnreadable: return {"Could not parse date '", "", "'"};
    case K::amountMissing: return {"Missing or unmapped amount", "", ""};
    case K::amountUnreadable: return {"Could not parse amount '", "", "'"};
    case K::indicatorMissing: return {"Missing debit/credit indicator", "", ""};
    case K::indicatorUnknown: return {"Unknown debit/credit indicator '", "", "'"};
    case K::debitAndCreditFilled: return {"Debit '", "' and credit '", "' are both filled"};
    case K::debitAndCreditEmpty: return {"Debit and credit are both empty", "", ""};
    case K::currencyMismatch: return {"Currency '", "' does not match account currency '", "'"};
    case K::balanceUnreadable: return {"Could not parse balance '", "", "'"};
    case K::fieldTooLong: return {"%f is longer than ", "", " characters"};
    case K::fieldTooLongRenamed: return {"%f is longer than ", "", " characters after rename rules"};
    case K::templateBraces: return {"Template for %f has mismatched { } braces", "", ""};
    case K::templatePlaceholders: return {"Template for %f has more than ", "", " placeholders"};
    case K::templateEmptyPlaceholder: return {"Template for %f has an empty {} placeholder", "", ""};
    case K::templateUnknownColumn: return {"Template for %f references unknown column '", "", "'"};
    }
    return {};
}

// Derives the count from the form's pieces, so a form with a value needs text after it: one ending
// in its value would count as having none.
std::size_t valueCount(RowErrorKind kind) {
    const Form form = formOf(kind);
    if (!form.between.empty()) return 2;
    return form.after.empty() ? 0 : 1;
}

// The piece with the field's label in place of "%f".
std::string withField(std::string_view piece, QFXField field) {
    std::string out(piece);
    if (const auto at = out.find("%f"); at != std::string::npos) out.replace(at, 2, label(field));
    return out;
}

} // namespace

// The number of values must match the kind's form, and their order is the order in which the
// message quotes them.
RowError RowError::of(RowErrorKind kind, std::initializer_list<std::string_view> values, QFXField field) {
    const Form form = formOf(kind);
    const std::size_t count = valueCount(kind);
    assert(values.size() == count);
    RowError error;
    error.kind = kind;
    error.field = field;
    error.message = withField(form.before, field);
    const auto *value = values.begin();
    if (count > 0) error.message += *value++;
    // Set for kinds without values too, where it is simply the length of the opening piece.
    error.firstValueEnd = static_cast<std::uint32_t>(error.message.size());
    if (count > 1) {
        error.message += form.between;
        error.message += *value;
    }
    error.message += form.after;
    return error;
}

// The views point into message, so they last only while this object lives and its message is
// unchanged.
std::array<std::string_view, 2> RowError::values() const {
    std::array<std::string_view, 2> out;
    const std::size_t count = valueCount(kind);
    if (count == 0) return out;
    const Form form = formOf(kind);
    const std::string_view text = message;
    // The label's length varies with the field, so the opening piece is built again to learn where
    // the first value starts.
    const std::size_t begin = withField(form.before, field).size();
    // message is a public member and may have been changed; positions that no longer fit give
    // empty values instead of a wrapped length.
    if (begin > firstValueEnd || firstValueEnd > text.size()) return out;
    out[0] = text.substr(begin, firstValueEnd - begin);
    if (count == 1) return out;
    const std::size_t second = firstValueEnd + form.between.size();
    if (second + form.after.size() > text.size()) return out;
    // For "EUR" and "USD" in a currency mismatch, the first value ends at 13 and the middle piece
    // has 35 characters, so the second starts at 48; 52 in all, less 1 for the closing quote,
    // leaves 3.
    out[1] = text.substr(second, text.size() - form.after.size() - second);
    return out;
}

} // namespace tv::mapping
