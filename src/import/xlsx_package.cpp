/*
 * Opens the ZIP archive with libzip, finds parts by name and streams their inflated bytes into
 * expat readers, then works out from the package's own XML which parts are workbooks and
 * worksheets. Package::parse drives the small reader classes, which gather plain records that
 * workbookParts and readSheetList then join and check. Bytes come in through PartStream::read,
 * which counts them per part and, through a pointer back to the package, over all parts. Failures
 * of a part travel up as whole sentences built by partMessage.
 */
#include "import/xlsx_package.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace tv::import::xlsx {

namespace {

// 131072 bytes, small enough for the int that expat takes as a buffer size.
constexpr int kChunkBytes = 1 << 17;

std::string_view roleName(PartRole role) {
    switch (role) {
    case PartRole::contentTypes: return "content-type part";
    case PartRole::relationships: return "relationship part";
    case PartRole::workbook: return "workbook part";
    case PartRole::sharedStrings: return "shared-string table";
    case PartRole::styles: return "style part";
    case PartRole::worksheet: return "worksheet";
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new role lacks a name.
    return "part";
}

// Rounds down to whole MiB: 1 GiB gives "1024 MiB" and 1.5 MiB gives "1 MiB". Smaller values, such
// as lowered limits, stay in bytes, so 1000 gives "1000 bytes".
std::string mebibytes(std::uint64_t bytes) {
    return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: where char is signed, the bytes of a non-ASCII letter are
    // negative, and tolower is undefined for those.
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Decodes once, from left to right: "my%20sheet.xml" gives "my sheet.xml", and "%2541" gives
// "%41", not "A". A percent sign without two hex digits after it, as in "50%" or "%zz", is kept as
// it stands.
std::string percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() &&
            std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            // Both characters are known to be hex digits here, so std::stoi has a number to read
            // and does not throw.
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Spreadsheet main parts: ".sheet.main+xml", ".template.main+xml" and their macro-enabled forms.
// The binary workbook (".sheet.binary.macroEnabled.main") is not XML and is not ours to read.
bool isWorkbookContentType(std::string_view contentType) {
    const std::string ct = lowerAscii(contentType);
    // The ending keeps out other spreadsheet parts, such as worksheets ending in "worksheet+xml".
    // The macro-enabled forms carry "ms-excel" instead of "spreadsheetml", hence the two names.
    return ct.ends_with("main+xml") &&
           (ct.find("spreadsheetml") != std::string::npos || ct.find("ms-excel") != std::string::npos);
}

class RelationshipsReader : public XmlReader {
public:
    explicit RelationshipsReader(std::string_view source) : source_(source) {
        bindHandlers<RelationshipsReader>();
    }
    void onStart(const char *name, const char **atts) {
        // Only direct children of the root count. The increment comes first in the condition so
        // that it runs for every element and stays paired with the decrement in onEnd.
        if (++depth_ != 2 || localName(name) != "Relationship") return;
        const char *id = plainAttribute(atts, "Id");
        const char *type = plainAttribute(atts, "Type");
        const char *target = plainAttribute(atts, "Target");
        const char *mode = plainAttribute(atts, "TargetMode");
        // Checked before the strings are built, since a std::string must not be made from a null
        // pointer; an incomplete entry is skipped, not reported.
        if (id == nullptr || type == nullptr || target == nullptr) return;
        Relationship r{id, type, {}};
        if (mode == nullptr || std::strcmp(mode, "External") != 0)
            r.target = resolveTarget(source_, target);
        relationships.push_back(std::move(r));
    }
    void onEnd() { --depth_; }
    void onText(const char *, int) {}

    std::vector<Relationship> relationships;

private:
    // An own copy, because resolveTarget needs it during parsing, after the constructor's view may
    // have ended.
    std::string source_;
    int depth_ = 0;
};

class ContentTypesReader : public XmlReader {
public:
    ContentTypesReader() { bindHandlers<ContentTypesReader>(); }
    void onStart(const char *name, const char **atts) {
        if (++depth_ != 2 || localName(name) != "Override") return;
        const char *part = plainAttribute(atts, "PartName");
        const char *type = plainAttribute(atts, "ContentType");
        if (part == nullptr || type == nullptr) return;
        std::string_view p(part);
        // "/xl/Workbook.xml" becomes "xl/workbook.xml", without the leading slash, like the
        // targets resolveTarget gives.
        if (p.starts_with('/')) p.remove_prefix(1);
        overrides.emplace_back(lowerAscii(p), type);
    }
    void onEnd() { --depth_; }
    void onText(const char *, int) {}

    std::vector<std::pair<std::string, std::string>> overrides; // lower-case part name, type

private:
    int depth_ = 0;
};

class WorkbookReader : public XmlReader {
public:
    WorkbookReader() { bindHandlers<WorkbookReader>(); }
    void onStart(const char *name, const char **atts) {
        ++depth_;
        const std::string_view local = localName(name);
        if (depth_ == 2 && local == "sheets") {
            inSheets_ = true;
        } else if (depth_ == 2 && local == "workbookPr") {
            const char *flag = plainAttribute(atts, "date1904");
            // Accepts the two XML Schema spellings of true; a missing attribute or another value
            // leaves the 1900 system.
            date1904 = flag != nullptr && (std::strcmp(flag, "1") == 0 || std::strcmp(flag, "true") == 0);
        } else if (depth_ == 3 && inSheets_ && local == "sheet") {
            const char *sheetName = plainAttribute(atts, "name");
            // The relationship id is r:id in the relationships namespace; a few writers put it in
            // another namespace or none, so any attribute whose local name is "id" is taken.
            const char *id = attribute(atts, "id");
            // A missing name stays distinct from an empty one, since readSheetList puts the part
            // name only in place of a missing name. A missing id becomes an empty string and is
            // looked up like any other.
            sheets.push_back({sheetName ? std::optional<std::string>(sheetName) : std::nullopt,
                              id ? std::string(id) : std::string()});
        }
    }
    void onEnd() {
        // The old depth is compared, which is that of the element being closed, so leaving
        // "sheets" ends the section in which "sheet" elements count.
        if (depth_-- == 2) inSheets_ = false;
    }
    void onText(const char *, int) {}

    struct Sheet {
        std::optional<std::string> name;
        std::string relationshipId;
    };
    std::vector<Sheet> sheets;
    bool date1904 = false;

private:
    int depth_ = 0;
    bool inSheets_ = false;
};

} // namespace

std::string partMessage(PartRole role, std::string_view part, std::string_view what) {
    std::string s = "The ";
    s += roleName(role);
    s += ' ';
    s += part;
    s += ' ';
    s += what;
    // A reason that already ends in a full stop does not get a second one.
    if (!s.ends_with('.')) s += '.';
    return s;
}

// Closes the archive without writing anything back, which suits one opened read-only.
void Package::ZipCloser::operator()(zip_t *z) const { zip_discard(z); }

Package::Package(Package &&) noexcept = default;
Package &Package::operator=(Package &&) noexcept = default;
Package::~Package() = default;

Result<Package, Package::OpenFailure> Package::open(const std::filesystem::path &file,
                                                    InflateLimits limits) {
    std::error_code ec;
    // The error_code overload reports a missing path or a directory as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return unexpected(OpenFailure::notReadable);
    int error = 0;
    zip_t *z = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (z == nullptr) {
        // Failures to open, read, seek or get memory say nothing about the format; the other
        // libzip errors count as "not a ZIP".
        const bool unreadable =
            error == ZIP_ER_OPEN || error == ZIP_ER_READ || error == ZIP_ER_MEMORY || error == ZIP_ER_SEEK;
        return unexpected(unreadable ? OpenFailure::notReadable : OpenFailure::notZip);
    }
    Package p;
    p.zip_.reset(z);
    p.limits_ = limits;
    return p;
}

// Tries the strictest match first, so of two entries that differ only in case the exact one wins,
// and an entry whose stored name really contains "%20" is found before the decoded name is tried.
// The copy into a string supplies the terminating null that libzip needs.
std::optional<std::uint64_t> Package::locate(std::string_view part) const {
    const std::string name(part);
    zip_int64_t i = zip_name_locate(zip_.get(), name.c_str(), 0);
    // Part names compare case-insensitively, and targets may be percent-encoded.
    if (i < 0) i = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (i < 0 && name.find('%') != std::string::npos)
        i = zip_name_locate(zip_.get(), percentDecoded(name).c_str(), ZIP_FL_NOCASE);
    if (i < 0) return std::nullopt;
    return static_cast<std::uint64_t>(i);
}

std::uint64_t Package::declaredSize(std::string_view part) const {
    const auto index = locate(part);
    zip_stat_t st;
    // The order of the tests matters: st is filled only once zip_stat_index succeeds, and its size
    // counts only when the valid flag says so.
    if (!index || zip_stat_index(zip_.get(), *index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

void PartStream::FileCloser::operator()(zip_file_t *f) const { zip_fclose(f); }

Result<PartStream, PartError> Package::openPart(std::string_view part, PartRole role) {
    const auto index = locate(part);
    if (!index) return unexpected(PartError{partMessage(role, part, "is missing")});
    zip_file_t *file = zip_fopen_index(zip_.get(), *index, 0);
    if (file == nullptr)
        return unexpected(PartError{partMessage(
            role, part, std::string("cannot be read: ") + zip_strerror(zip_.get()))});
    PartStream stream;
    stream.file_.reset(file);
    // The stream keeps the package's address, so the package must not be moved while a stream is
    // in use.
    stream.package_ = this;
    stream.part_ = std::string(part);
    stream.role_ = role;
    // The declared size only catches a lying header early; the limits count what really inflates.
    zip_stat_t st;
    // Keeps an unknown size apart from a declared size of 0: with the first the check in read is
    // skipped, with the second the very first byte fails it.
    stream.sizeKnown_ =
        zip_stat_index(zip_.get(), *index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0;
    stream.declared_ = stream.sizeKnown_ ? st.size : 0;
    return stream;
}

// Counts the bytes after they are inflated and before it hands them on, so a part can pass a limit
// by at most one buffer before the read fails. Each limit is inclusive: a part of exactly
// partBytes passes. Bytes of a failing read stay in the package total, which is why a second
// reading of the part needs rewindInflatedTotal.
Result<std::size_t, PartError> PartStream::read(char *buffer, std::size_t size) {
    const zip_int64_t n = zip_fread(file_.get(), buffer, size);
    if (n < 0)
        return unexpected(PartError{partMessage(
            role_, part_, std::string("is damaged: ") + zip_file_strerror(file_.get()))});
    const InflateLimits &limits = package_->limits_;
    inflated_ += static_cast<std::uint64_t>(n);
    package_->inflatedTotal_ += static_cast<std::uint64_t>(n);
    if (sizeKnown_ && inflated_ > declared_)
        return unexpected(PartError{partMessage(
            role_, part_,
            "is damaged: it inflates to more than the " + std::to_string(declared_) +
                " bytes its ZIP entry declares")});
    if (inflated_ > limits.partBytes)
        return unexpected(PartError{partMessage(
            role_, part_, "is too large: it inflates to more than " + mebibytes(limits.partBytes))});
    if (package_->inflatedTotal_ > limits.packageBytes)
        return unexpected(PartError{partMessage(
            role_, part_,
            "cannot be read: the workbook's parts inflate to more than " +
                mebibytes(limits.packageBytes))});
    return static_cast<std::size_t>(n);
}

// Inflates straight into expat's own buffer, which saves a copy. The read that returns 0 is still
// passed on, as the final piece, so that expat can reject a document whose elements are not all
// closed; only then does the loop end in success.
Result<void, PartError> Package::parse(std::string_view part, PartRole role, XmlReader &reader) {
    auto stream = openPart(part, role);
    if (!stream) return unexpected(std::move(stream.error()));
    const XML_Parser parser = reader.parser();
    for (;;) {
        void *buffer = XML_GetBuffer(parser, kChunkBytes);
        if (buffer == nullptr)
            return unexpected(PartError{partMessage(role, part, "is too large to read")});
        const auto n = stream->read(static_cast<char *>(buffer), kChunkBytes);
        if (!n) return unexpected(std::move(n.error()));
        if (XML_ParseBuffer(parser, static_cast<int>(*n), *n == 0) != XML_STATUS_OK) {
            // A failure the reader recorded itself is more precise than expat's error text, so it
            // is asked for first.
            if (reader.failed())
                return unexpected(PartError{partMessage(role, part, "cannot be read: " + reader.reason())});
            return unexpected(PartError{partMessage(
                role, part,
                "is damaged: line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                    std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ": " +
                    XML_ErrorString(XML_GetErrorCode(parser)))});
        }
        if (*n == 0) return {};
    }
}

Result<std::vector<Relationship>, PartError> Package::relationships(std::string_view sourcePart) {
    const std::string relsPart = relationshipsPartOf(sourcePart);
    // An absent part means no relationships and is no failure, while parse would fail on it; a
    // part that exists but cannot be parsed does fail.
    if (!hasPart(relsPart)) return std::vector<Relationship>{};
    RelationshipsReader reader(sourcePart);
    if (auto r = parse(relsPart, PartRole::relationships, reader); !r)
        return unexpected(std::move(r.error()));
    return std::move(reader.relationships);
}

// Looks in three places, each only when the one before gave nothing: the package relationships,
// the content types, then the usual name. An empty list is a success here; importGrids turns it
// into an error.
Result<std::vector<std::string>, PartError> Package::workbookParts() {
    ContentTypesReader types;
    if (hasPart("[Content_Types].xml")) {
        if (auto r = parse("[Content_Types].xml", PartRole::contentTypes, types); !r)
            return unexpected(std::move(r.error()));
    }
    const auto typeOf = [&](std::string_view part) -> const std::string * {
        // Null when no Override names the part, for instance when the content-type part is absent
        // or gives a type by file extension only.
        for (const auto &[name, type] : types.overrides)
            if (equalsIgnoringCase(name, part)) return &type;
        return nullptr;
    };

    auto rels = relationships("");
    if (!rels) return unexpected(std::move(rels.error()));
    std::vector<std::string> workbooks;
    for (const auto &r : *rels) {
        if (r.target.empty() || !isRelationshipType(r.type, "officeDocument")) continue;
        // A word-processing or presentation document names its own main part here.
        const std::string *type = typeOf(r.target);
        // A part of unknown type is accepted on the word of its relationship; only a known type of
        // another kind rules it out.
        if (type != nullptr && !isWorkbookContentType(*type)) continue;
        // Two relationships to the same part would otherwise have its sheets read twice.
        if (std::find(workbooks.begin(), workbooks.end(), r.target) == workbooks.end())
            workbooks.push_back(r.target);
    }
    // Packages without a usable package relationship part: the content types, then the usual name.
    if (workbooks.empty())
        for (const auto &[name, type] : types.overrides)
            if (isWorkbookContentType(type) && hasPart(name)) workbooks.push_back(name);
    // The usual name is tried only when the package has no relationships at all, so a package that
    // names some other main part is not taken for a workbook.
    if (workbooks.empty() && rels->empty() && hasPart("xl/workbook.xml"))
        workbooks.emplace_back("xl/workbook.xml");
    return workbooks;
}

// Joins the target to the source's directory, then rebuilds the path segment by segment. From
// "xl/workbook.xml", "../docs/a.xml" becomes "xl/../docs/a.xml", ".." drops "xl", and the result
// is "docs/a.xml".
std::string resolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string path;
    if (target.starts_with('/')) {
        target.remove_prefix(1);
    } else {
        const auto slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) path = std::string(sourcePart.substr(0, slash + 1));
    }
    path += target;
    // The segments are views into path, which must stay unchanged until out is built.
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            // A ".." at the root is ignored, so the result cannot climb out of the package:
            // "../../a.xml" from "xl/workbook.xml" gives "a.xml".
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(seg);
    }
    std::string out;
    for (const auto seg : segments) {
        if (!out.empty()) out += '/';
        out += seg;
    }
    return out;
}

std::string relationshipsPartOf(std::string_view sourcePart) {
    const auto slash = sourcePart.rfind('/');
    // The directory keeps its slash, so a part at the root, such as "a.xml", gives
    // "_rels/a.xml.rels" with no leading slash.
    const std::string_view dir =
        slash == std::string_view::npos ? std::string_view{} : sourcePart.substr(0, slash + 1);
    const std::string_view file =
        slash == std::string_view::npos ? sourcePart : sourcePart.substr(slash + 1);
    return std::string(dir) + "_rels/" + std::string(file) + ".rels";
}

bool isRelationshipType(std::string_view type, std::string_view kind) {
    // The slash before the kind must be there, or "sheet" would match a type ending in
    // "/worksheet". The strict size test keeps the index in range.
    return type.size() > kind.size() && type.ends_with(kind) &&
           type[type.size() - kind.size() - 1] == '/';
}

Result<std::vector<SheetEntry>, PartError> readSheetList(Package &package, std::string_view workbook,
                                                         bool *date1904) {
    WorkbookReader reader;
    if (auto r = package.parse(workbook, PartRole::workbook, reader); !r)
        return unexpected(std::move(r.error()));
    // Set before the relationships are read, so the caller's flag may have changed even when the
    // call then fails.
    if (date1904 != nullptr) *date1904 = reader.date1904;
    auto rels = package.relationships(workbook);
    if (!rels) return unexpected(std::move(rels.error()));
    std::map<std::string, const Relationship *> byId;
    // On a duplicate id the first relationship wins, because emplace does not overwrite. The
    // pointers lead into *rels, which stays untouched while the map is used.
    for (const auto &r : *rels) byId.emplace(r.id, &r);

    std::vector<SheetEntry> sheets;
    for (const auto &sheet : reader.sheets) {
        const auto found = byId.find(sheet.relationshipId);
        const std::string label = sheet.name ? "\"" + *sheet.name + "\"" : std::string("without a name");
        // One sheet without a relationship fails the whole workbook, so that no sheet goes missing
        // unnoticed.
        if (found == byId.end())
            return unexpected(PartError{partMessage(
                PartRole::workbook, workbook,
                "is damaged: the sheet " + label + " has no relationship to its part")});
        const Relationship &r = *found->second;
        // Comes before the test for an empty target, so an external sheet of another kind is
        // skipped instead of failing the workbook.
        if (!isRelationshipType(r.type, "worksheet")) continue; // chart sheets, dialog sheets
        if (r.target.empty())
            return unexpected(PartError{partMessage(
                PartRole::workbook, workbook,
                "is damaged: the sheet " + label + " lies outside the file")});
        sheets.push_back({sheet.name.value_or(r.target), r.target});
    }
    return sheets;
}

} // namespace tv::import::xlsx
