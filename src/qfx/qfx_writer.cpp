#include "qfx/qfx_writer.h"

#include <openssl/evp.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>

namespace tv::qfx {

namespace {

using mapping::AccountSettings;
using mapping::Transaction;

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days), in 64 bits
// so that every representable instant converts; std::chrono::year stops at 32767.
struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<std::uint64_t>(z - era * 146097);
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

char *writeTwoDigits(char *out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// "yyyyMMdd": the year of the era (1 BC is year 1 of the era before, as the pattern letter "y"
// reads it), zero-padded to four digits.
char *writeDate(char *out, std::int64_t daysSinceEpoch) {
    const CivilDate date = civilFromDays(daysSinceEpoch);
    const std::uint64_t yearOfEra = date.year > 0 ? static_cast<std::uint64_t>(date.year)
                                                  : static_cast<std::uint64_t>(1 - date.year);
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), yearOfEra);
    const auto length = static_cast<std::size_t>(result.ptr - digits.data());
    for (std::size_t i = length; i < 4; ++i) *out++ = '0';
    out = std::copy(digits.data(), result.ptr, out);
    out = writeTwoDigits(out, date.month);
    return writeTwoDigits(out, date.day);
}

// Large enough for a 14-digit date-time with the longest possible year.
using DateTimeBuffer = std::array<char, 40>;

std::string_view dateTimeText(DateTimeBuffer &buffer, std::chrono::sys_seconds instant) {
    const std::int64_t seconds = instant.time_since_epoch().count();
    // Floor division: instants before 1970 belong to the earlier day.
    std::int64_t days = seconds / 86400;
    std::int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    char *out = writeDate(buffer.data(), days);
    out = writeTwoDigits(out, static_cast<unsigned>(secondOfDay / 3600));
    out = writeTwoDigits(out, static_cast<unsigned>(secondOfDay / 60 % 60));
    out = writeTwoDigits(out, static_cast<unsigned>(secondOfDay % 60));
    return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

std::string_view dayText(DateTimeBuffer &buffer, mapping::Day day) {
    const char *end = writeDate(buffer.data(), day.time_since_epoch().count());
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// Beyond this length the plain text is not built for the amount text; ICU takes the value in
// exponent form instead (1e-999999999 would otherwise need a billion-character string).
constexpr std::size_t kLongestPlainAmount = 4096;

const icu::number::LocalizedNumberFormatter &amountFormatter() {
    // Formatters are immutable and safe to share between threads once built.
    static const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale("en_US_POSIX"))
            .precision(icu::number::Precision::fixedFraction(2))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .grouping(UNUM_GROUPING_OFF);
    return formatter;
}

struct EvpContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

const EVP_MD *sha256() {
    // Fetched once: an implicit fetch on every digest costs more than the hash of a short key.
    static EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

// Counts repeats of base texts. Equal base texts share their day, and a stable sort by date keeps
// input order within a day, so walking the transactions day by day in stable date order gives
// every key the occurrence number a walk in input order would, while the table holds one day's
// keys only: it stays in cache, and its keys live in one arena instead of a million allocations.
class DayOccurrences {
public:
    // How many times the key was added since the last clear(); then adds it once more.
    std::uint64_t countAndAdd(std::string_view key) {
        const std::uint64_t hash = std::hash<std::string_view>{}(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (slot.count == 0) {
                slot = Slot{hash, arena_.size(), key.size(), 1};
                arena_.append(key);
                used_.push_back(i);
                if (used_.size() * 2 > slots_.size()) grow();
                return 0;
            }
            if (slot.hash == hash && slot.length == key.size() &&
                arena_.compare(slot.offset, slot.length, key) == 0) {
                return slot.count++;
            }
        }
    }

    void clear() {
        for (const std::size_t i : used_) slots_[i].count = 0;
        used_.clear();
        arena_.clear();
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        std::uint64_t count = 0; // 0: empty
    };

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t &index : used_) {
            const Slot &slot = old[index];
            std::size_t i = slot.hash & mask;
            while (slots_[i].count != 0) i = (i + 1) & mask;
            slots_[i] = slot;
            index = i;
        }
    }

    std::vector<Slot> slots_ = std::vector<Slot>(64);
    std::vector<std::size_t> used_;
    std::string arena_;
};

using Fitid = std::array<char, 20>;

// FITIDs: SHA-256 of "day|amount|originalPayee|originalMemo|n", where n counts earlier
// transactions with the same base text ("amount|originalPayee|originalMemo"); the first 10 digest
// bytes in upper-case hexadecimal.
void appendFitidKey(std::string &key, std::string_view day, const Transaction &transaction,
                    std::string_view plainAmount, std::uint32_t occurrence) {
    key.append(day);
    key += '|';
    key.append(plainAmount);
    key += '|';
    key.append(transaction.originalPayee);
    key += '|';
    key.append(transaction.originalMemo);
    key += '|';
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), occurrence);
    key.append(digits.data(), result.ptr);
}

// One digest context, initialised once and reset per key: EVP_DigestInit_ex2 without a digest
// skips OpenSSL 3's digest lookup and provider set-up. A million 70-byte keys: 0.66 s CPU, as
// with EVP_MD_CTX_copy_ex from a prepared context; 0.74 s with EVP_DigestInit_ex naming the
// digest, 0.81 s with EVP_Digest. The two SHA-256 blocks themselves take most of it.
class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) {
        if (!context_ || !sha256() || EVP_DigestInit_ex2(context_.get(), sha256(), nullptr) != 1)
            context_.reset();
    }

    Fitid fitid(std::string_view key) {
        std::array<unsigned char, EVP_MAX_MD_SIZE> hash;
        unsigned int length = 0;
        if (!context_ || EVP_DigestInit_ex2(context_.get(), nullptr, nullptr) != 1 ||
            EVP_DigestUpdate(context_.get(), key.data(), key.size()) != 1 ||
            EVP_DigestFinal_ex(context_.get(), hash.data(), &length) != 1 || length < 10) {
            // Only a broken libcrypto installation gets here; there is no meaningful document.
            throw std::runtime_error("SHA-256 is not available from libcrypto");
        }
        static constexpr char hex[] = "0123456789ABCDEF";
        Fitid fitid;
        for (std::size_t i = 0; i < 10; ++i) {
            fitid[2 * i] = hex[hash[i] >> 4];
            fitid[2 * i + 1] = hex[hash[i] & 0x0F];
        }
        return fitid;
    }

private:
    std::unique_ptr<EVP_MD_CTX, EvpContextDeleter> context_;
};

// A batch's text: written through a pointer into room reserved per transaction, grown by
// doubling and never zero-filled. A million transactions are tens of millions of short writes.
class BatchText {
public:
    // Room for `bytes` more; write there, then commit() the end of what was written.
    char *reserve(std::size_t bytes) {
        if (capacity_ - size_ < bytes) {
            const std::size_t capacity = std::max(size_ + bytes, 2 * capacity_);
            auto data = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
            data_ = std::move(data);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void commit(const char *end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// What a thread needs to produce batches: made on that thread, so that its digest state comes
// from the thread's own heap arena. Contexts made side by side by one thread shared cache lines,
// and the threads writing them in turn were slower together than one thread alone.
struct BatchWorker {
    Sha256 sha;
    std::string key;
};

// Produces numbered batches on `threads` threads, at most a window of them ahead of the batch
// taken, and hands them to the one thread that takes them, in order. That thread produces
// batches too while it waits, so the work completes even when the workers get no processor (a
// busy machine), and what a batch holds never depends on which thread produced it. With one
// thread there are no workers: the taking thread produces every batch itself, in order.
class BatchRunner {
public:
    using Produce = std::function<void(std::size_t batch, BatchText &text, BatchWorker &worker)>;

    BatchRunner(std::size_t batches, unsigned threads, Produce produce)
        : batches_(batches), produce_(std::move(produce)),
          slots_(threads > 1 ? 2 * std::size_t{threads} + 2 : 1) {
        if (threads > 1 && batches > 1) {
            workers_.reserve(threads);
            for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
        }
    }
    BatchRunner(const BatchRunner &) = delete;
    BatchRunner &operator=(const BatchRunner &) = delete;
    ~BatchRunner() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &worker : workers_) worker.join();
    }

    // The text of batch k. Batches are taken in order, each once; the text stays until the next
    // take(). A batch whose production threw rethrows here.
    std::string_view take(std::size_t k) {
        std::unique_lock lock(mutex_);
        if (k > 0) {
            // The previous batch has been used: its slot is free for a batch further ahead.
            slots_[(k - 1) % slots_.size()].done = false;
            taken_ = k;
            wake_.notify_all();
        }
        Slot &slot = slots_[k % slots_.size()];
        while (!slot.done) {
            if (claimable()) {
                produceNext(lock, mine_);
            } else {
                done_.wait(lock);
            }
        }
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return slot.text.view();
    }

private:
    struct Slot {
        BatchText text;
        bool done = false;
    };

    bool claimable() const { return next_ < batches_ && next_ < taken_ + slots_.size(); }

    // Claims the next batch and produces it without holding the lock.
    void produceNext(std::unique_lock<std::mutex> &lock, BatchWorker &worker) {
        const std::size_t k = next_++;
        Slot &slot = slots_[k % slots_.size()];
        lock.unlock();
        std::exception_ptr failure;
        try {
            slot.text.clear();
            produce_(k, slot.text, worker);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        // Marked done even after a failure, so that the taking thread is never left waiting.
        slot.done = true;
        done_.notify_all();
    }

    void work() {
        BatchWorker worker;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || claimable(); });
            if (stopping_) return;
            produceNext(lock, worker);
        }
    }

    const std::size_t batches_;
    const Produce produce_;
    std::vector<Slot> slots_;
    BatchWorker mine_; // the taking thread's
    std::mutex mutex_;
    std::condition_variable wake_; // a slot came free, or stopping
    std::condition_variable done_; // a batch is done
    std::size_t next_ = 0;         // the next batch to claim
    std::size_t taken_ = 0;        // batches before this one have been used
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_; // last: they start once everything above exists
};

// Transactions are keyed, hashed and written in batches of at most kBatch transactions and about
// kBatchBytes of text: large enough to keep the threads busy between hand-overs, small enough
// that a million transactions' texts are never held twice, whatever the length of their payees.
constexpr std::size_t kBatch = 8192;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// Fixed text of one transaction's lines besides the payee and memo, for sizing batches.
constexpr std::size_t kTransactionBytes = 160;
constexpr std::size_t kLeastForThreads = 1024;

// The transactions held elsewhere, by reference (the flow's mapped rows), seen as a list.
struct ReferencedTransactions {
    std::span<const Transaction *const> pointers;
    std::size_t size() const { return pointers.size(); }
    const Transaction &operator[](std::size_t i) const { return *pointers[i]; }
};

// Indices of the transactions sorted by date, equal dates in input order.
template <class List>
std::vector<std::uint32_t> stableDateOrder(const List &transactions) {
    std::vector<std::uint32_t> order(transactions.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    const auto byDate = [&](std::uint32_t a, std::uint32_t b) {
        return transactions[a].date < transactions[b].date;
    };
    // Statements usually arrive in date order already; checking costs one pass.
    if (std::is_sorted(order.begin(), order.end(), byDate)) return order;

    // Sorting (day, index) pairs packed into one integer keeps the sort out of the transactions'
    // memory; the index as the low half makes it stable. Days beyond 32 bits take the slow way.
    constexpr std::int64_t bias = std::int64_t{1} << 31;
    std::vector<std::uint64_t> keys;
    keys.reserve(transactions.size());
    for (std::uint32_t i = 0; i < transactions.size(); ++i) {
        const std::int64_t d = transactions[i].date.time_since_epoch().count();
        if (d < -bias || d >= bias) {
            std::stable_sort(order.begin(), order.end(), byDate);
            return order;
        }
        keys.push_back(static_cast<std::uint64_t>(d + bias) << 32 | i);
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t k = 0; k < keys.size(); ++k) order[k] = static_cast<std::uint32_t>(keys[k]);
    return order;
}

std::string_view typeText(const base::Decimal &amount) {
    return amount.sign() < 0 ? "DEBIT" : "CREDIT";
}

// The order in which transactions are written (stable by date), the occurrence number of each
// one's FITID key (see DayOccurrences), and where the batches start. Counting is the one step that
// depends on earlier transactions; once it is done, every batch can be written on its own.
struct StatementPlan {
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> occurrences; // by position in `order`
    std::vector<std::size_t> batchStarts;   // positions in `order`, then the count

    std::size_t batchCount() const { return batchStarts.size() - 1; }
};

// Occurrence numbers and batch starts for positions [first, last) of the order, which begin and
// end at day boundaries (or at the ends of the statement).
template <class List>
std::vector<std::size_t> planPart(const List &transactions, StatementPlan &plan, std::size_t first,
                                  std::size_t last) {
    std::vector<std::size_t> batchStarts;
    DayOccurrences occurrences;
    std::optional<mapping::Day> currentDay;
    std::string base;
    std::array<char, 64> plainBuffer;
    std::size_t batchStart = first;
    std::size_t batchBytes = 0;
    for (std::size_t i = first; i < last; ++i) {
        const Transaction &transaction = transactions[plan.order[i]];
        if (transaction.date != currentDay) {
            occurrences.clear();
            currentDay = transaction.date;
        }
        base.clear();
        if (const std::size_t length = transaction.amount.tryWritePlain(plainBuffer.data(), plainBuffer.size())) {
            base.append(plainBuffer.data(), length);
        } else {
            base.append(transaction.amount.toPlainString());
        }
        base += '|';
        base.append(transaction.originalPayee);
        base += '|';
        base.append(transaction.originalMemo);
        plan.occurrences[i] = static_cast<std::uint32_t>(occurrences.countAndAdd(base));

        if (i == batchStart) batchStarts.push_back(i);
        batchBytes += kTransactionBytes + transaction.payee.size() + transaction.memo.size();
        if (batchBytes >= kBatchBytes || i + 1 - batchStart == kBatch) {
            batchStart = i + 1;
            batchBytes = 0;
        }
    }
    return batchStarts;
}

// Days are independent of each other, so the statement is planned in parts that start at day
// boundaries, on as many threads as the writing; a day longer than a part stays in one part.
template <class List>
StatementPlan planStatement(const List &transactions, unsigned threads) {
    StatementPlan plan;
    plan.order = stableDateOrder(transactions);
    const std::size_t count = plan.order.size();
    plan.occurrences.resize(count);

    const auto dayAt = [&](std::size_t position) { return transactions[plan.order[position]].date; };
    std::vector<std::size_t> partStarts{0};
    const std::size_t parts = threads > 1 ? 4 * std::size_t{threads} : 1;
    for (std::size_t p = 1; p < parts; ++p) {
        std::size_t start = std::max(partStarts.back(), count * p / parts);
        while (start > 0 && start < count && dayAt(start) == dayAt(start - 1)) ++start;
        if (start > partStarts.back() && start < count) partStarts.push_back(start);
    }
    partStarts.push_back(count);

    std::vector<std::vector<std::size_t>> batchStarts(partStarts.size() - 1);
    {
        BatchRunner runner(batchStarts.size(), threads, [&](std::size_t part, BatchText &, BatchWorker &) {
            batchStarts[part] = planPart(transactions, plan, partStarts[part], partStarts[part + 1]);
        });
        for (std::size_t part = 0; part < batchStarts.size(); ++part) runner.take(part);
    }
    for (const auto &starts : batchStarts) plan.batchStarts.insert(plan.batchStarts.end(), starts.begin(), starts.end());
    plan.batchStarts.push_back(count);
    return plan;
}

char *writeText(char *out, std::string_view text) {
    // An empty view may have no data at all, which memcpy must not be given.
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The escaped text; needs room for five bytes per byte of text.
// Whether any byte of the word is `byte`: the zero-byte test on the word xor that byte repeated.
bool hasByte(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const std::uint64_t x = word ^ (ones * byte);
    return ((x - ones) & ~x & highs) != 0;
}

char *writeEscaped(char *out, std::string_view text) {
    // Most texts have nothing to escape: the run before the first '&', '<' or '>' is found eight
    // bytes at a time and copied at once.
    std::size_t clean = 0;
    for (; clean + 8 <= text.size(); clean += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + clean, 8);
        if (hasByte(word, '&') || hasByte(word, '<') || hasByte(word, '>')) break;
    }
    out = writeText(out, text.substr(0, clean));
    for (const char c : text.substr(clean)) {
        switch (c) {
        case '&':
            out = writeText(out, "&amp;");
            break;
        case '<':
            out = writeText(out, "&lt;");
            break;
        case '>':
            out = writeText(out, "&gt;");
            break;
        default:
            *out++ = c;
        }
    }
    return out;
}

// The amount with exactly two decimals from its plain text. Up to two fraction digits only need
// zeros added (the plain text has no "-0" and no leading zeros); more take the rounding.
char *writeAmount(char *out, std::string_view plain) {
    const std::size_t point = plain.find('.');
    const std::size_t fraction = point == std::string_view::npos ? 0 : plain.size() - point - 1;
    if (fraction > 2) return writeText(out, detail::formatPlainAmount(plain));
    out = writeText(out, plain);
    if (point == std::string_view::npos) *out++ = '.';
    for (std::size_t i = fraction; i < 2; ++i) *out++ = '0';
    return out;
}

// The lines of one batch of transactions, FITIDs hashed on the way.
template <class List>
void writeBatch(const List &transactions, const StatementPlan &plan, std::size_t batch,
                BatchText &text, BatchWorker &worker) {
    std::array<char, 64> plainBuffer;
    std::string longPlain;
    for (std::size_t i = plan.batchStarts[batch]; i < plan.batchStarts[batch + 1]; ++i) {
        const Transaction &transaction = transactions[plan.order[i]];
        std::string_view plain;
        if (const std::size_t length = transaction.amount.tryWritePlain(plainBuffer.data(), plainBuffer.size())) {
            plain = std::string_view(plainBuffer.data(), length);
        } else {
            longPlain = transaction.amount.toPlainString();
            plain = longPlain;
        }
        DateTimeBuffer dayBuffer;
        const std::string_view day = dayText(dayBuffer, transaction.date);
        worker.key.clear();
        appendFitidKey(worker.key, day, transaction, plain, plan.occurrences[i]);
        const Fitid fitid = worker.sha.fitid(worker.key);

        // Fixed lines, a date-time, an amount a few bytes longer than its plain text, escapes.
        char *out = text.reserve(kTransactionBytes + sizeof(DateTimeBuffer) + plain.size() + 8 +
                                 5 * (transaction.payee.size() + transaction.memo.size()));
        out = writeText(out, "<STMTTRN>\n<TRNTYPE>");
        out = writeText(out, typeText(transaction.amount));
        out = writeText(out, "\n<DTPOSTED>");
        // A posting day is midnight of that day.
        out = writeText(out, day);
        out = writeText(out, "000000\n<TRNAMT>");
        out = writeAmount(out, plain);
        out = writeText(out, "\n<FITID>");
        out = writeText(out, std::string_view(fitid.data(), fitid.size()));
        out = writeText(out, "\n<NAME>");
        out = writeEscaped(out, transaction.payee);
        out = writeText(out, "\n<MEMO>");
        out = writeEscaped(out, transaction.memo);
        out = writeText(out, "\n</STMTTRN>\n");
        text.commit(out);
    }
}

// The document as one string: the form tests and small callers use.
class StringOutput {
public:
    explicit StringOutput(std::size_t estimate) { text_.reserve(estimate); }
    void append(std::string_view text) { text_.append(text); }
    void append(char c) { text_ += c; }
    bool stopped() const { return false; }
    bool finish() { return true; }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The document in pieces of at most `pieceBytes`, cut where no UTF-8 sequence is split. The
// buffer is a plain array: the document is millions of short appends, and short ones are copied
// byte by byte rather than through a library call each. A text longer than the room left goes in
// parts, so even a huge payee never makes the buffer grow.
class PieceOutput {
public:
    PieceOutput(const DocumentSink &sink, std::size_t pieceBytes)
        : sink_(sink), limit_(std::max<std::size_t>(1, pieceBytes)),
          capacity_(std::min(limit_, kLargestBuffer) + kRoom),
          buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

    void append(std::string_view text) {
        while (!stopped_ && !text.empty()) {
            const std::size_t size = std::min(text.size(), capacity_ - used_);
            char *const out = buffer_.get() + used_;
            if (size <= 16) {
                for (std::size_t i = 0; i < size; ++i) out[i] = text[i];
            } else {
                std::memcpy(out, text.data(), size);
            }
            used_ += size;
            text.remove_prefix(size);
            if (used_ > limit_ || used_ == capacity_) emit(false);
        }
    }
    void append(char c) { append(std::string_view(&c, 1)); }
    bool stopped() const { return stopped_; }
    bool finish() {
        if (!stopped_) emit(true);
        return !stopped_;
    }

private:
    // Beyond this the limit still holds for pieces, but the buffer stays this size.
    static constexpr std::size_t kLargestBuffer = std::size_t{1} << 24;
    static constexpr std::size_t kRoom = 4096;

    // Sends the pieces the buffer holds (all of it at the end). Before the end a piece is sent
    // only when the byte after it is in the buffer and does not continue a character, so a
    // character that arrives in parts is never cut.
    void emit(bool all) {
        const char *const bytes = buffer_.get();
        std::size_t at = 0;
        while (!stopped_ && at < used_) {
            std::size_t cut = 0;
            if (all || used_ - at > limit_) {
                cut = std::min(used_, at + limit_);
                while (cut > at && cut < used_ && isContinuationByte(bytes[cut])) --cut;
                if (cut == at) {
                    // One character longer than the limit: it goes whole.
                    cut = at + 1;
                    while (cut < used_ && isContinuationByte(bytes[cut])) ++cut;
                    if (!all && cut == used_) break;
                }
            } else if (at == 0 && used_ == capacity_) {
                // A full buffer under a limit larger than the buffer: a shorter piece, up to the
                // start of the last character (which may be incomplete).
                cut = used_ - 1;
                while (cut > 0 && isContinuationByte(bytes[cut])) --cut;
                if (cut == 0) break;
            } else {
                break;
            }
            if (!sink_(std::string_view(bytes + at, cut - at))) stopped_ = true;
            at = cut;
        }
        std::memmove(buffer_.get(), bytes + at, used_ - at);
        used_ -= at;
    }

    const DocumentSink &sink_;
    std::size_t limit_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool stopped_ = false;
};

template <class List>
std::size_t estimateSize(const AccountSettings &settings, const List &transactions) {
    std::size_t estimate = 1024 + settings.bankID.size() + settings.accountID.size() +
                           settings.currency.size();
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        estimate += 180 + transactions[i].payee.size() + transactions[i].memo.size();
    }
    return estimate;
}

template <class List, class Output>
void writeDocument(const AccountSettings &settings, const List &transactions,
                   std::chrono::system_clock::time_point now, unsigned threads, Output &out) {
    const std::size_t count = transactions.size();
    // A short statement is written faster than threads start.
    if (count < kLeastForThreads) threads = 1;
    const StatementPlan plan = planStatement(transactions, threads);
    const std::vector<std::uint32_t> &order = plan.order;

    DateTimeBuffer serverBuffer;
    const std::string_view server =
        dateTimeText(serverBuffer, std::chrono::floor<std::chrono::seconds>(now));
    DateTimeBuffer startBuffer;
    DateTimeBuffer endBuffer;
    const std::string_view start =
        count == 0 ? server : dateTimeText(startBuffer, transactions[order.front()].date);
    const std::string_view end =
        count == 0 ? server : dateTimeText(endBuffer, transactions[order.back()].date);

    const auto line = [&out](std::string_view tag, std::string_view value = {}) {
        out.append(tag);
        out.append(value);
        out.append('\n');
    };

    line("OFXHEADER:100");
    line("DATA:OFXSGML");
    line("VERSION:102");
    line("SECURITY:NONE");
    line("ENCODING:USASCII");
    line("CHARSET:1252");
    line("COMPRESSION:NONE");
    line("OLDFILEUID:NONE");
    line("NEWFILEUID:NONE");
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
    line("<INTU.BID>3000");
    line("</SONRS>");
    line("</SIGNONMSGSRSV1>");
    line("<BANKMSGSRSV1>");
    line("<STMTTRNRS>");
    line("<TRNUID>0");
    line("<STATUS>");
    line("<CODE>0");
    line("<SEVERITY>INFO");
    line("<MESSAGE>OK");
    line("</STATUS>");
    line("<STMTRS>");
    line("<CURDEF>", settings.currency);
    line("<BANKACCTFROM>");
    line("<BANKID>", settings.bankID);
    line("<ACCTID>", settings.accountID);
    line("<ACCTTYPE>", mapping::toCode(settings.accountType));
    line("</BANKACCTFROM>");
    line("<BANKTRANLIST>");
    line("<DTSTART>", start);
    line("<DTEND>", end);
    {
        BatchRunner runner(plan.batchCount(), threads,
                           [&](std::size_t batch, BatchText &text, BatchWorker &worker) {
                               writeBatch(transactions, plan, batch, text, worker);
                           });
        for (std::size_t batch = 0; batch < plan.batchCount() && !out.stopped(); ++batch)
            out.append(runner.take(batch));
    }
    line("</BANKTRANLIST>");
    line("<LEDGERBAL>");
    line("<BALAMT>0.00");
    line("<DTASOF>", end);
    line("</LEDGERBAL>");
    line("</STMTRS>");
    line("</STMTTRNRS>");
    line("</BANKMSGSRSV1>");
    out.append(std::string_view("</OFX>"));
}

} // namespace

namespace detail {

std::string formatAmountWithICU(const base::Decimal &amount) {
    if (amount.isZero()) return "0.00"; // ICU writes a signed zero as -0.00
    // Exponent form keeps the value exact without spelling out its zeros.
    std::string text = amount.coefficient().str();
    text += 'E';
    text += std::to_string(amount.exponent());
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted =
        amountFormatter().formatDecimal(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                                        status);
    std::string out;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString result = formatted.toString(status);
        if (U_SUCCESS(status)) result.toUTF8String(out);
    }
    return out.empty() ? "0.00" : out;
}

std::string formatPlainAmount(std::string_view plain) {
    const bool negative = !plain.empty() && plain.front() == '-';
    if (negative) plain.remove_prefix(1);
    const std::size_t point = plain.find('.');
    std::string_view integer = plain.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : plain.substr(point + 1);
    if (integer.empty()) integer = "0";

    // Integer digits and exactly two fraction digits, truncated; then rounded half to even.
    std::string digits;
    digits.reserve(integer.size() + 4);
    digits.append(integer);
    digits.append(fraction.substr(0, 2));
    digits.append(fraction.size() < 2 ? 2 - fraction.size() : 0, '0');
    bool roundUp = false;
    if (fraction.size() > 2) {
        const std::string_view rest = fraction.substr(2);
        if (rest.front() > '5') {
            roundUp = true;
        } else if (rest.front() == '5') {
            const bool moreThanHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
            roundUp = moreThanHalf || (digits.back() - '0') % 2 == 1;
        }
    }
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    // Leading zeros of the integer part ("007.5") would not survive the number format either.
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    const std::size_t keepFrom =
        std::min(firstSignificant == std::string::npos ? digits.size() : firstSignificant,
                 digits.size() - 3);
    // A negative value that rounds to zero keeps its sign, as the number format writes it; a
    // zero written as "-0" does not.
    const bool valueIsZero = integer.find_first_not_of('0') == std::string_view::npos &&
                             fraction.find_first_not_of('0') == std::string_view::npos;
    std::string out;
    out.reserve(digits.size() - keepFrom + 2);
    if (negative && !valueIsZero) out += '-';
    out.append(digits, keepFrom, digits.size() - 2 - keepFrom);
    out += '.';
    out.append(digits, digits.size() - 2, 2);
    return out;
}

} // namespace detail

std::string QFXWriter::formatDateTime(std::chrono::sys_seconds instant) {
    DateTimeBuffer buffer;
    return std::string(dateTimeText(buffer, instant));
}

std::string QFXWriter::formatAmount(const base::Decimal &amount) {
    if (amount.plainLength() > kLongestPlainAmount) return detail::formatAmountWithICU(amount);
    // The writer's own route, so that the tests of this one hold for the document's amounts.
    const std::string plain = amount.toPlainString();
    std::string out(plain.size() + 8, '\0');
    out.resize(static_cast<std::size_t>(writeAmount(out.data(), plain) - out.data()));
    return out;
}

std::string QFXWriter::escape(std::string_view text) {
    std::string out(5 * text.size(), '\0');
    out.resize(static_cast<std::size_t>(writeEscaped(out.data(), text) - out.data()));
    return out;
}

std::vector<std::string> QFXWriter::makeFITIDs(std::span<const Transaction> transactions,
                                               unsigned threads) {
    if (transactions.size() < kLeastForThreads) threads = 1;
    const StatementPlan plan = planStatement(transactions, threads);
    std::vector<std::string> out(transactions.size());
    BatchRunner runner(plan.batchCount(), threads,
                       [&](std::size_t batch, BatchText &, BatchWorker &worker) {
                           for (std::size_t i = plan.batchStarts[batch]; i < plan.batchStarts[batch + 1]; ++i) {
                               const Transaction &transaction = transactions[plan.order[i]];
                               DateTimeBuffer dayBuffer;
                               worker.key.clear();
                               appendFitidKey(worker.key, dayText(dayBuffer, transaction.date), transaction,
                                              transaction.amount.toPlainString(), plan.occurrences[i]);
                               const Fitid fitid = worker.sha.fitid(worker.key);
                               out[plan.order[i]].assign(fitid.data(), fitid.size());
                           }
                       });
    for (std::size_t batch = 0; batch < plan.batchCount(); ++batch) runner.take(batch);
    return out;
}

std::string QFXWriter::makeDocument(const AccountSettings &settings,
                                    std::span<const Transaction> transactions,
                                    const base::Clock &clock, unsigned threads) {
    return makeDocument(settings, transactions, clock.now(), threads);
}

std::string QFXWriter::makeDocument(const AccountSettings &settings,
                                    std::span<const Transaction> transactions,
                                    std::chrono::system_clock::time_point now, unsigned threads) {
    StringOutput out(estimateSize(settings, transactions));
    writeDocument(settings, transactions, now, threads, out);
    return out.take();
}

std::string QFXWriter::makeDocumentByReference(const AccountSettings &settings,
                                               std::span<const Transaction *const> transactions,
                                               std::chrono::system_clock::time_point now,
                                               unsigned threads) {
    const ReferencedTransactions list{transactions};
    StringOutput out(estimateSize(settings, list));
    writeDocument(settings, list, now, threads, out);
    return out.take();
}

bool QFXWriter::streamDocumentByReference(const AccountSettings &settings,
                                          std::span<const Transaction *const> transactions,
                                          std::chrono::system_clock::time_point now,
                                          const DocumentSink &sink, StreamOptions options) {
    PieceOutput out(sink, options.pieceBytes);
    writeDocument(settings, ReferencedTransactions{transactions}, now, options.threads, out);
    return out.finish();
}

} // namespace tv::qfx
