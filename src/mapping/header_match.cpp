// Matching header cells against the table of header words (header_words.cpp).
#include "mapping/header_words.h"

#include "base/text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tv::mapping {

namespace {

struct FoldedWord {
    const HeaderWord *entry;
    std::string folded;
};

// The table folded once; the table never changes.
const std::vector<FoldedWord> &foldedWords() {
    static const std::vector<FoldedWord> words = [] {
        std::vector<FoldedWord> out;
        for (const HeaderWord &w : headerWords()) out.push_back({&w, base::foldCase(w.word)});
        return out;
    }();
    return words;
}

// A byte that may belong to a word: ASCII letters and digits, and every byte of a non-ASCII
// character (the words' own letters are mostly non-ASCII outside English).
bool wordByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Folded, white space runs made one space, quotes, colons and stars at the ends dropped.
std::string normalised(std::string_view cell) {
    const std::string folded = base::foldCase(base::trim(cell));
    std::string out;
    bool space = false;
    for (const char c : folded) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '_') {
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    const auto edge = [](char c) { return c == '"' || c == '\'' || c == ':' || c == '*' || c == '.' || c == ' '; };
    while (!out.empty() && edge(out.back())) out.pop_back();
    std::size_t start = 0;
    while (start < out.size() && edge(out[start])) ++start;
    return out.substr(start);
}

bool containsWord(std::string_view cell, std::string_view word) {
    for (std::size_t at = cell.find(word); at != std::string_view::npos; at = cell.find(word, at + 1)) {
        const bool before = at == 0 || !wordByte(cell[at - 1]);
        const std::size_t end = at + word.size();
        const bool after = end == cell.size() || !wordByte(cell[end]);
        if (before && after) return true;
    }
    return false;
}

bool fits(const std::string &text, const FoldedWord &w) {
    return text == w.folded || (w.folded.size() >= 4 && containsWord(text, w.folded));
}

} // namespace

std::vector<std::pair<std::string_view, int>> headerLanguages(std::string_view cell) {
    const std::string text = normalised(cell);
    std::vector<std::pair<std::string_view, int>> out;
    if (text.empty()) return out;
    for (const FoldedWord &w : foldedWords()) {
        if (!fits(text, w)) continue;
        const int weight = text == w.folded ? 2 : 1;
        const auto it = std::find_if(out.begin(), out.end(), [&](const auto &l) { return l.first == w.entry->language; });
        if (it == out.end()) out.emplace_back(w.entry->language, weight);
        else it->second = std::max(it->second, weight);
    }
    return out;
}

HeaderMatch matchHeader(std::string_view cell, HeaderRole role) {
    const std::string text = normalised(cell);
    HeaderMatch best;
    if (text.empty()) return best;
    for (const FoldedWord &w : foldedWords()) {
        if (w.entry->role != role) continue;
        int score = 0;
        if (text == w.folded) score = 2 * w.entry->weight;
        else if (w.folded.size() >= 4 && containsWord(text, w.folded)) score = 2 * w.entry->weight - 1;
        if (score > best.score) best = {score, w.entry->word, w.entry->language};
    }
    return best;
}

} // namespace tv::mapping
