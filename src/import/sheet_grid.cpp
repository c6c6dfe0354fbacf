/*
 * Fills, compares and empties the flat buffers that hold a sheet's cell texts and offsets. A
 * builder collects the text and the tables, and finishing moves them into a grid, whose row views
 * then only point into those buffers. Releasing rows keeps the buffers allocated and drops the
 * pages behind them, remembering between calls what was held back, so it works best in row order.
 * Comparing or converting a grid reads every row and so has to come before any release.
 */
#include "import/sheet_grid.h"

#include "import/page_release.h"

#include <algorithm>
#include <limits>

namespace tv::import {

std::vector<std::string> RowView::toStrings() const {
    std::vector<std::string> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) out.emplace_back((*this)[i]);
    return out;
}

bool operator==(const RowView &a, const RowView &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

RowBuffer::RowBuffer(std::initializer_list<std::string_view> cells) {
    for (auto c : cells) add(c);
}

RowBuffer::RowBuffer(const std::vector<std::string> &cells) {
    for (const auto &c : cells) add(c);
}

RowBuffer::RowBuffer(RowView row) {
    for (auto c : row) add(c);
}

void RowBuffer::add(std::string_view cell) {
    // The ends count from the start of the buffer, as it holds a single row: "ab", "" and "c" give
    // 2, 2 and 3.
    text_.append(cell);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

SheetGrid::SheetGrid(std::string sheetName, const std::vector<std::vector<std::string>> &rows) {
    SheetGridBuilder b;
    for (const auto &row : rows) {
        for (const auto &cell : row) b.appendCell(cell);
        b.endRow();
    }
    *this = std::move(b).finish(std::move(sheetName));
}

// Copies of a grid share the date bits, so each copy counts them again.
std::size_t SheetGrid::memoryBytes() const {
    return name_.capacity() + text_.capacity() + cellEnds_.size() * sizeof(std::uint32_t) +
           rowStart_.size() * sizeof(std::uint32_t) + rowCells_.size() * sizeof(std::uint64_t) +
           (dates_ ? dates_->bits.capacity() * sizeof(std::uint64_t) : 0);
}

std::vector<std::vector<std::string>> SheetGrid::toVectors() const {
    std::vector<std::vector<std::string>> out;
    out.reserve(rowCount());
    for (std::size_t r = 0; r < rowCount(); ++r) out.push_back(row(r).toStrings());
    return out;
}

void SheetGrid::releaseRows(std::size_t first, std::size_t count) {
    const std::size_t rows = rowCount();
    if (first >= rows || count == 0) return;
    // Taking the minimum first keeps a huge count, meaning all the rest, from overflowing the sum.
    const std::size_t last = first + std::min(count, rows - first);
    const auto firstCell = [&](std::size_t r) -> std::uint64_t { return rowCells_[r] & 0xFFFFFFFFu; };
    const auto cells = [&](std::size_t r) -> std::uint64_t { return rowCells_[r] >> 32; };
    // A row without cells ends where it starts, and must not look up the entry before its first
    // cell.
    const auto textEnd = [&](std::size_t r) -> std::uint64_t {
        return std::uint64_t{rowStart_[r]} + (cells(r) == 0 ? 0 : cellEnds_[firstCell(r) + cells(r) - 1]);
    };
    // The spans of the rows' texts and cells, each checked to start where the one before ended
    // or later, from the row before the range to the row after it.
    std::uint64_t textAt = first == 0 ? 0 : textEnd(first - 1);
    // If the row before was already given back, its entries may read as zero; that only lowers
    // these bounds, so consecutive releases still pass.
    std::uint64_t cellAt = first == 0 ? 0 : firstCell(first - 1) + cells(first - 1);
    const std::uint64_t textBegin = rowStart_[first], cellBegin = firstCell(first);
    for (std::size_t r = first; r < last; ++r) {
        // Gaps between rows pass, but a row starting before the previous one's end could mean that
        // the range holds bytes of other rows. Returning here leaves the held ranges and nextRow_
        // untouched.
        if (rowStart_[r] < textAt || firstCell(r) < cellAt) return;
        textAt = std::max(textAt, textEnd(r));
        cellAt = firstCell(r) + cells(r);
    }
    if (last < rows && (rowStart_[last] < textAt || firstCell(last) < cellAt)) return;
    if (textAt > text_.size() || cellAt > cellEnds_.size()) return;

    // Must be read before nextRow_ moves on. Its initial SIZE_MAX matches no row, so the first
    // call counts as a fresh start.
    const bool following = first == nextRow_;
    nextRow_ = last;
    const bool toTheEnd = last == rows;
    // Byte ranges of each buffer, with each buffer's whole allocation for the last range (its
    // room past the last row is never read).
    const auto giveBack = [&](Held &held, char *data, std::size_t capacityBytes, std::size_t begin, std::size_t end) {
        // A remainder is carried on only if this range starts exactly where the last one ended in
        // this buffer; after a gap it is dropped and simply stays in memory.
        if (!following || held.end != begin) held.begin = begin;
        held.end = toTheEnd ? capacityBytes : end;
        constexpr std::uintptr_t huge = base::kHugePageBytes;
        const auto base = reinterpret_cast<std::uintptr_t>(data);
        // A following range stops at the last huge page boundary: in an aligned buffer, one ending
        // at 2.5 huge pages is given back up to 2, and the half waits for the next call. A fresh
        // start or the grid's last row goes right up to its end.
        const std::uintptr_t stop = toTheEnd || !following ? base + held.end : (base + held.end) & ~(huge - 1);
        // No boundary passed yet: held.begin stays while held.end has grown, so small ranges add
        // up over several calls.
        if (stop <= base + held.begin) return;
        releasePages(data + held.begin, reinterpret_cast<const char *>(stop));
        held.begin = stop - base;
    };
    // All spans were worked out above, because releasing the tables can wipe the very entries they
    // were computed from.
    giveBack(held_[0], text_.data(), text_.capacity(), textBegin, textAt);
    giveBack(held_[1], reinterpret_cast<char *>(cellEnds_.data()), cellEnds_.capacity() * sizeof(std::uint32_t),
             cellBegin * sizeof(std::uint32_t), cellAt * sizeof(std::uint32_t));
    giveBack(held_[2], reinterpret_cast<char *>(rowStart_.data()), rowStart_.capacity() * sizeof(std::uint32_t),
             first * sizeof(std::uint32_t), last * sizeof(std::uint32_t));
    giveBack(held_[3], reinterpret_cast<char *>(rowCells_.data()), rowCells_.capacity() * sizeof(std::uint64_t),
             first * sizeof(std::uint64_t), last * sizeof(std::uint64_t));
}

void SheetGrid::releaseSpareRoom() {
    // The text's spare room begins at its terminating NUL, which still reads as zero on Linux if
    // its page goes.
    releasePages(text_.data() + text_.size(), text_.data() + text_.capacity());
    releasePages(cellEnds_.data() + cellEnds_.size(), cellEnds_.data() + cellEnds_.capacity());
    releasePages(rowStart_.data() + rowStart_.size(), rowStart_.data() + rowStart_.capacity());
    releasePages(rowCells_.data() + rowCells_.size(), rowCells_.data() + rowCells_.capacity());
}

bool operator==(const SheetGrid &a, const SheetGrid &b) {
    if (a.name_ != b.name_ || a.rowCount() != b.rowCount()) return false;
    // One grid with date cells is enough to need the check, since a marked cell differs from an
    // unmarked one with the same text. Reading notes are not compared.
    const bool dates = a.dates_ || b.dates_;
    for (std::size_t r = 0; r < a.rowCount(); ++r) {
        const RowView x = a.row(r), y = b.row(r);
        if (!(x == y)) return false;
        if (dates)
            for (std::size_t i = 0; i < x.size(); ++i)
                if (x.dateSerial(i) != y.dateSerial(i)) return false;
    }
    return true;
}

void SheetGridBuilder::reserve(std::size_t rows, std::size_t cells) {
    rowStart_.reserve(rows);
    rowCells_.reserve(rows);
    cellEnds_.reserve(cells);
}

SheetGrid SheetGridBuilder::finish(std::string sheetName, std::size_t textLength) && {
    SheetGrid g;
    g.name_ = std::move(sheetName);
    // The minimum keeps resize from padding the text with NULs when textLength is larger.
    text_.resize(std::min(textLength, text_.size()));
    g.text_ = std::move(text_);
    // The count has to be taken before the table is moved away.
    g.cellCount_ = cellEnds_.size();
    g.cellEnds_ = std::move(cellEnds_);
    g.rowStart_ = std::move(rowStart_);
    g.rowCells_ = std::move(rowCells_);
    if (!dateBits_.empty())
        g.dates_ = std::make_shared<const DateCells>(DateCells{dateSystem_, std::move(dateBits_)});
    return g;
}

SheetGrid SheetGridBuilder::adopt(std::string sheetName, std::string text, std::size_t textLength,
                                  CellEndTable cellEnds, std::size_t cellCount, RowStartTable rowStart,
                                  RowCellTable rowCells) {
    SheetGrid g;
    g.name_ = std::move(sheetName);
    text.resize(std::min(textLength, text.size()));
    g.text_ = std::move(text);
    g.cellEnds_ = std::move(cellEnds);
    g.rowStart_ = std::move(rowStart);
    // Passed in by the caller, because a table with unused gaps is longer than its number of
    // cells.
    g.cellCount_ = cellCount;
    g.rowCells_ = std::move(rowCells);
    return g;
}

} // namespace tv::import
