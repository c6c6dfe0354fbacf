// Amount and date parsing from raw text. The fast date parser must agree with ICU's strict
// reference on every trimmed text (up to the last day it accepts); amounts must stay within their
// digit bound and print back to a text that reads as the same number.
// Links: tv_mapping
#include "base/decimal.h"
#include "base/text.h"
#include "mapping/date_parser.h"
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
    check(fast.parse(text) == expected, "date parser and ICU disagree", text);
    mapping::Day day;
    const auto verdict = fast.parseFast(text, day);
    if (verdict == mapping::DateParser::Verdict::parsed) check(reference && *reference == day, "fast path day differs", text);
    if (verdict == mapping::DateParser::Verdict::failed) check(!reference, "fast path refused a date ICU reads", text);

    if (auto amount = mapping::readAmount(raw)) {
        const std::string plain = amount->toPlainString();
        check(plain.size() <= mapping::maxAmountDigits + 2, "amount text past its bound", raw);
        auto again = mapping::readAmount(plain);
        check(again.has_value() && *again == *amount, "amount does not read back", raw);
    }
    if (auto amount = mapping::parseAmount(raw)) {
        auto again = mapping::parseAmount(amount->toPlainString());
        check(again.has_value() && *again == *amount, "condition amount does not read back", raw);
    }
    return 0;
}
