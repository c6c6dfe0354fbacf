// The day of a workbook's date serial: the days since the workbook's epoch, with the time of day as
// a fraction ("45225.75" is 2023-10-26 18:00 in the 1900 date system). The time is dropped: a
// transaction's date is its day.
#pragma once

#include "import/sheet_grid.h"
#include "mapping/transaction.h"

#include <optional>
#include <string_view>

namespace tv::mapping {

// The serial's number, or nothing when the text is no plain decimal number (as a spreadsheet
// writes it: digits, a point, an exponent; no grouping, no infinity).
std::optional<double> readDateSerial(std::string_view text);

// The day of the serial, or nothing when no day has that serial: a negative serial, day 0 and the
// fictitious 1900-02-29 (day 60) of the 1900 system, and serials past 9999-12-31. The time of day
// is rounded to the millisecond first, as spreadsheets show it, so a serial a hair below
// midnight is the next day.
std::optional<Day> serialDay(double serial, import::DateSystem system);

} // namespace tv::mapping
