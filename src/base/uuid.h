// Random version-4 UUIDs. Generation draws from a buffer filled by OpenSSL's RAND_bytes, because a
// mapping run makes one id per row.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tv::base {

class Uuid {
public:
    Uuid() = default; // the nil UUID
    explicit Uuid(const std::array<std::uint8_t, 16> &bytes) : bytes_(bytes) {}

    static Uuid random();
    // Canonical 8-4-4-4-12 hexadecimal text, either case; nothing for anything else.
    static std::optional<Uuid> parse(std::string_view text);
    // Canonical upper-case text.
    std::string toString() const;

    bool isNil() const;
    const std::array<std::uint8_t, 16> &bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid &, const Uuid &) = default;
    friend bool operator==(const Uuid &, const Uuid &) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace tv::base

template <> struct std::hash<tv::base::Uuid> {
    std::size_t operator()(const tv::base::Uuid &u) const noexcept {
        std::size_t h = 0;
        for (auto b : u.bytes()) h = h * 131 + b;
        return h;
    }
};
