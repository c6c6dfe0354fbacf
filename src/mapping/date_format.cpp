/*
 * Converts a DateOrder to its text code and back; the lookup compares against toCode itself,
 * exactly and case-sensitively, so both directions share one spelling.
 */
#include "mapping/date_format.h"

namespace tv::mapping {

std::string_view toCode(DateOrder order) {
    switch (order) {
    case DateOrder::monthFirst: return "monthFirst";
    case DateOrder::dayFirst: return "dayFirst";
    case DateOrder::yearFirst: return "yearFirst";
    }
    return "monthFirst";
}

std::optional<DateOrder> dateOrderFromCode(std::string_view code) {
    for (const DateOrder order : allDateOrders)
        if (toCode(order) == code) return order;
    return std::nullopt;
}

} // namespace tv::mapping
