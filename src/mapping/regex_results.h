// What a compiled pattern remembers of the texts it was asked about during a run: its answers,
// and the texts it gave up on. Both only save time: an answer remembered is the matcher's, and a
// text given up on gives up again when it is asked again, remembered or not.
#pragma once

#include "mapping/bytes_hash.h"
#include "mapping/icu_regex.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tv::mapping::detail {

class ResultMemo;
class RecentResults;

// The matcher's answers per text. Whether remembering pays is measured, not assumed (see
// regex_results.cpp): ask timing() before running the matcher, and hand its time to add().
class RememberedResults {
public:
    explicit RememberedResults(RegexMemo use = RegexMemo::whenMatchingIsCostly);
    RememberedResults(RememberedResults &&) noexcept;
    RememberedResults &operator=(RememberedResults &&) noexcept;
    ~RememberedResults();

    // The answer remembered for the text, when there is one.
    std::optional<std::optional<RegexMatch>> find(std::string_view text);
    // Whether add() wants the time the matcher takes on the text last given to find().
    bool timing() const;
    // The matcher's answer for the text last given to find(); a text it gave up on is counted,
    // not remembered.
    void add(std::string_view text, std::optional<RegexMatch> result, bool gaveUp,
             std::chrono::nanoseconds took = {});

private:
    RegexMemo use_;
    std::unique_ptr<ResultMemo> memo_;
    std::unique_ptr<RecentResults> recent_; // in place of the memo, once it has been dropped
    int sampled_ = 0;
    int costly_ = 0;
    // Of the text last given to find().
    std::uint64_t hash_ = 0;
    bool remembered_ = false; // whether such a text is remembered at all
};

// The texts a pattern gave up on: asked again, they give up at once instead of spending their
// budget again. Bounded at 4 MB of text; beyond that a text simply runs out of budget again, with
// the same answer.
class RanAway {
public:
    bool contains(std::string_view text) const { return !texts_.empty() && texts_.find(text) != texts_.end(); }
    void add(std::string_view text) {
        if (bytes_ + text.size() > kMostBytes) return;
        bytes_ += texts_.emplace(text).second ? text.size() : 0;
    }

private:
    static constexpr std::size_t kMostBytes = std::size_t{4} << 20;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return bytesHash(text); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
    std::size_t bytes_ = 0;
};
} // namespace tv::mapping::detail
