// What a compiled pattern remembers of the texts it was asked about during a run: its answers,
// and the texts it gave up on. Both only save time: an answer remembered is the matcher's, and a
// text given up on gives up again when it is asked again, remembered or not.
#pragma once

#include "mapping/bytes_hash.h"
#include "mapping/icu_regex.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tv::mapping::detail {

// Bank exports repeat the same cell texts (one merchant, one transfer text), so results are
// remembered per text during one run. Bounded: long texts are not remembered, and the memo is
// emptied when full. A million-row export with 200,000 distinct descriptions fits: at 65,536
// entries the memo was emptied over and over, and 80,000 of its 360,000 matcher runs were repeats.
inline constexpr std::size_t memoMaxTextBytes = 128;
inline constexpr std::size_t memoMaxEntries = 1 << 17;
inline constexpr std::size_t memoMaxTextTotal = std::size_t{8} << 20;

class ResultMemo {
public:
    struct Found {
        bool known = false;
        std::optional<RegexMatch> result;
    };

    Found find(std::string_view text) const {
        const auto it = answers_.find(text);
        if (it == answers_.end()) return {};
        return {true, it->second};
    }

    void add(std::string_view text, std::optional<RegexMatch> result) {
        if (answers_.size() >= memoMaxEntries || bytes_ + text.size() > memoMaxTextTotal) {
            answers_.clear();
            bytes_ = 0;
        }
        if (answers_.emplace(text, result).second) bytes_ += text.size();
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return bytesHash(text); }
    };
    std::unordered_map<std::string, std::optional<RegexMatch>, Hash, std::equal_to<>> answers_;
    std::size_t bytes_ = 0;
};

// For patterns too cheap for the memo: the last result per slot of a small direct-mapped table
// that stays in the processor's cache (256 KiB), so that a lookup costs a fraction of a match.
// Bank exports repeat their merchants' texts: on the bench file 42% of the questions are answered.
class RecentResults {
public:
    static constexpr std::size_t kLongestText = 61;

    RecentResults() : slots_(kSlots) {}

    ResultMemo::Found find(std::string_view text, std::uint64_t hash) const {
        const Slot &slot = slots_[hash & (kSlots - 1)];
        if (slot.length != text.size() + 1 || std::memcmp(slot.text, text.data(), text.size()) != 0) return {};
        if (slot.end == kNoMatch) return {true, std::nullopt};
        return {true, RegexMatch{slot.begin, slot.end}};
    }
    void add(std::string_view text, std::uint64_t hash, std::optional<RegexMatch> result) {
        Slot &slot = slots_[hash & (kSlots - 1)];
        slot.length = static_cast<std::uint8_t>(text.size() + 1);
        slot.begin = static_cast<std::uint8_t>(result ? result->begin : 0);
        slot.end = result ? static_cast<std::uint8_t>(result->end) : kNoMatch;
        std::memcpy(slot.text, text.data(), text.size());
    }

private:
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::uint8_t kNoMatch = 0xFF;
    struct alignas(64) Slot {
        std::uint8_t length = 0; // text length + 1; 0: empty
        std::uint8_t begin = 0;
        std::uint8_t end = 0;
        char text[kLongestText];
    };
    static_assert(sizeof(Slot) == 64 && kLongestText < kNoMatch);
    std::vector<Slot> slots_;
};

// Whether remembering pays is measured, not assumed: on a file of a million rows the memo's table
// and texts outgrow the caches, and a question costs two cache misses (about 0.25 us here), about
// what the matcher takes for a plain pattern on a bank description (0.1 to 0.5 us), while the memo
// holds 10 MB per pattern and thread. The first matcher runs are timed; a pattern that mostly
// matches in under kCostlyMatch, a few lookups' time (so that a slow or busy machine does not
// tip a plain pattern over), drops its memo and keeps only RecentResults from then on. Only speed
// and memory depend on the timing: the answers are the matcher's either way.
inline constexpr int kSampledMatches = 64;
inline constexpr std::chrono::nanoseconds kCostlyMatch{1000};

// The matcher's answers per text, in the memo or, once it has been dropped, in RecentResults: ask
// timing() before running the matcher, and hand its time to add().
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
    ResultMemo memo_;
    std::unique_ptr<RecentResults> recent_; // in place of the memo, once it has been dropped
    int sampled_ = 0;
    int costly_ = 0;
    // Of the text last given to find(): its hash for RecentResults.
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
inline RememberedResults::RememberedResults(RegexMemo use) : use_(use), memo_() {}
inline RememberedResults::RememberedResults(RememberedResults &&) noexcept = default;
inline RememberedResults &RememberedResults::operator=(RememberedResults &&) noexcept = default;
inline RememberedResults::~RememberedResults() = default;

inline std::optional<std::optional<RegexMatch>> RememberedResults::find(std::string_view text) {
    remembered_ = text.size() <= (recent_ ? RecentResults::kLongestText : memoMaxTextBytes);
    if (!remembered_) return std::nullopt;
    if (recent_) hash_ = bytesHash(text);
    const auto known = recent_ ? recent_->find(text, hash_) : memo_.find(text);
    if (!known.known) return std::nullopt;
    return known.result;
}

inline bool RememberedResults::timing() const {
    return remembered_ && !recent_ && use_ != RegexMemo::always && sampled_ < kSampledMatches;
}

inline void RememberedResults::add(std::string_view text, std::optional<RegexMatch> result, bool gaveUp,
                            std::chrono::nanoseconds took) {
    if (!remembered_) return;
    if (timing()) {
        if (took >= kCostlyMatch) ++costly_;
        if (++sampled_ == kSampledMatches && 2 * costly_ < kSampledMatches) {
            recent_ = std::make_unique<RecentResults>();
            memo_ = ResultMemo();
            return;
        }
    }
    if (gaveUp) return;
    if (recent_) recent_->add(text, hash_, result);
    else memo_.add(text, result);
}

} // namespace tv::mapping::detail
