/*
 * Splits CSV text in one pass over its bytes, steered by three flags: inside quotes, at a cell's
 * start, and on a record that is still empty.
 */
#include "import/csv_plain_split.h"

namespace tv::import::csv {

std::vector<std::vector<std::string>> splitPlainly(std::string_view text, char delimiter) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool inQuotes = false;
    bool atCellStart = true;
    bool recordEmpty = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                // atCellStart stays false, so later bytes join the same cell: "a"b gives ab.
                inQuotes = false;
            }
            continue;
        }
        if (c == '"' && atCellStart) {
            inQuotes = true;
            // Opening a quote already makes the record non-empty: a line of just "" is a row with
            // one empty cell.
            atCellStart = recordEmpty = false;
        } else if (c == delimiter) {
            row.push_back(std::move(cell));
            cell.clear();
            atCellStart = true;
            // A delimiter promises a further cell, so a line of a, gives two cells, the second
            // empty.
            recordEmpty = false;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (!recordEmpty) row.push_back(std::move(cell));
            rows.push_back(std::move(row));
            row.clear();
            cell.clear();
            atCellStart = recordEmpty = true;
        } else {
            cell += c;
            atCellStart = recordEmpty = false;
        }
    }
    // Text that ends in a line break leaves recordEmpty true and adds no further row.
    if (!recordEmpty) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tv::import::csv
