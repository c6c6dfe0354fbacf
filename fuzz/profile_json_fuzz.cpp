// Profile JSON and remembered state from raw text: whatever decodes must encode and decode again
// to an equal value, and the encoded form must be stable.
// Links: tv_store
#include "mapping/profile_json.h"
#include "store/app_state.h"
#include "store/profile_store.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace tv;

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    // The profile file as the store reads it.
    if (auto list = store::decodeProfileList(text)) {
        const std::string encoded = store::encodeProfileList(*list);
        auto again = store::decodeProfileList(encoded);
        check(again.has_value(), "an encoded profile list does not decode");
        check(*again == *list, "profile list changed by encode and decode");
        check(store::encodeProfileList(*again) == encoded, "profile list encoding not stable");
    }

    // One profile, and each element of an array as a profile.
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_discarded()) {
        auto roundTrip = [](const nlohmann::json &value) {
            auto profile = mapping::decodeProfile(value);
            if (!profile) return;
            const auto encoded = mapping::encodeProfile(*profile);
            auto again = mapping::decodeProfile(encoded);
            check(again.has_value(), "an encoded profile does not decode");
            check(*again == *profile, "profile changed by encode and decode");
        };
        roundTrip(json);
        if (json.is_array())
            for (const auto &element : json) roundTrip(element);

        if (auto settings = mapping::decodeAccountSettings(json)) {
            auto again = mapping::decodeAccountSettings(mapping::encodeAccountSettings(*settings));
            check(again.has_value() && *again == *settings, "account settings changed");
        }
    }

    // The remembered state.
    if (auto state = store::decodeAppStateText(text)) {
        const std::string encoded = store::encodeAppState(*state).dump();
        auto again = store::decodeAppStateText(encoded);
        check(again.has_value(), "encoded app state does not decode");
        check(*again == *state, "app state changed by encode and decode");
    }
    return 0;
}
