#include "generator.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tv::bench {

namespace {

struct Payee {
    std::string_view stem;
    // Appended to the stem: '?' becomes a random digit, '@' a random letter or digit.
    std::string_view suffix;
    // Both bounds are inclusive and hold the magnitude; the sign comes from credit.
    std::int64_t minCents;
    std::int64_t maxCents;
    bool credit;
    unsigned weight;
};

constexpr Payee kPayees[] = {
    {"STARBUCKS STORE", " 0????", 325, 980, false, 10},
    {"AMAZON MKTPLACE PMTS", "*@@@@@@", 799, 18000, false, 9},
    {"WHOLE FOODS MARKET", " #10???, AUSTIN TX", 1800, 25000, false, 7},
    {"SQ *BLUE BOTTLE COFFEE", "", 450, 1600, false, 5},
    {"SHELL OIL", " 5744????, HOUSTON TX", 2500, 9000, false, 5},
    {"UBER   *TRIP", " HELP.UBER.COM", 700, 6500, false, 5},
    {"TARGET", " T-????, ROUND ROCK TX", 900, 21000, false, 5},
    {"TRADER JOE'S", " ???, AUSTIN TX", 1200, 14000, false, 4},
    {"COSTCO WHSE", " #0???", 4500, 42000, false, 3},
    {"JOE'S \"FAMOUS\" PIZZA", ", BROOKLYN NY", 1400, 6200, false, 2},
    {"ZELLE TO JOHN SMITH", "", 2000, 60000, false, 2},
    {"ATM WITHDRAWAL", " #@@@@, 6TH ST AUSTIN TX", 2000, 40000, false, 2},
    {"CAF\xC3\x89 DU MONDE", ", NEW ORLEANS LA", 600, 3500, false, 1},
    {"NETFLIX.COM", "", 1549, 1549, false, 1},
    {"SPOTIFY USA", "", 1099, 1099, false, 1},
    {"CHECK", " ????", 5000, 250000, false, 1},
    {"RENT PAYMENT - OAK RIDGE APTS", "", 185000, 185000, false, 1},
    {"CITY OF AUSTIN UTILITIES", "", 6000, 22000, false, 1},
    {"PAYROLL DEPOSIT ACME CORP", "", 310000, 420000, true, 2},
    {"AMAZON.COM REFUND", "", 500, 9000, true, 1},
    {"INTEREST PAYMENT", "", 1, 900, true, 1},
};
// Position of the payroll entry in kPayees, counted from 0. It has to move along when an entry is
// inserted or removed above it.
constexpr std::size_t kPayroll = 18;

constexpr unsigned totalWeight() {
    unsigned sum = 0;
    for (const auto &p : kPayees) sum += p.weight;
    return sum;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, int &year, unsigned &month, unsigned &day) {
    // Counts from 0000-03-01 instead, so that a leap day falls at the end of the counted year. Day
    // 19360 becomes 738828: era 5, day 8343 of the era, year 22 of the era, day 308 of that year.
    // Month index 10 counts from March and so means January, the day is 308 - 306 + 1 = 3, and
    // January and February add one to the year: 2023-01-03.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400) + (month <= 2);
}

constexpr std::int64_t kStartDay = 19360; // 2023-01-03

class BankCsvGenerator {
public:
    BankCsvGenerator(std::size_t rows, std::uint64_t seed) : rows_(rows), state_(seed) {
        // About three records a day until the cap: 100 rows cover 34 days, 1,000,000 rows cover
        // 3650. The 1 keeps the span above zero for fewer than three rows.
        spanDays_ = std::min<std::size_t>(3650, rows / 3 + 1);
    }

    bool done() const { return next_ == rows_; }

    void appendHeader(std::string &out) const {
        out.append(kBankCsvHeader);
        out += '\n';
    }

    void appendRecord(std::string &out) {
        int year;
        unsigned month, day;
        // Scales the record's position to a day offset from 0 to spanDays_ - 1 that never goes
        // back. With 100 rows, record 50 gives 50 * 34 / 100 = 17, so 01/20/2023.
        civilFromDays(kStartDay + static_cast<std::int64_t>(next_ * spanDays_ / std::max<std::size_t>(rows_, 1)),
                      year, month, day);
        ++next_;
        char date[40];
        std::snprintf(date, sizeof date, "%02u/%02u/%04d,", month, day, year);
        out += date;

        std::string description;
        std::int64_t cents;
        if (uniform(1000) == 0) {
            description = "ONLINE TRANSFER TO SAVINGS\nMEMO: MONTHLY SAVINGS ";
            description += std::to_string(year);
            cents = -range(25000, 100000);
        } else {
            // Payroll comes in whenever the balance runs low, so the balance stays plausible.
            const Payee &payee = balance_ < 50000 ? kPayees[kPayroll] : pickPayee();
            // For a credit the test stops before uniform(), so the number of draws a record uses
            // depends on its payee.
            if (!payee.credit && uniform(40) == 0) {
                description = "POS PURCHASE CARD ";
                description += kGeneratedCardNumber;
                description += ' ';
            }
            description += payee.stem;
            for (const char c : payee.suffix) {
                if (c == '?') description += static_cast<char>('0' + uniform(10));
                else if (c == '@') description += kAlnum[uniform(36)];
                else description += c;
            }
            cents = range(payee.minCents, payee.maxCents);
            if (!payee.credit) cents = -cents;
        }
        appendField(out, description);
        out += ',';

        if (uniform(20) != 0)
            for (int i = 0; i < 10; ++i) out += kAlnum[uniform(36)];
        out += ',';

        // Added before the balance is written, so the last column includes this record: 500000
        // cents less 8417 is 491583, written as 4,915.83.
        balance_ += cents;
        appendAmount(out, cents);
        out += ",USD,";
        appendAmount(out, balance_);
        out += '\n';
    }

private:
    static constexpr char kAlnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    // splitmix64: the same sequence on every platform (std distributions are not portable).
    std::uint64_t random() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t uniform(std::uint64_t n) { return random() % n; }
    // hi must not be below lo. Equal bounds, as for a fixed subscription price, give uniform(1),
    // which is 0 but still uses up a draw.
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(uniform(static_cast<std::uint64_t>(hi - lo + 1)));
    }

    const Payee &pickPayee() {
        // Walks the table, taking off weights until the pick falls inside one. The weights add up
        // to 69; a pick of 12 passes the first entry (10), leaves 2 and lands in the second (9).
        auto pick = static_cast<unsigned>(uniform(totalWeight()));
        for (const auto &p : kPayees) {
            if (pick < p.weight) return p;
            pick -= p.weight;
        }
        return kPayees[0];
    }

    static void appendField(std::string &out, std::string_view text) {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            out.append(text);
            return;
        }
        out += '"';
        for (const char c : text) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }

    // -1234.5 as "-1,234.50" (quoted because of the comma); below 1000 plain: -84.17.
    static void appendAmount(std::string &out, std::int64_t cents) {
        const bool negative = cents < 0;
        // Negating after the cast to unsigned also works for the smallest int64 value, whose
        // positive counterpart does not fit the signed type.
        const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
        std::string whole = std::to_string(magnitude / 100);
        const bool grouped = whole.size() > 3;
        // Goes from right to left so the positions still to come are not shifted: 1234567 becomes
        // 1234,567 and then 1,234,567.
        for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, 1, ',');
        char fraction[4];
        std::snprintf(fraction, sizeof fraction, ".%02u", static_cast<unsigned>(magnitude % 100));
        if (grouped) out += '"';
        if (negative) out += '-';
        out += whole;
        out += fraction;
        if (grouped) out += '"';
    }

    std::size_t rows_;
    std::size_t next_ = 0;
    std::size_t spanDays_;
    std::uint64_t state_;
    std::int64_t balance_ = 500000;
};

} // namespace

const std::vector<std::string_view> &bankPayees() {
    static const std::vector<std::string_view> stems = [] {
        std::vector<std::string_view> out;
        for (const auto &p : kPayees) out.push_back(p.stem);
        return out;
    }();
    return stems;
}

std::string generateBankCsv(std::size_t rows, std::uint64_t seed) {
    BankCsvGenerator generator(rows, seed);
    std::string out;
    out.reserve(64 + rows * 96);
    generator.appendHeader(out);
    while (!generator.done()) generator.appendRecord(out);
    return out;
}

bool writeBankCsv(const std::filesystem::path &path, std::size_t rows, std::uint64_t seed) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    BankCsvGenerator generator(rows, seed);
    std::string chunk;
    chunk.reserve(1 << 20);
    generator.appendHeader(chunk);
    while (!generator.done()) {
        generator.appendRecord(chunk);
        // Writes out 512 bytes short of the reserved size, leaving room for the next record
        // without growing the buffer.
        if (chunk.size() >= (1u << 20) - 512 || generator.done()) {
            if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) return false;
            chunk.clear();
        }
    }
    // With zero rows the loop does not run, and the header is still waiting here.
    if (!chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) return false;
    // Buffered data can fail as late as this, and the result of the fclose in the deleter is not
    // looked at.
    return std::fflush(file.get()) == 0;
}

mapping::MappingProfile generatedBankProfile() {
    mapping::MappingProfile p = mapping::MappingProfile::blank();
    p.name = "Generated checking";
    // Date,Description,Reference,Amount,Currency,Balance
    p.columnMappings = {{0, mapping::QFXField::date}, {1, mapping::QFXField::payee}, {3, mapping::QFXField::amount}};
    p.accountSettings.bankID = "121000248";
    p.accountSettings.accountID = "000123456789";
    p.identifiers = {std::string(kGeneratedCardNumber)};
    return p;
}

} // namespace tv::bench
