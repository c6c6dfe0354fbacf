// The ZIP container and package structure of an XLSX workbook: parts streamed out of the archive
// with bounded inflation, the relationship parts, the content types, the workbook's sheet list and
// the shared-string table. Every XML part goes through expat in chunks; nothing is held as a DOM.
//
// Hostile files are expected: a part may inflate to at most `partBytes` and all parts read together
// to `packageBytes`, both counted while inflating whatever the ZIP header claims.
#pragma once

#include "base/result.h"
#include "import/xlsx_xml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

namespace tv::import::xlsx {

struct InflateLimits {
    std::uint64_t partBytes = std::uint64_t{1} << 30;
    std::uint64_t packageBytes = std::uint64_t{4} << 30;
};

// A part that failed; the text is a whole sentence naming the part ("The worksheet
// xl/worksheets/sheet2.xml is damaged: …").
struct PartError {
    std::string description;
};

// What a part is, for messages.
enum class PartRole { contentTypes, relationships, workbook, sharedStrings, styles, worksheet };
// "The worksheet xl/worksheets/sheet1.xml " + what + "."
std::string partMessage(PartRole role, std::string_view part, std::string_view what);

struct Relationship {
    std::string id;
    std::string type;
    std::string target; // resolved to a part name without leading slash; empty when external
};

class Package;

// One part's inflated bytes, read in order by the caller, with the same checks and messages as
// Package::parse. Valid while its package lives.
class PartStream {
public:
    PartStream(PartStream &&) noexcept = default;
    PartStream &operator=(PartStream &&) noexcept = default;
    ~PartStream() = default;

    // Up to `size` bytes into `buffer`: the number read (0 at the end of the part), or the failure.
    [[nodiscard]] Result<std::size_t, PartError> read(char *buffer, std::size_t size);

private:
    friend class Package;
    struct FileCloser {
        void operator()(zip_file_t *f) const;
    };
    PartStream() = default;
    Package *package_ = nullptr;
    std::unique_ptr<zip_file_t, FileCloser> file_;
    std::string part_;
    PartRole role_ = PartRole::worksheet;
    bool sizeKnown_ = false;
    std::uint64_t declared_ = 0;
    std::uint64_t inflated_ = 0;
};

class Package {
public:
    enum class OpenFailure { notReadable, notZip };

    [[nodiscard]] static Result<Package, OpenFailure> open(const std::filesystem::path &file,
                                                           InflateLimits limits = {});

    Package(Package &&) noexcept;
    Package &operator=(Package &&) noexcept;
    ~Package();

    // The workbook parts the package declares, in order (normally one; none for a ZIP archive
    // that is not a workbook, such as a word-processing document).
    [[nodiscard]] Result<std::vector<std::string>, PartError> workbookParts();

    bool hasPart(std::string_view part) const { return locate(part).has_value(); }
    // Inflated size the ZIP directory declares for a part (0 if absent); a hint only.
    std::uint64_t declaredSize(std::string_view part) const;
    // Streams the part's inflated bytes through the reader's parser. A missing part fails.
    [[nodiscard]] Result<void, PartError> parse(std::string_view part, PartRole role,
                                                XmlReader &reader);
    // The part's inflated bytes for a reader of its own. A missing part fails.
    [[nodiscard]] Result<PartStream, PartError> openPart(std::string_view part, PartRole role);

    // Bytes inflated from all parts so far (counted against `packageBytes`). A reader that gives
    // up on a part and reads it again from the start sets the count back first, so the part
    // counts once.
    std::uint64_t inflatedTotal() const { return inflatedTotal_; }
    void rewindInflatedTotal(std::uint64_t total) { inflatedTotal_ = total; }
    // The relationships of `sourcePart` ("" for the package itself); none when it has no
    // relationship part.
    [[nodiscard]] Result<std::vector<Relationship>, PartError>
    relationships(std::string_view sourcePart);

private:
    friend class PartStream;
    Package() = default;
    std::optional<std::uint64_t> locate(std::string_view part) const;

    struct ZipCloser {
        void operator()(zip_t *z) const;
    };
    std::unique_ptr<zip_t, ZipCloser> zip_;
    InflateLimits limits_;
    std::uint64_t inflatedTotal_ = 0;
};

// How large parts are read. With no workers, in order on the calling thread. Otherwise a part of
// at least `minPartBytes` (as its ZIP entry declares) is cut into segments of about
// `segmentBytes` that `workers` helper threads parse while the next ones inflate (see
// xlsx_segments.h); what comes out is what the ordered reading gives.
struct ReadThreads {
    unsigned workers = 0;
    std::size_t segmentBytes = std::size_t{256} << 10;
    std::uint64_t minPartBytes = std::uint64_t{2} << 20;
    // Bytes after a cut handed to the parser of the segment before it, to find the start tag in.
    std::size_t headBytes = std::size_t{4} << 10;

    bool wants(const Package &package, std::string_view part) const {
        return workers > 0 && package.declaredSize(part) >= minPartBytes;
    }
};

// Resolves a relationship target against the part that declares it: "worksheets/s.xml" from
// "xl/workbook.xml" gives "xl/worksheets/s.xml"; "/xl/s.xml" gives "xl/s.xml"; ".." is followed.
std::string resolveTarget(std::string_view sourcePart, std::string_view target);
// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; "" gives "_rels/.rels".
std::string relationshipsPartOf(std::string_view sourcePart);
// Whether a relationship type names this kind ("…/relationships/worksheet" for "worksheet"),
// in the transitional or the strict vocabulary.
bool isRelationshipType(std::string_view type, std::string_view kind);

struct SheetEntry {
    std::string name; // the sheet's name, or the part name when the workbook gives none
    std::string part;
};

// The workbook's worksheets in the workbook's order; chart sheets and other kinds are left out.
// `date1904`, when given, learns whether the workbook counts its dates from 1904.
[[nodiscard]] Result<std::vector<SheetEntry>, PartError> readSheetList(Package &package,
                                                                       std::string_view workbook,
                                                                       bool *date1904 = nullptr);

} // namespace tv::import::xlsx
