// How a profile's files write their posting dates. Automatic (the default) reads the usual forms
// and decides the order of ambiguous numeric dates once for the whole date column; a profile may
// instead fix the order of numeric dates, or give an ICU date pattern.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tv::mapping {

enum class DateOrder { monthFirst, dayFirst, yearFirst };
inline constexpr std::array allDateOrders{DateOrder::monthFirst, DateOrder::dayFirst, DateOrder::yearFirst};
std::string_view toCode(DateOrder order); // the case's own name
std::optional<DateOrder> dateOrderFromCode(std::string_view code);

struct DateFormat {
    // The order of day, month and year in numeric dates ("05/03/2021"); a first number of three
    // or more digits is always the year.
    std::optional<DateOrder> order;
    // An ICU date pattern ("dd.MM.yyyy", "d MMM yyyy"); when set, it alone reads the dates (a time
    // of day after the date is dropped). Month names are read in English and in `locale`.
    std::string pattern;
    std::string locale; // ICU locale id ("de", "nl_NL"); empty: English only

    // Neither an order nor a pattern: such a profile's JSON has no "dateFormat".
    bool isAutomatic() const { return !order && pattern.empty(); }
    friend bool operator==(const DateFormat &, const DateFormat &) = default;
};

} // namespace tv::mapping
