/*
 * Runs one claiming loop on the calling thread and on up to threads - 1 helpers, which draw part
 * numbers from a shared atomic counter. A loop builds its RowMapper when it wins its first part
 * and keeps it until the parts run out. The mutex guards the stored exception and the shared
 * give-ups, and the helpers are joined before that exception is read.
 */
#include "mapping/parts_on_threads.h"

#include "mapping/row_mapper.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tv::mapping::detail {

void mapInParts(std::size_t count, std::size_t parts, std::size_t threads, import::RowView headerRow,
                const MappingProfile &profile, std::string_view accountCurrency, const MappingContext &context,
                const MapPart &mapPart) {
    std::atomic<std::size_t> nextPart{0};
    std::mutex ending;
    std::exception_ptr failure;
    auto fillParts = [&] {
        try {
            std::optional<RowMapper> mapper;
            for (std::size_t part; (part = nextPart.fetch_add(1, std::memory_order_relaxed)) < parts;) {
                if (!mapper) mapper.emplace(headerRow, profile, accountCurrency, context);
                // Multiplying before dividing gives neighbouring parts a common bound: 10 rows in
                // 3 parts are [0, 3), [3, 6) and [6, 10).
                mapPart(*mapper, part, count * part / parts, count * (part + 1) / parts);
            }
            if (mapper && context.giveUps != nullptr) {
                const std::lock_guard guard(ending);
                mapper->addGiveUps(*context.giveUps);
            }
        } catch (...) {
            nextPart.store(parts, std::memory_order_relaxed);
            const std::lock_guard guard(ending);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        try {
            for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(fillParts);
        } catch (...) {
            // No thread to be had: the threads that started and this one map every part.
        }
        fillParts();
    } // the workers join here
    if (failure) std::rethrow_exception(failure);
}

} // namespace tv::mapping::detail
