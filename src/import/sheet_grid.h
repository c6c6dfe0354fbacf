// One sheet as read: a name and rows of cell texts, nothing interpreted. Rows may differ in length
// and may have no cells at all.
//
// Built for million-row files: all cell texts of the grid live in one text arena, each row's cells
// back to back; a row is its start offset in the arena plus the end offset of each of its cells
// relative to that start. The arena therefore must stay below 4 GiB, and a grid below 2^32 cells.
//
// A workbook grid also knows which of its cells hold date serials (numbers in cells styled as
// dates): the text stays what the file stores, and the row mapper reads such a cell's date from
// the serial.
#pragma once

#include "base/huge_page_allocator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tv::import {

// Offset tables: resize() leaves new numbers uninitialised (large tables are sized once and
// filled by several threads, each touching only its own part), and large ones take whole huge
// pages. On virtual machines every 4 KiB page costs several microseconds on first use even when
// faulted in ahead; a million-row grid's tables are about 36 MB.
using CellEndTable = std::vector<std::uint32_t, base::UninitialisedHugePageAllocator<std::uint32_t>>;
using RowStartTable = std::vector<std::uint32_t, base::UninitialisedHugePageAllocator<std::uint32_t>>; // the arena is under 4 GiB
using RowCellTable = std::vector<std::uint64_t, base::UninitialisedHugePageAllocator<std::uint64_t>>;

// A row's cells in the cell table: the first one's index and the count, in one number.
constexpr std::uint64_t packRowCells(std::uint64_t first, std::uint64_t count) { return first | count << 32; }

// Where a workbook counts its date serials from: day 1 is 1900-01-01 (with the fictitious
// 1900-02-29 as day 60, kept from Lotus 1-2-3), or day 0 is 1904-01-01.
enum class DateSystem : std::uint8_t { from1900, from1904 };

// The cells of a grid that hold date serials, by their index in the grid's cell table.
struct DateCells {
    DateSystem system = DateSystem::from1900;
    std::vector<std::uint64_t> bits;
    bool has(std::size_t cell) const {
        const std::size_t word = cell >> 6;
        return word < bits.size() && ((bits[word] >> (cell & 63)) & 1) != 0;
    }
};

// A cheap view of one row's cells. Valid while the grid (or RowBuffer) it came from lives.
class RowView {
public:
    RowView() = default;
    RowView(const char *text, const std::uint32_t *ends, std::size_t count,
            const DateCells *dates = nullptr, std::uint32_t firstCell = 0)
        : text_(text), ends_(ends), dates_(dates), count_(static_cast<std::uint32_t>(count)),
          firstCell_(firstCell) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return {text_ + begin, ends_[i] - begin};
    }
    // The cell, or "" past the end of the row.
    std::string_view cellOrEmpty(std::size_t i) const { return i < count_ ? (*this)[i] : std::string_view{}; }
    // The date system of cell i when it holds a date serial; nothing for every other cell.
    std::optional<DateSystem> dateSerial(std::size_t i) const {
        if (dates_ == nullptr || i >= count_ || !dates_->has(firstCell_ + i)) return std::nullopt;
        return dates_->system;
    }
    std::vector<std::string> toStrings() const;

    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        iterator() = default;
        iterator(const RowView *row, std::size_t i) : row_(row), i_(i) {}
        std::string_view operator*() const { return (*row_)[i_]; }
        iterator &operator++() { ++i_; return *this; }
        iterator operator++(int) { auto t = *this; ++i_; return t; }
        difference_type operator-(const iterator &o) const { return difference_type(i_) - difference_type(o.i_); }
        bool operator==(const iterator &o) const { return i_ == o.i_; }
    private:
        const RowView *row_ = nullptr;
        std::size_t i_ = 0;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, count_}; }

    friend bool operator==(const RowView &a, const RowView &b);

private:
    const char *text_ = nullptr;
    const std::uint32_t *ends_ = nullptr;
    const DateCells *dates_ = nullptr; // null: no cell of the row is a date serial
    std::uint32_t count_ = 0;          // a grid holds fewer than 2^32 cells
    std::uint32_t firstCell_ = 0;      // the row's first cell in the grid's cell table
};

// An owned row, for header rows and tests.
class RowBuffer {
public:
    RowBuffer() = default;
    RowBuffer(std::initializer_list<std::string_view> cells);
    explicit RowBuffer(const std::vector<std::string> &cells);
    explicit RowBuffer(RowView row);
    RowView view() const { return {text_.data(), ends_.data(), ends_.size()}; }
    operator RowView() const { return view(); }

private:
    void add(std::string_view cell);
    std::string text_;
    std::vector<std::uint32_t> ends_;
};

class SheetGrid;

// Rows [first, first + count) of a grid.
class RowRange {
public:
    RowRange() = default;
    RowRange(const SheetGrid *grid, std::size_t first, std::size_t count)
        : grid_(grid), first_(first), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    RowView operator[](std::size_t i) const;
    std::size_t firstRowIndex() const { return first_; }

private:
    const SheetGrid *grid_ = nullptr;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// Bytes that are not UTF-8 in a text that otherwise is, each read as its Windows-1252 character.
struct StrayBytes {
    std::size_t count = 0;
    std::size_t firstOffset = 0; // of the first, in the file's bytes, from 0
    std::size_t firstLine = 0;   // the line it stands on, from 1
    friend bool operator==(const StrayBytes &, const StrayBytes &) = default;
};

// What reading the file noticed that the user may want to know; never a reason to refuse it.
struct ReadingNotes {
    // The row (from 0) whose quote was never closed, so that the rest of the text became its last cell.
    std::optional<std::size_t> unclosedQuoteRow;
    // An encoding the text looks written in, when it was read as Windows-1252 (see likelyOtherEncoding).
    std::string likelyEncoding;
    // A UTF-8 text with a few bytes that are not (see decodeMostlyUtf8).
    std::optional<StrayBytes> strayBytes;
    // "UTF-16LE" or "UTF-16BE": the text had no byte-order mark and was read so because every
    // other byte is zero (see unmarkedUtf16).
    std::string unmarkedUtf16;
    // The rows (from 0, ascending) that the workbook hides: pending rows a bank hides look like
    // any other row in the grid.
    std::vector<std::size_t> hiddenRows;
};

class SheetGrid {
public:
    SheetGrid() = default;
    SheetGrid(std::string sheetName, const std::vector<std::vector<std::string>> &rows);

    const std::string &sheetName() const { return name_; }
    std::size_t rowCount() const { return rowStart_.size(); }
    RowView row(std::size_t r) const {
        const std::uint64_t cells = rowCells_[r];
        const auto first = static_cast<std::uint32_t>(cells & 0xFFFFFFFFu);
        return {text_.data() + rowStart_[r], cellEnds_.data() + first, static_cast<std::size_t>(cells >> 32),
                dates_.get(), first};
    }
    // Rows from `first` to the end (empty when first >= rowCount()).
    RowRange rowsFrom(std::size_t first) const {
        return first >= rowCount() ? RowRange(this, rowCount(), 0) : RowRange(this, first, rowCount() - first);
    }
    RowRange allRows() const { return rowsFrom(0); }
    std::size_t cellCount() const { return cellCount_; }
    // Whether any cell holds a date serial.
    bool hasDateCells() const { return dates_ != nullptr; }
    // Bytes held by the grid's buffers, for memory reports: the text's capacity and the tables'
    // sizes (tables are sized generously up front, and the room never used is never touched).
    std::size_t memoryBytes() const;
    std::vector<std::vector<std::string>> toVectors() const;

    // For a reader that is done with rows [first, first + count) for good (a one-time conversion
    // lets each part of a million-row grid go once it is mapped): gives the memory that only
    // those rows use back to the system, whole pages of their texts and offsets. Those rows must
    // not be read again (they read as rows without cells, or keep their cells where the memory
    // stays); every other row stays as it was. Nothing is given back unless the rows' texts and
    // cells lie in order between their neighbours'.
    // Calls for ranges that follow one another give memory back in whole huge pages, what is left
    // over at a range's end going with the next range (or with the last row's range): each huge
    // page split costs the system far more than whole pages do.
    void releaseRows(std::size_t first, std::size_t count);
    // Gives back the room the buffers hold beyond the last row (sized up front from samples, and
    // in huge pages touched whole).
    void releaseSpareRoom();

    const ReadingNotes &readingNotes() const { return notes_; }
    ReadingNotes &readingNotes() { return notes_; }

    friend bool operator==(const SheetGrid &a, const SheetGrid &b);

private:
    friend class SheetGridBuilder;
    std::string name_;
    std::string text_;       // every cell's text; a row's cells back to back
    CellEndTable cellEnds_;  // per cell: end offset relative to its row's start (unused gaps allowed)
    RowStartTable rowStart_; // per row: offset of its text in text_
    RowCellTable rowCells_;  // per row: packRowCells(index of its first cell in cellEnds_, count)
    std::size_t cellCount_ = 0;
    ReadingNotes notes_;
    std::shared_ptr<const DateCells> dates_; // null when no cell holds a date serial; copies share it
    // Per buffer (text, cell ends, row starts, row cells): bytes [begin, end) are done with but
    // not all given back yet, and the next releaseRows range starts at `nextRow`.
    struct Held {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::array<Held, 4> held_{};
    std::size_t nextRow_ = SIZE_MAX;
};

// Builds a grid. Two ways to fill the arena:
//  - appendCell / appendToCell + endCell(): the builder appends the bytes;
//  - in place: construct with the source text, write each cell's bytes into text() at or before
//    the read position, and call endCellAt(writeOffset). Cells must be written back to back.
// endRow() closes a row; a row closed without cells is a row with no cells.
class SheetGridBuilder {
public:
    SheetGridBuilder() = default;
    explicit SheetGridBuilder(std::string adoptedText) : text_(std::move(adoptedText)) {}

    std::string &text() { return text_; }
    // Sizes the offset tables up front (their allocator backs large ones by huge pages where the
    // system offers them: a million-row grid otherwise spends much of its time in page faults).
    void reserve(std::size_t rows, std::size_t cells);

    void appendToCell(std::string_view bytes) {
        text_.append(bytes);
    }
    void endCell() { endCellAt(text_.size()); }
    void appendCell(std::string_view cell) {
        text_.append(cell);
        endCell();
    }
    // Returns false when the arena would reach 4 GiB or the grid 2^32 cells (the cell is not added).
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    bool endCellAt(std::size_t end) {
        if (!rowOpen_) {
            rowOpen_ = true;
            currentStart_ = lastEnd_;
        }
        if (end > UINT32_MAX || cellEnds_.size() >= UINT32_MAX) return false;
        const std::size_t relative = end - currentStart_;
        cellEnds_.push_back(static_cast<std::uint32_t>(relative));
        lastEnd_ = end;
        return true;
    }
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    void endRow() {
        rowStart_.push_back(static_cast<std::uint32_t>(rowOpen_ ? currentStart_ : lastEnd_));
        rowCells_.push_back(packRowCells(rowFirstCell_, cellEnds_.size() - rowFirstCell_));
        rowFirstCell_ = cellEnds_.size();
        rowOpen_ = false;
    }

    // The cell ended last holds a date serial of this system (one system per grid).
    void markDateSerial(DateSystem system) {
        if (cellEnds_.empty()) return;
        const std::size_t cell = cellEnds_.size() - 1;
        if (dateBits_.size() <= cell >> 6) dateBits_.resize((cell >> 6) + 1);
        dateBits_[cell >> 6] |= std::uint64_t{1} << (cell & 63);
        dateSystem_ = system;
    }

    std::size_t rowCount() const { return rowStart_.size(); }
    std::size_t cellCount() const { return cellEnds_.size(); }
    // In-place mode: the arena is cut to `textLength` bytes. Append mode: pass text().size().
    SheetGrid finish(std::string sheetName, std::size_t textLength) &&;
    SheetGrid finish(std::string sheetName) && { const auto n = text_.size(); return std::move(*this).finish(std::move(sheetName), n); }

    // Tables filled by the caller, for splitters that write them themselves (rowCells as in the
    // grid: packRowCells per row). The arena and the cell table may have unused gaps between
    // rows; each row's cells lie back to back. The arena is cut to `textLength` bytes.
    static SheetGrid adopt(std::string sheetName, std::string text, std::size_t textLength,
                           CellEndTable cellEnds, std::size_t cellCount, RowStartTable rowStart,
                           RowCellTable rowCells);

private:
    std::string text_;
    CellEndTable cellEnds_;
    RowStartTable rowStart_;
    RowCellTable rowCells_;
    std::size_t rowFirstCell_ = 0;
    std::size_t lastEnd_ = 0;   // end of the last cell written (start of the next row's text)
    std::size_t currentStart_ = 0;
    bool rowOpen_ = false;
    std::vector<std::uint64_t> dateBits_; // by cell, as in DateCells
    DateSystem dateSystem_ = DateSystem::from1900;
};

inline RowView RowRange::operator[](std::size_t i) const { return grid_->row(first_ + i); }

} // namespace tv::import
