/*
 * Wraps an expat parser that gives up at the first forbidden declaration, finds attributes in
 * expat's name/value arrays, and rebuilds cell text from the XML events below its element.
 * RichTextCollector keeps offsets and flags but no text: the text grows in the caller's string, so
 * begin, start, text, end and finish must all be given the same one. White space is trimmed as
 * each text element closes, while escapes are decoded last, in finish, so a space written as
 * "_x0020_" survives the trimming.
 */
#include "import/xlsx_xml.h"

#include <cstring>
#include <new>

namespace tv::import::xlsx {

namespace {

XmlReader *readerOf(void *data) { return static_cast<XmlReader *>(data); }

void XMLCALL refuseDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int) {
    readerOf(data)->fail("it declares a document type (DOCTYPE), which workbook parts never do");
}

void XMLCALL refuseEntity(void *data, const XML_Char *, int, const XML_Char *, int,
                          const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *) {
    readerOf(data)->fail("it declares an entity, which workbook parts never do");
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "_xHHHH_" at s[i], or -1.
long escapeAt(const std::string &s, std::size_t i) {
    // An escape is seven characters long, and testing the length first keeps the indexing below
    // inside the string. It also gives -1 for an i at the very end, which decodeEscapes passes
    // when a high surrogate closes the text.
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
    long v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(s[k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// Picks the shortest UTF-8 form: 0xE9 takes two bytes, C3 A9. Surrogate values are not filtered
// here; decodeEscapes has to join or replace them first.
void appendUtf8(std::string &out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

XmlReader::XmlReader() : parser_(XML_ParserCreate(nullptr)) {
    if (parser_ == nullptr) throw std::bad_alloc();
    // The callbacks cast this pointer back from void *, so it has to be stored as exactly an
    // XmlReader *, not as a derived type.
    XML_SetUserData(parser_, static_cast<XmlReader *>(this));
    XML_SetStartDoctypeDeclHandler(parser_, &refuseDoctype);
    XML_SetEntityDeclHandler(parser_, &refuseEntity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlReader::~XmlReader() { XML_ParserFree(parser_); }

void XmlReader::fail(std::string reason) {
    // The first reason wins, because expat may still deliver a few callbacks after a stop and
    // these could fail again. The reason must not be empty, or failed() would stay false.
    if (reason_.empty()) reason_ = std::move(reason);
    XML_StopParser(parser_, XML_FALSE);
}

// Expat lists attributes as name, value, name, value, null, hence the step of two. The first match
// wins, so "id" returns whichever of "id" and "r:id" comes earlier.
const char *attribute(const char **atts, std::string_view local) {
    for (; *atts != nullptr; atts += 2)
        if (localName(*atts) == local) return atts[1];
    return nullptr;
}

const char *plainAttribute(const char **atts, std::string_view name) {
    for (; *atts != nullptr; atts += 2)
        if (name == *atts) return atts[1];
    return nullptr;
}

// Any value other than "preserve" gives false, which still overrides an enclosing "preserve":
// callers inherit only when the attribute is absent.
std::optional<bool> xmlSpacePreserve(const char **atts) {
    for (; *atts != nullptr; atts += 2) {
        if (std::strcmp(*atts, "xml:space") == 0) return std::strcmp(atts[1], "preserve") == 0;
    }
    return std::nullopt;
}

void RichTextCollector::begin(const char **atts, bool inheritedPreserve, const std::string &out) {
    // finish decodes from here on, so text already in the string is not decoded twice.
    // "_x005F_x0041_" must end as "_x0041_"; a second pass would make it "A".
    offset_ = out.size();
    rootPreserve_ = xmlSpacePreserve(atts).value_or(inheritedPreserve);
    inText_ = inRun_ = false;
    skipDepth_ = 0;
}

void RichTextCollector::start(std::string_view local, const char **atts, int depth,
                              const std::string &out) {
    // Counts nesting so that end can find its way back. An element inside a text element is
    // skipped without ending it: <t>a<b>x</b>c</t> gives "ac".
    if (skipDepth_ > 0 || inText_) {
        ++skipDepth_;
        return;
    }
    if (depth == 1 && local == "t") {
        preserve_ = xmlSpacePreserve(atts).value_or(rootPreserve_);
    } else if (depth == 1 && local == "r") {
        inRun_ = true;
        runPreserve_ = xmlSpacePreserve(atts).value_or(rootPreserve_);
        return;
    } else if (depth == 2 && inRun_ && local == "t") {
        preserve_ = xmlSpacePreserve(atts).value_or(runPreserve_);
    } else {
        skipDepth_ = 1; // <rPh>, <phoneticPr>, <rPr> and anything unknown carry no cell text
        return;
    }
    inText_ = true;
    // Trimming stops here, so it cannot eat white space that an earlier run kept.
    textStart_ = out.size();
}

void RichTextCollector::end(int depth, std::string &out) {
    if (skipDepth_ > 0) {
        --skipDepth_;
        return;
    }
    if (inText_) {
        inText_ = false;
        if (preserve_) return;
        while (out.size() > textStart_ && isXmlSpace(out.back())) out.pop_back();
        std::size_t first = textStart_;
        while (first < out.size() && isXmlSpace(out[first])) ++first;
        out.erase(textStart_, first - textStart_);
    } else if (depth == 1) {
        inRun_ = false;
    }
}

void RichTextCollector::finish(std::string &out) const { decodeEscapes(out, offset_); }

void decodeEscapes(std::string &s, std::size_t from) {
    std::size_t i = s.find("_x", from);
    if (i == std::string::npos) return;
    // Every escape is longer than the UTF-8 it stands for, so the text is rewritten in place.
    std::size_t w = i;
    std::string utf8;
    while (i < s.size()) {
        const long unit = escapeAt(s, i);
        if (unit < 0) {
            s[w++] = s[i++];
            continue;
        }
        unsigned long cp = static_cast<unsigned long>(unit);
        std::size_t next = i + 7;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const long low = escapeAt(s, next);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(low) - 0xDC00);
                next += 7;
            } else {
                // The escape after a lone high surrogate is not consumed; the next round decodes
                // it by itself.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        utf8.clear();
        appendUtf8(utf8, cp);
        // Replaces as many bytes as it writes, so nothing behind them shifts and next stays valid.
        s.replace(w, utf8.size(), utf8);
        w += utf8.size();
        i = next;
    }
    s.resize(w);
}

} // namespace tv::import::xlsx
