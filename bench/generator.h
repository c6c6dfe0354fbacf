// Realistic bank exports for benchmarks, deterministic for a given row count and seed.
//
// Layout (what the peer tools in the benchmark notes expect):
//
//   Date,Description,Reference,Amount,Currency,Balance
//   01/03/2023,"WHOLE FOODS MARKET #10234, AUSTIN TX",K7Q2M9XA41,-84.17,USD,"4,915.83"
//
// - one header line, then `rows` data records (a record may span lines, see below); LF line ends,
//   a final LF; UTF-8 without byte-order mark, about 90 bytes per record;
// - Date: MM/DD/YYYY, never decreasing, spread over at most ten years from 01/03/2023;
// - Description: payees that repeat with varying store numbers and suffixes (see bankPayees());
//   quoted when they hold a comma, a quote (doubled) or a line break; about one record in 40
//   names the card kGeneratedCardNumber ("POS PURCHASE CARD 4111111111111111 ..."), about one in
//   1000 is a two-line cell, a few hold a non-ASCII letter (all text encodable in Windows-1252);
// - Reference: ten upper-case letters and digits, empty in about one record in 20;
// - Amount: debits negative, credits (payroll, refunds, interest) positive, two decimals;
//   magnitudes of 1000 or more carry a thousands comma and are quoted ("-1,850.00");
// - Currency: USD; Balance: the running balance, formatted like Amount.
#pragma once

#include "mapping/mapping_profile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv::bench {

// The card number that occurs in some descriptions, for account-identifier benchmarks.
inline constexpr std::string_view kGeneratedCardNumber = "4111111111111111";

// The header line's cells.
inline constexpr std::string_view kBankCsvHeader = "Date,Description,Reference,Amount,Currency,Balance";

// The payee stems that recur in descriptions (each description starts with one of them, sometimes
// after "POS PURCHASE CARD <number> "), for rename-rule benchmarks: e.g. a rule
// "Description contains STARBUCKS" hits about one record in seven.
const std::vector<std::string_view> &bankPayees();

// The profile a user would make for the generated exports: Date, Description and Amount mapped,
// the card number as its account identifier.
mapping::MappingProfile generatedBankProfile();

// The whole file as text.
std::string generateBankCsv(std::size_t rows, std::uint64_t seed = 1);

// The same text written to `path` in chunks (memory stays small for any row count). False when the
// file cannot be written.
bool writeBankCsv(const std::filesystem::path &path, std::size_t rows, std::uint64_t seed = 1);

} // namespace tv::bench
