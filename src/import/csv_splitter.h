// Splitting a CSV text into rows of cells, in place: each cell is written back into the text's
// own buffer at or before the point it is read from. Large texts are split in parts on helper
// threads, cut at line breaks proven to start a record.
#pragma once

#include "import/csv_importer.h"
#include "import/sheet_grid.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tv::import::csv {

// Row texts are addressed with 32-bit offsets, so nothing of this size or more is split.
constexpr std::uint64_t kMaxTextBytes = std::uint64_t{1} << 32;

// Bytes past the text's end that the splitter may load (but never uses): the block scan reads
// 64 bytes at a time.
constexpr std::size_t kSlackBytes = 64;

// The splitter: the text from `begin` on is split in `parts` parts where record starts can be
// proven (one part on the calling thread, the others each on a thread of its own), and the
// cells are written into the same buffer: the first part's from the buffer's start, every other
// part's from its own start, so the parts never write into each other. The grid is the same for
// any number of parts.
// The text grows by kSlackBytes for the splitter's loads; reserved beforehand, that room keeps
// it from moving.
SheetGrid splitInPlace(std::string text, std::size_t begin, char delimiter, std::string sheetName,
                       const CSVImportThreads &threads);

} // namespace tv::import::csv
