#include "mapping/field_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::mapping {
namespace {

using import::RowBuffer;

TemplateSegment lit(std::string text) { return Literal{std::move(text)}; }
TemplateSegment ph(std::string text) { return Placeholder{std::move(text)}; }

// Backtracks exponentially: every split of the a's is tried before the "!" rules out "$".
const std::string catastrophicPattern = "(a+)+$";
const std::string catastrophicText = std::string(64, 'a') + "!";

TEST(BracesBalanced, Table) {
    const struct {
        std::string text;
        bool balanced;
    } cases[] = {
        {"", true},          {"plain", true},         {"{A} ref {B}", true}, {"{}", true},
        {"{{A}}", false},    {"A}", false},           {"{A", false},         {"{A}{", false},
        {"{A}}", false},     {"x}{", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bracesBalanced(c.text), c.balanced);
    }
}

TEST(ParseSegments, Table) {
    const struct {
        std::string text;
        std::vector<TemplateSegment> segments;
    } cases[] = {
        {"", {}},
        {"{Description} ref {Reference}", {ph("Description"), lit(" ref "), ph("Reference")}},
        {"{}", {ph("")}},
        {"{ Desc }", {ph(" Desc ")}},
        // A second "{" discards the open placeholder and what it held.
        {"a{b{c}d", {lit("a"), ph("c"), lit("d")}},
        // A "}" outside a placeholder is dropped; the literal stays one segment.
        {"a}b", {lit("ab")}},
        // A placeholder still open at the end is dropped.
        {"x{open", {lit("x")}},
        {"{A}{B}", {ph("A"), ph("B")}},
        {"Café {Größe}", {lit("Café "), ph("Größe")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSegments(c.text), c.segments);
    }
}

TEST(ResolveColumn, TrimmedCaseInsensitiveFirstMatchWins) {
    const RowBuffer header{"Date", "Ref", "description  ", " Straße ", "REF", "\tÉté\n"};
    const struct {
        std::string name;
        std::optional<int> column;
    } cases[] = {
        {" Description ", 2}, {"ref", 1},  {"REF", 1},     {"STRASSE", 3},
        {"été", 5},           {"Ete", {}}, {"Missing", {}}, {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveColumn(c.name, header), c.column);
    }
}

TEST(Compile, MessagesAndResults) {
    const RowBuffer header{"Date", "Amount", "Description", "Ref"};
    const std::string mismatched = "Template for Payee (NAME) has mismatched { } braces";
    const std::string empty = "Template for Payee (NAME) has an empty {} placeholder";
    const struct {
        std::string text;
        CompiledTemplate expected;
    } cases[] = {
        {"", NoTemplate{}},
        {"  ", ValidTemplate{{lit("  ")}, {}}},
        {"{ description } ref {REF}",
         ValidTemplate{{ph(" description "), lit(" ref "), ph("REF")}, {{" description ", 2}, {"REF", 3}}}},
        {"{{Ref}}", InvalidTemplate{mismatched}},
        {"Ref}", InvalidTemplate{mismatched}},
        {"{Ref", InvalidTemplate{mismatched}},
        {"{Ref}{", InvalidTemplate{mismatched}},
        {"{}", InvalidTemplate{empty}},
        {"{   }", InvalidTemplate{empty}},
        {"{Nope}", InvalidTemplate{"Template for Payee (NAME) references unknown column 'Nope'"}},
        {"{ Nope }", InvalidTemplate{"Template for Payee (NAME) references unknown column ' Nope '"}},
        // The first problem in template order decides.
        {"{} {Nope}", InvalidTemplate{empty}},
        {"{Nope} {}", InvalidTemplate{"Template for Payee (NAME) references unknown column 'Nope'"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(compile(c.text, QFXField::payee, header), c.expected);
    }
    EXPECT_EQ(compile(std::nullopt, QFXField::payee, header), CompiledTemplate{NoTemplate{}});
    EXPECT_EQ(compile("{}", QFXField::memo, header),
              CompiledTemplate{InvalidTemplate{"Template for Memo (MEMO) has an empty {} placeholder"}});
}

ValidTemplate validTemplate(std::string_view text, RowView header) {
    auto compiled = compile(text, QFXField::payee, header);
    EXPECT_TRUE(std::holds_alternative<ValidTemplate>(compiled)) << text;
    return std::get<ValidTemplate>(compiled);
}

// Renders with the plain function and with the prepared forms, which must agree.
std::string renderBoth(const ValidTemplate &compiled, RowView row, const ColumnTransforms &transforms) {
    const std::string plain = render(compiled, row, transforms);
    PreparedTransforms prepared(transforms);
    EXPECT_EQ(PreparedTemplate(compiled).render(row, prepared), plain);
    EXPECT_EQ(render(compiled, row, prepared), plain);
    return plain;
}

TEST(Render, FillsTrimmedCellsWithTheirColumnsTransforms) {
    const RowBuffer header{"Date", "Amount", "Description", "Ref", "Note", "Far"};
    const ColumnTransforms transforms{{2, {{"^POS\\s+", ""}}}, {3, {{"-", ""}}}};
    const auto compiled = validTemplate("{ Description  } ref {ref}{Far}", header);

    // The cell is trimmed first, then the matched prefix removed; "Far" (column 5) is past the row.
    EXPECT_EQ(renderBoth(compiled, RowBuffer{"d", "a", "  POS   Coffee Shop ", " a-b-c ", "n"}, transforms),
              "Coffee Shop ref ab-c");
    // Short rows add nothing for missing columns; the result is not trimmed.
    EXPECT_EQ(renderBoth(compiled, RowBuffer{"d", "a"}, transforms), " ref ");
    EXPECT_EQ(renderBoth(validTemplate("  ", header), RowBuffer{}, transforms), "  ");
    EXPECT_EQ(renderBoth(validTemplate("{Note}", header), RowBuffer{"d", "a", "x", "y", "   "}, transforms), "");
}

// With a budget every form stops at the same piece, just past the budget and where a character
// ends, so that a long rendering costs no more than the budget.
TEST(Render, WithABudget_EveryFormStopsJustPastItAtACharacterEnd) {
    const RowBuffer header{"A", "B"};
    const ColumnTransforms transforms{{1, {{"x", "ÉÉÉ"}}}};
    const RowBuffer row{"abc", "1x2"};
    const auto compiled = validTemplate("<{A}|{B}>", header);
    const struct {
        std::size_t budget;
        std::string text;
    } cases[] = {
        {unlimited, "<abc|1ÉÉÉ2>"},
        {14, "<abc|1ÉÉÉ2>"},   // exactly the budget: whole
        {13, "<abc|1ÉÉÉ2>"},   // one byte short: the last piece goes past it
        {8, "<abc|1ÉÉ"},       // cut inside the replacement after a whole "É"
        {7, "<abc|1É"},        // one byte past would split "É": the whole letter is taken
        {2, "<ab"},
        {0, "<"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.budget);
        EXPECT_EQ(render(compiled, row, transforms, c.budget), c.text);
        PreparedTransforms prepared(transforms);
        std::string out;
        EXPECT_EQ(PreparedTemplate(compiled).renderInto(row, prepared, out, c.budget),
                  c.text.size() <= c.budget);
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(render(compiled, row, prepared, c.budget), c.text);
    }
}

TEST(Compile, MorePlaceholdersThanTheLimit_IsInvalid) {
    const RowBuffer header{"A"};
    WorkLimits limits;
    limits.templatePlaceholders = 3;
    EXPECT_TRUE(std::holds_alternative<ValidTemplate>(compile("{A}{A} {A}", QFXField::payee, header, limits)));
    EXPECT_EQ(compile("{A}{A}{A}{A}", QFXField::memo, header, limits),
              CompiledTemplate{InvalidTemplate{"Template for Memo (MEMO) has more than 3 placeholders"}});
    // Braces are checked first: an unbalanced template keeps its own message.
    EXPECT_EQ(compile("{A}{A}{A}{A", QFXField::payee, header, limits),
              CompiledTemplate{InvalidTemplate{"Template for Payee (NAME) has mismatched { } braces"}});
}

TEST(ApplyTransforms, Table) {
    const struct {
        std::string name;
        std::vector<ColumnTransformRule> rules;
        std::string value;
        std::string expected;
    } cases[] = {
        {"first occurrence only", {{"-", ""}}, "a-b-c", "ab-c"},
        {"first matching rule ends the list", {{"A", "x"}, {"B", "y"}}, "AB", "xB"},
        {"no rule matches", {{"z", "y"}}, "abc", "abc"},
        {"no rules", {}, "abc", "abc"},
        {"uncompilable pattern is skipped", {{"(", "z"}, {"b", "B"}}, "abc", "aBc"},
        {"empty pattern is skipped", {{"", "z"}, {"a", "A"}}, "abc", "Abc"},
        {"pattern is not trimmed", {{" b", "X"}}, "abc", "abc"},
        {"replacement is literal", {{"(\\d+)", "$1"}}, "No 42", "No $1"},
        {"backslashes are literal", {{"\\d+", "\\1\\n$0"}}, "No 42", "No \\1\\n$0"},
        {"case-sensitive", {{"coffee", "tea"}}, "COFFEE", "COFFEE"},
        {"empty match inserts", {{"^", "X"}}, "abc", "Xabc"},
        {"empty match on empty value", {{"^", "X"}}, "", "X"},
        {"look-behind", {{"(?<=ref )\\d+", "#"}}, "ref 123 and 456", "ref # and 456"},
        {"dot stops at line breaks", {{"a.b", "X"}}, "a\nb", "a\nb"},
        {"anchors at the ends of the whole text", {{"^b", "X"}}, "a\nb", "a\nb"},
        {"non-ASCII splice", {{"é+", "e"}}, "Café ééé", "Cafe ééé"},
        {"non-ASCII look-behind", {{"(?<=ü)x", "Y"}}, "üxü", "üYü"},
        {"ICU digit class", {{"\\d", "#"}}, "No ٤٢", "No #٢"},
        {"runaway pattern counts as no match", {{catastrophicPattern, "X"}, {"!", "?"}},
         catastrophicText, std::string(64, 'a') + "?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyTransforms(c.value, c.rules), c.expected);
        PreparedTransforms prepared(ColumnTransforms{{7, c.rules}});
        EXPECT_EQ(prepared.apply(7, c.value), c.expected);
        EXPECT_EQ(prepared.apply(8, c.value), c.value); // a column without rules
    }
}

TEST(PreparedTransforms, ReusesMatchersAcrossValues) {
    PreparedTransforms prepared(ColumnTransforms{{0, {{"^POS\\s+", ""}, {"(?<=#)\\d+", "N"}}}});
    const std::pair<std::string, std::string> values[] = {
        {"POS Coffee", "Coffee"}, {"Shop #12", "Shop #N"}, {"Straße #9", "Straße #N"},
        {"plain", "plain"},       {"POS  Bäckerei", "Bäckerei"},
    };
    for (int round = 0; round < 3; ++round)
        for (const auto &[value, expected] : values) EXPECT_EQ(prepared.apply(0, value), expected);
}

TEST(CompiledRegex, FindsByteOffsets) {
    auto regex = CompiledRegex::compile("b+");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->find("abbc"), (RegexMatch{1, 3}));
    EXPECT_EQ(regex->find("äbbc"), (RegexMatch{2, 4}));
    EXPECT_EQ(regex->find("\xff" "bb"), (RegexMatch{1, 3})); // invalid UTF-8 reads as U+FFFD
    EXPECT_EQ(regex->find("ac"), std::nullopt);

    auto caseless = CompiledRegex::compile("^atm\\b", true);
    ASSERT_TRUE(caseless);
    EXPECT_TRUE(caseless->search("ATM WITHDRAWAL"));
    EXPECT_FALSE(caseless->search("ATMS"));
    EXPECT_FALSE(CompiledRegex::compile("("));
    EXPECT_FALSE(regexCompiles("[a-"));
    EXPECT_TRUE(regexCompiles("(?<=x)y"));
}

// Patterns anchored by a literal start are answered without the matcher when the text cannot
// start that way; these cases hold that shortcut to the matcher's own answers.
TEST(CompiledRegex, AnchoredLiteralStart) {
    const struct {
        std::string pattern;
        bool caseInsensitive;
        std::string text;
        std::optional<RegexMatch> match;
    } cases[] = {
        {"^POS\\s+", false, "POS  X", RegexMatch{0, 5}},
        {"^POS\\s+", false, "AMAZON", std::nullopt},
        {"^POS\\s+", false, "PO", std::nullopt},
        {"^POS\\s+", false, "", std::nullopt},
        {"^POS\\s+", false, "pos x", std::nullopt},
        {"^ab+c", false, "abbbc", RegexMatch{0, 5}},
        {"^ab?c", false, "ac", RegexMatch{0, 2}},
        {"^ab*", false, "a", RegexMatch{0, 1}},
        {"^ab{0,2}c", false, "ac", RegexMatch{0, 2}},
        {"^a|b", false, "xb", RegexMatch{1, 2}},
        {"^a-b c", false, "a-b c!", RegexMatch{0, 5}},
        {"^pos ", true, "POS x", RegexMatch{0, 4}},
        {"^pos ", true, "PAS x", std::nullopt},
        {"^pos ", true, "po", std::nullopt},
        {"^kelvin", true, "\u212AELVIN", RegexMatch{0, 8}}, // Kelvin sign, three bytes
        {"^ab", false, "\u00E4b", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern + " / " + c.text);
        auto regex = CompiledRegex::compile(c.pattern, c.caseInsensitive);
        ASSERT_TRUE(regex);
        EXPECT_EQ(regex->find(c.text), c.match);
        EXPECT_EQ(regex->find(c.text), c.match); // again, from memory
    }
}

// Each pattern, case-sensitive and not, answers every text as it does inside "(?:...)", where it
// takes none of the shortcuts that answer without the matcher.
template <std::size_t P, std::size_t T>
void expectAgreementWithTheMatcher(const std::string (&patterns)[P], const std::string (&texts)[T]) {
    for (const std::string &pattern : patterns)
        for (const bool caseInsensitive : {false, true}) {
            auto fast = CompiledRegex::compile(pattern, caseInsensitive);
            auto reference = CompiledRegex::compile("(?:" + pattern + ")", caseInsensitive);
            ASSERT_EQ(fast.has_value(), reference.has_value()) << pattern;
            if (!fast) continue;
            for (const std::string &text : texts) {
                SCOPED_TRACE(pattern + " / " + text + (caseInsensitive ? " (caseless)" : ""));
                EXPECT_EQ(fast->find(text), reference->find(text));
            }
        }
}

// Patterns "^(one|two)..." are answered without the matcher when the text cannot start with the
// plain characters an alternative starts with; the same pattern inside "(?:...)" takes no
// shortcut, so both must give the same answers.
TEST(CompiledRegex, AnchoredAlternativesAgreeWithTheMatcher) {
    const std::string patterns[] = {
        "^(sq|uber)\\b", "^(?:sq|uber)", "^(sq|uber)+x", "^(sq|uber)?x", "^(sq|uber)*",
        "^(sq|uber){0,1}x", "^(s?q|uber)", "^(sq|)x", "^(sq|uber)|x", "^(s\\w|u)", "^([s]q|u)",
        "^(a(b)|c)", "^(?i:sq|uber)", "^(sq|uber)\\b.*$", "^(- a|b c)", "^(a{0}s|u)",
        "^(sqa?|ub.r)", "^(sq+x|u)", "^(sq*|u)", "^(uber{2}|s)", "^(kelvin|ss)", "^(sq$|u)"};
    const std::string texts[] = {"SQ *BLUE BOTTLE", "sq x", "Uber trip", "UBER   *TRIP", "STARBUCKS",
                                 "AMAZON", "x", "", "sqx", "uberuberx", "\u017Fq x", "\u212Aelvin",
                                 "- a", "b c", "c", "ab", "q", "QX", "s", "sqq", "sqqx", "uberr",
                                 "ubxr", "UB\u00C9R", "\u00DF", "u", "sq", "SHELL OIL", "\u017F\u017F"};
    expectAgreementWithTheMatcher(patterns, texts);
}

// Patterns with a top-level "[0-9]" or "\d" demanding a run of digits reject ASCII texts without
// such a run without the matcher; inside "(?:...)" they take no shortcut, so both must give the
// same answers. Patterns the shortcut must not read (alternation, nested classes, escapes with
// more to them, groups) are among them.
TEST(CompiledRegex, RequiredDigitRunAgreesWithTheMatcher) {
    const std::string patterns[] = {
        "\\s+#?[0-9]{3,}.*$", "[0-9]{3}", "\\d{2,4}x", "\\d+", "[0-9]", "[0-9]*a", "[0-9]?a", "[0-9]{0,3}a",
        "[0-9]{2}?", "[0-9]{2}+", "[0-9]++", "a[0-9]{3}|b", "([0-9]{3})?x", "(?:[0-9]{3})", "[[0-9]]{3}",
        "[0-9a]{3}", "[^0-9]{3}", "\\x{30}{3}", "\\p{Nd}{3}", "\\Q123\\E", "[\\d]{3}", "\\d{3}\\.\\d",
        "#\\d{2} \\d{2}", "x\\\\d{3}", "[]0-9]{3}", "\\b\\d{3}\\b", "[0-9]{1}[0-9]{1}[0-9]{1}", "\\D{3}"};
    const std::string texts[] = {"WHOLE FOODS MARKET #10518, AUSTIN TX AK78UKEX13", "UBER *TRIP 2SCXOYR2A9",
                                 "", "12", "123", "a12b345", "x 1 2 3", "12.5", "#12 34", "x\\d\\d\\d",
                                 "\u0661\u0662\u0663", "caf\u00E9 123", "caf\u00E9 12", "]]]", "aaa", "1a2a3a",
                                 "9999x", "99x", "x\\123", "b", "xb"};
    expectAgreementWithTheMatcher(patterns, texts);
}

// Results are remembered per text up to a number of texts and of bytes, then forgotten all at once;
// answers given from memory after each emptying must still be the matcher's.
TEST(CompiledRegex, RemembersPastItsLimitsCorrectly) {
    auto regex = CompiledRegex::compile("7([0-9])x*$", false, RegexMemo::always);
    ASSERT_TRUE(regex);
    const auto text = [](std::size_t i, std::size_t padding) {
        return std::string(padding, 'x') + "-" + std::to_string(i) + std::string(padding, 'x');
    };
    const auto expected = [](const std::string &t) -> std::optional<RegexMatch> {
        const std::size_t dash = t.find('-');
        const std::size_t end = t.find('x', dash);
        const std::size_t digits = (end == std::string::npos ? t.size() : end);
        if (digits - dash < 3 || t[digits - 2] != '7') return std::nullopt;
        return RegexMatch{digits - 2, t.size()};
    };
    // Past the number of texts (short texts), then past the bytes (long ones).
    for (const auto &[count, padding] : {std::pair<std::size_t, std::size_t>{300'000, 0}, {160'000, 30}}) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string t = text(i, padding);
            ASSERT_EQ(regex->find(t), expected(t)) << t;
            if (i % 1000 == 999) {
                const std::string earlier = text(i - 500, padding);
                ASSERT_EQ(regex->find(earlier), expected(earlier)) << earlier;
            }
        }
    }
}

// A cheap pattern stops remembering after its first timed runs (on any but a very slow machine)
// and keeps only the last result per slot of a small table: answers before, at and after that
// point, for new texts, repeated ones, texts that take another's slot, texts too long for a slot
// and the empty text, are the matcher's.
TEST(CompiledRegex, AnswersStayTheSameWhenRememberingStops) {
    auto adaptive = CompiledRegex::compile("\\s+#?[0-9]{3,}.*$");
    auto remembering = CompiledRegex::compile("\\s+#?[0-9]{3,}.*$", false, RegexMemo::always);
    ASSERT_TRUE(adaptive && remembering);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 9'000; ++i) {
            const std::string text = i % 1000 == 0 ? std::string()
                                     : "SHOP " + std::to_string(i % 7 == 0 ? i : i * 37) + (i % 3 ? " #1234 X" : "") +
                                           std::string(std::size_t(i % 70), i % 2 ? ' ' : 'y');
            ASSERT_EQ(adaptive->find(text), remembering->find(text)) << text;
            // Texts of one length, half of them matching: some take a slot another one held.
            std::string same = "SHOP 0000 X";
            for (int k = 0, n = i; k < 4; ++k, n /= 10) same[8 - k] = char((i % 2 ? '0' : 'a') + n % 10);
            ASSERT_EQ(adaptive->find(same), remembering->find(same)) << same;
        }
}

TEST(CompiledRegex, RunawayPatternGivesUpOnThatCellAloneAndRemembersIt) {
    auto regex = CompiledRegex::compile(catastrophicPattern);
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->find("aaa"), (RegexMatch{0, 3}));
    EXPECT_FALSE(regex->search(catastrophicText));
    EXPECT_EQ(regex->gaveUp(), 1u);
    // Asked again, the text is known to run away: it gives up at once and counts again.
    EXPECT_FALSE(regex->search(catastrophicText));
    EXPECT_EQ(regex->gaveUp(), 2u);
    // However many cells ran away, the pattern still matches every other cell.
    for (int i = 1; i < 12; ++i) EXPECT_FALSE(regex->search(std::string(64 + i, 'a') + "!"));
    EXPECT_EQ(regex->gaveUp(), 13u);
    EXPECT_EQ(regex->find("aaa"), (RegexMatch{0, 3}));
    EXPECT_EQ(regex->find("xaa"), (RegexMatch{1, 3}));
    RegexGiveUps giveUps;
    regex->addGiveUps(giveUps);
    EXPECT_EQ(giveUps, (RegexGiveUps{{catastrophicPattern, 13}}));
}

TEST(CompiledRegex, GivingUpDependsOnTheTextAloneNotOnWhatWasAskedBefore) {
    // Texts near the edge of the budget: whether each gives up must not depend on the texts the
    // matcher ran before it, or on the memo having been dropped for a cheap pattern.
    std::vector<std::string> texts;
    for (int n = 6; n <= 24; ++n) texts.push_back(std::string(std::size_t(n), 'a') + "!");
    std::vector<bool> alone;
    for (const std::string &text : texts) {
        auto fresh = CompiledRegex::compile(catastrophicPattern);
        (void)fresh->search(text);
        alone.push_back(fresh->gaveUp() == 1);
    }
    ASSERT_NE(std::find(alone.begin(), alone.end(), true), alone.end()) << "no text runs away";
    ASSERT_NE(std::find(alone.begin(), alone.end(), false), alone.end()) << "every text runs away";
    for (const RegexMemo memo : {RegexMemo::whenMatchingIsCostly, RegexMemo::always}) {
        auto shared = CompiledRegex::compile(catastrophicPattern, false, memo);
        for (int round = 0; round < 3; ++round)
            for (std::size_t i = texts.size(); i-- > 0;) {
                const std::size_t before = shared->gaveUp();
                (void)shared->search(texts[i]);
                EXPECT_EQ(shared->gaveUp() - before == 1, alone[i]) << texts[i];
            }
    }
}

TEST(CompiledRegex, BudgetGrowsWithTheTextUpToItsLimit) {
    EXPECT_EQ(regexTimeLimitFor(0), 1);
    EXPECT_EQ(regexTimeLimitFor(255), 1);
    EXPECT_EQ(regexTimeLimitFor(256), 2);
    EXPECT_EQ(regexTimeLimitFor(100'000), regexMostTimeLimit);
    // A merely quadratic pattern on a long memo still finishes.
    std::string memo;
    for (int i = 0; i < 400; ++i) memo += i % 5 == 0 ? ' ' : 'b';
    auto regex = CompiledRegex::compile("\\s+.*\\s+X$");
    EXPECT_FALSE(regex->search(memo));
    EXPECT_EQ(regex->gaveUp(), 0u);
}

} // namespace
} // namespace tv::mapping
