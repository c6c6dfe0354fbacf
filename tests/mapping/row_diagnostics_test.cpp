/*
 * Checks the pass that turns mapped rows into one status per row id, finds repeated transactions
 * and counts the outcomes. Small builders make rows from an amount text, payee, memo and day; a
 * test hands them to statuses, looks up single results by id through statusOf and compares them
 * with literal values or with a second computation. That second computation goes by the text of
 * duplicateKey: a row is a duplicate when an earlier one has the same key text. Statuses number
 * rows from one, while sourceRowIndex counts from zero.
 */
#include "mapping/row_diagnostics.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using Status = RowDiagnostics::RowStatus;
using base::Uuid;

// The UTF-8 bytes of U+2013, written as escapes so that the expected texts do not depend on the
// encoding the source is read in.
const std::string kEnDash = "\xE2\x80\x93";

// The amount text must parse, because the result is dereferenced unchecked. The originals get an
// "orig " prefix, so they always differ from payee and memo, and a key built from them would not
// match the expected texts.
Transaction tx(const char *amount, std::string payee = "Shop", std::string memo = "card",
               int day = 19727) {
    return Transaction{Day{std::chrono::days{day}}, *base::Decimal::parse(amount),
                       payee, memo, "orig " + payee, "orig " + memo};
}

// Each call draws a new id, so rows with equal transactions are still separate entries. The index
// is the zero-based sourceRowIndex and need not match the row's position in the vector.
MappedRow row(std::size_t index, Transaction t) { return {Uuid::random(), index, std::move(t)}; }
MappedRow errorRow(std::size_t index, std::string message) {
    return {Uuid::random(), index, RowError{std::move(message)}};
}

// A missing id fails the test but does not end it: the caller gets an error status reading
// "<missing>" instead of a null dereference, and its own comparison then fails too.
Status statusOf(const RowDiagnostics::Statuses &statuses, const Uuid &id) {
    const Status *found = statuses.find(id);
    EXPECT_NE(found, nullptr);
    return found ? *found : Status{Status::Error{"<missing>"}, std::nullopt};
}

// The key is day number, amount, payee and memo joined by "|". The amount loses its trailing zeros
// and its exponent, so 12.50 gives 12.5 and 1e3 gives 1000, while the texts go in unchanged; an
// empty memo still leaves its separator at the end.
TEST(RowDiagnostics, DuplicateKey_CanonicalAmountExactTexts) {
    EXPECT_EQ(RowDiagnostics::duplicateKey(tx("12.50", "Shop", "card", 19727)),
              "19727|12.5|Shop|card");
    EXPECT_EQ(RowDiagnostics::duplicateKey(tx("-0.070", "a b", "", -1)), "-1|-0.07|a b|");
    EXPECT_EQ(RowDiagnostics::duplicateKey(tx("1e3")), "19727|1000|Shop|card");
}

TEST(RowDiagnostics, StatusText) {
    struct Case {
        Status status;
        std::string text;
    };
    // The row number in a status is already one-based and is printed as it stands. The wording
    // around it depends on the disposition: after a dash when included, in parentheses when
    // excluded. The message of an error does not appear in the text.
    const Case cases[] = {
        {{Status::Included{}, std::nullopt}, "Included"},
        {{Status::Included{}, 3}, "Included " + kEnDash + " duplicate of row 3"},
        {{Status::ExcludedByUser{}, std::nullopt}, "Excluded by you"},
        {{Status::ExcludedByUser{}, 12}, "Excluded by you (duplicate of row 12)"},
        {{Status::Error{"Could not parse date 'x'"}, std::nullopt}, "Not exported " + kEnDash + " error"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.status.text(), c.text);
}

TEST(RowDiagnostics, Empty) {
    EXPECT_TRUE(RowDiagnostics::statuses({}, {}).empty());
    EXPECT_EQ(RowDiagnostics::summary({}, {}), RowDiagnostics::Summary{});
}

TEST(RowDiagnostics, DuplicatesPointAtFirstOccurrence_ExclusionChangesOnlyDisposition) {
    // Three spellings of the same amount at source indexes 0, 4 and 7, which are rows 1, 5 and 8
    // to the user. The third points at row 1 and not at row 5, because a duplicate names the first
    // occurrence, not the nearest.
    const std::vector<MappedRow> rows{row(0, tx("10")), row(4, tx("10.00")), row(7, tx("10"))};
    auto statuses = RowDiagnostics::statuses(rows, {});
    EXPECT_EQ(statusOf(statuses, rows[0].id), (Status{Status::Included{}, std::nullopt}));
    EXPECT_EQ(statusOf(statuses, rows[1].id), (Status{Status::Included{}, 1}));
    EXPECT_EQ(statusOf(statuses, rows[2].id), (Status{Status::Included{}, 1}));
    EXPECT_EQ(statusOf(statuses, rows[2].id).text(), "Included " + kEnDash + " duplicate of row 1");

    // Excluding the first occurrence must not promote the second: rows[1] still points at row 1,
    // although that row is no longer included.
    const RowDiagnostics::ExcludedIDs excluded{rows[0].id};
    statuses = RowDiagnostics::statuses(rows, excluded);
    EXPECT_EQ(statusOf(statuses, rows[0].id), (Status{Status::ExcludedByUser{}, std::nullopt}));
    EXPECT_EQ(statusOf(statuses, rows[1].id), (Status{Status::Included{}, 1}));
    // In order: 3 rows, 2 included, 1 excluded, 0 errors, 2 duplicates. Duplicates are counted
    // across the dispositions, so the numbers add up to more than the row count.
    EXPECT_EQ(RowDiagnostics::summary(rows, excluded),
              (RowDiagnostics::Summary{3, 2, 1, 0, 2}));
}

TEST(RowDiagnostics, KeyDifferences) {
    struct Case {
        Transaction a, b;
        bool duplicate;
    };
    // The texts are compared exactly, so case and a trailing space make a difference; the amounts
    // are compared by value, so 10 and 10.00 are the same.
    const Case cases[] = {
        {tx("10", "Shop"), tx("10", "SHOP"), false},
        {tx("10", "Shop"), tx("10", "Shop "), false},
        {tx("10"), tx("10.00"), true},
        {tx("10"), tx("-10"), false},
        {tx("10", "Shop", "card", 1), tx("10", "Shop", "card", 2), false},
        // Originals play no part: only payee and memo after renaming count.
        {Transaction{Day{}, 1, "P", "M", "x", "y"}, Transaction{Day{}, 1, "P", "M", "z", "w"}, true},
    };
    for (const auto &c : cases) {
        const std::vector<MappedRow> rows{row(0, c.a), row(1, c.b)};
        const auto statuses = RowDiagnostics::statuses(rows, {});
        // Only the second row can be flagged, since a duplicate needs an earlier row to point at.
        EXPECT_EQ(statusOf(statuses, rows[1].id).duplicateOfRow.has_value(), c.duplicate)
            << RowDiagnostics::duplicateKey(c.a) << " vs " << RowDiagnostics::duplicateKey(c.b);
    }
}

// Statuses compare transactions field by field without spelling the key out; they must flag
// exactly the pairs whose keys are equal, "|" inside payee or memo included.
TEST(RowDiagnostics, DuplicateFlags_AgreeWithKeyEquality) {
    // Several groups share a key on purpose: the spellings of 10, of zero and of a number too long
    // for 64 bits. Payee "a|b" with memo "c" and payee "a" with memo "b|c" both spell "a|b|c", so
    // they must count as equal, while "a|b|c" with an empty memo ends in one more "|" and must
    // not.
    const std::vector<Transaction> all{
        tx("10"), tx("10.00"), tx("1e1"), tx("-10"), tx("0"), tx("-0.00"), tx("0e5"),
        tx("12345678901234567890123"), tx("12345678901234567890123.000"), tx("1.2345678901234567890123e22"),
        tx("10", "a|b", "c"), tx("10", "a", "b|c"), tx("10", "a|b|c", ""), tx("10", "", "a|b|c"),
        tx("10", "a", "bc"), tx("10", "ab", "c"), tx("10", "Shop", "card", 19728), tx("10", "", ""),
        tx("10", "|", ""), tx("10", "", "|")};
    // Both orders of each pair are tried, and each transaction against itself, so the result may
    // not depend on which of the two comes first.
    for (const Transaction &a : all)
        for (const Transaction &b : all) {
            const std::vector<MappedRow> rows{row(0, a), row(1, b)};
            const auto statuses = RowDiagnostics::statuses(rows, {});
            const bool sameKey = RowDiagnostics::duplicateKey(a) == RowDiagnostics::duplicateKey(b);
            EXPECT_EQ(statusOf(statuses, rows[1].id).duplicateOfRow.has_value(), sameKey)
                << RowDiagnostics::duplicateKey(a) << " vs " << RowDiagnostics::duplicateKey(b);
        }
}

// Many rows, so that keys repeat far apart and the lookahead of the statuses pass wraps many
// times; error rows in between, and one id given twice (its later status wins). The reference
// is the duplicate key text itself.
TEST(RowDiagnostics, ManyRows_AgreeWithKeyTexts) {
    // Holds pairs with equal keys (10 and 10.00, the two -3.5 rows) and near misses: the two long
    // payees differ only in their last letter, so a comparison that stopped short of the end would
    // merge them.
    const std::vector<Transaction> pool{
        tx("10"), tx("10.00"), tx("-3.5", "a|b", "c"), tx("-3.50", "a", "b|c"), tx("7", "", ""),
        tx("7", "x", "", 19728), tx("12345678901234567890123"), tx("1", "Longer payee text here", "memo"),
        tx("1", "Longer payee text herf", "memo"), tx("0.1", "abc", "defghij")};
    std::vector<MappedRow> rows;
    for (std::size_t i = 0; i < 3000; ++i) {
        // The term i / 13 shifts the walk through the ten transactions every 13 rows, so the
        // sequence does not simply repeat: row 12 takes entry 84 % 10 = 4, row 13 takes (91 + 1) %
        // 10 = 2.
        if (i % 11 == 3) rows.push_back(errorRow(i, "Could not parse date 'x'"));
        else rows.push_back(row(i, pool[(i * 7 + i / 13) % pool.size()]));
    }
    rows.push_back(MappedRow{rows[5].id, 3000, tx("99")}); // the id of row 5 again
    // Both are the first rows with their key, so later duplicates must still point at rows 2 and 3
    // although these are excluded.
    const RowDiagnostics::ExcludedIDs excluded{rows[1].id, rows[2].id};
    const auto statuses = RowDiagnostics::statuses(rows, excluded);

    std::map<std::string, std::size_t> firstRow;
    std::map<Uuid, Status> expected;
    for (const MappedRow &r : rows) {
        Status status;
        if (const RowError *error = r.error()) {
            status.disposition = Status::Error{error->message};
        } else {
            // emplace leaves an existing entry alone, so the map keeps the first row of each key
            // and hands that one back for all later ones.
            const auto [at, inserted] = firstRow.emplace(RowDiagnostics::duplicateKey(*r.transaction()),
                                                         r.sourceRowIndex + 1);
            if (!inserted) status.duplicateOfRow = at->second;
            if (excluded.contains(r.id)) status.disposition = Status::ExcludedByUser{};
            else status.disposition = Status::Included{};
        }
        // Assignment overwrites, so for a repeated id the last row's status stays, and 3001 rows
        // give 3000 entries.
        expected[r.id] = status;
    }
    // Equal sizes plus a lookup of each expected id show that the statuses hold no other ids.
    ASSERT_EQ(statuses.size(), expected.size());
    for (const auto &[id, status] : expected) EXPECT_EQ(statusOf(statuses, id), status);
}

// The duplicate rule stated plainly: a row is a duplicate of the first earlier row, errors left
// out, whose duplicate key text is the same.
std::vector<std::optional<std::size_t>> duplicateOfRowsByKeyText(const std::vector<MappedRow> &rows) {
    std::map<std::string, std::size_t> firstRow;
    std::vector<std::optional<std::size_t>> duplicateOf;
    for (const MappedRow &r : rows) {
        // The entry is added before the error check, so the result has one element per row and
        // position i belongs to rows[i].
        duplicateOf.emplace_back();
        if (r.transaction() == nullptr) continue;
        const auto [at, inserted] = firstRow.emplace(RowDiagnostics::duplicateKey(*r.transaction()),
                                                     r.sourceRowIndex + 1);
        if (!inserted) duplicateOf.back() = at->second;
    }
    return duplicateOf;
}

// Random rows drawn from few days, amounts written several ways, and short texts with "|" and
// spaces, so that keys often collide and differ in one field only.
TEST(RowDiagnostics, RandomRows_AgreeWithPlainRule) {
    // The seed fixes the generator's numbers, but the standard leaves the algorithm of
    // uniform_int_distribution open, so another standard library may build other rows from them.
    std::mt19937 random(20260615);
    const std::vector<const char *> amounts{"1", "1.0", "1.00", "-1", "0", "-0.00", "1e2", "100", "0.1", "12.345"};
    const std::vector<std::string> texts{"", "a", "b", "|", "a|", "|b", "a|b", "ab", "a b", "A"};
    // Gives 0 to n - 1; n must be at least 1, because n - 1 would wrap around for zero.
    const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 40; ++round) {
        std::vector<MappedRow> rows;
        const std::size_t count = 1 + pick(100);
        for (std::size_t i = 0; i < count; ++i) {
            if (pick(10) == 0) {
                rows.push_back(errorRow(i, "Missing or unmapped date"));
                continue;
            }
            // The order in which the arguments are evaluated is unspecified, so the compiler also
            // has a say in which number goes to which field. The check holds for any rows, as the
            // expected result is computed from the rows themselves.
            rows.push_back(row(i, tx(amounts[pick(amounts.size())], texts[pick(texts.size())],
                                     texts[pick(texts.size())], 19727 + int(pick(2)))));
        }
        const auto statuses = RowDiagnostics::statuses(rows, {});
        const auto expected = duplicateOfRowsByKeyText(rows);
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(statusOf(statuses, rows[i].id).duplicateOfRow, expected[i]) << "round " << round << ", row " << i;
    }
}

TEST(RowDiagnostics, ErrorRows_NeverKeyedAndStayErrorsWhenExcluded) {
    const std::vector<MappedRow> rows{errorRow(0, "Could not parse amount 'x'"),
                                      row(2, tx("5")), errorRow(3, "Missing or unmapped date"),
                                      row(5, tx("5"))};
    // The id of an error row is in the excluded set, yet the row stays an error and is counted as
    // one, not as excluded.
    const RowDiagnostics::ExcludedIDs excluded{rows[0].id};
    const auto statuses = RowDiagnostics::statuses(rows, excluded);
    EXPECT_EQ(statusOf(statuses, rows[0].id),
              (Status{Status::Error{"Could not parse amount 'x'"}, std::nullopt}));
    EXPECT_EQ(statusOf(statuses, rows[0].id).text(), "Not exported " + kEnDash + " error");
    EXPECT_EQ(statusOf(statuses, rows[3].id), (Status{Status::Included{}, 3})); // sourceRowIndex 2 + 1
    EXPECT_EQ(RowDiagnostics::summary(rows, excluded), (RowDiagnostics::Summary{4, 2, 0, 2, 1}));
}

TEST(RowDiagnostics, RowsLeftOutByRules_CountApartNeverKeyed) {
    const std::vector<MappedRow> rows{{Uuid::random(), 0, LeftOutByRule{Uuid::random(), "Balance lines"}},
                                      row(1, tx("5")), row(2, tx("5"))};
    // Being left out by a rule also outranks the user's exclusion: the status names the rule, and
    // the excluded count stays 0.
    const RowDiagnostics::ExcludedIDs excluded{rows[0].id};
    const auto statuses = RowDiagnostics::statuses(rows, excluded);
    EXPECT_EQ(statusOf(statuses, rows[0].id), (Status{Status::LeftOutByRule{"Balance lines"}, std::nullopt}));
    EXPECT_EQ(statusOf(statuses, rows[0].id).text(), "Left out by rule \u201CBalance lines\u201D");
    EXPECT_EQ(statusOf(statuses, rows[2].id), (Status{Status::Included{}, 2}));
    // The left-out row is part of the total of 3 but of none of the other four numbers; it has a
    // count of its own, set on the next line.
    RowDiagnostics::Summary expected{3, 2, 0, 0, 1};
    expected.leftOut = 1;
    EXPECT_EQ(RowDiagnostics::summary(rows, excluded), expected);
}

TEST(RowDiagnostics, StatusesMap_FindsEveryIdAndComparesAsSet) {
    RowDiagnostics::Statuses a, b;
    std::vector<Uuid> ids;
    for (int i = 0; i < 300; ++i) ids.push_back(Uuid::random());
    ids.push_back(Uuid()); // nil id
    // The index serves as a mark here, different for each id, so a lookup that lands on a wrong
    // entry is noticed.
    for (std::size_t i = 0; i < ids.size(); ++i) a.insertOrAssign(ids[i], {Status::Included{}, i});
    // Fills the second map in the opposite order. The test runs before the decrement, so the body
    // sees size - 1 down to 0 and the unsigned index never goes below zero inside it.
    for (std::size_t i = ids.size(); i-- > 0;) b.insertOrAssign(ids[i], {Status::Included{}, i});
    EXPECT_EQ(a.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(statusOf(a, ids[i]).duplicateOfRow, i);
    EXPECT_FALSE(a.contains(Uuid::random()));
    EXPECT_EQ(a, b);
    // Replacing the status of a known id must not add an entry, yet must make the maps unequal:
    // equality covers the statuses, not just the ids.
    b.insertOrAssign(ids[0], {Status::ExcludedByUser{}, std::nullopt});
    EXPECT_EQ(b.size(), ids.size());
    EXPECT_NE(a, b);
}

} // namespace
} // namespace tv::mapping
