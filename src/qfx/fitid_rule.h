// The FITID rule in plain terms, the one thing about a statement that must never change: a bank
// statement's identifiers are how a personal-finance application recognises transactions it has
// already imported.
//
// Walk the transactions in the order given, with a table of counts that starts empty:
//  1. the base text is the day ("yyyyMMdd", UTC), "|", the amount's plain decimal text, "|", the
//     payee before rename rules, "|", the memo before rename rules;
//  2. its occurrence n is how many earlier transactions had the same base text;
//  3. the key is the base text, "|", n in decimal;
//  4. the FITID is the SHA-256 digest of the key's UTF-8 bytes in lower-case hexadecimal, the
//     first 20 characters, in upper case.
// So repeats (same day, amount and texts) get distinct identifiers by their order, the same file
// always gives the same identifiers, and editing rename rules never changes them.
//
// QFXWriter::makeFITIDs and the document follow this rule by a faster route; this function is
// what that route is tested against.
#pragma once

#include "mapping/transaction.h"

#include <span>
#include <string>
#include <vector>

namespace tv::qfx {

// One identifier per transaction, in input order. Days of the years 1 to 9999.
std::vector<std::string> fitidsByTheRule(std::span<const mapping::Transaction> transactions);

} // namespace tv::qfx
