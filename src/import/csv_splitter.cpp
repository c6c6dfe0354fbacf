#include "import/csv_splitter.h"

#include "import/csv_block_scanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace tv::import::csv {

namespace {

// Where one part of the text puts its rows: slots of the grid's offset tables sized from an
// estimate, and vectors for whatever does not fit. Rows refer to their cells by their index in
// the whole cell table (`cellBase` is the slot's first).
class TableSlot {
public:
    TableSlot(std::uint32_t *cells, std::size_t cellRoom, std::size_t cellBase, std::uint32_t *rowStarts,
              std::uint64_t *rowCells, std::size_t rowRoom)
        : cells_(cells), rowStarts_(rowStarts), rowCells_(rowCells), cellRoom_(cellRoom), cellBase_(cellBase),
          rowRoom_(rowRoom) {}

    // The splitter keeps the counts in its own variables while it runs (the cell copy's byte
    // stores would otherwise make the compiler reload them from the slot after every cell) and
    // hands them over at the end.
    std::uint32_t *cellRoomStart() const { return cells_; }
    std::uint32_t *rowStartRoom() const { return rowStarts_; }
    std::uint64_t *rowCellRoom() const { return rowCells_; }
    std::size_t cellRoom() const { return cellRoom_; }
    std::size_t rowRoom() const { return rowRoom_; }
    std::size_t cellBase() const { return cellBase_; }
    void spillCell(std::uint32_t end) { moreCells_.push_back(end); }
    void spillRow(std::uint32_t textStart, std::uint64_t cells) {
        moreRowStarts_.push_back(textStart);
        moreRowCells_.push_back(cells);
    }
    void setCounts(std::size_t cells, std::size_t rows) {
        cellCount_ = cells;
        rowCount_ = rows;
    }
    void setEndedInQuotes(bool inQuotes) { endedInQuotes_ = inQuotes; }
    bool endedInQuotes() const { return endedInQuotes_; }

    std::size_t cellCount() const { return cellCount_; }
    std::size_t rowCount() const { return rowCount_; }
    bool overflowed() const { return cellCount_ > cellRoom_ || rowCount_ > rowRoom_; }
    std::uint32_t cellAt(std::size_t i) const { return i < cellRoom_ ? cells_[i] : moreCells_[i - cellRoom_]; }
    std::uint32_t rowStartAt(std::size_t i) const { return i < rowRoom_ ? rowStarts_[i] : moreRowStarts_[i - rowRoom_]; }
    std::uint64_t rowCellsAt(std::size_t i) const { return i < rowRoom_ ? rowCells_[i] : moreRowCells_[i - rowRoom_]; }

private:
    std::uint32_t *cells_;
    std::uint32_t *rowStarts_;
    std::uint64_t *rowCells_;
    std::size_t cellRoom_, cellBase_, rowRoom_;
    std::size_t cellCount_ = 0, rowCount_ = 0;
    bool endedInQuotes_ = false;
    std::vector<std::uint32_t> moreCells_;
    std::vector<std::uint32_t> moreRowStarts_;
    std::vector<std::uint64_t> moreRowCells_;
};

// Splits [begin, end) of s, which starts a record, writing the cells into the same buffer from
// `w` on (w <= begin). Reads nothing at or past `end` except when `loadLimit` allows: the block
// scan loads up to 64 bytes ahead, which must not touch a part another thread is writing. Returns the write position after the last cell.
std::size_t splitPart(char *const s, const std::size_t begin, const std::size_t end, const std::size_t loadLimit,
                      std::size_t w, const char delimiter, TableSlot &out) {
    const BlockScanner scan(delimiter);

    // The text is walked from one significant byte to the next: outside quotes those are quotes,
    // delimiters, LF and CR; inside quotes only quotes. The bytes between two of them (a run) are
    // cell text and are moved down to the write position w, which never passes the read position
    // because every significant byte is dropped or kept at most once.
    std::size_t run = begin;          // first byte of the pending run
    std::size_t cellStart = begin;    // a quote opens a cell only here
    std::size_t recordStart = begin;  // a line end here ends a line with nothing on it
    std::size_t rowText = w;          // where the current row's text starts
    bool inQuotes = false;

    std::uint32_t *const cellRoom = out.cellRoomStart();
    std::uint32_t *const rowStartRoom = out.rowStartRoom();
    std::uint64_t *const rowCellRoom = out.rowCellRoom();
    const std::size_t cellRoomSize = out.cellRoom(), rowRoomSize = out.rowRoom(), cellBase = out.cellBase();
    std::size_t cells = 0, rows = 0, rowFirstCell = 0;
    auto endCell = [&] {
        const auto end = static_cast<std::uint32_t>(w - rowText);
        if (cells < cellRoomSize) cellRoom[cells] = end;
        else out.spillCell(end);
        ++cells;
    };
    auto endRow = [&] {
        const std::uint64_t packed = packRowCells(cellBase + rowFirstCell, cells - rowFirstCell);
        if (rows < rowRoomSize) {
            rowStartRoom[rows] = static_cast<std::uint32_t>(rowText);
            rowCellRoom[rows] = packed;
        } else {
            out.spillRow(static_cast<std::uint32_t>(rowText), packed);
        }
        ++rows;
        rowFirstCell = cells;
        rowText = w;
    };

    auto copyRun = [&](std::size_t to) {
        const std::size_t length = to - run;
        if (w != run && length != 0) std::memmove(s + w, s + run, length);
        w += length;
    };
    auto endRecord = [&](std::size_t lineEnd) {
        if (lineEnd != recordStart) endCell();
        endRow();
    };

    // A significant byte already consumed with the one before it (the LF of a CR LF, the second
    // quote of a doubled pair) when that one was the last of its block.
    std::uint64_t consumedNext = 0;
    for (std::size_t base = begin; base < end; base += 64) {
        BlockMasks m;
        if (base + 64 <= loadLimit) {
            m = scan(s + base);
        } else {
            char tail[64] = {};
            std::memcpy(tail, s + base, end - base);
            m = scan(tail);
        }
        const std::uint64_t valid = end - base >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (end - base)) - 1;
        const std::uint64_t quotes = m.quote & valid;
        const std::uint64_t any = (m.quote | m.delimiter | m.lf | m.cr) & valid;
        // The significant bytes still to visit in this block; recomputed only when quotes open
        // or close, which changes what is significant.
        std::uint64_t pending = (inQuotes ? quotes : any) & ~consumedNext;
        consumedNext = 0;
        while (pending != 0) {
            const unsigned i = static_cast<unsigned>(std::countr_zero(pending));
            const std::uint64_t bit = std::uint64_t{1} << i;
            const std::uint64_t after = ~((bit << 1) - 1); // bits above i (none for the last bit)
            const std::size_t p = base + i;
            pending &= pending - 1;
            // Bytes at p and after are still as in the file: every write so far ended before p.
            if (inQuotes) {
                if (p + 1 < end && s[p + 1] == '"') { // doubled: one quote stays in the cell
                    copyRun(p + 1);
                    run = p + 2;
                    pending &= ~(bit << 1);
                    if (i == 63) consumedNext = 1;
                } else {
                    copyRun(p);
                    run = p + 1;
                    inQuotes = false;
                    pending = any & after;
                }
                continue;
            }
            if (m.quote & bit) {
                // Only a quote that starts its cell opens; any other is ordinary text (unless the
                // caller made the quote the delimiter).
                if (p == cellStart) {
                    inQuotes = true;
                    run = p + 1;
                    pending = quotes & after;
                    continue;
                }
                if (delimiter != '"') continue;
            }
            copyRun(p);
            if (m.delimiter & bit) {
                endCell();
                cellStart = run = p + 1;
                continue;
            }
            std::size_t next = p + 1;
            if ((m.cr & bit) && next < end && s[next] == '\n') {
                ++next;
                pending &= ~(bit << 1);
                if (i == 63) consumedNext = 1;
            }
            endRecord(p);
            cellStart = run = recordStart = next;
        }
    }
    // An unclosed quote takes the rest of the text; unquoted text simply ends. A part other than
    // the last ends at a record start, so nothing is pending there.
    copyRun(end);
    if (end != recordStart) {
        endCell();
        endRow();
    }
    out.setCounts(cells, rows);
    out.setEndedInQuotes(inQuotes);
    return w;
}

// The splitting rules one byte at a time, for finding where a part may start: whether a line
// break ends a record depends on every quote before it.
struct RecordWalker {
    bool inQuotes = false;
    bool cellStarted = false;

    // Steps over the byte at p (and the LF of a CR LF); true when that ended a record.
    bool step(const char *s, std::size_t &p, std::size_t end, char delimiter) {
        const char c = s[p++];
        if (inQuotes) {
            if (c == '"') {
                if (p < end && s[p] == '"') ++p;
                else inQuotes = false;
            }
            return false;
        }
        if (c == '"' && !cellStarted) {
            inQuotes = cellStarted = true;
        } else if (c == delimiter) {
            cellStarted = false;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && p < end && s[p] == '\n') ++p;
            cellStarted = false;
            return true;
        } else {
            cellStarted = true;
        }
        return false;
    }
};

// A record start at or after `near`, found without reading the text from its beginning, or
// `end` when none can be proven. Just after an LF the text is either at a record start or
// inside quotes. When no quote stands before, it is the former; when the last quote before is
// close to the beginning, walking up to it tells which; otherwise both readings are followed
// until they meet at the same record start, from where they agree on everything.
std::size_t provenRecordStart(const char *s, std::size_t begin, std::size_t near, std::size_t end, char delimiter,
                              std::size_t window) {
    const void *lf = std::memchr(s + near, '\n', end - near);
    if (lf == nullptr) return end;
    const std::size_t candidate = static_cast<std::size_t>(static_cast<const char *>(lf) - s) + 1;
    if (candidate >= end) return end;
    if (std::memchr(s + begin, '"', candidate - begin) == nullptr) return candidate;
    std::size_t lastQuote = candidate - 1;
#if defined(__GLIBC__)
    lastQuote = static_cast<std::size_t>(static_cast<const char *>(memrchr(s + begin, '"', candidate - begin)) - s);
#else
    while (s[lastQuote] != '"') --lastQuote;
#endif
    if (lastQuote - begin <= window) {
        // The quote is followed by no other before the LF, so the state after it lasts.
        RecordWalker walker;
        std::size_t p = begin;
        while (p <= lastQuote) walker.step(s, p, end, delimiter);
        return walker.inQuotes ? end : candidate;
    }
    const std::size_t until = std::min(end, candidate + window);
    RecordWalker outside, inside;
    inside.inQuotes = inside.cellStarted = true;
    std::size_t atOutside = candidate, atInside = candidate;
    auto nextStart = [&](RecordWalker &walker, std::size_t &p) {
        while (p < until)
            if (walker.step(s, p, end, delimiter)) return p;
        return end;
    };
    // Each reading steps to its next record start, the one behind first, until both stand on the
    // same one.
    std::size_t a = nextStart(outside, atOutside), b = nextStart(inside, atInside);
    while (a < end && b < end) {
        if (a == b) return a;
        if (a < b) a = nextStart(outside, atOutside);
        else b = nextStart(inside, atInside);
    }
    return end;
}

// Rows and cells of [from, to) judged from a few samples of it, generously: room left unused in
// the tables is never touched, so it costs address space only.
struct TableRoom {
    std::size_t rows = 0, cells = 0;
};

TableRoom estimateRoom(const char *s, std::size_t from, std::size_t to, char delimiter) {
    constexpr std::size_t kSample = std::size_t{16} << 10;
    const std::size_t bytes = to - from;
    double rowsPerByte = 0, cellsPerByte = 0;
    const std::size_t starts[] = {from, from + bytes / 2 - std::min(bytes / 2, kSample / 2),
                                  to - std::min(bytes, kSample)};
    for (const std::size_t start : starts) {
        const std::size_t length = std::min(kSample, to - start);
        if (length == 0) continue;
        std::size_t lf = 0, cr = 0, delimiters = 0;
        for (std::size_t i = start; i < start + length; ++i) {
            lf += s[i] == '\n';
            cr += s[i] == '\r';
            delimiters += s[i] == delimiter;
        }
        const double lines = static_cast<double>(std::max(lf, cr));
        rowsPerByte = std::max(rowsPerByte, lines / static_cast<double>(length));
        cellsPerByte = std::max(cellsPerByte, (lines + static_cast<double>(delimiters)) / static_cast<double>(length));
    }
    // Line breaks inside quotes make rows look more than they are, and quoted delimiters cells.
    const double b = static_cast<double>(bytes);
    return {static_cast<std::size_t>(rowsPerByte * b * 1.1) + 1024, static_cast<std::size_t>(cellsPerByte * b * 1.25) + 4096};
}

struct Part {
    std::size_t begin = 0, end = 0;
    std::size_t cellSlot = 0, rowSlot = 0; // where the part's room starts in the tables
    TableRoom room;
    std::size_t textEnd = 0;
    std::unique_ptr<TableSlot> out;
};

} // namespace

SheetGrid splitInPlace(std::string text, std::size_t begin, char delimiter, std::string sheetName,
                       const CSVImportThreads &threads) {
    const std::size_t size = text.size();
    // The slack is zeroed bytes the block scan and the cell copy may load; cut off at the end.
    text.resize(size + kSlackBytes);
    char *const s = text.data();

    std::vector<Part> parts;
    parts.push_back(Part{begin, size, 0, 0, {}, 0, {}});
    const std::size_t bytes = size - begin;
    const std::size_t wanted =
        threads.workers == 0 || threads.minPartBytes == 0
            ? 1
            : std::min<std::size_t>(threads.workers + 1, std::max<std::size_t>(1, bytes / threads.minPartBytes));
    for (std::size_t k = 1; k < wanted; ++k) {
        const std::size_t near = begin + bytes / wanted * k;
        if (near <= parts.back().begin) continue;
        const std::size_t start = provenRecordStart(s, begin, near, size, delimiter, threads.syncWindowBytes);
        if (start >= size || start <= parts.back().begin) continue;
        parts.back().end = start;
        parts.push_back(Part{start, size, 0, 0, {}, 0, {}});
    }

    std::size_t cellRoom = 0, rowRoom = 0;
    for (auto &part : parts) {
        part.room = estimateRoom(s, part.begin, part.end, delimiter);
        // Cells are numbered in 32 bits; a part that needs more overflows into exact tables.
        part.room.cells = std::min<std::size_t>(part.room.cells, UINT32_MAX - cellRoom);
        part.cellSlot = cellRoom;
        part.rowSlot = rowRoom;
        cellRoom += part.room.cells;
        rowRoom += part.room.rows;
    }
    CellEndTable cellEnds;
    RowStartTable rowStart;
    RowCellTable rowCells;
    cellEnds.resize(cellRoom);
    rowStart.resize(rowRoom);
    rowCells.resize(rowRoom);
    // Room the estimates left unused is never written, so it costs address space only.
    for (auto &part : parts)
        part.out = std::make_unique<TableSlot>(cellEnds.data() + part.cellSlot, part.room.cells, part.cellSlot,
                                               rowStart.data() + part.rowSlot, rowCells.data() + part.rowSlot,
                                               part.room.rows);

    auto split = [&](std::size_t k) {
        Part &part = parts[k];
        const std::size_t loadLimit = k + 1 == parts.size() ? size + kSlackBytes : part.end;
        part.textEnd = splitPart(s, part.begin, part.end, loadLimit, k == 0 ? 0 : part.begin, delimiter, *part.out);
    };
    if (parts.size() == 1) {
        split(0);
    } else {
        std::vector<std::exception_ptr> failures(parts.size());
        std::vector<std::thread> helpers;
        helpers.reserve(parts.size() - 1);
        auto guarded = [&](std::size_t k) {
            try {
                split(k);
            } catch (...) {
                failures[k] = std::current_exception();
            }
        };
        try {
            for (std::size_t k = 1; k < parts.size(); ++k) helpers.emplace_back(guarded, k);
        } catch (...) {
            // No thread to be had: the parts not started run here, in order.
            for (std::size_t k = helpers.size() + 1; k < parts.size(); ++k) guarded(k);
        }
        guarded(0);
        for (auto &helper : helpers) helper.join();
        for (const auto &failure : failures)
            if (failure) std::rethrow_exception(failure);
    }

    // The cells stay where their part put them (rows find them by index, gaps between parts are
    // never read); the rows are moved down to close the gaps the estimates left. A part that
    // outgrew its room makes new tables of the exact size (a copy, but only where the text
    // changed its character).
    std::size_t cells = 0, rows = 0;
    bool overflowed = false;
    for (const auto &part : parts) {
        cells += part.out->cellCount();
        rows += part.out->rowCount();
        overflowed = overflowed || part.out->overflowed();
    }
    if (!overflowed) {
        std::size_t rowAt = 0;
        for (const auto &part : parts) {
            const TableSlot &out = *part.out;
            if (rowAt != part.rowSlot) {
                std::memmove(rowStart.data() + rowAt, out.rowStartRoom(), out.rowCount() * sizeof(std::uint32_t));
                std::memmove(rowCells.data() + rowAt, out.rowCellRoom(), out.rowCount() * sizeof(std::uint64_t));
            }
            rowAt += out.rowCount();
        }
        cellEnds.resize(parts.back().cellSlot + parts.back().out->cellCount());
        rowStart.resize(rows);
        rowCells.resize(rows);
    } else {
        if (cells > UINT32_MAX) throw std::bad_alloc();
        CellEndTable exactCells;
        RowStartTable exactStarts;
        RowCellTable exactRowCells;
        exactCells.resize(cells);
        exactStarts.resize(rows);
        exactRowCells.resize(rows);
        std::size_t cellAt = 0, rowAt = 0;
        for (const auto &part : parts) {
            const TableSlot &out = *part.out;
            for (std::size_t i = 0; i < out.cellCount(); ++i) exactCells[cellAt + i] = out.cellAt(i);
            for (std::size_t i = 0; i < out.rowCount(); ++i) {
                const std::uint64_t packed = out.rowCellsAt(i);
                const std::uint64_t first = (packed & 0xFFFFFFFFu) - out.cellBase() + cellAt;
                exactStarts[rowAt + i] = out.rowStartAt(i);
                exactRowCells[rowAt + i] = packRowCells(first, packed >> 32);
            }
            cellAt += out.cellCount();
            rowAt += out.rowCount();
        }
        cellEnds = std::move(exactCells);
        rowStart = std::move(exactStarts);
        rowCells = std::move(exactRowCells);
    }
    const std::size_t textEnd = parts.back().textEnd;
    const bool unclosedQuote = parts.back().out->endedInQuotes();
    parts.clear();
    SheetGrid grid = SheetGridBuilder::adopt(std::move(sheetName), std::move(text), textEnd, std::move(cellEnds),
                                             cells, std::move(rowStart), std::move(rowCells));
    // Only the last part can end inside quotes: every other ends at a proven record start.
    if (unclosedQuote && rows > 0) grid.readingNotes().unclosedQuoteRow = rows - 1;
    return grid;
}

} // namespace tv::import::csv
