// The CSV splitting rules written plainly, one byte at a time. The splitter reaches the same
// rows by scanning 64 bytes at once and moving cells in place on several threads; tests and the
// fuzz target hold it to these rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv::import::csv {

// The rows of `text`, each a list of cells:
//  - a quote opens a quoted cell only as the cell's first byte; inside, a doubled quote is one
//    quote and a single quote closes it; delimiters and line breaks inside are text. Bytes after
//    the closing quote belong to the same cell. A quote anywhere else is text (or the delimiter,
//    when the delimiter is a quote).
//  - LF, CR and CR LF end a record. A record with nothing on it is a row without cells.
//  - the last record needs no line break; an unclosed quote takes the rest of the text.
std::vector<std::vector<std::string>> splitPlainly(std::string_view text, char delimiter);

} // namespace tv::import::csv
