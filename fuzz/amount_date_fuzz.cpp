// Amount and date parsing from raw text. The fast date parser must agree with ICU's strict
// reference on every trimmed text (up to the last day it accepts); a workbook's date serial gives a
// day from 1900 to 9999 or none; amounts must stay within their digit bound and print back to a
// text that reads as the same number.
// Links: tv_mapping
#include "base/decimal.h"
#include "base/text.h"
#include "mapping/amount_reader.h"
#include "mapping/date_parser.h"
#include "mapping/date_serial.h"
#include "mapping/rename_rule.h"
#include "mapping/row_mapper.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tv;

namespace {

void check(bool ok, const char *what, std::string_view text) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s for \"%.*s\"\n", what, static_cast<int>(text.size()),
                     text.data());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 4096) return 0;
    const std::string_view raw(reinterpret_cast<const char *>(data), size);
    const std::string_view text = base::trim(raw);

    // A fixed year: the two-digit window moves with it, and both parsers must use the same one.
    static const mapping::DateParser fast(2026);
    static const mapping::IcuDateParser icu(2026);
    const auto reference = icu.parse(text);
    // Posting dates end with the year 9999 (four year digits in the statement); ICU reads further.
    static constexpr mapping::Day lastDay = std::chrono::sys_days(std::chrono::year(9999) / 12 / 31);
    const auto expected = reference && *reference <= lastDay ? reference : std::nullopt;
    check(fast.parseBase(text) == expected, "date parser and ICU disagree", text);
    // The further forms never change what the reference reads.
    if (expected) check(fast.parse(text) == expected, "a further form changed a date", text);
    mapping::Day day;
    const auto verdict = fast.parseFast(text, day);
    if (verdict == mapping::DateParser::Verdict::parsed) check(reference && *reference == day, "fast path day differs", text);
    if (verdict == mapping::DateParser::Verdict::failed) check(!reference, "fast path refused a date ICU reads", text);

    // The text as a workbook's date serial, in both date systems.
    if (const auto serial = mapping::readDateSerial(text)) {
        static constexpr mapping::Day firstDay = std::chrono::sys_days(std::chrono::year(1900) / 1 / 1);
        for (const auto system : {import::DateSystem::from1900, import::DateSystem::from1904}) {
            const auto serialDay = mapping::serialDay(*serial, system);
            check(!serialDay || (*serialDay >= firstDay && *serialDay <= lastDay), "serial day out of range", text);
            check(*serial >= 0 || !serialDay, "negative serial gave a day", text);
        }
    }

    // Amounts under the default format and under options drawn from the last byte: within their
    // digit bound, and their plain text (with the format's own decimal mark) reads back the same.
    mapping::AmountFormat options;
    if (size > 0) {
        const std::uint8_t bits = data[size - 1];
        if (bits & 1) options.decimalMark = bits & 2 ? mapping::DecimalMark::comma : mapping::DecimalMark::point;
        options.negativeParentheses = (bits & 4) != 0;
        options.negativeTrailingMinus = (bits & 8) != 0;
        options.debitCreditMarks = (bits & 16) != 0;
        options.currencySigns = (bits & 32) != 0;
    }
    for (const mapping::AmountFormat &format : {mapping::AmountFormat{}, options}) {
        const auto amount = mapping::readAmount(raw, format);
        if (!amount) continue;
        const std::string plain = amount->toPlainString();
        check(plain.size() <= mapping::maxAmountDigits + 2, "amount text past its bound", raw);
        const auto again = mapping::readAmount(plain, mapping::AmountFormat{});
        check(again.has_value() && *again == *amount, "amount does not read back", raw);
        std::string own = plain;
        if (format.decimalMark == mapping::DecimalMark::comma)
            for (char &c : own)
                if (c == '.') c = ',';
        const auto inFormat = mapping::readAmount(own, format);
        check(inFormat.has_value() && *inFormat == *amount, "amount does not read back in its format", raw);
    }
    return 0;
}
