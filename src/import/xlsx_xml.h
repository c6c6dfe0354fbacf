// Expat set up for the untrusted XML parts of a workbook package.
//
// Elements are matched by their local names, whatever prefix the file uses (some writers put every
// element under "x:"); namespace processing is left off because it buys nothing here and costs
// time on every element. A document type declaration or an entity declaration stops the parse with
// an error: workbook parts never carry them, and refusing them up front means no entity is ever
// expanded.
#pragma once

#include <expat.h>

#include <optional>
#include <string>
#include <string_view>

namespace tv::import::xlsx {

class XmlReader {
public:
    static constexpr char kSeparator = ':';

    XmlReader(const XmlReader &) = delete;
    XmlReader &operator=(const XmlReader &) = delete;

    XML_Parser parser() const { return parser_; }
    // From a handler: stop at once; the part fails with this reason.
    void fail(std::string reason);
    bool failed() const { return !reason_.empty(); }
    const std::string &reason() const { return reason_; }

protected:
    XmlReader();
    ~XmlReader();

    // Routes expat's callbacks to Derived::onStart(name, atts), onEnd(), onText(s, len).
    template <class Derived> void bindHandlers() {
        XML_SetElementHandler(parser_, &startTrampoline<Derived>, &endTrampoline<Derived>);
        XML_SetCharacterDataHandler(parser_, &textTrampoline<Derived>);
    }

private:
    template <class Derived>
    static void XMLCALL startTrampoline(void *data, const XML_Char *name, const XML_Char **atts) {
        static_cast<Derived *>(static_cast<XmlReader *>(data))->onStart(name, atts);
    }
    template <class Derived> static void XMLCALL endTrampoline(void *data, const XML_Char *) {
        static_cast<Derived *>(static_cast<XmlReader *>(data))->onEnd();
    }
    template <class Derived>
    static void XMLCALL textTrampoline(void *data, const XML_Char *s, int len) {
        static_cast<Derived *>(static_cast<XmlReader *>(data))->onText(s, len);
    }

    XML_Parser parser_;
    std::string reason_;
};

// The local part of a name ("x:c" gives "c").
inline std::string_view localName(const char *name) {
    const std::string_view n(name);
    const auto sep = n.rfind(XmlReader::kSeparator);
    return sep == std::string_view::npos ? n : n.substr(sep + 1);
}

// The value of the attribute with this local name in any namespace, or null.
const char *attribute(const char **atts, std::string_view local);
// The value of the attribute with exactly this name.
const char *plainAttribute(const char **atts, std::string_view name);
// xml:space on an element: true for "preserve", false for "default", nothing when absent.
std::optional<bool> xmlSpacePreserve(const char **atts);

// Text of <si> and <is>: plain <t> and the runs' <r><t> concatenated, phonetic <rPh> and run
// properties left out. A <t> without xml:space="preserve" (on itself or an enclosing element)
// loses leading and trailing white space, as spreadsheet applications read it. "_xHHHH_" escapes,
// with which writers store characters XML cannot carry, are decoded.
class RichTextCollector {
public:
    // The <si>/<is> element opens; its text will be appended to `out`.
    void begin(const char **atts, bool inheritedPreserve, const std::string &out);
    // Elements below it; depth 1 is a direct child of <si>/<is>.
    void start(std::string_view local, const char **atts, int depth, const std::string &out);
    void end(int depth, std::string &out);
    void text(const char *s, int len, std::string &out) {
        if (inText_ && skipDepth_ == 0) out.append(s, static_cast<std::size_t>(len));
    }
    // The <si>/<is> element closes.
    void finish(std::string &out) const;

private:
    std::size_t offset_ = 0;
    std::size_t textStart_ = 0;
    bool rootPreserve_ = false;
    bool runPreserve_ = false;
    bool preserve_ = false;
    bool inText_ = false;
    bool inRun_ = false;
    int skipDepth_ = 0; // > 0 inside elements that carry no cell text
};

// Decodes "_xHHHH_" escapes (UTF-16 code units; surrogate pairs joined) in s from `from` on.
// "_x005F_" stands for a literal underscore, which is how a literal "_xHHHH_" is kept.
void decodeEscapes(std::string &s, std::size_t from);

} // namespace tv::import::xlsx
