/*
 * Reads the workbook's shared strings into one text buffer plus a list of end offsets. The entry
 * point finds the part through the workbook's relationships, then tries a segmented reading when
 * the thread settings want it. There each segment gets its own reader, and the results are
 * appended in order. If that fails, one reader parses the whole part from the start.
 */
#include "import/xlsx_shared_strings.h"

#include "import/xlsx_segments.h"
#include "import/xlsx_xml.h"

#include <algorithm>
#include <system_error>

namespace tv::import::xlsx {

class SharedStringsReader : public XmlReader, public SegmentWatch {
public:
    SharedStringsReader() { bindHandlers<SharedStringsReader>(); }
    void onStart(const char *name, const char **atts) {
        // Tested before depth_ is raised, so depth 1 means the tag about to open is a direct child
        // of the root.
        if (watching() && stopsHere(parser(), [&] { return depth_ == 1 && localName(name) == "si"; })) return;
        ++depth_;
        if (depth_ == 1) {
            rootName_ = name;
            const auto space = xmlSpacePreserve(atts);
            rootPreserve_ = space.value_or(false);
            rootSpaced_ = space.has_value();
        } else if (depth_ == 2) {
            inItem_ = localName(name) == "si";
            if (inItem_) collector_.begin(atts, rootPreserve_, table.text_);
        } else if (inItem_) {
            // Depth counts from the root at 1 and the item at 2, so the collector sees an item's
            // direct children as level 1.
            collector_.start(localName(name), atts, depth_ - 2, table.text_);
        }
    }
    void onEnd() {
        if (watching() && stopsHere(parser(), [] { return false; })) return;
        if (depth_ == 2 && inItem_) {
            collector_.finish(table.text_);
            // Pushed even when the item has no text, since cells refer to entries by position:
            // "ab", "", "c" give the ends 2, 2, 3.
            table.ends_.push_back(table.text_.size());
            inItem_ = false;
        } else if (depth_ > 2 && inItem_) {
            collector_.end(depth_ - 2, table.text_);
        }
        // Lowered last, because the branches above need the depth of the element being closed.
        --depth_;
    }
    void onText(const char *s, int len) {
        if (watching() && stopsHere(parser(), [] { return false; })) return;
        if (inItem_) collector_.text(s, len, table.text_);
    }

    // The root element as a segment's opening; one with xml:space never matches a guess.
    std::string opening() const {
        return "<" + rootName_ + (rootSpaced_ ? std::string(" xml:space=\"\"") : std::string()) + ">";
    }

    SharedStrings table;

private:
    RichTextCollector collector_;
    int depth_ = 0;
    bool rootPreserve_ = false;
    bool rootSpaced_ = false;
    bool inItem_ = false;
    std::string rootName_;
};

// The table read in segments cut at <si> start tags: each segment's entries appended in order.
class SharedStringsSegments {
public:
    using Payload = SharedStrings;
    static constexpr std::string_view kRecord = "si";

    static std::string opening(std::string_view prefix) { return "<" + std::string(prefix) + "sst>"; }

    void parse(Segment<Payload> &segment) const {
        SharedStringsReader reader;
        segment.ok = parseSegmentText(reader, segment);
        segment.openingAtEnd = reader.opening();
        segment.payload = std::move(reader.table);
    }

    bool merge(Segment<Payload> &segment) {
        const SharedStrings &part = segment.payload;
        // Taken before the append, as a part's ends count from its own start: with 10 bytes
        // already held, ends 2 and 5 become 12 and 15.
        const std::uint64_t base = table.text_.size();
        table.text_ += part.text_;
        for (const std::uint64_t end : part.ends_) table.ends_.push_back(base + end);
        segment.payload = {};
        return true;
    }

    SharedStrings table;
};

Result<std::optional<SharedStrings>, PartError> readSharedStrings(Package &package,
                                                                  std::string_view workbook,
                                                                  const ReadThreads &threads) {
    auto rels = package.relationships(workbook);
    if (!rels) return unexpected(std::move(rels.error()));
    const auto found = std::find_if(rels->begin(), rels->end(), [](const Relationship &r) {
        return isRelationshipType(r.type, "sharedStrings") && !r.target.empty();
    });
    // A table the workbook names but the archive lacks counts as no table, like no relationship.
    if (found == rels->end() || !package.hasPart(found->target)) return std::optional<SharedStrings>{};
    if (threads.wants(package, found->target)) {
        // Remembered so that the ordered reading below starts from the same total, not one that
        // already counts the abandoned attempt.
        const std::uint64_t inflatedBefore = package.inflatedTotal();
        try {
            SharedStringsSegments segments;
            if (readInSegments(package, found->target, PartRole::sharedStrings, threads, segments))
                return std::optional<SharedStrings>(std::move(segments.table));
        } catch (const std::system_error &) {
            // No helper thread to be had: read in order.
        }
        package.rewindInflatedTotal(inflatedBefore);
    }
    SharedStringsReader reader;
    // Only this ordered reading reports a parse error; a failed segmented one just falls through
    // to here.
    if (auto r = package.parse(found->target, PartRole::sharedStrings, reader); !r)
        return unexpected(std::move(r.error()));
    return std::optional<SharedStrings>(std::move(reader.table));
}

} // namespace tv::import::xlsx
