#include "import/xlsx_styles.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tv::import::xlsx {

namespace {

// Workbooks written by spreadsheet applications hold a few hundred number formats and at most
// about 64,000 cell formats. Past these counts a hostile style part adds nothing: a cell whose
// format lies beyond them keeps its stored text, as every cell did before.
constexpr std::size_t kMaxNumberFormats = std::size_t{1} << 16;
constexpr std::size_t kMaxCellFormats = std::size_t{1} << 20;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithCaseless(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(),
                      [](char p, char c) { return p == lowerAscii(c); });
}

std::optional<std::uint32_t> parseId(const char *text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    std::uint64_t v = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || p - text >= 9) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    return static_cast<std::uint32_t>(v);
}

class StylesReader : public XmlReader {
public:
    StylesReader() { bindHandlers<StylesReader>(); }

    void onStart(const char *name, const char **atts) {
        ++depth_;
        if (depth_ == 2) {
            const std::string_view local = localName(name);
            inNumberFormats_ = local == "numFmts";
            inCellFormats_ = local == "cellXfs";
        } else if (depth_ == 3) {
            const std::string_view local = localName(name);
            if (inNumberFormats_ && local == "numFmt") {
                const auto id = parseId(plainAttribute(atts, "numFmtId"));
                const char *code = plainAttribute(atts, "formatCode");
                if (id && code != nullptr && customDates.size() < kMaxNumberFormats)
                    customDates[*id] = isDateFormatCode(code);
            } else if (inCellFormats_ && local == "xf" && cellFormats.size() < kMaxCellFormats) {
                // A format without a number format id shows numbers as General (id 0).
                cellFormats.push_back(parseId(plainAttribute(atts, "numFmtId")).value_or(0));
            }
        }
    }
    void onEnd() {
        if (depth_-- == 2) inNumberFormats_ = inCellFormats_ = false;
    }
    void onText(const char *, int) {}

    std::map<std::uint32_t, bool> customDates; // custom format id: shows a date
    std::vector<std::uint32_t> cellFormats;    // number format id of each cell format

private:
    int depth_ = 0;
    bool inNumberFormats_ = false;
    bool inCellFormats_ = false;
};

} // namespace

bool isDateFormatCode(std::string_view code) {
    // The date and time letters in order, each run of one letter as one token ("yyyy" is y).
    std::string tokens;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = lowerAscii(code[i]);
        switch (c) {
        case '"': {
            const auto close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
            break;
        }
        case '\\':
        case '_': // the width of the next character, as a space
        case '*': // the next character repeated to fill the cell
            ++i;
            break;
        case '[': {
            const auto close = code.find(']', i + 1);
            const std::string_view inside =
                code.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
            // [h], [mm], [ss]: hours, minutes or seconds elapsed, a duration rather than a date.
            if (!inside.empty() && std::all_of(inside.begin(), inside.end(), [&](char x) {
                    const char l = lowerAscii(x);
                    return l == lowerAscii(inside[0]) && (l == 'h' || l == 'm' || l == 's');
                }))
                return false;
            i = close == std::string_view::npos ? code.size() : close;
            break;
        }
        case 'a':
            // AM/PM and A/P name the half of the day; their M is no month.
            if (startsWithCaseless(code.substr(i), "am/pm")) i += 4;
            else if (startsWithCaseless(code.substr(i), "a/p")) i += 2;
            break;
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 's':
            if (tokens.empty() || tokens.back() != c || lowerAscii(code[i - 1]) != c) tokens += c;
            break;
        default: break;
        }
    }
    // An m is minutes right after an hour or right before seconds, otherwise the month.
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const char c = tokens[t];
        if (c == 'd' || c == 'y') return true;
        if (c == 'm' && !(t > 0 && tokens[t - 1] == 'h') && !(t + 1 < tokens.size() && tokens[t + 1] == 's'))
            return true;
    }
    return false;
}

bool isBuiltInDateFormat(std::uint32_t id) {
    // 14 m/d/yyyy, 15 d-mmm-yy, 16 d-mmm, 17 mmm-yy, 22 m/d/yy h:mm; 27 to 31, 34 to 36 and 50 to
    // 58 are the dates of the East Asian locales (32 and 33 there are times of day, like 18 to 21
    // and 45 to 47 everywhere).
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
           (id >= 50 && id <= 58);
}

Result<DateStyles, PartError> readDateStyles(Package &package, std::string_view workbook,
                                             DateSystem system) {
    DateStyles styles;
    styles.system = system;
    auto rels = package.relationships(workbook);
    if (!rels) return unexpected(std::move(rels.error()));
    const auto found = std::find_if(rels->begin(), rels->end(), [](const Relationship &r) {
        return isRelationshipType(r.type, "styles") && !r.target.empty();
    });
    // Without a style part every cell shows General: no dates.
    if (found == rels->end() || !package.hasPart(found->target)) return styles;
    StylesReader reader;
    if (auto r = package.parse(found->target, PartRole::styles, reader); !r)
        return unexpected(std::move(r.error()));
    styles.dateFormats.resize(reader.cellFormats.size());
    for (std::size_t i = 0; i < reader.cellFormats.size(); ++i) {
        const std::uint32_t id = reader.cellFormats[i];
        const auto custom = reader.customDates.find(id);
        // A workbook may give a built-in id a code of its own, which then holds.
        const bool date = custom != reader.customDates.end() ? custom->second : isBuiltInDateFormat(id);
        styles.dateFormats[i] = date;
        styles.any = styles.any || date;
    }
    return styles;
}

} // namespace tv::import::xlsx
