/*
 * Makes, reads and prints 16-byte ids. New ids are cut from a pool of random bytes that each
 * thread keeps for itself, so no lock is needed, and the version and variant bits are then set
 * over them. Parsing takes either case but printing gives upper case, so a lower-case id does not
 * come back letter for letter.
 */
#include "base/uuid.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace tv::base {

namespace {

// One RAND_bytes call per 256 ids instead of one per id.
constexpr std::size_t kPoolSize = 4096;

struct RandomPool {
    std::array<std::uint8_t, kPoolSize> bytes{};
    // Starts as if spent, so the first id triggers a refill instead of taking the zero bytes
    // above.
    std::size_t used = kPoolSize;

    void refill() {
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
            // OpenSSL could not seed itself; the kernel's generator behind random_device still
            // gives ids that are unique in practice.
            std::random_device device;
            for (std::size_t i = 0; i < bytes.size(); i += sizeof(unsigned int)) {
                const unsigned int word = device();
                std::memcpy(bytes.data() + i, &word, std::min(sizeof word, bytes.size() - i));
            }
        }
        used = 0;
    }
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

Uuid Uuid::random() {
    thread_local RandomPool pool;
    // After 256 ids used is 4096, and 4096 + 16 no longer fits.
    if (pool.used + 16 > pool.bytes.size()) pool.refill();
    std::array<std::uint8_t, 16> bytes;
    std::memcpy(bytes.data(), pool.bytes.data() + pool.used, bytes.size());
    // Spent bytes are wiped so a later memory dump cannot tell future ids from past ones.
    std::memset(pool.bytes.data() + pool.used, 0, bytes.size());
    pool.used += bytes.size();
    // The low four bits stay random: 0xA7 becomes 0x47, so the third group of the text starts with
    // 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        // Reading i + 1 stays in range: every group has an even number of digits, so the last pair
        // starts at 34.
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0 || isDashPosition(i + 1)) return std::nullopt;
        bytes[out++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Counted in bytes, not characters: 4 bytes are the first 8 digits, and the dashes land at
        // text positions 8, 13, 18 and 23, where parse expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[bytes_[i] >> 4];
        out += kDigits[bytes_[i] & 0x0F];
    }
    return out;
}

bool Uuid::isNil() const {
    return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace tv::base
