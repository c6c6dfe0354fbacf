// The QFX document: an OFX 1.02 SGML statement as personal-finance applications import it from a
// bank's download: the bank statement form, or for a credit-card account the card statement form
// (its own message set and an account block holding only the account id). Building it is a pure
// function of the account settings, the transactions, the closing balance and the current time;
// it performs no I/O and cannot fail. Converting the text to the stored code page is a separate
// step (windows1252.h), the only one that can fail.
//
// The text form and the target (DocumentRules: qfx_text.h, qfx_target.h) decide the header's
// ENCODING and CHARSET, the institution block, and what each transaction's NAME and MEMO hold;
// the defaults write the file as it was always written.
//
// The ledger balance is the closing balance when one is known (a balance column), as of its day;
// otherwise 0.00 as of the statement's end.
//
// Every value between tags is text: the account's texts, payees and memos are escaped alike.
//
// Transaction identifiers (FITIDs) hash the day, amount and the texts before rename rules, with
// an occurrence number for repeats, so the same file always yields the same FITIDs and editing
// rename rules never changes them.
//
// The document can also be produced in pieces for a sink (streamDocumentByReference), so that an
// export of a million transactions never holds the whole text; makeDocument is the same writer
// with one string as the sink.
#pragma once

#include "base/clock.h"
#include "base/decimal.h"
#include "mapping/balance_check.h"
#include "mapping/mapping_profile.h"
#include "mapping/transaction.h"
#include "qfx/qfx_target.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::qfx {

// Receives consecutive pieces of a document; returning false stops the writing.
using DocumentSink = std::function<bool(std::string_view piece)>;

struct StreamOptions {
    // A piece holds at most this many bytes and ends at a character boundary; only a character
    // longer than the limit makes a piece longer.
    std::size_t pieceBytes = std::size_t{1} << 20;
    // Threads that key, hash and write the transactions' lines (with one, the calling thread does
    // it all); the document is the same for any count.
    unsigned threads = 1;
    // The file's text form and target (the defaults: the file as it was always written).
    DocumentRules rules = {};
};

// When not empty: the FITID of every transaction, by its position in the list given, written in
// place of the rule's (rows exported before keep the FITID they were first written with).
using GivenFitids = std::span<const std::array<char, 20>>;

class QFXWriter {
public:
    // The closing balance written as the ledger balance; nothing: 0.00 as of the statement's end.
    using Balance = std::optional<mapping::LedgerBalance>;

    // Lines joined by single line feeds, no trailing line feed. The clock is read once. `threads`
    // write the transactions' lines (see StreamOptions); the document is the same for any count.
    static std::string makeDocument(const mapping::AccountSettings &settings,
                                    std::span<const mapping::Transaction> transactions,
                                    const base::Clock &clock, unsigned threads = 1,
                                    const Balance &balance = std::nullopt);
    static std::string makeDocument(const mapping::AccountSettings &settings,
                                    std::span<const mapping::Transaction> transactions,
                                    std::chrono::system_clock::time_point now, unsigned threads = 1,
                                    const Balance &balance = std::nullopt, const DocumentRules &rules = {});
    // The same document from transactions held elsewhere, without copying them.
    static std::string makeDocumentByReference(const mapping::AccountSettings &settings,
                                               std::span<const mapping::Transaction *const> transactions,
                                               std::chrono::system_clock::time_point now,
                                               unsigned threads = 1, const Balance &balance = std::nullopt,
                                               const DocumentRules &rules = {});
    // The same document again, handed to the sink in pieces as it is written. False when the sink
    // stopped it (the rest of the document is then never produced).
    static bool streamDocumentByReference(const mapping::AccountSettings &settings,
                                          std::span<const mapping::Transaction *const> transactions,
                                          std::chrono::system_clock::time_point now,
                                          const DocumentSink &sink, StreamOptions options = {},
                                          const Balance &balance = std::nullopt, GivenFitids fitids = {});
    // The same from mapped rows that all hold a transaction.
    static bool streamDocumentByReference(const mapping::AccountSettings &settings,
                                          mapping::RowTransactions transactions,
                                          std::chrono::system_clock::time_point now,
                                          const DocumentSink &sink, StreamOptions options = {},
                                          const Balance &balance = std::nullopt, GivenFitids fitids = {});

    // "yyyyMMddHHmmss" in UTC, proleptic Gregorian. The year is the year of the era, at least
    // four digits (more for years past 9999), as the date pattern letter "y" writes it. Takes
    // days (Day) as they are; finer instants are floored to the second by the caller.
    static std::string formatDateTime(std::chrono::sys_seconds instant);

    // Exactly two decimals, half to even, "-" for negatives, no grouping: 12.50, -1234.57, 0.00.
    // Zero in any written form is 0.00; a negative amount that rounds to zero keeps its sign
    // (-0.001 gives -0.00), as the decimal number format writes it.
    static std::string formatAmount(const base::Decimal &amount);

    // One 20-character identifier per transaction, in input order; occurrences count from 0 in
    // every call. The same identifiers for any number of threads.
    static std::vector<std::string> makeFITIDs(std::span<const mapping::Transaction> transactions,
                                               unsigned threads = 1);

    using FitidText = std::array<char, 20>;
    // makeFITIDs for transactions held elsewhere, as fixed-size texts.
    static std::vector<FitidText> makeFitidTexts(std::span<const mapping::Transaction *const> transactions,
                                                 unsigned threads = 1);
    // The rule's FITID of a transaction as if it were the occurrence given of its base text: what a
    // new row takes when the rule's own FITID is already another recorded row's.
    static FitidText fitidWithOccurrence(const mapping::Transaction &transaction, std::uint32_t occurrence);

    // "&" -> "&amp;", then "<" -> "&lt;", then ">" -> "&gt;"; nothing else changes.
    static std::string escape(std::string_view text);
};

namespace detail {

// How large a batch of transactions written together grows: at most this many transactions and
// about this many bytes of text. Large enough to keep the threads busy between hand-overs, small
// enough that a million transactions' texts are never held twice, whatever their payees' length.
struct BatchLimits {
    std::size_t transactions = 8192;
    std::size_t bytes = std::size_t{1} << 20;
};

// makeFITIDs and makeDocument in batches of the given limits, on the threads given even for a
// short list: for tests, which cut small statements into many batches.
std::vector<std::string> makeFITIDs(std::span<const mapping::Transaction> transactions, unsigned threads,
                                    BatchLimits limits);
std::string makeDocument(const mapping::AccountSettings &settings,
                         std::span<const mapping::Transaction> transactions,
                         std::chrono::system_clock::time_point now, unsigned threads, BatchLimits limits);

} // namespace detail

} // namespace tv::qfx
