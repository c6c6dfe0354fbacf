/*
 * Builds each identifier from plain strings, one step after another: a transaction's text is
 * assembled, counted in a map that lives for one call, and the numbered key is hashed and
 * shortened. Nothing carries over between calls, so a statement has to be passed whole and in
 * order.
 */
#include "qfx/fitid_rule.h"

#include <openssl/evp.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace tv::qfx {

namespace {

std::string dayText(mapping::Day day) {
    const std::chrono::year_month_day date{std::chrono::sys_days(day)};
    char text[16];
    // Zero padding keeps the width at eight digits, so 5 March 2024 gives 20240305.
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string sha256Hex(const std::string &text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available from libcrypto");
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string upperCase(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::vector<std::string> fitidsByTheRule(std::span<const mapping::Transaction> transactions) {
    std::map<std::string, int> seen; // base text -> transactions with it so far
    std::vector<std::string> fitids;
    for (const mapping::Transaction &t : transactions) {
        const std::string base = dayText(t.date) + "|" + t.amount.toPlainString() + "|" +
                                 std::string(t.originalPayee.view()) + "|" +
                                 std::string(t.originalMemo.view());
        // The value before the increment goes into the key, and a new entry starts at 0: three
        // equal rows get keys ending in |0, |1 and |2.
        const int occurrence = seen[base]++;
        const std::string key = base + "|" + std::to_string(occurrence);
        fitids.push_back(upperCase(sha256Hex(key).substr(0, 20)));
    }
    return fitids;
}

} // namespace tv::qfx
