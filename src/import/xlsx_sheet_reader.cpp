#include "import/xlsx_sheet_reader.h"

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
    std::uint32_t column;
    std::uint32_t end; // in the row's text
};

template <class F> void forEachCell(std::string_view text, std::span<const RowCell> cells, F &&f) {
    std::uint32_t begin = 0;
    for (const RowCell &c : cells) {
        f(c.column, text.substr(begin, c.end - begin));
        begin = c.end;
    }
}

// Places finished rows by number: absent rows become rows with no cells, columns before and
// between cells empty texts; a row number seen before, or going backwards, is kept aside and laid
// over the grid at the end.
class GridAssembler {
public:
    void reserve(std::size_t rows, std::size_t cells) { builder_.reserve(rows, cells); }
    std::uint64_t gapRowsBefore(std::uint64_t row) const {
        return row > emittedRows_ ? row - 1 - emittedRows_ : 0;
    }

    // `cells` ordered by column, one per column.
    void place(std::uint64_t rowNumber, std::string_view text, std::span<const RowCell> cells) {
        const std::uint64_t width = cells.empty() ? 0 : cells.back().column;
        if (rowNumber <= emittedRows_) {
            std::vector<std::string> row(width);
            forEachCell(text, cells, [&](std::uint32_t column, std::string_view t) { row[column - 1] = t; });
            spilled_[static_cast<std::uint32_t>(rowNumber)] = std::move(row);
            return;
        }
        for (std::uint64_t i = gapRowsBefore(rowNumber); i > 0; --i) builder_.endRow();
        std::uint32_t next = 1;
        forEachCell(text, cells, [&](std::uint32_t column, std::string_view t) {
            for (; next < column; ++next) builder_.endCell();
            builder_.appendCell(t);
            ++next;
        });
        builder_.endRow();
        emittedRows_ = rowNumber;
    }

    SheetGrid finish(std::string sheetName) && {
        SheetGrid grid = std::move(builder_).finish(std::move(sheetName));
        if (spilled_.empty()) return grid;
        // Rows that came out of order: lay the streamed grid and the late rows over each other.
        const std::size_t height = std::max<std::size_t>(grid.rowCount(), spilled_.rbegin()->first);
        SheetGridBuilder merged;
        merged.reserve(height, grid.cellCount());
        for (std::size_t r = 1; r <= height; ++r) {
            if (const auto late = spilled_.find(static_cast<std::uint32_t>(r)); late != spilled_.end()) {
                for (const auto &cell : late->second) merged.appendCell(cell);
            } else if (r <= grid.rowCount()) {
                for (const auto cell : grid.row(r - 1)) merged.appendCell(cell);
            }
            merged.endRow();
        }
        return std::move(merged).finish(grid.sheetName());
    }

private:
    SheetGridBuilder builder_;
    std::map<std::uint32_t, std::vector<std::string>> spilled_;
    std::uint64_t emittedRows_ = 0;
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
        std::uint64_t textEnd;  // in text
        std::size_t cellsEnd;   // in cells
    };
    std::string text;
    std::vector<RowCell> cells;
    std::vector<Row> rows;
};

class WorksheetReader : public XmlReader {
public:
    // With an assembler, rows go straight into it (the ordered reading). Without, rows are kept
    // in segmentRows() for a later merge in order (one segment of a worksheet).
    WorksheetReader(const SharedStrings *sharedStrings, BudgetDraw budget, GridAssembler *assembler)
        : sharedStrings_(sharedStrings), budget_(budget), assembler_(assembler) {
        bindHandlers<WorksheetReader>();
    }

    // Segments: the next event at or past this byte of the input ends the parse; whether it is a
    // row start tag directly inside sheetData exactly there is the verdict on the next segment.
    void watchFrom(std::uint64_t offset) {
        watch_ = offset;
        watching_ = true;
    }
    bool watchReached() const { return reached_; }
    bool rowStartsAtWatch() const { return rowAtWatch_; }
    // Element names open at the end: the root and the sheetData element.
    const std::string &rootName() const { return rootName_; }
    const std::string &sheetDataName() const { return sheetDataName_; }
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
        if (watching_ && pastWatch()) {
            rowAtWatch_ = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser())) == watch_ &&
                          sheetDataDepth_ != 0 && depth_ == sheetDataDepth_ && localName(name) == "row";
            return stopAtWatch();
        }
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
        if (watching_ && pastWatch()) return stopAtWatch();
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
        if (watching_ && pastWatch()) return stopAtWatch();
        if (inValue_) {
            value_.append(s, static_cast<std::size_t>(len));
            if (value_.size() > budget_.limit()) fail(tooLarge());
        } else if (inInline_) {
            collector_.text(s, len, inline_);
            if (inline_.size() > budget_.limit()) fail(tooLarge());
        }
    }

private:
    bool pastWatch() const {
        return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser())) >= watch_;
    }
    void stopAtWatch() {
        watching_ = false;
        reached_ = true;
        XML_StopParser(parser(), XML_FALSE);
    }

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
        for (const char **a = atts; *a != nullptr; a += 2) {
            if (a[0][0] == 'r' && a[0][1] == '\0') r = a[1];
            else if (a[0][0] == 't' && a[0][1] == '\0') t = a[1];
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
        rowCells_.push_back({column_, static_cast<std::uint32_t>(rowText_.size())});
        if (rowText_.size() > budget_.limit()) fail(tooLarge());
    }

    void endRow() {
        inRow_ = false;
        if (rowNumber_ == 0 && !rowFollows_) {
            // Row 0 does not exist; its cells go nowhere, but a row after it without a number is row 1.
            if (assembler_ == nullptr)
                rows_.rows.push_back({0, false, rows_.text.size(), rows_.cells.size()});
            return;
        }
        if (!rowSorted_) sortRow();
        const std::uint64_t width = rowCells_.empty() ? 0 : rowCells_.back().column;
        if (assembler_ == nullptr) {
            // The rows missing before this one are counted when the segments are merged.
            if (!budget_.take(rowText_.size() + width * kBytesPerCell + kBytesPerRow)) return fail(tooLarge());
            rows_.text.append(rowText_);
            rows_.cells.insert(rows_.cells.end(), rowCells_.begin(), rowCells_.end());
            rows_.rows.push_back({rowNumber_, rowFollows_, rows_.text.size(), rows_.cells.size()});
            return;
        }
        const std::uint64_t gapRows = assembler_->gapRowsBefore(rowNumber_);
        if (!budget_.take(rowText_.size() + width * kBytesPerCell + (gapRows + 1) * kBytesPerRow))
            return fail(tooLarge());
        assembler_->place(rowNumber_, rowText_, rowCells_);
    }

    // Cells out of column order: order them by column, a later cell replacing an earlier one in
    // the same column.
    void sortRow() {
        std::vector<std::pair<std::uint32_t, std::string_view>> cells;
        forEachCell(rowText_, rowCells_,
                    [&](std::uint32_t column, std::string_view text) { cells.emplace_back(column, text); });
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        std::string text;
        std::vector<RowCell> ordered;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i + 1 < cells.size() && cells[i + 1].first == cells[i].first) continue;
            text.append(cells[i].second);
            ordered.push_back({cells[i].first, static_cast<std::uint32_t>(text.size())});
        }
        rowText_ = std::move(text);
        rowCells_ = std::move(ordered);
    }

    const SharedStrings *sharedStrings_;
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

    bool watching_ = false;
    bool reached_ = false;
    bool rowAtWatch_ = false;
    std::uint64_t watch_ = 0;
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

// ---- Reading one worksheet in segments on helper threads ----

struct Segment {
    std::size_t index = 0;
    std::string text;
    std::string head; // the first bytes after the segment; empty for the last one
    bool last = false;
    // Segments after the first are parsed inside these elements, named as the row tag that
    // starts them suggests; the merge checks them against what the parser before really had open.
    std::string rootGuess;
    std::string sheetDataGuess;

    // Set by the worker.
    bool parsed = false;
    bool ok = false;
    bool endsBeforeRow = false;
    std::string rootAtEnd;
    std::string sheetDataAtEnd;
    std::uint64_t reservedRows = 0;
    std::uint64_t reservedCells = 0;
    SegmentRows rows;
};

void parseSegment(Segment &segment, const SharedStrings *sharedStrings,
                  std::atomic<std::uint64_t> &pool, std::uint64_t limit) {
    WorksheetReader reader(sharedStrings, BudgetDraw(pool, limit), nullptr);
    reader.reserveRows(segment.text.size());
    const XML_Parser parser = reader.parser();
    std::uint64_t fed = 0;
    // In pieces: expat copies what it is given into its own buffer, which stays small and warm.
    const auto feed = [&](std::string_view bytes, bool final) {
        constexpr std::size_t kPiece = std::size_t{1} << 17;
        do {
            const std::string_view piece = bytes.substr(0, kPiece);
            bytes.remove_prefix(piece.size());
            fed += piece.size();
            const bool end = final && bytes.empty();
            if (XML_Parse(parser, piece.data(), static_cast<int>(piece.size()), end ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK)
                return false;
        } while (!bytes.empty());
        return true;
    };
    bool ok = true;
    if (segment.index > 0)
        ok = feed("<" + segment.rootGuess + "><" + segment.sheetDataGuess + ">", false);
    ok = ok && feed(segment.text, segment.last);
    if (ok && !segment.last) {
        reader.watchFrom(fed);
        feed(segment.head, false);
        ok = reader.watchReached();
        segment.endsBeforeRow = reader.rowStartsAtWatch();
    }
    segment.ok = ok && !reader.failed();
    segment.rootAtEnd = reader.rootName();
    segment.sheetDataAtEnd = reader.sheetDataName();
    segment.reservedRows = reader.reservedRows();
    segment.reservedCells = reader.reservedCells();
    segment.rows = std::move(reader.segmentRows());
}

// Parses segments on worker threads, in the order they come; hands them back in that order.
class SegmentPipeline {
public:
    template <class Parse> SegmentPipeline(unsigned workers, Parse parse) {
        threads_.reserve(workers);
        try {
            for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this, parse] { work(parse); });
        } catch (...) {
            stop();
            throw;
        }
    }
    SegmentPipeline(const SegmentPipeline &) = delete;
    SegmentPipeline &operator=(const SegmentPipeline &) = delete;
    ~SegmentPipeline() { stop(); }

    std::size_t size() const {
        const std::lock_guard lock(mutex_);
        return queue_.size();
    }
    void push(std::unique_ptr<Segment> segment) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(segment));
        }
        work_.notify_one();
    }
    // The oldest segment once parsed, or null when none is left.
    std::unique_ptr<Segment> popParsed() {
        std::unique_lock lock(mutex_);
        if (queue_.empty()) return nullptr;
        done_.wait(lock, [&] { return queue_.front()->parsed; });
        auto segment = std::move(queue_.front());
        queue_.pop_front();
        --next_;
        return segment;
    }

private:
    template <class Parse> void work(const Parse &parse) {
        for (;;) {
            Segment *segment = nullptr;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return stopping_ || next_ < queue_.size(); });
                if (stopping_) return;
                segment = queue_[next_++].get();
            }
            try {
                parse(*segment);
            } catch (...) {
                // Out of memory on a helper: the ordered reading meets it again and reports it.
                segment->ok = false;
            }
            {
                const std::lock_guard lock(mutex_);
                segment->parsed = true;
            }
            done_.notify_all();
        }
    }
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (auto &t : threads_) t.join();
        threads_.clear();
    }

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<Segment>> queue_;
    std::size_t next_ = 0; // in queue_: the first segment no worker has taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Segments are parsed as UTF-8 without the part's XML declaration: parts declaring another
// encoding (or starting with a UTF-16 byte order mark) are read in order.
bool readableInSegments(std::string_view start) {
    if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
    if (start.empty() || start[0] != '<' || start.find('\0') != std::string_view::npos) return false;
    if (!start.starts_with("<?xml")) return true;
    const auto close = start.find("?>");
    if (close == std::string_view::npos) return false;
    const std::string_view declaration = start.substr(0, close);
    const auto at = declaration.find("encoding");
    if (at == std::string_view::npos) return true;
    std::string_view rest = declaration.substr(at + 8);
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '=' || rest[0] == '\t' || rest[0] == '\r' ||
                             rest[0] == '\n'))
        rest.remove_prefix(1);
    if (rest.size() < 7 || (rest[0] != '"' && rest[0] != '\'') || rest[6] != rest[0]) return false;
    std::string name(rest.substr(1, 5));
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "utf-8";
}

bool isPrefixChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// The next text in [from, to) that looks like a row start tag ("<row" or "<x:row" and a
// delimiter): where it starts, and its prefix with the colon ("x:", or ""). A guess only: it may
// sit in a comment, a CDATA section or a processing instruction.
std::optional<std::pair<std::size_t, std::string_view>> findRowTag(std::string_view text, std::size_t from,
                                                                   std::size_t to) {
    while (from < to) {
        const void *found = std::memchr(text.data() + from, '<', to - from);
        if (found == nullptr) return std::nullopt;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
        std::size_t k = at + 1;
        while (k < text.size() && k - at <= 64 && isPrefixChar(text[k])) ++k;
        const std::size_t name = k < text.size() && text[k] == ':' ? k + 1 : at + 1;
        if (text.size() >= name + 4 && text.compare(name, 3, "row") == 0) {
            const char after = text[name + 3];
            if (after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '/' || after == '>')
                return std::pair{at, text.substr(at + 1, name - at - 1)};
        }
        from = at + 1;
    }
    return std::nullopt;
}

// The grid read in segments, or nothing when the part must be read in order (a cut that is no
// row start, an encoding other than UTF-8, a failure of any kind: the ordered reading reports it).
std::optional<SheetGrid> readInSegments(Package &package, const SheetEntry &sheet,
                                        const SharedStrings *sharedStrings, GridBudget &budget,
                                        const ReadThreads &threads) {
    auto stream = package.openPart(sheet.part, PartRole::worksheet);
    if (!stream) return std::nullopt;
    constexpr std::size_t kReadBytes = std::size_t{1} << 16;
    const std::size_t target = std::max<std::size_t>(threads.segmentBytes, 1);
    const std::size_t headBytes = std::max<std::size_t>(threads.headBytes, 8);
    // A segment that finds no row start to end at (one enormous row) is not held without bound.
    const std::size_t maxSegment = target * 8 + headBytes + kReadBytes;
    const std::size_t maxInFlight = threads.workers + 2;

    std::atomic<std::uint64_t> pool{budget.remaining()};
    const std::uint64_t limit = budget.limit();
    SegmentPipeline pipeline(threads.workers, [&pool, sharedStrings, limit](Segment &segment) {
        parseSegment(segment, sharedStrings, pool, limit);
    });

    GridAssembler assembler;
    std::uint64_t previousRow = 0;
    std::size_t merged = 0;
    bool lastMerged = false;
    std::string rootOpen, sheetDataOpen; // at the end of the last merged segment
    bool endsBeforeRow = false;
    const auto merge = [&](Segment &segment) {
        if (!segment.ok) return false;
        if (segment.index == 0) {
            if (segment.reservedRows > 0) assembler.reserve(segment.reservedRows, segment.reservedCells);
        } else if (!endsBeforeRow || segment.rootGuess != rootOpen || segment.sheetDataGuess != sheetDataOpen) {
            return false;
        }
        BudgetDraw draw(pool, limit);
        std::uint64_t textBegin = 0;
        std::size_t cellsBegin = 0;
        const std::string_view text = segment.rows.text;
        const std::span<const RowCell> cells = segment.rows.cells;
        for (const auto &row : segment.rows.rows) {
            const std::uint64_t number = row.follows ? previousRow + 1 : row.number;
            if (number > kMaxRows) return false;
            previousRow = number;
            if (number != 0) {
                if (!draw.take(assembler.gapRowsBefore(number) * kBytesPerRow)) return false;
                assembler.place(number, text.substr(textBegin, row.textEnd - textBegin),
                                cells.subspan(cellsBegin, row.cellsEnd - cellsBegin));
            }
            textBegin = row.textEnd;
            cellsBegin = row.cellsEnd;
        }
        segment.rows = {};
        rootOpen = std::move(segment.rootAtEnd);
        sheetDataOpen = std::move(segment.sheetDataAtEnd);
        endsBeforeRow = segment.endsBeforeRow;
        lastMerged = segment.last;
        ++merged;
        return true;
    };
    const auto mergeOldest = [&] {
        const auto segment = pipeline.popParsed();
        return segment != nullptr && merge(*segment);
    };
    std::size_t dispatched = 0;
    const auto dispatch = [&](std::unique_ptr<Segment> segment) {
        while (pipeline.size() >= maxInFlight)
            if (!mergeOldest()) return false;
        segment->index = dispatched++;
        pipeline.push(std::move(segment));
        return true;
    };

    std::string buffer;
    std::string startPrefix; // of the row tag the buffered segment starts with
    const auto cutSegment = [&](std::string text, std::string head, bool last) {
        auto segment = std::make_unique<Segment>();
        segment->text = std::move(text);
        segment->head = std::move(head);
        segment->last = last;
        segment->rootGuess = startPrefix + "worksheet";
        segment->sheetDataGuess = startPrefix + "sheetData";
        return dispatch(std::move(segment));
    };
    std::size_t searchFrom = 0;
    bool first = true;
    for (;;) {
        const std::size_t had = buffer.size();
        buffer.resize(had + kReadBytes);
        const auto n = stream->read(buffer.data() + had, kReadBytes);
        if (!n) return std::nullopt;
        buffer.resize(had + *n);
        if (first) {
            if (!readableInSegments(buffer)) return std::nullopt;
            first = false;
        }
        // Cut wherever a row tag lies past the target size with a whole head behind it.
        while (buffer.size() >= target + headBytes) {
            const auto tag = findRowTag(buffer, std::max(target, searchFrom), buffer.size() - headBytes);
            if (!tag) {
                searchFrom = buffer.size() - headBytes;
                break;
            }
            const std::size_t at = tag->first;
            std::string prefix(tag->second);
            std::string rest = buffer.substr(at);
            buffer.resize(at);
            if (!cutSegment(std::move(buffer), rest.substr(0, headBytes), false)) return std::nullopt;
            buffer = std::move(rest);
            startPrefix = std::move(prefix);
            searchFrom = 0;
        }
        if (*n == 0) break;
        if (buffer.size() > maxSegment) return std::nullopt;
    }
    if (!cutSegment(std::move(buffer), {}, true)) return std::nullopt;
    while (pipeline.size() > 0)
        if (!mergeOldest()) return std::nullopt;
    if (!lastMerged || merged != dispatched) return std::nullopt;
    // The pool now holds what the ordered reading would have left of the budget.
    if (!budget.take(budget.remaining() - pool.load())) return std::nullopt;
    return std::move(assembler).finish(sheet.name);
}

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
                                           const SharedStrings *sharedStrings, GridBudget &budget,
                                           const ReadThreads &threads) {
    if (threads.workers > 0 && package.declaredSize(sheet.part) >= threads.minPartBytes) {
        const std::uint64_t inflatedBefore = package.inflatedTotal();
        std::optional<SheetGrid> grid;
        try {
            grid = readInSegments(package, sheet, sharedStrings, budget, threads);
        } catch (const std::system_error &) {
            // No helper thread to be had: read in order.
        }
        if (grid) return std::move(*grid);
        package.rewindInflatedTotal(inflatedBefore);
    }
    GridAssembler assembler;
    WorksheetReader reader(sharedStrings, BudgetDraw(budget), &assembler);
    if (auto r = package.parse(sheet.part, PartRole::worksheet, reader); !r)
        return unexpected(std::move(r.error()));
    return std::move(assembler).finish(sheet.name);
}

} // namespace tv::import::xlsx
