// QFX writing for a million transactions: the whole document (FITIDs, sort, formatting), its
// parts, and the conversion to the stored Windows-1252 form; the arguments of the document and
// FITID benchmarks are the number of hashing threads and of transactions (a million, or the
// window's hundred thousand). Target: the million's document in under 1.5 s.
#include "qfx/document_text.h"
#include "qfx/qfx_writer.h"

#include "qfx/document_text.h"
#include "qfx/windows1252.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tv::mapping::Transaction;

// Card-statement-like rows: a year of days, mostly in date order, cents amounts, payees with a
// store number, a few repeats (same day, amount and texts) and a few characters to escape.
std::vector<Transaction> makeTransactions(std::size_t count) {
    static const char *const merchants[] = {
        "AMAZON MKTPLACE PMTS", "STARBUCKS STORE",  "SHELL OIL",        "WHOLE FOODS MARKET",
        "UBER TRIP",            "NETFLIX.COM",      "TRADER JOE'S",     "H&M <ONLINE>",
        "CAF\xC3\x89 DE PARIS", "COSTCO WHSE",      "APPLE.COM/BILL",   "SQ *FARMERS MARKET",
    };
    std::mt19937_64 random(2024);
    std::vector<Transaction> out;
    out.reserve(count);
    const auto firstDay = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
    for (std::size_t i = 0; i < count; ++i) {
        Transaction t;
        // Mostly ascending, with an occasional late posting out of order.
        const auto dayOffset = static_cast<int>(i * 365 / count) - (random() % 50 == 0 ? 3 : 0);
        t.date = firstDay + std::chrono::days(dayOffset);
        const auto cents = static_cast<std::int64_t>(random() % 50000) - 45000;
        t.amount = tv::base::Decimal(cents, -2);
        const char *merchant = merchants[random() % std::size(merchants)];
        t.originalPayee = std::string(merchant) + " #" + std::to_string(random() % 9000 + 1000);
        t.originalMemo = random() % 3 == 0 ? "" : "POS PURCHASE CARD 1234 " + std::to_string(i % 97);
        t.payee = t.originalPayee;
        t.memo = t.originalMemo;
        if (i % 500 == 1) {
            Transaction repeat = out.back();
            out.push_back(std::move(repeat));
            continue;
        }
        out.push_back(std::move(t));
    }
    return out;
}

const std::vector<Transaction> &million() {
    static const std::vector<Transaction> transactions = makeTransactions(1'000'000);
    return transactions;
}

// The window's everyday worst case.
const std::vector<Transaction> &hundredThousand() {
    static const std::vector<Transaction> transactions = makeTransactions(100'000);
    return transactions;
}

// The statement of a benchmark: a million transactions, or a hundred thousand where the second
// argument says so.
const std::vector<Transaction> &statementOf(const benchmark::State &state) {
    return state.range(1) == 100'000 ? hundredThousand() : million();
}

tv::mapping::AccountSettings settings() {
    tv::mapping::AccountSettings s;
    s.bankID = "121000248";
    s.accountID = "4111111111111111";
    s.accountType = tv::mapping::AccountType::creditLine;
    return s;
}

const auto kNow = std::chrono::system_clock::time_point{} + std::chrono::hours(475'000);

unsigned threadsOf(const benchmark::State &state) { return static_cast<unsigned>(state.range(0)); }

void BM_MakeDocument(benchmark::State &state) {
    const auto &transactions = statementOf(state);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string doc =
            tv::qfx::QFXWriter::makeDocument(settings(), transactions, kNow, threadsOf(state));
        bytes = doc.size();
        benchmark::DoNotOptimize(doc.data());
    }
    state.counters["transactions"] = static_cast<double>(transactions.size());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_MakeDocument)->Args({1, 1'000'000})->Args({2, 1'000'000})->Args({1, 100'000})->Args({2, 100'000})->Unit(benchmark::kMillisecond)->Iterations(5);

// A hundred thousand transactions under a target's rules (cuts, no empty elements, each text
// copied), and in Latin letters with Cyrillic payees (each one spelled by ICU's transliterators);
// the argument is the number of threads.
const std::vector<Transaction> &cyrillicHundredThousand() {
    static const std::vector<Transaction> transactions = [] {
        static const char *const merchants[] = {"\u041F\u044F\u0442\u0451\u0440\u043E\u0447\u043A\u0430",
                                                "\u041C\u0430\u0433\u043D\u0438\u0442", "\u0410\u0417\u0421 \u041B\u0443\u043A\u043E\u0439\u043B"};
        std::vector<Transaction> out = makeTransactions(100'000);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].payee = std::string("\u041F\u043E\u043A\u0443\u043F\u043A\u0430 ") + merchants[i % 3] + " " + std::to_string(i % 977);
            out[i].originalPayee = out[i].payee;
        }
        return out;
    }();
    return transactions;
}

void BM_MakeDocumentForQuicken(benchmark::State &state) {
    for (auto _ : state) {
        const std::string doc = tv::qfx::QFXWriter::makeDocument(
            settings(), hundredThousand(), kNow, threadsOf(state), std::nullopt,
            {tv::mapping::QFXText::windows1252, tv::mapping::QFXTarget::quicken});
        benchmark::DoNotOptimize(doc.data());
    }
}
BENCHMARK(BM_MakeDocumentForQuicken)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MakeDocumentInLatinLetters(benchmark::State &state) {
    for (auto _ : state) {
        const std::string doc = tv::qfx::QFXWriter::makeDocument(
            settings(), cyrillicHundredThousand(), kNow, threadsOf(state), std::nullopt,
            {tv::mapping::QFXText::latin, tv::mapping::QFXTarget::generic});
        benchmark::DoNotOptimize(doc.data());
    }
}
BENCHMARK(BM_MakeDocumentInLatinLetters)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the export does short of the disk: the document in 1 MiB pieces, each encoded to
// Windows-1252 as it comes; the whole text is never held.
void BM_StreamEncodedDocument(benchmark::State &state) {
    const auto &transactions = statementOf(state);
    std::vector<const Transaction *> pointers;
    for (const Transaction &t : transactions) pointers.push_back(&t);
    std::size_t bytes = 0;
    for (auto _ : state) {
        tv::qfx::Windows1252Encoder encoder;
        bytes = 0;
        tv::qfx::StreamOptions options;
        options.threads = threadsOf(state);
        const bool complete = tv::qfx::QFXWriter::streamDocumentByReference(
            settings(), pointers, kNow,
            [&](std::string_view piece) {
                const auto encoded = encoder.encode(piece);
                if (!encoded) return false;
                bytes += encoded->size();
                benchmark::DoNotOptimize(encoded->data());
                return true;
            },
            options);
        if (!complete || !encoder.finish()) state.SkipWithError("not encodable");
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_StreamEncodedDocument)->Args({1, 1'000'000})->Args({2, 1'000'000})->Args({1, 100'000})->Args({2, 100'000})->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MakeFITIDs(benchmark::State &state) {
    const auto &transactions = statementOf(state);
    for (auto _ : state) {
        auto fitids = tv::qfx::QFXWriter::makeFITIDs(transactions, threadsOf(state));
        benchmark::DoNotOptimize(fitids.data());
    }
}
BENCHMARK(BM_MakeFITIDs)->Args({1, 1'000'000})->Args({2, 1'000'000})->Args({1, 100'000})->Args({2, 100'000})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormatAmount(benchmark::State &state) {
    const auto &transactions = million();
    for (auto _ : state) {
        for (const Transaction &t : transactions) {
            auto text = tv::qfx::QFXWriter::formatAmount(t.amount);
            benchmark::DoNotOptimize(text.data());
        }
    }
}
BENCHMARK(BM_FormatAmount)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same amounts through ICU's number formatter, for comparison with the digit path.
void BM_FormatAmountWithICU(benchmark::State &state) {
    const auto &transactions = million();
    for (auto _ : state) {
        for (const Transaction &t : transactions) {
            auto text = tv::qfx::detail::formatAmountWithICU(t.amount);
            benchmark::DoNotOptimize(text.data());
        }
    }
}
BENCHMARK(BM_FormatAmountWithICU)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EncodeWindows1252(benchmark::State &state) {
    const std::string doc = tv::qfx::QFXWriter::makeDocument(settings(), million(), kNow);
    for (auto _ : state) {
        auto stored = tv::qfx::encodeWindows1252(doc);
        benchmark::DoNotOptimize(stored);
    }
    state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
}
BENCHMARK(BM_EncodeWindows1252)->Unit(benchmark::kMillisecond)->Iterations(3);

// The export's way: 1 MiB pieces through the piece encoder, nothing kept.
void BM_EncodeWindows1252Pieces(benchmark::State &state) {
    const std::string doc = tv::qfx::QFXWriter::makeDocument(settings(), million(), kNow);
    const std::string_view text = doc;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (auto _ : state) {
        tv::qfx::Windows1252Encoder encoder;
        for (std::size_t at = 0; at < text.size(); at += kPiece) {
            const auto encoded = encoder.encode(text.substr(at, kPiece));
            if (!encoded) state.SkipWithError("not encodable");
            benchmark::DoNotOptimize(encoded);
        }
        if (!encoder.finish()) state.SkipWithError("not encodable");
    }
    state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
}
BENCHMARK(BM_EncodeWindows1252Pieces)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
