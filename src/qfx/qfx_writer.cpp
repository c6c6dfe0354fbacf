/*
 * Writes a bank or card statement as OFX text, and makes the FITIDs that go into it. Each public
 * entry point wraps its transactions as a list and its destination as an output (one string, or
 * pieces for a sink), then calls writeDocument. That plans the batches, writes the header and
 * account block, lets a BatchRunner produce the transactions' lines, and appends them in plan
 * order before the balance and closing tags. FITID-only calls use the same plan and runner but
 * discard the batch text. During a run the callbacks share the list, plan and rules for reading
 * only.
 */
#include "qfx/qfx_writer.h"

#include "base/control_characters.h"
#include "qfx/batch_fitids.h"
#include "qfx/batch_runner.h"
#include "qfx/document_output.h"
#include "qfx/document_text.h"
#include "qfx/fitid.h"
#include "qfx/qfx_target.h"
#include "qfx/qfx_text.h"
#include "qfx/statement_plan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace tv::qfx {

using namespace detail;

namespace {

using mapping::AccountSettings;
using mapping::Transaction;

// Fewer transactions are written on the calling thread alone: threads take longer to start.
constexpr std::size_t kLeastForThreads = 1024;

// With 1023 transactions this gives 1 whatever was asked for; from 1024 on it gives the caller's
// count. The detail functions that take batch limits do not pass through here, so they can run a
// short list on several threads.
unsigned threadsFor(std::size_t transactions, unsigned threads) {
    return transactions < kLeastForThreads ? 1 : threads;
}

// The transactions held elsewhere, by reference (the flow's mapped rows), seen as a list.
struct ReferencedTransactions {
    // Borrowed, not owned: the pointer array and the transactions behind it must outlive the list,
    // and no pointer may be null, as operator[] dereferences without a check.
    std::span<const Transaction *const> pointers;
    std::size_t size() const { return pointers.size(); }
    const Transaction &operator[](std::size_t i) const { return *pointers[i]; }
};

// From the amount's plain text, which starts with "-" exactly when the amount is below zero.
std::string_view typeText(std::string_view plainAmount) {
    // The sign is taken before rounding to two decimals, so -0.001 is a DEBIT even though its
    // amount line reads -0.00. Zero is a CREDIT.
    return plainAmount.starts_with('-') ? "DEBIT" : "CREDIT";
}

// Room for a transaction's lines: the fixed text, a date-time, an amount a few bytes longer than
// its plain text, and escapes of up to five bytes per byte.
std::size_t roomForLines(std::size_t textBytes, std::string_view plainAmount) {
    // This has to be an upper bound, because the room is reserved once, before the first line is
    // written. Five is the longest escape: "&" becomes "&amp;". The spare 8 covers added decimals,
    // as when "5" becomes "5.00".
    return kTransactionBytes + sizeof(DateTimeBuffer) + plainAmount.size() + 8 + 5 * textBytes;
}

// The NAME and MEMO a transaction's lines hold: its own texts, or what the file's rules make of
// them (kept in `written`); nothing for a line left out.
struct LineTexts {
    std::optional<std::string_view> name;
    std::optional<std::string_view> memo;
    std::size_t bytes() const { return name.value_or("").size() + memo.value_or("").size(); }
};

// The result holds views, into the transaction when the rules keep texts and otherwise into
// `written`. They are therefore good only until the next call with the same `written`. Kept texts
// are set even when empty, so such a transaction still gets a bare NAME or MEMO line.
LineTexts lineTexts(const Transaction &transaction, const DocumentRules &rules, WrittenTexts &written) {
    if (rules.keepsTexts()) return {std::string_view(transaction.payee), std::string_view(transaction.memo)};
    written = writtenTexts(transaction.payee, transaction.memo, rules);
    LineTexts texts;
    if (written.name) texts.name = *written.name;
    if (written.memo) texts.memo = *written.memo;
    return texts;
}

// The lines of one batch of transactions, FITIDs hashed on the way.
template <class List>
void writeBatch(const List &transactions, const StatementPlan &plan, const DocumentRules &rules, std::size_t batch,
                BatchText &text, BatchWorker &worker, std::span<const Fitid> given) {
    // batchStarts holds one entry more than there are batches: batch b covers the positions from
    // batchStarts[b] up to, but not including, batchStarts[b + 1].
    const std::size_t first = plan.batchStarts[batch];
    const std::size_t last = plan.batchStarts[batch + 1];
    // A full batch is about the limit's bytes of text: its room is taken at the start, not
    // doubled up to it.
    const std::size_t fullBatch = plan.limits.bytes + plan.limits.bytes / 2;
    // A starting size only; each transaction reserves its own room again below. With the default
    // limit of 1 MiB the cap is 1.5 MiB, while a short batch takes just twice the fixed size of
    // its transactions.
    text.reserve(std::min(fullBatch, (last - first) * 2 * kTransactionBytes));
    PlainAmountBuffer amountBuffer;
    std::string longAmount;
    // Transactions come in date order, a day's often by the hundred: its text is made once.
    DateTimeBuffer dayBuffer;
    // Empty at first, and an empty optional differs from every day, so the first transaction
    // always fills `day`.
    std::optional<mapping::Day> shownDay;
    std::string_view day;
    // One per batch, asked for positions in ascending order. When the caller gives the FITIDs,
    // next is not called at all.
    BatchFitids fitids(plan, batch, worker);
    WrittenTexts written;
    for (std::size_t i = first; i < last; ++i) {
        // i counts in written order, and plan.at(i) is the place in the caller's list. `given` is
        // indexed by that place too, so when it is not empty it needs an entry for every
        // transaction.
        const Transaction &transaction = transactions[plan.at(i)];
        const std::string_view amount = plainAmountText(transaction.amount, amountBuffer, longAmount);
        if (transaction.date != shownDay) {
            day = dayText(dayBuffer, transaction.date);
            shownDay = transaction.date;
        }
        // FITIDs given by the caller (first FITIDs of rows exported before) replace the rule's.
        const Fitid fitid = given.empty() ? fitids.next(i, day, transaction, amount) : given[plan.at(i)];

        // Must come before the reservation, which depends on the length of the texts actually
        // written rather than of the payee and memo.
        const LineTexts texts = lineTexts(transaction, rules, written);
        LineWriter lines(text.reserve(roomForLines(texts.bytes(), amount)));
        lines.line("<STMTTRN>");
        lines.line("<TRNTYPE>", typeText(amount));
        lines.line("<DTPOSTED>", day, "000000"); // a posting day is midnight of that day
        lines.amountLine("<TRNAMT>", amount);
        lines.line("<FITID>", std::string_view(fitid.data(), fitid.size()));
        // A missing text leaves out the whole line, while an empty one writes the tag with nothing
        // after it.
        if (texts.name) lines.escapedLine("<NAME>", *texts.name);
        if (texts.memo) lines.escapedLine("<MEMO>", *texts.memo);
        lines.line("</STMTTRN>");
        // Only the bytes up to lines.end() join the batch; the rest of the generous reservation is
        // not part of the text.
        text.commit(lines.end());
    }
}

// Every transaction's lines in the plan's order, its batches written on `threads` threads.
template <class List, class Output>
void writeTransactions(const List &transactions, const StatementPlan &plan, const DocumentRules &rules,
                       unsigned threads, Output &out, std::span<const Fitid> given) {
    // The callback captures by reference and may run on several threads, so what it reads must
    // stay unchanged and alive until the runner is gone. Anything a batch changes belongs in its
    // own text, worker or locals.
    BatchRunner runner(plan.batchCount(), threads, [&](std::size_t batch, BatchText &text, BatchWorker &worker) {
        writeBatch(transactions, plan, rules, batch, text, worker, given);
    });
    // Batches are taken in ascending order, whichever finishes first, which is why the document is
    // the same for any thread count. Once the output has stopped, no further batch is taken.
    for (std::size_t batch = 0; batch < plan.batchCount() && !out.stopped(); ++batch) out.append(runner.take(batch));
}

// An estimate, not a bound: escapes in payees and memos are not counted. For 1000 transactions
// with 20-byte payees and 10-byte memos it gives 1024 + 1000 * 210 = 211024, plus five times the
// account texts.
template <class List>
std::size_t estimateSize(const AccountSettings &settings, const List &transactions) {
    std::size_t estimate = 1024 + 5 * (settings.bankID.size() + settings.accountID.size() +
                                       settings.currency.size());
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        estimate += 180 + transactions[i].payee.size() + transactions[i].memo.size();
    }
    return estimate;
}

// A sign-on text as the file can hold it: one line (a space for each run of control characters),
// escaped.
std::string sonText(std::string_view text) { return QFXWriter::escape(base::spaceForControlCharacters(text)); }

// The institution (<FI>), when the settings name it: the organisation as a text the file can hold.
template <class Line>
void writeInstitution(const AccountSettings &settings, const DocumentRules &rules, const Line &line) {
    // With neither field set the block is left out entirely; with one set, the block holds just
    // that one.
    if (settings.fiOrg.empty() && settings.fiId.empty()) return;
    line("<FI>");
    if (!settings.fiOrg.empty()) {
        // Only the latin form respells the name; the other forms pass it on unchanged. Spelling
        // comes before escaping, so the escapes are made from the final characters.
        const std::string org =
            rules.text == mapping::QFXText::latin ? spellInLatin(settings.fiOrg).text : settings.fiOrg;
        line("<ORG>", sonText(org));
    }
    if (!settings.fiId.empty()) line("<FID>", sonText(settings.fiId));
    line("</FI>");
}

// The one writer behind every document function. List needs only size() and operator[], and Output
// needs append and stopped. The plan is made first because the statement's start and end dates,
// written ahead of the transactions, are read from its first and last positions.
template <class List, class Output>
void writeDocument(const AccountSettings &settings, const List &transactions,
                   std::chrono::system_clock::time_point now, unsigned threads,
                   const QFXWriter::Balance &balance, BatchLimits limits, const DocumentRules &rules,
                   Output &out, std::span<const Fitid> given = {}) {
    const std::size_t count = transactions.size();
    const StatementPlan plan = planStatement(transactions, limits);

    // Each date has its own buffer because the texts are views that stay in use until the end of
    // the document; a shared buffer would let one date overwrite another.
    DateTimeBuffer serverBuffer;
    // Rounds down to the whole second, so 12:00:00.9 is written as 120000.
    const std::string_view server =
        dateTimeText(serverBuffer, std::chrono::floor<std::chrono::seconds>(now));
    DateTimeBuffer startBuffer;
    DateTimeBuffer endBuffer;
    // An empty list has no first or last transaction to ask, so both ends of the statement fall
    // back to the server time.
    const std::string_view start =
        count == 0 ? server : dateTimeText(startBuffer, transactions[plan.at(0)].date);
    const std::string_view end =
        count == 0 ? server : dateTimeText(endBuffer, transactions[plan.at(count - 1)].date);

    // The value may be a temporary, such as an escaped string, that is gone once the call returns.
    // Nothing is escaped here: callers pass text that is already escaped or needs no escaping.
    const auto line = [&out](std::string_view tag, std::string_view value = {}) {
        out.append(tag);
        out.append(value);
        out.append('\n');
    };

    line("OFXHEADER:100");
    line("DATA:OFXSGML");
    line("VERSION:102");
    line("SECURITY:NONE");
    // These two lines must agree with the form the text is later stored in, since a reader picks
    // its decoding from them.
    line(encodingHeaderLine(rules.text));
    line(charsetHeaderLine(rules.text));
    line("COMPRESSION:NONE");
    line("OLDFILEUID:NONE");
    line("NEWFILEUID:NONE");
    // The empty line ends the header; the tagged body starts after it.
    line("");
    line("<OFX>");
    line("<SIGNONMSGSRSV1>");
    line("<SONRS>");
    line("<STATUS>");
    line("<CODE>0");
    line("<SEVERITY>INFO");
    line("<MESSAGE>OK");
    line("</STATUS>");
    line("<DTSERVER>", server);
    line("<LANGUAGE>ENG");
    writeInstitution(settings, rules, line);
    // An empty setting falls back to "3000", so this tag always has a value unless the setting
    // itself holds only blanks.
    line("<INTU.BID>", settings.intuBid.empty() ? std::string("3000") : sonText(settings.intuBid));
    line("</SONRS>");
    line("</SIGNONMSGSRSV1>");
    // A card statement differs only here and in the closing tags: its own message set, and an
    // account block that holds only the account id.
    const bool card = mapping::isCreditCard(settings.accountType);
    // The three tags opened by this choice are closed at the end in reverse order by the same
    // `card` flag. Change both places together.
    line(card ? "<CREDITCARDMSGSRSV1>" : "<BANKMSGSRSV1>");
    line(card ? "<CCSTMTTRNRS>" : "<STMTTRNRS>");
    line("<TRNUID>0");
    line("<STATUS>");
    line("<CODE>0");
    line("<SEVERITY>INFO");
    line("<MESSAGE>OK");
    line("</STATUS>");
    line(card ? "<CCSTMTRS>" : "<STMTRS>");
    // The account's texts are escaped as payees are: whatever a profile holds, they stay text
    // (the export refuses markup in them before it gets here; other callers may not).
    const auto textLine = [&line](std::string_view tag, std::string_view value) {
        line(tag, QFXWriter::escape(value));
    };
    textLine("<CURDEF>", settings.currency);
    // The card block has neither bank id nor account type, so settings.bankID has no effect on a
    // card statement.
    if (card) {
        line("<CCACCTFROM>");
        textLine("<ACCTID>", settings.accountID);
        line("</CCACCTFROM>");
    } else {
        line("<BANKACCTFROM>");
        textLine("<BANKID>", settings.bankID);
        textLine("<ACCTID>", settings.accountID);
        line("<ACCTTYPE>", mapping::toCode(settings.accountType));
        line("</BANKACCTFROM>");
    }
    line("<BANKTRANLIST>");
    line("<DTSTART>", start);
    line("<DTEND>", end);
    writeTransactions(transactions, plan, rules, threads, out, given);
    line("</BANKTRANLIST>");
    line("<LEDGERBAL>");
    // Tests whether a balance is known, not whether it is zero: a known balance of 0 is still
    // written with its own day.
    if (balance) {
        DateTimeBuffer asOfBuffer;
        line("<BALAMT>", QFXWriter::formatAmount(balance->amount));
        line("<DTASOF>", dateTimeText(asOfBuffer, balance->asOf));
    } else {
        line("<BALAMT>0.00");
        // For a list without transactions this is the server time, as `end` is then.
        line("<DTASOF>", end);
    }
    line("</LEDGERBAL>");
    line(card ? "</CCSTMTRS>" : "</STMTRS>");
    line(card ? "</CCSTMTTRNRS>" : "</STMTTRNRS>");
    line(card ? "</CREDITCARDMSGSRSV1>" : "</BANKMSGSRSV1>");
    // Appended directly instead of through `line`, which would add a line feed after the last tag.
    out.append(std::string_view("</OFX>"));
}

} // namespace

// Copies the text, because the view points into a buffer that ends with this call.
std::string QFXWriter::formatDateTime(std::chrono::sys_seconds instant) {
    DateTimeBuffer buffer;
    return std::string(dateTimeText(buffer, instant));
}

// The length is asked before any plain text is built, so an amount longer than the limit goes to
// ICU without being spelled out here.
std::string QFXWriter::formatAmount(const base::Decimal &amount) {
    if (amount.plainLength() > kLongestPlainAmount) return detail::formatAmountWithICU(amount);
    // The writer's own route, so that the tests of this one hold for the document's amounts.
    const std::string plain = amount.toPlainString();
    // Sized for the longest result, then cut to what was written: "5" gets 9 bytes and ends as the
    // 4 of "5.00".
    std::string out(plain.size() + 8, '\0');
    out.resize(static_cast<std::size_t>(writeAmount(out.data(), plain) - out.data()));
    return out;
}

// Allocates for the worst case, a text made only of "&", then trims: "A&B" gets 15 bytes and keeps
// the 7 of "A&amp;B".
std::string QFXWriter::escape(std::string_view text) {
    std::string out(5 * text.size(), '\0');
    out.resize(static_cast<std::size_t>(writeEscaped(out.data(), text) - out.data()));
    return out;
}

std::vector<std::string> QFXWriter::makeFITIDs(std::span<const Transaction> transactions,
                                               unsigned threads) {
    return detail::makeFITIDs(transactions, threadsFor(transactions.size(), threads), {});
}

std::vector<std::string> detail::makeFITIDs(std::span<const Transaction> transactions, unsigned threads,
                                            BatchLimits limits) {
    const StatementPlan plan = planStatement(transactions, limits);
    // Sized before the batches start, so that each callback assigns only its own elements and the
    // vector never moves while threads write to it. Results land at the transaction's place in the
    // input, not in plan order.
    std::vector<std::string> out(transactions.size());
    BatchRunner runner(plan.batchCount(), threads, [&](std::size_t batch, BatchText &, BatchWorker &worker) {
        BatchFitids fitids(plan, batch, worker);
        DateTimeBuffer dayBuffer;
        for (std::size_t i = plan.batchStarts[batch]; i < plan.batchStarts[batch + 1]; ++i) {
            const Transaction &transaction = transactions[plan.at(i)];
            const Fitid fitid =
                fitids.next(i, dayText(dayBuffer, transaction.date), transaction, transaction.amount.toPlainString());
            out[plan.at(i)].assign(fitid.data(), fitid.size());
        }
    });
    // The batch texts are not used, but each batch must be taken so that its identifiers are in
    // place before `out` is returned.
    for (std::size_t batch = 0; batch < plan.batchCount(); ++batch) runner.take(batch);
    return out;
}

// Follows the same plan and rule as makeFITIDs, so the identifiers match, but reads through
// pointers and stores fixed arrays, avoiding a string per transaction.
std::vector<QFXWriter::FitidText> QFXWriter::makeFitidTexts(std::span<const Transaction *const> transactions,
                                                            unsigned threads) {
    const ReferencedTransactions list{transactions};
    const StatementPlan plan = planStatement(list, BatchLimits{});
    std::vector<FitidText> out(list.size());
    BatchRunner runner(plan.batchCount(), threadsFor(list.size(), threads),
                       [&](std::size_t batch, BatchText &, BatchWorker &worker) {
                           BatchFitids fitids(plan, batch, worker);
                           DateTimeBuffer dayBuffer;
                           PlainAmountBuffer amountBuffer;
                           std::string longAmount;
                           for (std::size_t i = plan.batchStarts[batch]; i < plan.batchStarts[batch + 1]; ++i) {
                               const Transaction &transaction = list[plan.at(i)];
                               out[plan.at(i)] = fitids.next(i, dayText(dayBuffer, transaction.date), transaction,
                                                             plainAmountText(transaction.amount, amountBuffer, longAmount));
                           }
                       });
    for (std::size_t batch = 0; batch < plan.batchCount(); ++batch) runner.take(batch);
    return out;
}

// Builds the key by hand as day, amount, original payee, original memo and occurrence, joined by
// "|". For 5 March 2024, -12.5, payee "Cafe", no memo and occurrence 1 it is
// "20240305|-12.5|Cafe||1". It has to stay the same as the key BatchFitids hashes, or the
// identifiers here would no longer follow the rule.
QFXWriter::FitidText QFXWriter::fitidWithOccurrence(const Transaction &transaction, std::uint32_t occurrence) {
    DateTimeBuffer dayBuffer;
    const std::string amount = transaction.amount.toPlainString();
    std::string key(dayText(dayBuffer, transaction.date));
    key += '|';
    key += amount;
    key += '|';
    key += transaction.originalPayee.view();
    key += '|';
    key += transaction.originalMemo.view();
    key += '|';
    key += std::to_string(occurrence);
    return Sha256().fitid(key);
}

std::string QFXWriter::makeDocument(const AccountSettings &settings,
                                    std::span<const Transaction> transactions,
                                    const base::Clock &clock, unsigned threads, const Balance &balance) {
    return makeDocument(settings, transactions, clock.now(), threads, balance);
}

// The empty braces passed on are the default batch limits.
std::string QFXWriter::makeDocument(const AccountSettings &settings,
                                    std::span<const Transaction> transactions,
                                    std::chrono::system_clock::time_point now, unsigned threads,
                                    const Balance &balance, const DocumentRules &rules) {
    StringOutput out(estimateSize(settings, transactions));
    writeDocument(settings, transactions, now, threadsFor(transactions.size(), threads), balance, {}, rules, out);
    return out.take();
}

// Passes the thread count on unfiltered and gives neither balance nor rules, so the ledger balance
// is 0.00 and the texts follow the default rules.
std::string detail::makeDocument(const AccountSettings &settings, std::span<const Transaction> transactions,
                                 std::chrono::system_clock::time_point now, unsigned threads, BatchLimits limits) {
    StringOutput out(estimateSize(settings, transactions));
    writeDocument(settings, transactions, now, threads, std::nullopt, limits, DocumentRules{}, out);
    return out.take();
}

// The pointed-to transactions need to live only for the duration of the call; the returned string
// holds its own copy.
std::string QFXWriter::makeDocumentByReference(const AccountSettings &settings,
                                               std::span<const Transaction *const> transactions,
                                               std::chrono::system_clock::time_point now,
                                               unsigned threads, const Balance &balance,
                                               const DocumentRules &rules) {
    const ReferencedTransactions list{transactions};
    StringOutput out(estimateSize(settings, list));
    writeDocument(settings, list, now, threadsFor(list.size(), threads), balance, {}, rules, out);
    return out.take();
}

// The answer comes from finish, which must follow the last append. The thread threshold applies to
// options.threads as it does for the string forms.
bool QFXWriter::streamDocumentByReference(const AccountSettings &settings,
                                          std::span<const Transaction *const> transactions,
                                          std::chrono::system_clock::time_point now,
                                          const DocumentSink &sink, StreamOptions options,
                                          const Balance &balance, GivenFitids fitids) {
    PieceOutput out(sink, options.pieceBytes);
    writeDocument(settings, ReferencedTransactions{transactions}, now,
                  threadsFor(transactions.size(), options.threads), balance, {}, options.rules, out, fitids);
    return out.finish();
}

// The rows serve as the list directly, so no array of pointers is built for them.
bool QFXWriter::streamDocumentByReference(const AccountSettings &settings, mapping::RowTransactions transactions,
                                          std::chrono::system_clock::time_point now,
                                          const DocumentSink &sink, StreamOptions options,
                                          const Balance &balance, GivenFitids fitids) {
    PieceOutput out(sink, options.pieceBytes);
    writeDocument(settings, transactions, now, threadsFor(transactions.size(), options.threads), balance, {},
                  options.rules, out, fitids);
    return out.finish();
}

} // namespace tv::qfx
