#include "import/xlsx_sheet_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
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

class WorksheetReader : public XmlReader {
public:
    WorksheetReader(const SharedStrings *sharedStrings, GridBudget &budget)
        : sharedStrings_(sharedStrings), budget_(budget) {
        bindHandlers<WorksheetReader>();
    }

    void onStart(const char *name, const char **atts) {
        ++depth_;
        if (sheetDataDepth_ == 0) {
            if (depth_ == 2) {
                const std::string_view local = localName(name);
                if (local == "sheetData") sheetDataDepth_ = depth_;
                else if (local == "dimension") reserveFor(plainAttribute(atts, "ref"));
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
        if (inValue_) {
            value_.append(s, static_cast<std::size_t>(len));
            if (value_.size() > budget_.limit()) fail(tooLarge());
        } else if (inInline_) {
            collector_.text(s, len, inline_);
            if (inline_.size() > budget_.limit()) fail(tooLarge());
        }
    }

    SheetGrid finishGrid(std::string sheetName) {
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
        builder_.reserve(*rows, std::min<std::uint64_t>(*rows * columns, kMaxReservedCells));
    }

    void startRow(const char **atts) {
        inRow_ = true;
        rowText_.clear();
        rowCells_.clear();
        rowSorted_ = true;
        lastColumn_ = 0;
        const char *r = plainAttribute(atts, "r");
        if (r == nullptr) {
            // Some writers leave the number out: the row follows the previous one.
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

    struct Cell {
        std::uint32_t column;
        std::uint32_t end; // in rowText_
    };

    void endRow() {
        inRow_ = false;
        if (rowNumber_ == 0) return; // row 0 does not exist; its cells go nowhere
        if (!rowSorted_) sortRow();
        const std::uint64_t width = rowCells_.empty() ? 0 : rowCells_.back().column;
        const std::uint64_t gapRows = rowNumber_ > emittedRows_ ? rowNumber_ - 1 - emittedRows_ : 0;
        if (!budget_.take(rowText_.size() + width * kBytesPerCell + (gapRows + 1) * kBytesPerRow))
            return fail(tooLarge());

        if (rowNumber_ <= emittedRows_) {
            // A row number seen before, or going backwards: kept aside, placed when the grid is done.
            std::vector<std::string> cells(width);
            forEachCell([&](std::uint32_t column, std::string_view text) { cells[column - 1] = text; });
            spilled_[static_cast<std::uint32_t>(rowNumber_)] = std::move(cells);
            return;
        }
        for (std::uint64_t i = 0; i < gapRows; ++i) builder_.endRow();
        std::uint32_t next = 1;
        forEachCell([&](std::uint32_t column, std::string_view text) {
            for (; next < column; ++next) builder_.endCell();
            builder_.appendCell(text);
            ++next;
        });
        builder_.endRow();
        emittedRows_ = rowNumber_;
    }

    template <class F> void forEachCell(F &&f) const {
        std::uint32_t begin = 0;
        for (const Cell &c : rowCells_) {
            f(c.column, std::string_view(rowText_).substr(begin, c.end - begin));
            begin = c.end;
        }
    }

    // Cells out of column order: order them by column, a later cell replacing an earlier one in
    // the same column.
    void sortRow() {
        std::vector<std::pair<std::uint32_t, std::string_view>> cells;
        forEachCell([&](std::uint32_t column, std::string_view text) { cells.emplace_back(column, text); });
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        std::string text;
        std::vector<Cell> ordered;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i + 1 < cells.size() && cells[i + 1].first == cells[i].first) continue;
            text.append(cells[i].second);
            ordered.push_back({cells[i].first, static_cast<std::uint32_t>(text.size())});
        }
        rowText_ = std::move(text);
        rowCells_ = std::move(ordered);
    }

    const SharedStrings *sharedStrings_;
    GridBudget &budget_;
    SheetGridBuilder builder_;
    std::map<std::uint32_t, std::vector<std::string>> spilled_;
    RichTextCollector collector_;

    int depth_ = 0;
    int sheetDataDepth_ = 0;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    bool hasInline_ = false;
    bool rowSorted_ = true;

    std::uint64_t rowNumber_ = 0;
    std::uint64_t previousRow_ = 0;
    std::uint64_t emittedRows_ = 0;
    std::uint32_t column_ = 0;
    std::uint32_t lastColumn_ = 0;
    CellType type_ = CellType::plain;

    std::string value_;
    std::string inline_;
    std::string rowText_;
    std::vector<Cell> rowCells_;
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
                                           const SharedStrings *sharedStrings, GridBudget &budget) {
    WorksheetReader reader(sharedStrings, budget);
    if (auto r = package.parse(sheet.part, PartRole::worksheet, reader); !r)
        return unexpected(std::move(r.error()));
    return reader.finishGrid(sheet.name);
}

} // namespace tv::import::xlsx
