#include "qfx/qfx_writer.h"

#include <openssl/evp.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>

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

void appendEscaped(std::string &out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '&' && c != '<' && c != '>') continue;
        out.append(text.substr(start, i - start));
        out += c == '&' ? "&amp;" : (c == '<' ? "&lt;" : "&gt;");
        start = i + 1;
    }
    out.append(text.substr(start));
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
// transactions with the same base text; the first 10 digest bytes in upper-case hexadecimal.
class FitidMaker {
public:
    FitidMaker() : context_(EVP_MD_CTX_new()) {}

    // Transactions must come in stable date order.
    Fitid next(const Transaction &transaction, std::string_view plainAmount) {
        if (transaction.date != currentDay_) {
            occurrences_.clear();
            currentDay_ = transaction.date;
        }
        DateTimeBuffer buffer;
        const std::string_view day = dayText(buffer, transaction.date);
        key_.assign(day);
        key_ += '|';
        key_ += plainAmount;
        key_ += '|';
        key_ += transaction.originalPayee;
        key_ += '|';
        key_ += transaction.originalMemo;
        const std::uint64_t occurrence =
            occurrences_.countAndAdd(std::string_view(key_).substr(day.size() + 1));
        key_ += '|';
        std::array<char, 24> digits;
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), occurrence);
        key_.append(digits.data(), result.ptr);
        return digest(key_);
    }

private:
    Fitid digest(std::string_view key) {
        std::array<unsigned char, EVP_MAX_MD_SIZE> hash;
        unsigned int length = 0;
        if (!context_ || !sha256() || EVP_DigestInit_ex(context_.get(), sha256(), nullptr) != 1 ||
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

    std::unique_ptr<EVP_MD_CTX, EvpContextDeleter> context_;
    DayOccurrences occurrences_;
    std::optional<mapping::Day> currentDay_;
    std::string key_;
};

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
    if (amount.isZero()) return "0.00";
    if (amount.plainLength() > kLongestPlainAmount) return detail::formatAmountWithICU(amount);
    return detail::formatPlainAmount(amount.toPlainString());
}

std::string QFXWriter::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::vector<std::string> QFXWriter::makeFITIDs(std::span<const Transaction> transactions) {
    FitidMaker maker;
    std::vector<std::string> fitids(transactions.size());
    for (const std::uint32_t index : stableDateOrder(transactions)) {
        const Transaction &transaction = transactions[index];
        const Fitid fitid = maker.next(transaction, transaction.amount.toPlainString());
        fitids[index].assign(fitid.data(), fitid.size());
    }
    return fitids;
}

std::string QFXWriter::makeDocument(const AccountSettings &settings,
                                    std::span<const Transaction> transactions,
                                    const base::Clock &clock) {
    return makeDocument(settings, transactions, clock.now());
}

std::string QFXWriter::makeDocument(const AccountSettings &settings,
                                    std::span<const Transaction> transactions,
                                    std::chrono::system_clock::time_point now) {
    return document(settings, transactions, now);
}

std::string QFXWriter::makeDocumentByReference(const AccountSettings &settings,
                                               std::span<const Transaction *const> transactions,
                                               std::chrono::system_clock::time_point now) {
    return document(settings, ReferencedTransactions{transactions}, now);
}

template <class List>
std::string QFXWriter::document(const AccountSettings &settings, const List &transactions,
                               std::chrono::system_clock::time_point now) {
    const std::size_t count = transactions.size();
    const std::vector<std::uint32_t> order = stableDateOrder(transactions);

    std::size_t estimate = 1024 + settings.bankID.size() + settings.accountID.size() +
                           settings.currency.size();
    for (std::size_t i = 0; i < count; ++i) {
        estimate += 180 + transactions[i].payee.size() + transactions[i].memo.size();
    }

    DateTimeBuffer serverBuffer;
    const std::string_view server =
        dateTimeText(serverBuffer, std::chrono::floor<std::chrono::seconds>(now));
    DateTimeBuffer startBuffer;
    DateTimeBuffer endBuffer;
    const std::string_view start =
        count == 0 ? server : dateTimeText(startBuffer, transactions[order.front()].date);
    const std::string_view end =
        count == 0 ? server : dateTimeText(endBuffer, transactions[order.back()].date);

    std::string doc;
    doc.reserve(estimate);
    const auto line = [&doc](std::string_view tag, std::string_view value = {}) {
        doc += tag;
        doc += value;
        doc += '\n';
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
    // One walk in date order: FITIDs (which need that order, see DayOccurrences), amount texts
    // from the same plain text, and the lines.
    FitidMaker maker;
    for (const std::uint32_t index : order) {
        const Transaction &transaction = transactions[index];
        const std::string plain = transaction.amount.toPlainString();
        const Fitid fitid = maker.next(transaction, plain);
        DateTimeBuffer posted;
        line("<STMTTRN>");
        line("<TRNTYPE>", typeText(transaction.amount));
        line("<DTPOSTED>", dateTimeText(posted, transaction.date));
        line("<TRNAMT>", transaction.amount.isZero() ? std::string("0.00")
                                                     : detail::formatPlainAmount(plain));
        line("<FITID>", std::string_view(fitid.data(), fitid.size()));
        doc += "<NAME>";
        appendEscaped(doc, transaction.payee);
        doc += '\n';
        doc += "<MEMO>";
        appendEscaped(doc, transaction.memo);
        doc += '\n';
        line("</STMTTRN>");
    }
    line("</BANKTRANLIST>");
    line("<LEDGERBAL>");
    line("<BALAMT>0.00");
    line("<DTASOF>", end);
    line("</LEDGERBAL>");
    line("</STMTRS>");
    line("</STMTTRNRS>");
    line("</BANKMSGSRSV1>");
    doc += "</OFX>";
    return doc;
}

} // namespace tv::qfx
