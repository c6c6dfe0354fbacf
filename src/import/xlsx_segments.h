// Reading one large XML part in segments on helper threads, with the result of the ordered reading.
//
// The calling thread inflates the part and cuts it where the text of a record's start tag lies
// ("<row" in a worksheet, "<si" in the shared-string table, with any prefix); helper threads parse
// the segments, each inside the elements the cut suggests are open ("<worksheet><sheetData>").
// That text is only a guess: it may sit in a comment, a CDATA section, a processing instruction or
// an attribute value. So the parser of each segment reads on into the next one's first bytes and
// records whether it met a record's start tag exactly at the cut, and which elements were open
// there. Segments are merged in order, and only while every cut checks out; otherwise, or when
// anything fails, the caller reads the part again in order, which then reports what it reports.
#pragma once

#include "import/xlsx_package.h"
#include "import/xlsx_xml.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tv::import::xlsx {

// For the reader of a segment: ends the parse at the first event at or past a byte of the input,
// noting whether that event is a record's start tag exactly there.
class SegmentWatch {
public:
    void watchFrom(std::uint64_t offset) {
        watch_ = offset;
        watching_ = true;
    }
    bool watchReached() const { return reached_; }
    bool tagAtWatch() const { return tagAtWatch_; }

protected:
    bool watching() const { return watching_; }
    // From a handler, when watching(): true when the parse stops at this event.
    template <class IsRecordStart> bool stopsHere(XML_Parser parser, IsRecordStart isRecordStart) {
        const auto at = XML_GetCurrentByteIndex(parser);
        if (at < 0 || static_cast<std::uint64_t>(at) < watch_) return false;
        tagAtWatch_ = static_cast<std::uint64_t>(at) == watch_ && isRecordStart();
        watching_ = false;
        reached_ = true;
        XML_StopParser(parser, XML_FALSE);
        return true;
    }

private:
    std::uint64_t watch_ = 0;
    bool watching_ = false;
    bool reached_ = false;
    bool tagAtWatch_ = false;
};

template <class Payload> struct Segment {
    std::size_t index = 0;
    std::string text;
    std::string head;    // the first bytes after the segment; empty for the last one
    bool last = false;
    std::string opening; // elements the segment is parsed inside ("" for the first)

    // Set by the worker.
    bool parsed = false;
    bool ok = false;
    bool endsBeforeRecord = false;
    std::string openingAtEnd; // the elements open at the cut after it, written as `opening` is
    Payload payload;
};

// Feeds a segment to its reader: the opening, the text, then the next segment's head until the
// reader's watch ends the parse. True when the parse succeeded up to where it should end.
template <class Reader, class Payload> bool parseSegmentText(Reader &reader, Segment<Payload> &segment) {
    const XML_Parser parser = reader.parser();
    std::uint64_t fed = 0;
    // In pieces: expat copies what it is given into its own buffer, which stays small and warm.
    const auto feed = [&](std::string_view bytes, bool final) {
        constexpr std::size_t kPiece = std::size_t{1} << 17;
        do {
            const std::string_view piece = bytes.substr(0, kPiece);
            bytes.remove_prefix(piece.size());
            fed += piece.size();
            const bool end = final && bytes.empty();
            if (XML_Parse(parser, piece.data(), static_cast<int>(piece.size()), end ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK)
                return false;
        } while (!bytes.empty());
        return true;
    };
    bool ok = segment.index == 0 || feed(segment.opening, false);
    ok = ok && feed(segment.text, segment.last);
    if (ok && !segment.last) {
        reader.watchFrom(fed);
        feed(segment.head, false);
        ok = reader.watchReached();
        segment.endsBeforeRecord = reader.tagAtWatch();
    }
    return ok && !reader.failed();
}

// Parses segments on worker threads, in the order they come; hands them back in that order.
template <class Payload> class SegmentPipeline {
public:
    template <class Parse> SegmentPipeline(unsigned workers, Parse parse) {
        threads_.reserve(workers);
        try {
            for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this, parse] { work(parse); });
        } catch (...) {
            stop();
            throw;
        }
    }
    SegmentPipeline(const SegmentPipeline &) = delete;
    SegmentPipeline &operator=(const SegmentPipeline &) = delete;
    ~SegmentPipeline() { stop(); }

    std::size_t size() const {
        const std::lock_guard lock(mutex_);
        return queue_.size();
    }
    void push(std::unique_ptr<Segment<Payload>> segment) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(segment));
        }
        work_.notify_one();
    }
    // The oldest segment once parsed, or null when none is left.
    std::unique_ptr<Segment<Payload>> popParsed() {
        std::unique_lock lock(mutex_);
        if (queue_.empty()) return nullptr;
        done_.wait(lock, [&] { return queue_.front()->parsed; });
        auto segment = std::move(queue_.front());
        queue_.pop_front();
        --next_;
        return segment;
    }

private:
    template <class Parse> void work(const Parse &parse) {
        for (;;) {
            Segment<Payload> *segment = nullptr;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return stopping_ || next_ < queue_.size(); });
                if (stopping_) return;
                segment = queue_[next_++].get();
            }
            try {
                parse(*segment);
            } catch (...) {
                // Out of memory on a helper: the ordered reading meets it again and reports it.
                segment->ok = false;
            }
            {
                const std::lock_guard lock(mutex_);
                segment->parsed = true;
            }
            done_.notify_all();
        }
    }
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (auto &t : threads_) t.join();
        threads_.clear();
    }

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<Segment<Payload>>> queue_;
    std::size_t next_ = 0; // in queue_: the first segment no worker has taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Segments are parsed as UTF-8 without the part's XML declaration: parts declaring another
// encoding (or starting with a UTF-16 byte order mark) are read in order.
bool readableInSegments(std::string_view start);

// The next text in [from, to) that looks like a start tag of this local name ("<row" or "<x:row"
// and a delimiter): where it starts, and its prefix with the colon ("x:", or "").
std::optional<std::pair<std::size_t, std::string_view>> findStartTag(std::string_view text, std::string_view local,
                                                                     std::size_t from, std::size_t to);

// The part read in segments by `policy`, or false when it must be read in order. The policy gives
//   Payload, kRecord (the record element's local name),
//   std::string opening(std::string_view prefix) const: the elements open around a record,
//   void parse(Segment<Payload> &) const: on a helper thread,
//   bool merge(Segment<Payload> &): on the calling thread, in order; false gives up.
template <class Policy>
bool readInSegments(Package &package, std::string_view part, PartRole role, const ReadThreads &threads,
                    Policy &policy) {
    using Payload = typename Policy::Payload;
    auto stream = package.openPart(part, role);
    if (!stream) return false;
    constexpr std::size_t kReadBytes = std::size_t{1} << 16;
    const std::size_t target = std::max<std::size_t>(threads.segmentBytes, 1);
    const std::size_t headBytes = std::max<std::size_t>(threads.headBytes, 8);
    // A segment that finds no record to end at (one enormous record) is not held without bound.
    const std::size_t maxSegment = target * 8 + headBytes + kReadBytes;
    const std::size_t maxInFlight = threads.workers + 2;

    SegmentPipeline<Payload> pipeline(threads.workers, [&policy](Segment<Payload> &s) { policy.parse(s); });

    std::size_t dispatched = 0;
    std::size_t merged = 0;
    bool lastMerged = false;
    std::string openAtEnd; // after the last merged segment
    bool endsBeforeRecord = false;
    const auto mergeOldest = [&] {
        const auto segment = pipeline.popParsed();
        if (segment == nullptr || !segment->ok) return false;
        if (segment->index > 0 && (!endsBeforeRecord || segment->opening != openAtEnd)) return false;
        if (!policy.merge(*segment)) return false;
        openAtEnd = std::move(segment->openingAtEnd);
        endsBeforeRecord = segment->endsBeforeRecord;
        lastMerged = segment->last;
        ++merged;
        return true;
    };

    // A segment's buffer fills to about the target size: it is sized at once instead of doubling
    // up to it.
    const std::size_t segmentRoom = std::min(target + headBytes + kReadBytes, std::size_t{4} << 20);
    const auto freshBuffer = [segmentRoom](std::string_view start) {
        std::string fresh;
        fresh.reserve(std::max(segmentRoom, start.size() + kReadBytes));
        fresh.append(start);
        return fresh;
    };
    std::string buffer = freshBuffer({});
    std::string startPrefix; // of the start tag the buffered segment starts with
    const auto dispatch = [&](std::string text, std::string head, bool last) {
        while (pipeline.size() >= maxInFlight)
            if (!mergeOldest()) return false;
        auto segment = std::make_unique<Segment<Payload>>();
        segment->index = dispatched++;
        segment->text = std::move(text);
        segment->head = std::move(head);
        segment->last = last;
        if (segment->index > 0) segment->opening = policy.opening(startPrefix);
        pipeline.push(std::move(segment));
        return true;
    };
    std::size_t searchFrom = 0;
    bool first = true;
    for (;;) {
        const std::size_t had = buffer.size();
        buffer.resize(had + kReadBytes);
        const auto n = stream->read(buffer.data() + had, kReadBytes);
        if (!n) return false;
        buffer.resize(had + *n);
        if (first) {
            if (!readableInSegments(buffer)) return false;
            first = false;
        }
        // Cut wherever a start tag lies past the target size with a whole head behind it.
        while (buffer.size() >= target + headBytes) {
            const auto tag =
                findStartTag(buffer, Policy::kRecord, std::max(target, searchFrom), buffer.size() - headBytes);
            if (!tag) {
                searchFrom = buffer.size() - headBytes;
                break;
            }
            const std::size_t at = tag->first;
            std::string prefix(tag->second);
            std::string rest = freshBuffer(std::string_view(buffer).substr(at));
            buffer.resize(at);
            if (!dispatch(std::move(buffer), rest.substr(0, headBytes), false)) return false;
            buffer = std::move(rest);
            startPrefix = std::move(prefix);
            searchFrom = 0;
        }
        if (*n == 0) break;
        if (buffer.size() > maxSegment) return false;
    }
    if (!dispatch(std::move(buffer), {}, true)) return false;
    while (pipeline.size() > 0)
        if (!mergeOldest()) return false;
    return lastMerged && merged == dispatched;
}

} // namespace tv::import::xlsx
