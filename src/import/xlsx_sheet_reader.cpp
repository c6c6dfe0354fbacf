#include "import/xlsx_sheet_reader.h"

#include "import/xlsx_segments.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace tv::import::xlsx {

namespace {

constexpr std::uint64_t kBytesPerCell = sizeof(std::uint32_t);
constexpr std::uint64_t kBytesPerRow = sizeof(std::uint64_t) + sizeof(std::size_t);
// Reservation taken from the worksheet's own <dimension> claim, which nobody checks: capped.
constexpr std::uint64_t kMaxReservedCells = std::uint64_t{1} << 23;

enum class CellType { plain, shared, inlineString };

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A decimal number of at most `maxDigits` digits and nothing else.
std::optional<std::uint64_t> parseDecimal(std::string_view s, std::size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

struct CellReference {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
};

struct RowCell {
    std::uint32_t column : 31; // at most XFD
    std::uint32_t dateSerial : 1;
    std::uint32_t end; // in the row's text
};

template <class F> void forEachCell(std::string_view text, std::span<const RowCell> cells, F &&f) {
    std::uint32_t begin = 0;
    for (const RowCell &c : cells) {
        f(c, text.substr(begin, c.end - begin));
        begin = c.end;
    }
}

// Places finished rows by number: absent rows become rows with no cells, columns before and
// between cells empty texts; a row number seen before, or going backwards, is kept aside and laid
// over the grid at the end.
class GridAssembler {
public:
    explicit GridAssembler(DateSystem dateSystem) : dateSystem_(dateSystem) {}
    void reserve(std::size_t rows, std::size_t cells) { builder_.reserve(rows, cells); }
    std::uint64_t gapRowsBefore(std::uint64_t row) const {
        return row > emittedRows_ ? row - 1 - emittedRows_ : 0;
    }

    // A row the workbook hides (hidden="1"): noted by its number, for the reading notes.
    void noteHidden(std::uint64_t rowNumber) {
        if (hiddenRows_.empty() || hiddenRows_.back() != rowNumber - 1) hiddenRows_.push_back(rowNumber - 1);
    }

    // `cells` ordered by column, one per column.
    void place(std::uint64_t rowNumber, std::string_view text, std::span<const RowCell> cells) {
        const std::uint64_t width = cells.empty() ? 0 : cells.back().column;
        if (rowNumber <= emittedRows_) {
            LateRow row{std::vector<std::string>(width), std::vector<bool>(width)};
            forEachCell(text, cells, [&](const RowCell &c, std::string_view t) {
                row.cells[c.column - 1] = t;
                row.dateSerials[c.column - 1] = c.dateSerial != 0;
            });
            spilled_[static_cast<std::uint32_t>(rowNumber)] = std::move(row);
            return;
        }
        for (std::uint64_t i = gapRowsBefore(rowNumber); i > 0; --i) builder_.endRow();
        std::uint32_t next = 1;
        forEachCell(text, cells, [&](const RowCell &c, std::string_view t) {
            for (; next < c.column; ++next) builder_.endCell();
            builder_.appendCell(t);
            if (c.dateSerial) builder_.markDateSerial(dateSystem_);
            ++next;
        });
        builder_.endRow();
        emittedRows_ = rowNumber;
    }

    SheetGrid finish(std::string sheetName) && {
        SheetGrid grid = std::move(builder_).finish(std::move(sheetName));
        if (spilled_.empty()) {
            grid.readingNotes().hiddenRows = std::move(hiddenRows_);
            return grid;
        }
        // Rows that came out of order: lay the streamed grid and the late rows over each other.
        const std::size_t height = std::max<std::size_t>(grid.rowCount(), spilled_.rbegin()->first);
        SheetGridBuilder merged;
        merged.reserve(height, grid.cellCount());
        for (std::size_t r = 1; r <= height; ++r) {
            if (const auto late = spilled_.find(static_cast<std::uint32_t>(r)); late != spilled_.end()) {
                for (std::size_t i = 0; i < late->second.cells.size(); ++i) {
                    merged.appendCell(late->second.cells[i]);
                    if (late->second.dateSerials[i]) merged.markDateSerial(dateSystem_);
                }
            } else if (r <= grid.rowCount()) {
                const RowView row = grid.row(r - 1);
                for (std::size_t i = 0; i < row.size(); ++i) {
                    merged.appendCell(row[i]);
                    if (row.dateSerial(i)) merged.markDateSerial(dateSystem_);
                }
            }
            merged.endRow();
        }
        SheetGrid out = std::move(merged).finish(grid.sheetName());
        std::sort(hiddenRows_.begin(), hiddenRows_.end());
        hiddenRows_.erase(std::unique(hiddenRows_.begin(), hiddenRows_.end()), hiddenRows_.end());
        out.readingNotes().hiddenRows = std::move(hiddenRows_);
        return out;
    }

private:
    struct LateRow {
        std::vector<std::string> cells;
        std::vector<bool> dateSerials;
    };
    SheetGridBuilder builder_;
    std::map<std::uint32_t, LateRow> spilled_;
    std::vector<std::size_t> hiddenRows_;
    std::uint64_t emittedRows_ = 0;
    DateSystem dateSystem_;
};

// The grid budget as a reader draws on it: the workbook's own when reading in order, or a pool
// that the segments of one worksheet read on several threads draw on together.
class BudgetDraw {
public:
    explicit BudgetDraw(GridBudget &budget) : plain_(&budget), limit_(budget.limit()) {}
    BudgetDraw(std::atomic<std::uint64_t> &pool, std::uint64_t limit) : shared_(&pool), limit_(limit) {}
    bool take(std::uint64_t bytes) {
        if (plain_ != nullptr) return plain_->take(bytes);
        std::uint64_t left = shared_->load(std::memory_order_relaxed);
        do {
            if (bytes > left) return false;
        } while (!shared_->compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
        return true;
    }
    std::uint64_t limit() const { return limit_; }

private:
    GridBudget *plain_ = nullptr;
    std::atomic<std::uint64_t> *shared_ = nullptr;
    std::uint64_t limit_;
};

// The rows one segment parsed, numbers not yet resolved: a row without a number follows the
// previous row, which may lie in an earlier segment.
struct SegmentRows {
    struct Row {
        std::uint64_t number; // 0 and `follows`: the previous row's number + 1
        bool follows;
        bool hidden;
        std::uint64_t textEnd;  // in text
        std::size_t cellsEnd;   // in cells
    };
    std::string text;
    std::vector<RowCell> cells;
    std::vector<Row> rows;
};

struct WorksheetPayload {
    SegmentRows rows;
    std::uint64_t reservedRows = 0; // from the <dimension> the first segment holds
    std::uint64_t reservedCells = 0;
};

class WorksheetReader : public XmlReader, public SegmentWatch {
public:
    // With an assembler, rows go straight into it (the ordered reading). Without, rows are kept
    // in segmentRows() for a later merge in order (one segment of a worksheet).
    WorksheetReader(const SharedStrings *sharedStrings, const DateStyles &styles, BudgetDraw budget,
                    GridAssembler *assembler)
        : sharedStrings_(sharedStrings), styles_(styles.any ? &styles : nullptr), budget_(budget),
          assembler_(assembler) {
        bindHandlers<WorksheetReader>();
    }

    // The elements open here, written as a segment's opening.
    std::string opening() const { return "<" + rootName_ + "><" + sheetDataName_ + ">"; }
    SegmentRows &segmentRows() { return rows_; }
    // Room for the rows of a segment of this many bytes of XML, as bank statements fill it.
    void reserveRows(std::size_t xmlBytes) {
        rows_.text.reserve(xmlBytes / 2);
        rows_.cells.reserve(xmlBytes / 48);
        rows_.rows.reserve(xmlBytes / 256);
    }
    std::uint64_t reservedRows() const { return reservedRows_; }
    std::uint64_t reservedCells() const { return reservedCells_; }

    void onStart(const char *name, const char **atts) {
        if (watching() && stopsHere(parser(), [&] {
                return sheetDataDepth_ != 0 && depth_ == sheetDataDepth_ && localName(name) == "row";
            }))
            return;
        ++depth_;
        if (sheetDataDepth_ == 0) {
            if (depth_ == 1) {
                rootName_ = name;
            } else if (depth_ == 2) {
                const std::string_view local = localName(name);
                if (local == "sheetData") {
                    sheetDataDepth_ = depth_;
                    sheetDataName_ = name;
                } else if (local == "dimension") {
                    reserveFor(plainAttribute(atts, "ref"));
                }
            }
            return;
        }
        const int level = depth_ - sheetDataDepth_;
        if (level == 1) {
            if (localName(name) == "row") startRow(atts);
        } else if (level == 2) {
            if (inRow_ && localName(name) == "c") startCell(atts);
        } else if (level == 3) {
            if (!inCell_) return;
            const std::string_view local = localName(name);
            if (local == "v") {
                inValue_ = true;
            } else if (local == "is") {
                inInline_ = hasInline_ = true;
                inline_.clear();
                collector_.begin(atts, false, inline_);
            }
        } else if (inInline_) {
            collector_.start(localName(name), atts, level - 3, inline_);
        }
    }

    void onEnd() {
        if (watching() && stopsHere(parser(), [] { return false; })) return;
        const int level = sheetDataDepth_ == 0 ? -1 : depth_ - sheetDataDepth_;
        --depth_;
        if (level < 0) return;
        if (level == 0) {
            sheetDataDepth_ = 0;
        } else if (level == 1) {
            if (inRow_) endRow();
        } else if (level == 2) {
            if (inCell_) endCell();
        } else if (level == 3) {
            if (inInline_) collector_.finish(inline_);
            inValue_ = inInline_ = false;
        } else if (inInline_) {
            collector_.end(level - 3, inline_);
        }
    }

    void onText(const char *s, int len) {
        if (watching() && stopsHere(parser(), [] { return false; })) return;
        if (inValue_) {
            value_.append(s, static_cast<std::size_t>(len));
            if (value_.size() > budget_.limit()) fail(tooLarge());
        } else if (inInline_) {
            collector_.text(s, len, inline_);
            if (inline_.size() > budget_.limit()) fail(tooLarge());
        }
    }

private:
    std::string tooLarge() const {
        const std::uint64_t limit = budget_.limit();
        return "its cells would take more than " +
               (limit >= (1 << 20) ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes") +
               " of memory";
    }

    std::optional<CellReference> parseReference(std::string_view ref) {
        std::size_t letters = 0;
        while (letters < ref.size() && isLetter(ref[letters])) ++letters;
        const auto row = parseDecimal(ref.substr(letters), 9);
        if (letters == 0 || !row || *row == 0) {
            fail("\"" + std::string(ref) + "\" is not a cell reference");
            return std::nullopt;
        }
        const std::uint32_t column = columnNumber(ref.substr(0, letters));
        if (column == 0) {
            fail("the cell " + std::string(ref) + " lies beyond the last column, XFD");
            return std::nullopt;
        }
        if (*row > kMaxRows) {
            fail("the cell " + std::string(ref) + " lies beyond the last row, " + std::to_string(kMaxRows));
            return std::nullopt;
        }
        return CellReference{column, static_cast<std::uint32_t>(*row)};
    }

    void reserveFor(const char *ref) {
        if (ref == nullptr) return;
        std::string_view last(ref);
        if (const auto colon = last.find(':'); colon != std::string_view::npos) last = last.substr(colon + 1);
        std::size_t letters = 0;
        while (letters < last.size() && isLetter(last[letters])) ++letters;
        const std::uint32_t columns = columnNumber(last.substr(0, letters));
        const auto rows = parseDecimal(last.substr(letters), 7);
        if (columns == 0 || !rows || *rows > kMaxRows) return;
        reservedRows_ = *rows;
        reservedCells_ = std::min<std::uint64_t>(*rows * columns, kMaxReservedCells);
        if (assembler_ != nullptr) assembler_->reserve(reservedRows_, reservedCells_);
    }

    void startRow(const char **atts) {
        inRow_ = true;
        rowText_.clear();
        rowCells_.clear();
        rowSorted_ = true;
        lastColumn_ = 0;
        rowFollows_ = false;
        const char *hidden = plainAttribute(atts, "hidden");
        rowHidden_ = hidden != nullptr && (std::string_view(hidden) == "1" || std::string_view(hidden) == "true");
        const char *r = plainAttribute(atts, "r");
        if (r == nullptr) {
            // Some writers leave the number out: the row follows the previous one. A segment
            // learns that number only when the segments before it are merged.
            if (assembler_ == nullptr) {
                rowFollows_ = true;
                rowNumber_ = 0;
                return;
            }
            rowNumber_ = previousRow_ + 1;
        } else {
            const auto n = parseDecimal(r, 9);
            if (!n) return fail("the row number \"" + std::string(r) + "\" is not a number");
            rowNumber_ = *n;
        }
        if (rowNumber_ > kMaxRows)
            return fail("the row " + std::to_string(rowNumber_) + " lies beyond the last row, " +
                        std::to_string(kMaxRows));
        previousRow_ = rowNumber_;
    }

    void startCell(const char **atts) {
        const char *r = nullptr;
        const char *t = nullptr;
        const char *s = nullptr;
        for (const char **a = atts; *a != nullptr; a += 2) {
            if (a[0][0] == 'r' && a[0][1] == '\0') r = a[1];
            else if (a[0][0] == 't' && a[0][1] == '\0') t = a[1];
            else if (a[0][0] == 's' && a[0][1] == '\0') s = a[1];
        }
        if (r == nullptr) {
            // Cells without a reference follow the previous cell of their row.
            if (lastColumn_ >= kMaxColumns)
                return fail("a cell of row " + std::to_string(rowNumber_) +
                            " lies beyond the last column, XFD");
            column_ = lastColumn_ + 1;
        } else {
            const auto ref = parseReference(r);
            if (!ref) return;
            column_ = ref->column;
        }
        if (column_ <= lastColumn_) rowSorted_ = false;
        lastColumn_ = column_;
        type_ = CellType::plain;
        if (t != nullptr) {
            if (t[0] == 's' && t[1] == '\0') type_ = CellType::shared;
            else if (std::strcmp(t, "inlineStr") == 0) type_ = CellType::inlineString;
        }
        // A number (no type, or "n") in a cell whose format shows a date holds a date serial. A
        // cell without an `s` has format 0.
        dateSerial_ = false;
        if (styles_ != nullptr && (t == nullptr || (t[0] == 'n' && t[1] == '\0'))) {
            const auto format = s == nullptr ? std::optional<std::uint64_t>(0) : parseDecimal(s, 9);
            dateSerial_ = format && styles_->isDate(*format);
        }
        inCell_ = true;
        hasInline_ = false;
        value_.clear();
    }

    void endCell() {
        inCell_ = false;
        std::string_view text = value_;
        if (type_ == CellType::shared) {
            // An index that is no integer or has no entry keeps the stored text.
            if (sharedStrings_ != nullptr)
                if (const auto i = parseDecimal(value_, 18); i && *i < sharedStrings_->size())
                    text = (*sharedStrings_)[*i];
        } else if (type_ == CellType::inlineString && hasInline_) {
            text = inline_;
        }
        rowText_.append(text);
        rowCells_.push_back(
            {column_, dateSerial_ && !text.empty(), static_cast<std::uint32_t>(rowText_.size())});
        if (rowText_.size() > budget_.limit()) fail(tooLarge());
    }

    void endRow() {
        inRow_ = false;
        if (rowNumber_ == 0 && !rowFollows_) {
            // Row 0 does not exist; its cells go nowhere, but a row after it without a number is row 1.
            if (assembler_ == nullptr)
                rows_.rows.push_back({0, false, false, rows_.text.size(), rows_.cells.size()});
            return;
        }
        if (!rowSorted_) sortRow();
        const std::uint64_t width = rowCells_.empty() ? 0 : rowCells_.back().column;
        if (assembler_ == nullptr) {
            // The rows missing before this one are counted when the segments are merged.
            if (!budget_.take(rowText_.size() + width * kBytesPerCell + kBytesPerRow)) return fail(tooLarge());
            rows_.text.append(rowText_);
            rows_.cells.insert(rows_.cells.end(), rowCells_.begin(), rowCells_.end());
            rows_.rows.push_back({rowNumber_, rowFollows_, rowHidden_, rows_.text.size(), rows_.cells.size()});
            return;
        }
        if (rowHidden_) assembler_->noteHidden(rowNumber_);
        const std::uint64_t gapRows = assembler_->gapRowsBefore(rowNumber_);
        if (!budget_.take(rowText_.size() + width * kBytesPerCell + (gapRows + 1) * kBytesPerRow))
            return fail(tooLarge());
        assembler_->place(rowNumber_, rowText_, rowCells_);
    }

    // Cells out of column order: order them by column, a later cell replacing an earlier one in
    // the same column.
    void sortRow() {
        std::vector<std::pair<RowCell, std::string_view>> cells;
        forEachCell(rowText_, rowCells_,
                    [&](const RowCell &c, std::string_view text) { cells.emplace_back(c, text); });
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto &a, const auto &b) { return a.first.column < b.first.column; });
        std::string text;
        std::vector<RowCell> ordered;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i + 1 < cells.size() && cells[i + 1].first.column == cells[i].first.column) continue;
            text.append(cells[i].second);
            ordered.push_back(
                {cells[i].first.column, cells[i].first.dateSerial, static_cast<std::uint32_t>(text.size())});
        }
        rowText_ = std::move(text);
        rowCells_ = std::move(ordered);
    }

    const SharedStrings *sharedStrings_;
    const DateStyles *styles_; // null when no format shows a date
    BudgetDraw budget_;
    GridAssembler *assembler_;
    SegmentRows rows_;
    RichTextCollector collector_;

    int depth_ = 0;
    int sheetDataDepth_ = 0;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    bool hasInline_ = false;
    bool rowSorted_ = true;
    bool rowFollows_ = false;
    bool rowHidden_ = false;
    bool dateSerial_ = false;

    std::string rootName_;
    std::string sheetDataName_;
    std::uint64_t reservedRows_ = 0;
    std::uint64_t reservedCells_ = 0;

    std::uint64_t rowNumber_ = 0;
    std::uint64_t previousRow_ = 0;
    std::uint32_t column_ = 0;
    std::uint32_t lastColumn_ = 0;
    CellType type_ = CellType::plain;

    std::string value_;
    std::string inline_;
    std::string rowText_;
    std::vector<RowCell> rowCells_;
};

// A worksheet read in segments: each segment's rows are kept with their numbers unresolved and
// merged in order into the grid, where rows without a number get theirs, the row limit is checked
// again and the rows missing in between are charged to the budget.
class WorksheetSegments {
public:
    using Payload = WorksheetPayload;
    static constexpr std::string_view kRecord = "row";

    WorksheetSegments(const SharedStrings *sharedStrings, const DateStyles &styles, const GridBudget &budget)
        : sharedStrings_(sharedStrings), styles_(styles), pool_(budget.remaining()), limit_(budget.limit()),
          assembler_(styles.system) {}

    static std::string opening(std::string_view prefix) {
        return "<" + std::string(prefix) + "worksheet><" + std::string(prefix) + "sheetData>";
    }

    void parse(Segment<Payload> &segment) const {
        WorksheetReader reader(sharedStrings_, styles_, BudgetDraw(pool_, limit_), nullptr);
        reader.reserveRows(segment.text.size());
        segment.ok = parseSegmentText(reader, segment);
        segment.openingAtEnd = reader.opening();
        segment.payload.reservedRows = reader.reservedRows();
        segment.payload.reservedCells = reader.reservedCells();
        segment.payload.rows = std::move(reader.segmentRows());
    }

    bool merge(Segment<Payload> &segment) {
        const WorksheetPayload &payload = segment.payload;
        if (segment.index == 0 && payload.reservedRows > 0)
            assembler_.reserve(payload.reservedRows, payload.reservedCells);
        BudgetDraw draw(pool_, limit_);
        std::uint64_t textBegin = 0;
        std::size_t cellsBegin = 0;
        const std::string_view text = payload.rows.text;
        const std::span<const RowCell> cells = payload.rows.cells;
        for (const auto &row : payload.rows.rows) {
            const std::uint64_t number = row.follows ? previousRow_ + 1 : row.number;
            if (number > kMaxRows) return false;
            previousRow_ = number;
            if (number != 0) {
                if (row.hidden) assembler_.noteHidden(number);
                if (!draw.take(assembler_.gapRowsBefore(number) * kBytesPerRow)) return false;
                assembler_.place(number, text.substr(textBegin, row.textEnd - textBegin),
                                 cells.subspan(cellsBegin, row.cellsEnd - cellsBegin));
            }
            textBegin = row.textEnd;
            cellsBegin = row.cellsEnd;
        }
        segment.payload = {};
        return true;
    }

    // After the last merge: the budget is charged what the ordered reading would have charged.
    SheetGrid finish(GridBudget &budget, std::string sheetName) {
        budget.take(budget.remaining() - pool_.load());
        return std::move(assembler_).finish(std::move(sheetName));
    }

private:
    const SharedStrings *sharedStrings_;
    const DateStyles &styles_;
    // The budget left, drawn on by the helpers as they keep rows and by the merge for missing rows.
    mutable std::atomic<std::uint64_t> pool_;
    std::uint64_t limit_;
    GridAssembler assembler_;
    std::uint64_t previousRow_ = 0;
};

} // namespace

std::uint32_t columnNumber(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return 0;
    std::uint32_t n = 0;
    for (const char c : letters) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') return 0;
        n = n * 26 + static_cast<std::uint32_t>(upper - 'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

Result<SheetGrid, PartError> readWorksheet(Package &package, const SheetEntry &sheet,
                                           const SharedStrings *sharedStrings, const DateStyles &styles,
                                           GridBudget &budget, const ReadThreads &threads) {
    if (threads.wants(package, sheet.part)) {
        const std::uint64_t inflatedBefore = package.inflatedTotal();
        try {
            WorksheetSegments segments(sharedStrings, styles, budget);
            if (readInSegments(package, sheet.part, PartRole::worksheet, threads, segments))
                return segments.finish(budget, sheet.name);
        } catch (const std::system_error &) {
            // No helper thread to be had: read in order.
        }
        package.rewindInflatedTotal(inflatedBefore);
    }
    GridAssembler assembler(styles.system);
    WorksheetReader reader(sharedStrings, styles, BudgetDraw(budget), &assembler);
    if (auto r = package.parse(sheet.part, PartRole::worksheet, reader); !r)
        return unexpected(std::move(r.error()));
    return std::move(assembler).finish(sheet.name);
}

} // namespace tv::import::xlsx
