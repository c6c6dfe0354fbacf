// The workbook's shared-string table: read in order, or in segments on helper threads when it is
// large (xlsx_segments.h).
#pragma once

#include "base/result.h"
#include "import/xlsx_package.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::import::xlsx {

// The shared-string table: every entry's text back to back in one buffer.
class SharedStrings {
public:
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    std::size_t memoryBytes() const {
        return text_.capacity() + ends_.capacity() * sizeof(std::uint64_t);
    }

private:
    friend class SharedStringsReader;
    friend class SharedStringsSegments;
    std::string text_;
    std::vector<std::uint64_t> ends_;
};

// The workbook's table, or nothing when the package has none.
[[nodiscard]] Result<std::optional<SharedStrings>, PartError>
readSharedStrings(Package &package, std::string_view workbook, const ReadThreads &threads = {});

} // namespace tv::import::xlsx
