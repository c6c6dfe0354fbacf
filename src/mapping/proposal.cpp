/*
 * Works out from a sheet's cells which row is the header, which columns hold dates, amounts,
 * balance, texts and currency, and how amounts and dates are written, and records a confidence and
 * a sentence of reasoning with each choice. proposeMapping runs one Proposer, whose run() settles
 * the rows first, then gathers column statistics from a sample of at most 2000 rows, then assigns
 * columns, and last decides formats and sign. The steps pass results on through members: assigned_
 * keeps later steps off columns already taken, while the column mappings, amountChoice_ and whole_
 * feed the format and sign steps. Changing the order of the steps therefore changes the outcome.
 * applyProposal copies the outcome into a profile.
 */
#include "mapping/proposal.h"

#include "base/currency_code.h"
#include "base/decimal.h"
#include "base/text.h"
#include "mapping/amount_reader.h"
#include "mapping/date_parser.h"
#include "mapping/date_serial.h"
#include "mapping/header_detection.h"
#include "mapping/header_words.h"
#include "mapping/work_limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <array>
#include <map>
#include <set>
#include <unordered_set>

namespace tv::mapping {

std::string_view toCode(Confidence confidence) { return confidence == Confidence::sure ? "sure" : "unsure"; }

std::string_view toCode(ChoiceKind kind) {
    switch (kind) {
    case ChoiceKind::headerRow: return "headerRow";
    case ChoiceKind::column: return "column";
    case ChoiceKind::amountFormat: return "amountFormat";
    case ChoiceKind::dateFormat: return "dateFormat";
    case ChoiceKind::indicatorWords: return "indicatorWords";
    case ChoiceKind::sign: return "sign";
    case ChoiceKind::currency: return "currency";
    case ChoiceKind::encoding: return "encoding";
    case ChoiceKind::summaryRows: return "summaryRows";
    }
    // Taken for a value that has no case above. With no default in the switch, compilers that
    // check enum switches can warn when a new kind is added without a code.
    return "headerRow";
}

// The pointers refer to elements of this proposal's own choices and keep their order. They are
// valid only while the proposal lives and its choices are not added to or removed from.
std::vector<const ProposedChoice *> Proposal::unsure() const {
    std::vector<const ProposedChoice *> out;
    for (const auto &choice : choices)
        if (choice.confidence == Confidence::unsure) out.push_back(&choice);
    return out;
}

// Mappings and both formats replace what the profile held, so settings made there earlier are
// lost. Currency and encoding are written only when the proposal has a value, and otherwise keep
// the profile's own. Of the header row just its presence is carried over, as noHeaderRow; its
// index, the summary rows and the choices stay behind in the proposal for the caller to use.
void applyProposal(const Proposal &proposal, MappingProfile &profile) {
    profile.columnMappings = proposal.columnMappings;
    profile.amountFormat = proposal.amountFormat;
    profile.dateFormat = proposal.dateFormat;
    profile.noHeaderRow = !proposal.headerRowIndex.has_value();
    if (proposal.accountCurrency) profile.accountSettings.currency = *proposal.accountCurrency;
    if (proposal.encoding) profile.encoding = *proposal.encoding;
}

namespace {

// Rows looked at for the roles of the columns: the first and the last ones of a large sheet, each
// run contiguous so that running balances can be followed. Formats and date orders look at all.
constexpr std::size_t kSampleRows = 2000;
// Bounds the work on very wide sheets: cells from the 257th column on are not looked at when
// transactions are recognised, and get no statistics and no mapping.
constexpr std::size_t kMaxColumns = 256;
// The search for the first transaction gives up after this many rows. A sheet whose first
// transaction stands lower is handled as one without data, and just a header row is proposed for
// it.
constexpr std::size_t kTitleRowsLooked = 200;

std::string count(std::size_t n) { return withThousands(n); }
std::string inQuotes(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }
std::string ofCells(std::size_t part, std::size_t whole) { return count(part) + " of " + count(whole); }

// Formats an amount cell may be written in, tried in turn: thousands commas and a point, then a
// decimal comma; both with currency signs, parentheses, trailing minus and CR/DR marks.
const std::array<AmountFormat, 2> &lenientFormats() {
    // Built on the first call and shared afterwards. The comma format starts as a copy of the
    // point format, so the two accept the same signs and marks and differ in the decimal mark
    // alone; a tolerance added to the first reaches the second as well.
    static const std::array<AmountFormat, 2> formats = [] {
        AmountFormat point;
        point.negativeParentheses = point.negativeTrailingMinus = point.debitCreditMarks = point.currencySigns = true;
        AmountFormat comma = point;
        comma.decimalMark = DecimalMark::comma;
        return std::array{point, comma};
    }();
    return formats;
}

// The first format that reads the cell wins, so the order of lenientFormats() settles cells that
// both could read. The comma format is asked only about cells the first one refuses. Returns
// nothing when neither reads the cell.
std::optional<base::Decimal> lenientNumber(std::string_view cell) {
    for (const auto &format : lenientFormats())
        if (auto value = readTypedAmount(cell, format)) return value;
    return std::nullopt;
}

// True when the text has an ASCII letter or a byte from 0x80 up, so letters of other scripts in
// UTF-8 count, and so does a sign like "€". "12.50" gives false, "12 EUR" and "Überweisung" give
// true. The cast matters: passing a negative char to std::isalpha is undefined.
bool hasLetterOrDigitOnlyAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 || std::isalpha(b);
    });
}

std::size_t digitCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// Decides whether a cell is a date. One instance serves the search for transactions and the column
// statistics, so a cell that made a row look like a transaction is counted as a date in its column
// too.
struct Classifier {
    explicit Classifier(int year) : dates(year) {}
    DateParser dates;

    // Expects a trimmed cell. A cell the row marks as a date serial, and whose text reads as a
    // serial, is settled by whether that serial gives a day; the text parser is not asked then.
    // Other cells go on to the text rules. An empty text gives false, because it has no character
    // outside the digits.
    bool isDate(import::RowView row, std::size_t column, std::string_view trimmed) const {
        if (const auto system = row.dateSerial(column)) {
            if (const auto serial = readDateSerial(trimmed)) return serialDay(*serial, *system).has_value();
        }
        // Numbers that the date reading also takes ("20171025") stay numbers unless they have a
        // separator: amounts and references are far more common than eight-digit dates.
        if (trimmed.find_first_not_of("0123456789") == std::string_view::npos) return false;
        return dates.parse(trimmed).has_value();
    }
};

// A row of a transaction: a date and, in another cell, a number.
bool looksLikeData(import::RowView row, const Classifier &classify) {
    // One cell cannot serve as both date and number: the cell that first reads as a date takes the
    // first branch and is not tried as an amount. The two may come in either order, so an amount
    // left of the date works as well. The loop stops as soon as both are found, which matters
    // because rows are tested repeatedly while the header and the end of the data are sought.
    bool date = false, number = false;
    for (std::size_t c = 0; c < row.size() && c < kMaxColumns; ++c) {
        const std::string_view cell = base::trim(row[c]);
        if (cell.empty()) continue;
        if (!date && classify.isDate(row, c, cell)) date = true;
        else if (!number && lenientNumber(cell)) number = true;
        if (date && number) return true;
    }
    return false;
}

std::size_t keptCells(import::RowView row) {
    std::size_t kept = 0;
    for (const std::string_view cell : row)
        if (!base::isBlank(cell)) ++kept;
    return kept;
}

// Counts the non-blank cells that read like column titles. findHeader compares it with keptCells
// to get the share of label-like cells in a row.
std::size_t labelCells(import::RowView row) {
    std::size_t labels = 0;
    for (const std::string_view cell : row) {
        const std::string_view t = base::trim(cell);
        if (!t.empty() && isLabelLike(t)) ++labels;
    }
    return labels;
}

bool isBlankRow(import::RowView row) { return keptCells(row) == 0; }

// Cells that are header words of some role.
std::size_t headerWordCells(import::RowView row) {
    // Counts cells, not matches: the break after the first matching role keeps a word that fits
    // two roles from counting twice. findHeader asks for at least two such cells, so a single
    // header word in a title line is not enough.
    std::size_t n = 0;
    for (const std::string_view cell : row) {
        if (base::isBlank(cell)) continue;
        // Relies on the roles being numbered from 0 to reference without gaps. A role placed after
        // reference would not be tried here.
        for (std::uint8_t role = 0; role <= static_cast<std::uint8_t>(HeaderRole::reference); ++role)
            if (matchHeader(cell, static_cast<HeaderRole>(role)).score > 0) {
                ++n;
                break;
            }
    }
    return n;
}

// Counts over the sampled cells of one column. A cell counts as a date or as a number, not both,
// because gatherColumns goes on to the next cell after either; iso codes and words come from the
// cells that are neither. So dates plus numbers cannot exceed nonBlank. The string views point
// into the sheet, which has to outlive them.
struct Stats {
    std::size_t nonBlank = 0, dates = 0, numbers = 0, negatives = 0, fractions = 0, longIntegers = 0,
                zeros = 0, isoCodes = 0, lengthSum = 0, withLetters = 0;
    std::unordered_set<std::string_view> distinct; // up to kDistinct; views into the sheet
    std::map<std::string, std::size_t> codes;
    std::map<std::string_view, std::size_t> words; // as written; up to 8
    // Set by the ninth different word or by a text longer than 24 bytes. From then on words is no
    // longer filled, so its counts are incomplete and chooseIndicator passes the column over.
    bool manyWords = false;
    static constexpr std::size_t kDistinct = 2000;
};

struct ColumnInfo {
    int index = 0;
    std::string header; // trimmed
    Stats stats;
    // Indexed by the numeric value of HeaderRole, so the array must be large enough for the roles
    // passed to score(). Without a header row the entries keep their initial value, and the
    // choices then rest on the cells.
    std::array<HeaderMatch, 11> matches{};
    int score(HeaderRole role) const { return matches[static_cast<std::size_t>(role)].score; }
    // At least 80 percent of the non-blank cells must be numbers, worked out in integers: 8 of 10
    // passes (80 >= 80), 7 of 9 does not (70 < 72). The test for more than zero keeps an empty
    // column out, since 0 >= 0 would let it in. dated() follows the same rule for dates.
    bool numeric() const { return stats.numbers > 0 && stats.numbers * 10 >= stats.nonBlank * 8; }
    bool dated() const { return stats.dates > 0 && stats.dates * 10 >= stats.nonBlank * 8; }
    // A column without a header text is named by its position counted from 1, so index 0 is shown
    // as "Column 1". The same text becomes the value of the column's choice.
    std::string name() const { return header.empty() ? "Column " + std::to_string(index + 1) : header; }
};

std::string columnName(const ColumnInfo &c) { return inQuotes(c.name()); }

// Debit and credit words of indicator columns (the data file's), folded.
std::set<std::string> foldedWords(std::span<const std::string_view> words) {
    std::set<std::string> out;
    for (const std::string_view w : words) out.insert(base::foldCase(w));
    return out;
}
// Folded once on first use and kept. A word looked up here or in creditWordSet has to go through
// base::foldCase first, as chooseIndicator does, or a difference in letter case hides it.
const std::set<std::string> &debitWordSet() {
    static const std::set<std::string> words = foldedWords(indicatorDebitWords());
    return words;
}
const std::set<std::string> &creditWordSet() {
    static const std::set<std::string> words = foldedWords(indicatorCreditWords());
    return words;
}

// Two neighbours in rows are neighbours in the sheet only inside one run. Code that compares a row
// with the one before it has to skip the positions in runStarts.
struct Sample {
    std::vector<std::size_t> rows; // indexes into the sheet's rows, ascending, in runs
    std::vector<std::size_t> runStarts; // positions in `rows` where a new run begins
};

// Takes the half-open range [first, end). Up to 2000 rows are kept whole as one run. With first 3
// and end 5003 there are 5000 rows: 3 to 1002 and 4003 to 5002 are taken, and runStarts becomes
// {0, 1000}. The halves cannot overlap, because this branch needs more than 2000 rows. An empty
// range gives no rows and no runs.
Sample sampleOf(std::size_t first, std::size_t end) {
    Sample s;
    if (end <= first) return s;
    const std::size_t n = end - first;
    s.runStarts.push_back(0);
    if (n <= kSampleRows) {
        for (std::size_t r = first; r < end; ++r) s.rows.push_back(r);
        return s;
    }
    for (std::size_t r = first; r < first + kSampleRows / 2; ++r) s.rows.push_back(r);
    s.runStarts.push_back(s.rows.size());
    for (std::size_t r = end - kSampleRows / 2; r < end; ++r) s.rows.push_back(r);
    return s;
}

// Holds the state of one proposal while it is built. It keeps a reference to the input and views
// into its cells, so both must outlive it, and run() may be called once because it moves the
// result out.
class Proposer {
public:
    explicit Proposer(const ProposalInput &input) : input_(input), rows_(input.rows), classify_(input.currentYear) {}

    // The order is binding. Dates are taken before amounts, and amounts before texts, since each
    // step passes over the columns claimed earlier. scanWholeColumns needs the finished amount
    // mappings and the date column. chooseAmountFormat must come before chooseSign, because it may
    // replace the whole amount format and would wipe a flipSign set earlier. The result is a
    // member, so std::move is needed to avoid a copy on return.
    Proposal run() {
        findHeader();
        // Without data rows there is nothing to measure. The proposal then carries the header
        // choice alone, with no column mappings and no encoding.
        if (!dataFound_) return std::move(p_);
        gatherColumns();
        chooseDate();
        chooseAmounts();
        chooseTexts();
        chooseCurrency();
        scanWholeColumns();
        chooseAmountFormat();
        chooseDateFormat();
        chooseSign();
        if (!input_.likelyEncoding.empty()) {
            p_.encoding = input_.likelyEncoding;
            add(ChoiceKind::encoding, input_.likelyEncoding, Confidence::unsure,
                "The file was read as Windows-1252, but its text looks like " + input_.likelyEncoding + ".");
        }
        // The choices in the order a person checks them: rows, columns, formats.
        return std::move(p_);
    }

private:
    void add(ChoiceKind kind, std::string value, Confidence confidence, std::string reason,
             std::optional<QFXField> field = std::nullopt, std::optional<int> column = std::nullopt) {
        p_.choices.push_back({kind, field, column, std::move(value), confidence, std::move(reason)});
    }
    // Writes the mapping, marks the column as taken and records the choice in one place, so the
    // three cannot drift apart. Later steps test assigned_, so a mapping written without it could
    // be given to a second field.
    void map(const ColumnInfo &c, QFXField field, Confidence confidence, std::string reason) {
        p_.columnMappings[c.index] = field;
        assigned_.insert(c.index);
        add(ChoiceKind::column, c.name(), confidence, std::move(reason), field, c.index);
    }

    // ---- header row

    void findHeader() {
        // Looks for the first row that holds a date and an amount, searches upwards from it for
        // the header, then cuts totals off the end. It leaves the data rows as the half-open range
        // dataStart_ to dataEnd_ and lists the rows left out in summaryRows. When the caller gave
        // the header row, none of this searching is done and the data run to the end of the sheet.
        const std::size_t rowCount = rows_.size();
        if (input_.givenHeaderRow) {
            const auto &given = *input_.givenHeaderRow;
            // givenHeaderRow is optional twice: the outer level says whether the caller decided,
            // the inner one is empty for "no header row". At least one row has to follow the
            // header: with index 4 given, the sheet needs more than 5 rows. This also guarantees
            // that the header index is inside the sheet when gatherColumns reads it.
            dataFound_ = rowCount > (given ? *given + 1 : 0);
            p_.headerRowIndex = given;
            dataStart_ = given ? std::min(rowCount, *given + 1) : 0;
            dataEnd_ = rowCount;
            add(ChoiceKind::headerRow, given ? std::to_string(*given + 1) : "none", Confidence::sure,
                given ? "Row " + std::to_string(*given + 1) + " was given as the header row."
                      : "The file was said to have no header row.");
            return;
        }
        std::optional<std::size_t> firstData;
        for (std::size_t r = 0; r < rowCount && r < kTitleRowsLooked; ++r)
            if (looksLikeData(rows_[r], classify_)) {
                firstData = r;
                break;
            }
        if (!firstData) {
            // A best guess from detectHeaderRow, so that the user has a row to confirm. dataFound_
            // stays false, which makes run() stop after this step.
            const std::size_t d = detectHeaderRow(rows_);
            p_.headerRowIndex = d;
            add(ChoiceKind::headerRow, std::to_string(d + 1), Confidence::unsure,
                "No row holds both a date and an amount, so no row could be confirmed as the header.");
            return;
        }
        dataFound_ = true;
        // The header is the nearest non-blank row above the first transaction, when it names
        // about as many columns as that row fills.
        // A line or two may stand between them (an opening balance, a card number): they are left
        // out like the closing lines.
        std::optional<std::size_t> header;
        std::size_t above = *firstData;
        // Of those, a row whose cells are header words goes before one that only looks like labels.
        std::optional<std::size_t> labels;
        // Blank rows are passed without being counted, so up to three filled rows are tried
        // however many empty ones lie between. The search ends early at a row with two header
        // words. A row that only looks like labels is remembered, nearest first, and serves when
        // no better one turns up within the three.
        for (int looked = 0; looked < 3 && above > 0 && !header;) {
            const auto row = rows_[--above];
            const std::size_t kept = keptCells(row);
            if (kept == 0) continue;
            ++looked;
            // Three tests at once: at least two filled cells, at least 60 percent of them
            // label-like, and at least half as many filled cells as the first transaction. With 4
            // cells of which 3 are labels, 15 >= 12 passes; the row still fails if the transaction
            // fills 9 cells, since 8 < 9.
            if (kept >= 2 && labelCells(row) * 5 >= kept * 3 && kept * 2 >= keptCells(rows_[*firstData])) {
                if (headerWordCells(row) >= 2) header = above;
                else if (!labels) labels = above;
            }
        }
        if (!header) header = labels;
        const std::size_t base = header ? *header + 1 : *firstData; // the first data row, as the mapper counts
        // Entries of summaryRows count from base, not from the top of the sheet. With the header
        // at index 3 and the first transaction at index 5, base is 4, and a filled row at index 4
        // is stored as 0. Without a header base equals the first transaction and the loop has
        // nothing to do.
        for (std::size_t r = base; r < *firstData; ++r)
            if (!isBlankRow(rows_[r])) p_.summaryRows.push_back(r - base);
        const std::size_t start = *firstData;
        // Data rows end at the last row that looks like one; a few rows after it are totals.
        std::size_t end = rowCount;
        std::size_t trailing = 0;
        // Walks up from the bottom until a row looks like a transaction. Blank rows are dropped
        // without counting as totals, so a block of empty rows at the end does not use up the
        // allowance of ten.
        while (end > start && trailing <= 10) {
            const auto row = rows_[end - 1];
            if (isBlankRow(row)) {
                --end;
                continue;
            }
            if (looksLikeData(row, classify_)) break;
            --end;
            ++trailing;
        }
        // Up to ten filled rows without a date and an amount are taken for totals. At the eleventh
        // the end goes back to the last row of the sheet and nothing is cut, since so many rows
        // are more likely to be data that did not read.
        if (trailing > 10 || end <= start) end = rowCount;
        dataStart_ = start;
        dataEnd_ = end;
        for (std::size_t r = end; r < rowCount; ++r)
            if (!isBlankRow(rows_[r])) p_.summaryRows.push_back(r - base);

        // How many of the rows below look like transactions.
        std::size_t looked = 0, data = 0;
        // Tests at most 50 filled rows from the first transaction on. 90 percent must look like
        // transactions for the header to be sure: 45 of 50 passes, 44 does not. The first row
        // passed this test already, so looked is at least 1.
        for (std::size_t r = start; r < end && looked < 50; ++r) {
            if (isBlankRow(rows_[r])) continue;
            ++looked;
            if (looksLikeData(rows_[r], classify_)) ++data;
        }
        const bool confirmed = data * 10 >= looked * 9;
        // The number of rows above the header or, without one, above the first transaction, blank
        // ones included. It feeds the message, and without a header a value above 0 also makes the
        // choice unsure, because one of those rows may have been a header that was not recognised.
        const std::size_t titles = header ? *header : *firstData;
        std::string left;
        if (titles > 0)
            left = " The " + (titles == 1 ? std::string("row") : count(titles) + " rows") + " above " +
                   (titles == 1 ? "is" : "are") + " left out.";
        if (header) {
            p_.headerRowIndex = *header;
            std::string names;
            std::size_t shownNames = 0;
            for (const std::string_view cell : rows_[*header]) {
                const auto t = base::trim(cell);
                if (t.empty()) continue;
                // Four names are enough to recognise the row; from the fifth on an ellipsis stands
                // for the rest, so a wide sheet does not produce an endless reason.
                if (++shownNames > 4) {
                    names += ", …";
                    break;
                }
                names += (names.empty() ? "" : ", ") + std::string(t);
            }
            add(ChoiceKind::headerRow, std::to_string(*header + 1), confirmed ? Confidence::sure : Confidence::unsure,
                "Row " + std::to_string(*header + 1) + " names the columns (" + names + "); " + ofCells(data, looked) +
                    " rows looked at below it read as transactions." + left);
        } else {
            p_.headerRowIndex.reset();
            add(ChoiceKind::headerRow, "none", confirmed && titles == 0 ? Confidence::sure : Confidence::unsure,
                titles == 0 ? "The first row already holds a date and an amount: the file has no header row."
                            : "No row above the first transaction names its columns: the file has no header "
                              "row." + left);
        }
        if (!p_.summaryRows.empty()) {
            const bool one = p_.summaryRows.size() == 1;
            // A row left out that holds a date may be a transaction whose amount does not read.
            std::optional<std::size_t> dated;
            // Looks for the first left-out row with a date, because such a row may be a real
            // transaction. One is enough to turn the choice to unsure. The indexes are the ones
            // stored above, so base is added to reach the row in the sheet.
            for (const std::size_t i : p_.summaryRows) {
                const auto row = rows_[base + i];
                for (std::size_t c = 0; c < row.size() && !dated; ++c)
                    if (const auto cell = base::trim(row[c]); !cell.empty() && classify_.isDate(row, c, cell)) dated = i;
            }
            if (dated)
                add(ChoiceKind::summaryRows, count(p_.summaryRows.size()), Confidence::unsure,
                    (one ? std::string("One row") : count(p_.summaryRows.size()) + " rows") +
                        " before the first or after the last transaction " + (one ? "is" : "are") +
                        " left out, but row " + std::to_string(*dated + 1) +
                        " holds a date: it may be a transaction whose amount does not read.");
            else
            add(ChoiceKind::summaryRows, count(p_.summaryRows.size()), Confidence::sure,
                (one ? std::string("One row") : count(p_.summaryRows.size()) + " rows") +
                    " before the first or after the last transaction " + (one ? "holds" : "hold") +
                    " no date and amount (an opening or closing balance, a total): left out.");
        }
    }

    // ---- columns

    void gatherColumns() {
        // Fills columns_ with header matches and statistics, and numbers_ with the parsed amounts.
        // The later column choices read these and do not parse sampled amount cells again, so the
        // cost of trying many column pairs stays low.
        sample_ = sampleOf(dataStart_, dataEnd_);
        std::size_t width = 0;
        // The width comes from the sampled data rows, not from the header, so a title standing
        // right of the widest sampled row gets no column. Where the header row is the shorter one,
        // cellOrEmpty gives the extra columns an empty name.
        for (const std::size_t r : sample_.rows) width = std::max(width, rows_[r].size());
        width = std::min(width, kMaxColumns);
        columns_.resize(width);
        for (std::size_t c = 0; c < width; ++c) {
            ColumnInfo &info = columns_[c];
            info.index = static_cast<int>(c);
            if (p_.headerRowIndex) {
                info.header = std::string(base::trim(rows_[*p_.headerRowIndex].cellOrEmpty(c)));
                for (std::size_t role = 0; role < info.matches.size(); ++role)
                    info.matches[role] = matchHeader(info.header, static_cast<HeaderRole>(role));
            }
        }
        // The second index is a position in sample_.rows, not a row number of the sheet. Blank
        // cells, dates and texts leave their entry empty, and valueAt passes that on as "no
        // amount".
        numbers_.assign(width, std::vector<std::optional<base::Decimal>>(sample_.rows.size()));
        for (std::size_t i = 0; i < sample_.rows.size(); ++i) {
            const auto row = rows_[sample_.rows[i]];
            for (std::size_t c = 0; c < width && c < row.size(); ++c) {
                const std::string_view cell = base::trim(row[c]);
                if (cell.empty()) continue;
                Stats &s = columns_[c].stats;
                ++s.nonBlank;
                s.lengthSum += cell.size();
                if (s.distinct.size() < Stats::kDistinct) s.distinct.emplace(cell);
                if (hasLetterOrDigitOnlyAscii(cell)) ++s.withLetters;
                // Dates are tested before numbers, so a cell that reads as both, such as a
                // workbook's date serial, is not counted as an amount. Reversing the two would let
                // a date column pass numeric().
                if (classify_.isDate(row, c, cell)) {
                    ++s.dates;
                    continue;
                }
                // n refers to the stored entry itself, so the parse result is kept whether or not
                // it succeeds, and the condition then tests whether a number was read.
                if (auto &n = numbers_[c][i] = lenientNumber(cell)) {
                    ++s.numbers;
                    if (n->sign() < 0) ++s.negatives;
                    if (n->isZero()) ++s.zeros;
                    // Counts a number whose first point or comma has at most two characters after
                    // it. "12.50" has its mark at 2, and 2 + 3 >= 5 holds; "1,234" has it at 1,
                    // and 4 < 5, so that mark is left as thousands. chooseAmounts uses the count
                    // to tell money from whole numbers.
                    if (cell.find_first_of(".,") != std::string_view::npos &&
                        cell.find_first_of(".,") + 3 >= cell.size())
                        ++s.fractions;
                    // Digits only, and either seven or more of them or a leading zero before
                    // others: "4711001" and "007" count, "0" and "1500" do not. Such numbers are
                    // more likely identifiers than money, and isReference weighs them.
                    if (cell.find_first_not_of("0123456789") == std::string_view::npos &&
                        (cell.size() >= 7 || (cell.size() > 1 && cell[0] == '0')))
                        ++s.longIntegers;
                    continue;
                }
                if (cell.size() == 3)
                    if (const auto code = base::isoCurrencyCode(cell)) {
                        ++s.isoCodes;
                        ++s.codes[*code];
                    }
                if (!s.manyWords && cell.size() <= 24) {
                    ++s.words[cell];
                    if (s.words.size() > 8) s.manyWords = true;
                } else {
                    s.manyWords = true;
                }
            }
        }
    }

    // ---- date

    void chooseDate() {
        // Candidates are columns where at least 80 percent of the filled cells are dates. When
        // there are none, the month-name patterns are tried, because the statistics were gathered
        // with the default date reading.
        std::vector<const ColumnInfo *> candidates;
        for (const auto &c : columns_)
            if (c.dated()) candidates.push_back(&c);
        if (candidates.empty()) {
            tryMonthNameDates();
            return;
        }
        // The score of the date words, less 20 when the words for another date fit better. A
        // column scoring 7 for date and 9 for the other date gets -13 and falls behind a column
        // without any header word at 0. The sort is stable, so equal keys keep the columns in
        // sheet order.
        const auto key = [](const ColumnInfo *c) {
            return c->score(HeaderRole::date) - (c->score(HeaderRole::otherDate) > c->score(HeaderRole::date) ? 20 : 0);
        };
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](const ColumnInfo *a, const ColumnInfo *b) { return key(a) > key(b); });
        const ColumnInfo &best = *candidates.front();
        const auto &s = best.stats;
        std::string reason = ofCells(s.dates, s.nonBlank) + " cells of " + columnName(best) + " read as dates";
        Confidence confidence = Confidence::sure;
        if (candidates.size() > 1) {
            const ColumnInfo &second = *candidates[1];
            if (key(&best) > key(&second)) {
                reason += "; of the " + count(candidates.size()) + " date columns its header names the " +
                          (best.score(HeaderRole::date) >= 7 ? "booking date" : "date") + ", " + columnName(second) +
                          (second.score(HeaderRole::otherDate) > 0 ? " the value date" : " another date");
            } else {
                reason += "; " + count(candidates.size()) + " columns hold dates and no header tells which is the "
                          "booking date: the first was taken";
                confidence = Confidence::unsure;
            }
        }
        // The column is still taken when a few cells do not read, say 9 of 10, but the choice
        // becomes unsure even if the header was clear.
        if (s.dates < s.nonBlank) {
            reason += "; " + count(s.nonBlank - s.dates) + " do not";
            confidence = Confidence::unsure;
        }
        map(best, QFXField::date, confidence, reason + ".");
        dateColumn_ = best.index;
        // The remaining date columns are claimed without being mapped. Otherwise one of them could
        // be picked up by the later steps.
        for (const auto *c : candidates) assigned_.insert(c->index); // other dates are no text columns
    }

    // Dates with month names in a language other than English, or another order of their parts:
    // the patterns tried with the languages the headers are in first.
    void tryMonthNameDates() {
        static const char *const patterns[] = {"d MMM yyyy", "d MMMM yyyy", "dd.MM.yyyy", "d. MMMM yyyy", "d. MMM yyyy",
                                               "MMM d, yyyy", "dd-MMM-yyyy", "dd-MMM-yy", "d MMM yy", "dd MMM yyyy",
                                               "yyyy.MM.dd", "dd.MM.yy"};
        // Languages found in the header matches come first, then a fixed list, without repeats.
        // The order matters because the search stops at the first language and pattern that fit.
        std::vector<std::string> locales;
        for (const auto &c : columns_)
            for (const auto &m : c.matches)
                if (m.score > 0 && std::find(locales.begin(), locales.end(), m.language) == locales.end())
                    locales.emplace_back(m.language);
        for (const char *l : {"de", "fr", "es", "it", "pt", "nl", "pl", "cs", "hu", "ru", "uk"})
            if (std::find(locales.begin(), locales.end(), l) == locales.end()) locales.emplace_back(l);
        for (const auto &c : columns_) {
            // The test for an empty column has to stand before the look at the first distinct
            // cell, since an empty set has no first element. A cell without any digit cannot be a
            // date in these patterns, so one look spares the column the whole search.
            if (c.numeric() || c.stats.nonBlank == 0 || digitCount(*c.stats.distinct.begin()) == 0) continue;
            std::vector<std::string_view> cells;
            for (const auto &d : c.stats.distinct) {
                cells.push_back(d);
                // At most 50 different texts are tried, because each is parsed again for every
                // language and pattern until one fits.
                if (cells.size() == 50) break;
            }
            for (const std::string &locale : locales) {
                for (const char *pattern : patterns) {
                    DateFormat format;
                    format.pattern = pattern;
                    format.locale = locale;
                    DateParser parser(input_.currentYear, format);
                    const auto read = static_cast<std::size_t>(std::count_if(
                        cells.begin(), cells.end(), [&](std::string_view t) { return parser.parse(t).has_value(); }));
                    // At least 90 percent of the tried texts must read: with 50 texts 45 are
                    // enough and 44 are not. The first combination that reaches this is taken,
                    // without looking for a better one.
                    if (read * 10 < cells.size() * 9) continue;
                    p_.dateFormat = format;
                    dateColumn_ = c.index;
                    map(c, QFXField::date, c.score(HeaderRole::date) > 0 ? Confidence::sure : Confidence::unsure,
                        ofCells(read, cells.size()) + " different cells of " + columnName(c) +
                            " read as dates written " + pattern + " in " + locale + ".");
                    // Tells the later steps that the pattern already settles the order of day and
                    // month: scanWholeColumns then skips the date column, and chooseDateFormat
                    // reports the pattern.
                    monthNames_ = true;
                    return;
                }
            }
        }
        add(ChoiceKind::column, "", Confidence::unsure, "No column reads as dates.", QFXField::date);
    }

    // ---- amounts

    bool isReference(const ColumnInfo &c) const {
        // The header decides before the cells do. A reference word must score higher than the
        // money words, and on a tie above zero the column stays money. Without either kind of
        // word, a column is a reference when it has no decimals and at least half of its numbers
        // are long or have a leading zero: 5 of 10 is enough.
        const int money = std::max({c.score(HeaderRole::amount), c.score(HeaderRole::debit), c.score(HeaderRole::credit),
                                    c.score(HeaderRole::balance)});
        if (c.score(HeaderRole::reference) > money) return true;
        if (money > 0) return false;
        const auto &s = c.stats;
        return s.fractions == 0 && s.longIntegers * 2 >= s.numbers;
    }

    // Holds column indexes. chooseAmounts sets either amount alone or debit and credit together;
    // amountAt and chooseSign depend on that.
    struct AmountChoice {
        std::optional<int> amount, debit, credit;
    };

    // The number of a column's cell in the sample's row i (read once, when the column was looked at).
    const std::optional<base::Decimal> &valueAt(std::size_t i, std::optional<int> column) const {
        // The static empty value lets the function return a reference in the "no column" case too.
        // Other references point into numbers_ and hold as long as that table is not rebuilt.
        static const std::optional<base::Decimal> none;
        if (!column || std::size_t(*column) >= numbers_.size()) return none;
        return numbers_[std::size_t(*column)][i];
    }

    // Gives one signed amount for either layout. With two columns, a credit other than zero is
    // taken as written; otherwise the debit is made negative, so 25.00 and -25.00 both give
    // -25.00. The test for zero matters for files that write 0.00 in the column not used: without
    // it that zero would hide the debit.
    std::optional<base::Decimal> amountAt(std::size_t i, const AmountChoice &choice) const {
        if (choice.amount) return valueAt(i, choice.amount);
        auto debit = valueAt(i, choice.debit);
        auto credit = valueAt(i, choice.credit);
        if (credit && !credit->isZero()) return credit;
        if (debit) return debit->sign() > 0 ? -*debit : *debit;
        return credit;
    }

    // How well a column follows the amounts as a running balance: rows compared, and the rows
    // where balance differences equal the amounts as written and as negated, top down or (newest
    // first) bottom up.
    struct BalanceFit {
        // plain and negated exclude each other for one row, so their sum is at most compared.
        // compared counts only rows where both balances and the amount could be read.
        std::size_t compared = 0, plain = 0, negated = 0;
        bool newestFirst = false;
        bool before = false; // the balance stands before its row's amount, not after it
        std::size_t best() const { return std::max(plain, negated); }
    };
    // Which way the rows run, by the dates of the first and last data row: true when the newest
    // comes first, nothing when the dates do not tell.
    std::optional<bool> newestFirst() const {
        // Looks at the first and last rows of the data range, not of the sample. Returns nothing
        // without a date column, with fewer than two rows, when an end does not read or when both
        // ends fall on one day; balanceFit then tries both directions.
        if (!dateColumn_ || dataEnd_ <= dataStart_ + 1) return std::nullopt;
        const auto dayAt = [&](std::size_t r) -> std::optional<Day> {
            const auto row = rows_[r];
            const std::size_t c = std::size_t(*dateColumn_);
            const std::string_view cell = base::trim(row.cellOrEmpty(c));
            if (cell.empty()) return std::nullopt;
            if (const auto system = row.dateSerial(c))
                if (const auto serial = readDateSerial(cell)) return serialDay(*serial, *system);
            return dates_.parse(cell);
        };
        const auto first = dayAt(dataStart_), last = dayAt(dataEnd_ - 1);
        if (!first || !last || *first == *last) return std::nullopt;
        return *first > *last;
    }
    // The rows of the sample where the balance's change equals the amount as written or negated:
    // the balance after each row or before it, the rows running down or (newest first) up.
    BalanceFit balanceFit(int balanceColumn, const AmountChoice &choice) const {
        // Four readings are counted side by side. With balances 100 and then 70, the change down
        // is -30. If the balance stands after its row, this must equal the second amount; if
        // before, the first. Read upwards the change is +30, and the two amounts swap roles. A
        // second amount of -30 counts as plain for the first reading, and +30 as negated.
        std::array<BalanceFit, 4> fits{}; // down after, down before, up after, up before
        fits[1].before = fits[3].before = true;
        fits[2].newestFirst = fits[3].newestFirst = true;
        // Workbooks store balances as binary fractions ("8414.7800000000007"): equal to the cent.
        const auto near = [](const base::Decimal &a, const base::Decimal &b) {
            if (a == b) return true;
            const base::Decimal d = a - b;
            return std::abs(std::strtod(d.toPlainString().c_str(), nullptr)) < 0.005;
        };
        // Inside this function the name hides the count() that formats numbers. A missing amount
        // leaves the row out, so it does not speak against the column. For a zero amount and an
        // unchanged balance both readings fit, and the row is booked as plain.
        const auto count = [&near](BalanceFit &fit, const base::Decimal &diff, const std::optional<base::Decimal> &amount) {
            if (!amount) return;
            ++fit.compared;
            if (near(diff, *amount)) ++fit.plain;
            else if (near(diff, -*amount)) ++fit.negated;
        };
        for (std::size_t i = 1; i < sample_.rows.size(); ++i) {
            // A run's first row has no true predecessor in the sample. With the sample from the
            // first and last thousand rows, the balance change across the gap would cover
            // thousands of unseen amounts.
            if (std::find(sample_.runStarts.begin(), sample_.runStarts.end(), i) != sample_.runStarts.end()) continue;
            const auto &b0 = valueAt(i - 1, balanceColumn), &b1 = valueAt(i, balanceColumn);
            if (!b0 || !b1) continue;
            const auto a0 = amountAt(i - 1, choice), a1 = amountAt(i, choice);
            const auto down = *b1 - *b0;
            count(fits[0], down, a1);
            count(fits[1], down, a0);
            count(fits[2], -down, a0);
            count(fits[3], -down, a1);
        }
        // Rows dated oldest first cannot run up, and the other way round: a balance that stands
        // before its row looks, read the wrong way, like one after it with every sign turned.
        const auto order = newestFirst_;
        const BalanceFit *best = nullptr;
        // When the dates tell the direction, the two readings that run the other way are left out.
        // Among the rest a later one must be strictly better, so a tie goes to the earlier entry,
        // a balance standing after its row before one standing in front of it.
        for (const auto &fit : fits) {
            if (order && fit.newestFirst != *order) continue;
            if (!best || fit.best() > best->best()) best = &fit;
        }
        return best ? *best : BalanceFit{};
    }

    bool bothRarelyFilled(const ColumnInfo &a, const ColumnInfo &b) const {
        // Zero counts as not filled, so files that write 0.00 in the idle column pass. Both
        // columns may be filled on at most 5 percent of the rows where either is, and either must
        // be filled on at least 80 percent of the sample. With 100 rows and 90 filled, 4 shared
        // rows pass (80 <= 90) and 5 do not.
        std::size_t both = 0, either = 0;
        for (std::size_t i = 0; i < sample_.rows.size(); ++i) {
            const auto &x = valueAt(i, a.index), &y = valueAt(i, b.index);
            const bool fx = x && !x->isZero(), fy = y && !y->isZero();
            if (fx || fy) ++either;
            if (fx && fy) ++both;
        }
        return either > 0 && both * 20 <= either && either * 10 >= sample_.rows.size() * 8;
    }

    void chooseAmounts() {
        // Has to come before the first balanceFit call, which reads the stored answer, and after
        // chooseDate, which sets the date column. Storing it avoids parsing the two dates again
        // for each pair of columns tried.
        newestFirst_ = newestFirst();
        std::vector<const ColumnInfo *> numbers;
        for (const auto &c : columns_)
            if (c.index != dateColumn_ && !assigned_.count(c.index) && c.numeric() && !isReference(c))
                numbers.push_back(&c);
        // A column named money out or in may be empty in a short file.
        std::vector<const ColumnInfo *> named = numbers;
        // Columns without any cell are added for the debit and credit names only. A statement
        // without income then still gets its credit column mapped, instead of losing the pair and
        // falling back to a guess from the cells.
        for (const auto &c : columns_)
            if (c.stats.nonBlank == 0 && (c.score(HeaderRole::debit) > 0 || c.score(HeaderRole::credit) > 0))
                named.push_back(&c);
        // Returns the column with the highest score for the role, the leftmost on a tie, or null
        // when none scores. Debit and credit are sought among the named columns, which include
        // empty ones; the other roles just among columns that hold numbers.
        const auto bestBy = [&](HeaderRole role, const ColumnInfo *except = nullptr) -> const ColumnInfo * {
            const ColumnInfo *best = nullptr;
            for (const auto *c : role == HeaderRole::debit || role == HeaderRole::credit ? named : numbers) {
                // An amount column of zeros only ("Intl.Amount" of a card's home purchases) is not it.
                if (role == HeaderRole::amount && c->stats.zeros == c->stats.numbers) continue;
                if (c != except && c->score(role) > 0 && (!best || c->score(role) > best->score(role))) best = c;
            }
            return best;
        };
        const ColumnInfo *balanceByName = bestBy(HeaderRole::balance);
        const ColumnInfo *amount = bestBy(HeaderRole::amount, balanceByName);
        const ColumnInfo *debit = bestBy(HeaderRole::debit, balanceByName);
        const ColumnInfo *credit = bestBy(HeaderRole::credit, balanceByName);
        // One column that wins for both debit and credit says nothing about direction, so neither
        // is kept. An amount column that is also the debit or credit column is given up as amount,
        // which lets a pair of headers that also contain the amount word be read as a pair.
        if (debit == credit) debit = credit = nullptr;
        if (amount && (amount == debit || amount == credit)) amount = nullptr;

        // Tried in order of trust: a header naming the amount, then headers naming money out and
        // in, then the cells alone. The balance found by name is kept out of all three.
        AmountChoice choice;
        std::string how;
        Confidence confidence = Confidence::sure;
        if (amount) {
            choice.amount = amount->index;
            how = "its header names the amount";
        } else if (debit && credit) {
            choice.debit = debit->index;
            choice.credit = credit->index;
            how = "their headers name money out and money in";
            if (!bothRarelyFilled(*debit, *credit)) {
                how += ", but many rows fill both";
                confidence = Confidence::unsure;
            }
        } else {
            // From the cells alone: two columns rarely filled on the same row are money out and
            // in; otherwise a column of numbers that is not a balance.
            std::vector<const ColumnInfo *> rest;
            for (const auto *c : numbers)
                if (c != balanceByName) rest.push_back(c);
            // The first pair from the left that is rarely filled together is taken, and setting
            // choice.debit ends both loops. Without a header the direction stays a guess, so the
            // choice is unsure.
            for (std::size_t i = 0; i < rest.size() && !choice.debit; ++i)
                for (std::size_t j = i + 1; j < rest.size() && !choice.debit; ++j)
                    if (bothRarelyFilled(*rest[i], *rest[j])) {
                        // The left column counts as money out unless the right one has negative
                        // numbers and the left has none. In that case the minus marks the right
                        // one as money out.
                        const bool firstOut = !(rest[j]->stats.negatives > 0 && rest[i]->stats.negatives == 0);
                        choice.debit = (firstOut ? rest[i] : rest[j])->index;
                        choice.credit = (firstOut ? rest[j] : rest[i])->index;
                        how = "the two columns are rarely filled on the same row; no header says which is money "
                              "out, so the first was taken for it";
                        confidence = Confidence::unsure;
                    }
            if (!choice.debit && !rest.empty()) {
                // The one whose cells follow as a balance is the balance; the amount is another.
                // Whole numbers beside a column with decimals are counts or references ("Num").
                const auto decimals = std::find_if(rest.begin(), rest.end(), [](const ColumnInfo *c) { return c->stats.fractions > 0; });
                // Erasing cannot empty the list: each branch runs only when at least one column
                // meets the condition it keeps. rest.front() below depends on that.
                if (decimals != rest.end())
                    std::erase_if(rest, [](const ColumnInfo *c) { return c->stats.fractions == 0; });
                // Of whole numbers, those with a sign are amounts; the others count or number things.
                else if (std::any_of(rest.begin(), rest.end(), [](const ColumnInfo *c) { return c->stats.negatives > 0; }))
                    std::erase_if(rest, [](const ColumnInfo *c) { return c->stats.negatives == 0; });
                const ColumnInfo *pick = rest.front();
                if (rest.size() > 1) {
                    // Tries each ordered pair as amount and balance and keeps the amount whose
                    // rows fit best. With A holding -30, 20 and B holding 70, 90, the change 20 in
                    // B equals A's second cell, so A is the amount; the other way round, A's
                    // change of 50 does not match 90. If nothing fits, the leftmost column stays.
                    std::size_t bestFit = 0;
                    for (const auto *a : rest)
                        for (const auto *b : rest) {
                            if (a == b) continue;
                            const auto fit = balanceFit(b->index, AmountChoice{a->index, {}, {}});
                            if (fit.best() > bestFit) {
                                bestFit = fit.best();
                                pick = a;
                            }
                        }
                }
                choice.amount = pick->index;
                how = rest.size() == 1 ? "it is the only column of amounts" : "it is the column of amounts the balance follows";
                confidence = rest.size() == 1 || !p_.headerRowIndex ? Confidence::sure : Confidence::unsure;
                if (rest.size() > 1 && p_.headerRowIndex)
                    how = "no header names the amount; " + how;
            }
        }
        // The choice gets an empty value and no column. amountChoice_ stays empty, which makes
        // chooseAmountFormat and chooseSign return without adding anything.
        if (!choice.amount && !choice.debit) {
            add(ChoiceKind::column, "", Confidence::unsure, "No column reads as amounts.", QFXField::amount);
            return;
        }
        amountChoice_ = choice;
        const auto statsLine = [](const ColumnInfo &c) {
            return ofCells(c.stats.numbers, c.stats.nonBlank) + " cells of " + columnName(c) + " read as amounts";
        };
        if (choice.amount) {
            const auto &c = columns_[std::size_t(*choice.amount)];
            map(c, QFXField::amount, confidence, statsLine(c) + "; " + how + ".");
        } else {
            const auto &d = columns_[std::size_t(*choice.debit)];
            const auto &k = columns_[std::size_t(*choice.credit)];
            map(d, QFXField::debit, confidence, statsLine(d) + "; with " + columnName(k) + " " + how + ".");
            map(k, QFXField::credit, confidence, statsLine(k) + "; with " + columnName(d) + " " + how + ".");
        }

        // The balance: named so and following the amounts, or following them alone.
        const ColumnInfo *balance = nullptr;
        BalanceFit fit;
        for (const auto *c : numbers) {
            if (assigned_.count(c->index)) continue;
            const auto f = balanceFit(c->index, choice);
            // At least two rows must be compared and 80 percent of them must agree. A single
            // matching row could be chance.
            const bool follows = f.compared >= 2 && f.best() * 10 >= f.compared * 8;
            // A column qualifies by following the amounts or by its name, and has to beat the fit
            // of the one held so far. One that has just the name is accepted while nothing else is
            // held; it cannot push out a column chosen earlier.
            if ((follows || c == balanceByName) && (!balance || f.best() > fit.best())) {
                if (!follows && balance) continue;
                balance = c;
                fit = f;
            }
        }
        if (balance) {
            const bool follows = fit.compared >= 2 && fit.best() * 10 >= fit.compared * 8;
            const bool tooFew = fit.compared < 2;
            balanceFit_ = fit;
            balanceFollows_ = follows;
            std::string reason = follows ? "the differences of " + columnName(*balance) + " equal the amounts on " +
                                               ofCells(fit.best(), fit.compared) + " rows"
                                 : tooFew ? "its header names the balance; too few rows to compare it with the amounts"
                                          : "its header names the balance, but its differences equal the amounts on " +
                                                ofCells(fit.best(), fit.compared) + " rows";
            if (follows && fit.newestFirst) reason += " (the newest row first)";
            // The column is claimed so that no later step uses it, but no mapping is written. Its
            // name is kept for the reason chooseSign gives.
            if (follows && fit.before) {
                // A balance before each row's amount is no closing balance: it settles the sign
                // and stays unmapped.
                assigned_.insert(balance->index);
                balanceName_ = balance->name();
            } else {
                map(*balance, QFXField::balance, follows || tooFew ? Confidence::sure : Confidence::unsure,
                    (reason.front() == 't' ? "T" + reason.substr(1) : reason) + ".");
            }
        }

        // Only a single amount column needs an indicator. With debit and credit columns the
        // direction is known from the column.
        if (choice.amount) chooseIndicator(columns_[std::size_t(*choice.amount)]);
    }

    void chooseIndicator(const ColumnInfo &amount) {
        // One negative amount in the sample is enough to show that the amounts carry their own
        // sign, so no indicator column is sought.
        if (amount.stats.negatives > 0) return;
        for (const auto &c : columns_) {
            if (assigned_.count(c.index) || c.stats.manyWords || c.stats.words.empty()) continue;
            std::size_t debit = 0, credit = 0, all = 0;
            std::vector<std::string> dw, cw; // as the file writes them (the reading ignores letter case)
            for (const auto &[word, n] : c.stats.words) {
                all += n;
                const std::string folded = base::foldCase(word);
                if (debitWordSet().count(folded)) {
                    debit += n;
                    dw.emplace_back(word);
                } else if (creditWordSet().count(folded)) {
                    credit += n;
                    cw.emplace_back(word);
                }
            }
            // At least 90 percent of the counted words must be known debit or credit words: with
            // 20 words, 18 are enough.
            if ((debit + credit) * 10 < all * 9) continue;
            // A file may hold just one direction, such as money out only. The words alone are weak
            // evidence then, so the header has to name an indicator as well.
            if ((debit == 0 || credit == 0) && c.score(HeaderRole::indicator) == 0) continue;
            const auto defaults = AmountFormat{};
            const auto covered = [](const std::vector<std::string> &words, const std::vector<std::string> &by) {
                return std::all_of(words.begin(), words.end(), [&](const std::string &w) {
                    return std::any_of(by.begin(), by.end(), [&](const std::string &b) { return base::equalsIgnoringCase(w, b); });
                });
            };
            // When the default words already cover what the file uses, ignoring letter case, the
            // defaults stay. Otherwise both lists are replaced together by the file's own words.
            // chooseAmountFormat carries them over when it takes a suggested format.
            if (!covered(dw, defaults.debitWords) || !covered(cw, defaults.creditWords)) {
                p_.amountFormat.debitWords = dw;
                p_.amountFormat.creditWords = cw;
            }
            indicator_ = true;
            std::string words;
            for (const auto &w : dw) words += (words.empty() ? "" : ", ") + w;
            words += " for money out; ";
            std::string inWords;
            for (const auto &w : cw) inWords += (inWords.empty() ? "" : ", ") + w;
            map(c, QFXField::debitCreditIndicator, Confidence::sure,
                "Every amount is positive, and " + columnName(c) + " holds " + (words + inWords) + " for money in.");
            add(ChoiceKind::indicatorWords, (dw.empty() ? "" : dw.front()) + "/" + (cw.empty() ? "" : cw.front()),
                Confidence::sure, "The words of " + columnName(c) + ".");
            return;
        }
    }

    // ---- payee, memo

    void chooseTexts() {
        // Keeps columns that are still free and hold mostly text. Columns of currency codes must
        // be left out here, because chooseCurrency runs later and looks only at columns nobody has
        // claimed.
        std::vector<const ColumnInfo *> texts;
        for (const auto &c : columns_)
            if (!assigned_.count(c.index) && c.stats.nonBlank > 0 && !c.numeric() && !c.dated() &&
                c.stats.withLetters * 2 >= c.stats.nonBlank && c.stats.isoCodes * 10 < c.stats.nonBlank * 9 &&
                // A column of a few repeated words is a type, not a name or description.
                !(c.stats.nonBlank >= 5 && c.stats.distinct.size() <= 2) &&
                // The account's own number, the same on every row, names no payee.
                !(c.stats.nonBlank >= 2 && c.stats.distinct.size() == 1 &&
                  c.score(HeaderRole::reference) > std::max(c.score(HeaderRole::payee), c.score(HeaderRole::memo))))
                texts.push_back(&c);
        const auto best = [&](HeaderRole role, const ColumnInfo *except) -> const ColumnInfo * {
            const ColumnInfo *out = nullptr;
            for (const auto *c : texts)
                if (c != except && c->score(role) > 0 && (!out || c->score(role) > out->score(role))) out = c;
            return out;
        };
        // The number of different texts times their average length. 100 texts averaging 20 bytes
        // give 2000, while 5 texts averaging 40 give 200, so descriptions win over columns of
        // types. The max with 1 guards the division.
        const auto variety = [](const ColumnInfo *c) {
            return static_cast<double>(c->stats.distinct.size()) * static_cast<double>(c->stats.lengthSum) /
                   static_cast<double>(std::max<std::size_t>(1, c->stats.nonBlank));
        };
        const ColumnInfo *payee = best(HeaderRole::payee, nullptr);
        // The payee column is passed as the exception, so a header that fits both roles is not
        // mapped twice. Without a payee the exception is null and excludes nothing.
        const ColumnInfo *memo = best(HeaderRole::memo, payee);
        const auto distinctLine = [](const ColumnInfo &c) {
            return count(c.stats.distinct.size()) + " different texts in " + count(c.stats.nonBlank) + " cells";
        };
        // A payee column that is mostly empty (a name only for transfers) leaves the payee to the
        // description.
        if (payee && memo && payee->stats.nonBlank * 2 < memo->stats.nonBlank) std::swap(payee, memo);
        if (payee) {
            map(*payee, QFXField::payee, Confidence::sure, "Its header names the payee; " + distinctLine(*payee) + ".");
            if (memo) map(*memo, QFXField::memo, Confidence::sure, "Its header names a description; " + distinctLine(*memo) + ".");
            return;
        }
        if (memo) {
            map(*memo, QFXField::payee, Confidence::sure,
                "No column names the payee; its header names the description, which becomes the payee (and the "
                "memo); " + distinctLine(*memo) + ".");
            return;
        }
        if (texts.empty()) {
            add(ChoiceKind::column, "", Confidence::unsure, "No column holds text for the payee.", QFXField::payee);
            return;
        }
        // Reached when no header names a payee or a description. On equal variety the leftmost
        // column is taken, and the choice is sure only if it was the single candidate.
        const ColumnInfo *varied = *std::max_element(texts.begin(), texts.end(),
                                                     [&](const auto *a, const auto *b) { return variety(a) < variety(b); });
        map(*varied, QFXField::payee, texts.size() == 1 ? Confidence::sure : Confidence::unsure,
            "No header names the payee; " + columnName(*varied) + " is the most varied text column (" +
                distinctLine(*varied) + ").");
    }

    // The language most of the matched header words are in ("" without any): a word that is the
    // whole cell counts twice. Words that languages share ("Date", "Debit") count for each.
    std::string headerLanguage() const {
        // Adds up the weights per language and takes the highest. On a tie a language other than
        // English replaces English, since words shared with English give it votes in foreign
        // files: en 3 and fr 3 gives fr. Other ties go to the code that comes first in the
        // alphabet, the order of the map.
        std::map<std::string, int> votes;
        for (const auto &c : columns_)
            for (const auto &[language, weight] : headerLanguages(c.header)) votes[std::string(language)] += weight;
        std::string best;
        int most = 0;
        for (const auto &[language, n] : votes)
            if (n > most || (n == most && language != "en" && best == "en")) {
                best = language;
                most = n;
            }
        return best;
    }

    // ---- currency

    // A currency code the amount's header names ("Betrag (EUR)", "Сума в валюті картки (UAH)").
    std::optional<std::string> amountHeaderCode() const {
        for (const auto &[index, field] : p_.columnMappings) {
            if (field != QFXField::amount && field != QFXField::debit && field != QFXField::credit) continue;
            const std::string &h = columns_[std::size_t(index)].header;
            // Starts at 1 because a bracket or space must stand before the code. In "Betrag (EUR)"
            // the match is at 8, with "(" at 7 and ")" at 11. The test on both sides keeps three
            // letters inside a longer word from being read as a code.
            for (std::size_t i = 1; i + 3 <= h.size(); ++i) {
                const auto word = std::string_view(h).substr(i, 3);
                const bool before = h[i - 1] == '(' || h[i - 1] == ' ' || h[i - 1] == '[';
                const bool after = i + 3 == h.size() || h[i + 3] == ')' || h[i + 3] == ']' || h[i + 3] == ' ';
                if (before && after && base::isIsoCurrencyCode(word)) return std::string(word);
            }
        }
        return std::nullopt;
    }

    void chooseCurrency() {
        // A column of one code before one of several (the operation's own currency beside the
        // account's); several codes with the amount's header naming one: that one, unmapped.
        std::vector<const ColumnInfo *> currencies;
        for (const auto &c : columns_)
            if (!assigned_.count(c.index) && c.stats.nonBlank > 0 && c.stats.isoCodes * 10 >= c.stats.nonBlank * 9)
                currencies.push_back(&c);
        // Moves columns with a single code to the front and keeps sheet order otherwise. If the
        // front column has several codes, no column with just one exists, and the test below
        // relies on that.
        std::stable_sort(currencies.begin(), currencies.end(),
                         [](const ColumnInfo *a, const ColumnInfo *b) { return a->stats.codes.size() == 1 && b->stats.codes.size() != 1; });
        const auto named = amountHeaderCode();
        if (!currencies.empty() && currencies.front()->stats.codes.size() > 1 && named) {
            p_.accountCurrency = *named;
            add(ChoiceKind::currency, *named, Confidence::sure,
                "The amount's header names " + *named + "; " + columnName(*currencies.front()) +
                    " gives each operation's own currency and is left unmapped.");
            return;
        }
        // The body returns on its first pass, so just the front column is handled. With no
        // currency column the loop is skipped and the amounts themselves are searched.
        for (const ColumnInfo *column : currencies) {
            const ColumnInfo &c = *column;
            // codes is not empty here, since at least 90 percent of the filled cells are codes. On
            // equal counts the code first in the alphabet is taken.
            const auto most = std::max_element(c.stats.codes.begin(), c.stats.codes.end(),
                                               [](const auto &a, const auto &b) { return a.second < b.second; });
            p_.accountCurrency = most->first;
            if (c.stats.codes.size() == 1) {
                map(c, QFXField::currency, Confidence::sure, "Every cell of " + columnName(c) + " is " + most->first + ".");
                add(ChoiceKind::currency, most->first, Confidence::sure, "The currency column holds only " + most->first + ".");
            } else {
                std::string list;
                for (const auto &[code, n] : c.stats.codes) list += (list.empty() ? "" : ", ") + code + " " + count(n);
                map(c, QFXField::currency, Confidence::sure, columnName(c) + " holds currency codes (" + list + ").");
                add(ChoiceKind::currency, most->first, Confidence::unsure,
                    "The rows are in " + count(c.stats.codes.size()) + " currencies (" + list + "): " + most->first +
                        " is the most frequent; rows in the others will be errors.");
            }
            return;
        }
        // Currency signs or codes beside the amounts, or in the amount's header ("Betrag (EUR)").
        static const std::pair<const char *, const char *> signs[] = {
            {"$", "USD"}, {"€", "EUR"}, {"£", "GBP"}, {"zł", "PLN"}, {"₽", "RUB"}, {"₴", "UAH"},
            {"Kč", "CZK"}, {"Ft", "HUF"}, {"CHF", "CHF"}, {"руб", "RUB"}, {"грн", "UAH"}};
        // Collects the currencies met in the amount cells and their headers. What decides is how
        // many different ones there are, not how often they occur.
        std::map<std::string, std::size_t> found;
        for (const auto &[index, field] : p_.columnMappings) {
            if (field != QFXField::amount && field != QFXField::debit && field != QFXField::credit) continue;
            const auto &c = columns_[std::size_t(index)];
            for (const auto &d : c.stats.distinct) {
                for (const auto &[sign, code] : signs)
                    if (d.find(sign) != std::string::npos) ++found[code];
                for (std::size_t i = 0; i + 3 <= d.size(); ++i) {
                    const auto word = std::string_view(d).substr(i, 3);
                    // A code must not touch an ASCII letter on either side: "12 EUR" and "EUR12"
                    // give EUR, but the same letters inside a longer word do not.
                    if ((i == 0 || !std::isalpha(static_cast<unsigned char>(d[i - 1]))) &&
                        (i + 3 == d.size() || !std::isalpha(static_cast<unsigned char>(d[i + 3]))) &&
                        base::isIsoCurrencyCode(word))
                        ++found[std::string(word)];
                }
            }
            for (std::size_t i = 0; i + 3 <= c.header.size(); ++i) {
                const auto word = std::string_view(c.header).substr(i, 3);
                if (i > 0 && (c.header[i - 1] == '(' || c.header[i - 1] == ' ' || c.header[i - 1] == '[') &&
                    base::isIsoCurrencyCode(word))
                    found[std::string(word)] += 1000;
            }
        }
        if (found.size() == 1) {
            p_.accountCurrency = found.begin()->first;
            add(ChoiceKind::currency, found.begin()->first, Confidence::sure,
                "The amounts are written with " + found.begin()->first + ".");
            return;
        }
        // With several currencies none is proposed. accountCurrency stays empty, and applyProposal
        // then leaves the profile's own currency in place.
        if (found.size() > 1) {
            add(ChoiceKind::currency, "", Confidence::unsure, "The amounts are written with several currencies.");
            return;
        }
        // Headers in another language than English, and nothing names the currency.
        if (const std::string language = headerLanguage(); !language.empty() && language != "en")
            add(ChoiceKind::currency, "USD", Confidence::unsure,
                "Nothing in the file names the currency, and the headers are not English: the account's currency "
                "stays USD.");
    }

    // ---- formats

    // What every amount and date cell says about the formats, in one pass over the data rows (a
    // million rows are read once, not once per question).
    struct WholeColumns {
        // Tallies from the full data range, not the sample. One amount cell adds to at most one of
        // comma, point and three; one date cell adds to at most one of the five counts after
        // dates. A cell that gives no hint raises only the total, so the totals serve as "of how
        // many" in the reasons.
        std::size_t amounts = 0, comma = 0, point = 0, three = 0;
        std::size_t dates = 0, dayOnly = 0, monthOnly = 0, ambiguous = 0, dotted = 0, yearFirst = 0;
    };

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // A mark followed by one or two digits at the end (currency signs and marks after them
    // skipped) is decimal; one followed by three digits may be either.
    static void amountEvidence(std::string_view cell, WholeColumns &w) {
        // For "1.234,50 €" the end moves back to the last digit, two digits are counted, and the
        // mark before them is the comma, so comma goes up. "1,000" has three digits and adds to
        // three.
        ++w.amounts;
        std::size_t end = cell.size();
        while (end > 0 && !digit(cell[end - 1])) --end;
        std::size_t digits = 0;
        while (digits < end && digit(cell[end - 1 - digits])) ++digits;
        // digits equals end when the cell has no digit or when nothing stands before the last
        // ones, as in "1500". Returning here also keeps the index below from running past the
        // front of the text. Four or more closing digits say nothing about the mark.
        if (digits == end || digits > 3) return;
        const char mark = cell[end - 1 - digits];
        if (mark != ',' && mark != '.') return;
        if (digits == 3) ++w.three;
        else ++(mark == ',' ? w.comma : w.point);
    }

    // The order a numeric date can be read in: two numbers of one or two digits and a year
    // ("25/03/2021" only day first), a year first ("2021-03-25"), or day first by its dots.
    static void dateEvidence(std::string_view cell, WholeColumns &w) {
        // Only digits and separators are looked at, and a cell in another form raises just the
        // total. "25/03/2021" counts as dayOnly, "03/25/2021" as monthOnly, "03.04.2021" as dotted
        // and "03/04/2021" as ambiguous.
        ++w.dates;
        std::size_t i = 0;
        unsigned a = 0, b = 0;
        std::size_t la = 0, lb = 0;
        while (i < cell.size() && digit(cell[i])) a = a * 10 + unsigned(cell[i++] - '0'), ++la;
        if (la == 0 || i == cell.size()) return;
        const char sep = cell[i];
        if (sep != '/' && sep != '.' && sep != '-') return;
        // Three or more leading digits can be neither a day nor a month, so the year comes first.
        // The value of a is not used in this case, so it does not matter if a very long run of
        // digits wraps it around.
        if (la >= 3) {
            ++w.yearFirst;
            return;
        }
        ++i;
        while (i < cell.size() && digit(cell[i]) && lb < 3) b = b * 10 + unsigned(cell[i++] - '0'), ++lb;
        // The second number must have one or two digits and be followed by the same separator, so
        // two numbers without a third part are not counted as a date order.
        if (lb == 0 || lb > 2 || i == cell.size() || cell[i] != sep) return;
        if (a > 12 && a <= 31 && b >= 1 && b <= 12) ++w.dayOnly;
        else if (b > 12 && b <= 31 && a >= 1 && a <= 12) ++w.monthOnly;
        else if (sep == '.') ++w.dotted;
        else ++w.ambiguous;
    }

    void scanWholeColumns() {
        // The balance column is scanned too, since its decimals show the mark just as the amounts
        // do. The list is built once, before the rows, to keep the loop over a large sheet cheap.
        std::vector<std::size_t> amounts;
        for (const auto &[index, field] : p_.columnMappings)
            if (field == QFXField::amount || field == QFXField::debit || field == QFXField::credit || field == QFXField::balance)
                amounts.push_back(std::size_t(index));
        const bool dates = dateColumn_ && !monthNames_;
        const std::size_t dateColumn = dates ? std::size_t(*dateColumn_) : 0;
        for (std::size_t r = dataStart_; r < dataEnd_; ++r) {
            const auto row = rows_[r];
            const std::size_t n = row.size();
            for (const std::size_t c : amounts)
                if (c < n)
                    if (const std::string_view cell = base::trim(row[c]); !cell.empty()) amountEvidence(cell, whole_);
            if (dates && dateColumn < n)
                if (const std::string_view cell = base::trim(row[dateColumn]); !cell.empty()) dateEvidence(cell, whole_);
        }
    }

    void chooseAmountFormat() {
        if (!amountChoice_) return;
        // suggestAmountFormat looks at the first thousand cells.
        std::vector<std::string_view> cells;
        // Collects cells row by row across the mapped money columns. The limit is tested before a
        // row, so the last row may carry the list slightly past 1000.
        for (std::size_t r = dataStart_; r < dataEnd_ && cells.size() < 1000; ++r) {
            const auto row = rows_[r];
            for (const auto &[index, field] : p_.columnMappings) {
                if (field != QFXField::amount && field != QFXField::debit && field != QFXField::credit && field != QFXField::balance)
                    continue;
                const std::string_view cell = base::trim(row.cellOrEmpty(std::size_t(index)));
                if (!cell.empty()) cells.push_back(cell);
            }
        }
        // The suggestion starts from a default format and would drop the words chooseIndicator
        // stored, so both lists are put back afterwards. If nothing is suggested, the format stays
        // as it was.
        const auto kept = p_.amountFormat; // indicator words
        if (const auto suggested = suggestAmountFormat(cells, AmountFormat{})) p_.amountFormat = *suggested;
        p_.amountFormat.debitWords = kept.debitWords;
        p_.amountFormat.creditWords = kept.creditWords;

        const auto &w = whole_;
        const bool commaMark = p_.amountFormat.decimalMark == DecimalMark::comma;
        // Checks the suggestion, made from about the first thousand cells, against the count over
        // the whole range. With a decimal point suggested, 900 cells ending in a point and 3 in a
        // comma give disagree 3, and the choice becomes unsure. A format without a mark is treated
        // as one with a point.
        const std::size_t agree = commaMark ? w.comma : w.point, disagree = commaMark ? w.point : w.comma;
        std::string value = commaMark ? "decimal comma" : "decimal point";
        std::string reason;
        Confidence confidence = Confidence::sure;
        if (agree > 0 && disagree == 0) {
            reason = ofCells(agree, w.amounts) + " amounts end in a " + (commaMark ? "comma" : "point") +
                     " and one or two digits; none in a " + (commaMark ? "point" : "comma") + ".";
        } else if (agree == 0 && disagree == 0) {
            if (w.three > 0 && !p_.amountFormat.decimalMark) {
                reason = "The amounts have no decimals, and " + count(w.three) +
                         " are written like 1,000 or 1.000, which could be thousands or decimals.";
                confidence = Confidence::unsure;
            } else {
                reason = "The amounts are whole numbers.";
            }
            value = "whole numbers";
        } else {
            reason = count(w.comma) + " amounts end in a comma and one or two digits, " + count(w.point) + " in a point.";
            confidence = Confidence::unsure;
        }
        std::string extras;
        if (p_.amountFormat.currencySigns) extras += ", currency signs";
        if (p_.amountFormat.negativeParentheses) extras += ", negatives in parentheses";
        if (p_.amountFormat.negativeTrailingMinus) extras += ", a trailing minus";
        if (p_.amountFormat.debitCreditMarks) extras += ", CR/DR marks";
        // Each extra begins with a comma and a space. Cutting the first character leaves the
        // space, so ", currency signs" becomes "Read with currency signs."
        if (!extras.empty()) reason += " Read with" + extras.substr(1) + ".";
        add(ChoiceKind::amountFormat, value, confidence, reason);
    }

    void chooseDateFormat() {
        if (!dateColumn_ || monthNames_) {
            if (monthNames_)
                add(ChoiceKind::dateFormat, p_.dateFormat.pattern, Confidence::sure,
                    "The dates are written with month names: " + p_.dateFormat.pattern + " (" + p_.dateFormat.locale + ").");
            return;
        }
        // Dates that can be read in one order only settle the question, even if they are few, as
        // long as none contradicts them. When both kinds occur the order stays unset, and the
        // reason tells how many there are of each.
        const auto &w = whole_;
        if (w.dayOnly > 0 && w.monthOnly == 0) {
            p_.dateFormat.order = DateOrder::dayFirst;
            add(ChoiceKind::dateFormat, "dayFirst", Confidence::sure,
                ofCells(w.dayOnly, w.dates) + " dates read only day first (like 25/03/2021), none only month first.");
        } else if (w.monthOnly > 0 && w.dayOnly == 0) {
            p_.dateFormat.order = DateOrder::monthFirst;
            add(ChoiceKind::dateFormat, "monthFirst", Confidence::sure,
                ofCells(w.monthOnly, w.dates) + " dates read only month first (like 03/25/2021), none only day first.");
        } else if (w.monthOnly > 0 && w.dayOnly > 0) {
            add(ChoiceKind::dateFormat, "automatic", Confidence::unsure,
                count(w.dayOnly) + " dates read only day first and " + count(w.monthOnly) + " only month first.");
        } else if (w.ambiguous > 0) {
            // Outside English, numeric dates are written day first: the headers' language is the hint.
            const std::string language = headerLanguage();
            // With German headers, 03/04/2021 is therefore read as 3 April. The language is only a
            // hint, so the choice stays unsure.
            if (!language.empty() && language != "en") {
                p_.dateFormat.order = DateOrder::dayFirst;
                add(ChoiceKind::dateFormat, "dayFirst", Confidence::unsure,
                    "None of the " + count(w.dates) + " dates tells the day from the month (no number above 12); "
                    "the headers are in " + language + ", where dates are written day first: read day first.");
            } else {
                add(ChoiceKind::dateFormat, "monthFirst", Confidence::unsure,
                    "None of the " + count(w.dates) + " dates tells the day from the month (no number above 12): "
                    "read month first.");
            }
        } else {
            add(ChoiceKind::dateFormat, "automatic", Confidence::sure,
                w.dotted > 0      ? "The dates are written day first with dots (25.03.2021)."
                : w.yearFirst > 0 ? "The dates are written year first (2021-03-25)."
                                  : "The dates read without doubt.");
        }
    }

    // ---- sign

    // Positive and negative amounts of the sample as the amount choice reads them.
    std::pair<std::size_t, std::size_t> amountSigns() const {
        // Zero amounts count on neither side, so the two numbers may add up to less than the
        // amounts read.
        std::size_t positive = 0, negative = 0;
        for (std::size_t i = 0; i < sample_.rows.size(); ++i)
            if (const auto a = amountAt(i, *amountChoice_)) {
                if (a->sign() > 0) ++positive;
                else if (a->sign() < 0) ++negative;
            }
        return {positive, negative};
    }

    void chooseSign() {
        if (!amountChoice_) return;
        if (balanceFollows_) {
            // The balance decides before the indicator or the debit and credit columns are
            // considered. A balance going from 100 to 70 beside an amount of 30 counts as negated,
            // and when such rows outnumber the plain ones the signs are turned. On a tie they stay
            // as written.
            p_.amountFormat.flipSign = balanceFit_.negated > balanceFit_.plain;
            if (balanceFit_.before) {
                add(ChoiceKind::sign, p_.amountFormat.flipSign ? "flipped" : "as written", Confidence::sure,
                    inQuotes(balanceName_) + " is the balance before each row, and it moves with the amounts " +
                        (p_.amountFormat.flipSign ? "negated" : "as written") + " on " +
                        ofCells(balanceFit_.best(), balanceFit_.compared) + " rows; it is left unmapped.");
                return;
            }
            if (p_.amountFormat.flipSign) {
                add(ChoiceKind::sign, "flipped", Confidence::sure,
                    "The balance falls where the amounts are positive: the amounts are negated (charges listed as "
                    "positive).");
                return;
            }
            // A card's balance of what is owed also rises with its charges: mostly positive
            // amounts that the balance follows may be either.
            const auto [positive, negative] = amountSigns();
            if (positive > negative)
                add(ChoiceKind::sign, "as written", Confidence::unsure,
                    "The balance moves with the amounts as written, but " + ofCells(positive, positive + negative) +
                        " amounts are positive: if this is a card whose balance is what is owed, the amounts are "
                        "charges and must be negated (flip-sign).");
            else
                add(ChoiceKind::sign, "as written", Confidence::sure,
                    "The balance moves with the amounts as written, and most of them are money out with a minus.");
            return;
        }
        if (indicator_ || amountChoice_->debit) {
            add(ChoiceKind::sign, "as written", Confidence::sure,
                indicator_ ? "The indicator column gives the sign." : "Money out and money in have columns of their own.");
            return;
        }
        // amount can be read without a test here, because the choice holds either an amount or a
        // debit and credit pair, and the pair has returned above.
        const auto &c = columns_[std::size_t(*amountChoice_->amount)];
        if (c.stats.negatives > 0)
            add(ChoiceKind::sign, "as written", Confidence::sure,
                ofCells(c.stats.negatives, c.stats.numbers) + " amounts are negative: money out carries a minus.");
        else
            add(ChoiceKind::sign, "as written", Confidence::unsure,
                "Every amount is positive and no balance tells their direction: a card export may list charges as "
                "positive.");
    }

    // Must stay declared before dates_, whose initialiser reads the year through it; members are
    // initialised in the order they are declared.
    const ProposalInput &input_;
    import::RowRange rows_;
    Classifier classify_;
    Proposal p_;
    bool dataFound_ = false;
    // Half-open range of sheet rows, with dataEnd_ not included. Totals cut from the end lie
    // outside it, so they reach neither the sample nor the scan for formats.
    std::size_t dataStart_ = 0, dataEnd_ = 0;
    Sample sample_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<std::optional<base::Decimal>>> numbers_; // per column, per sample row
    // Columns no later step may use. It holds more than the mapped ones: spare date columns and a
    // balance standing before its row are in it without a mapping.
    std::set<int> assigned_;
    std::optional<int> dateColumn_;
    bool monthNames_ = false;
    // Empty when no amount column was found. The format and sign steps test it first and return.
    std::optional<AmountChoice> amountChoice_;
    // Set for a balance found by name alone as well, so its counts may be read as evidence only
    // when balanceFollows_ is true.
    BalanceFit balanceFit_;
    bool balanceFollows_ = false;
    std::optional<bool> newestFirst_;
    std::string balanceName_; // a balance before each row, left unmapped
    DateParser dates_{input_.currentYear};
    bool indicator_ = false;
    WholeColumns whole_;
};

} // namespace

// A new Proposer for each call, so calls share nothing but the constant tables built on first use.
// The input needs to live only until the call returns as far as the Proposer is concerned.
Proposal proposeMapping(const ProposalInput &input) { return Proposer(input).run(); }

} // namespace tv::mapping
