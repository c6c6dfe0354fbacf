#include "mapping/parts_in_order.h"

#include "base/huge_pages.h"
#include "mapping/parts_on_threads.h"
#include "mapping/row_mapper.h"

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>

namespace tv::mapping::detail {

// Appended parts' buffers are emptied and mapped into again.
void mapPartsInOrder(std::vector<MappedRow> &out, std::size_t count, std::size_t threads,
                     import::RowView headerRow, const MappingProfile &profile, std::string_view accountCurrency,
                     const MappingContext &context, const MapRange &mapRange, const MappedPartDone &partDone) {
    if (out.capacity() < count || out.capacity() / 2 > count + minRowsPerThread) {
        // Fresh room in huge pages: a million rows are 96 MB, otherwise ~23,000 page faults.
        std::vector<MappedRow>().swap(out);
        out.reserve(count);
        base::adviseHugePages(out.data(), count * sizeof(MappedRow));
    }
    // Parts of about 8,000 rows: their buffers (640 KB, two or three of them) are what the rows
    // cost beyond their own memory.
    const std::size_t parts = std::max<std::size_t>({1, std::min<std::size_t>(count / 64, threads * 8), count / 8'192});
    const std::size_t longestPart = (count + parts - 1) / parts;
    using PartRows = std::vector<MappedRow>;
    std::vector<std::optional<PartRows>> finished(parts);
    std::vector<PartRows> spare;
    std::size_t appended = 0;
    std::size_t reported = 0; // rows before this one were handed to partDone
    std::mutex appending;
    // A part waits while it is this many parts or more ahead of the next one to append: a part
    // for each thread and two to spare. Without the bound, one thread held up (by the system, on
    // a busy machine) leaves every later part mapped but not appended: the rows then take their
    // memory twice, in the parts and in `out`, and none of the sheet can go meanwhile (a million
    // rows on 15 threads of a busy machine peaked at 240 to 330 MB, and at 200 to 210 MB with the
    // bound).
    const std::size_t lead = std::max<std::size_t>(threads, 1) + 2;
    std::condition_variable advanced;
    bool failed = false; // a part threw: it will never be appended, so none waits for it
    mapInParts(count, parts, threads, headerRow, profile, accountCurrency, context,
               [&](RowMapper &mapper, std::size_t part, std::size_t first, std::size_t last) {
                   PartRows rows;
                   {
                       std::unique_lock lock(appending);
                       // The next part to append never waits, so the parts before this one end.
                       advanced.wait(lock, [&] { return failed || part < appended + lead; });
                       if (!spare.empty()) {
                           rows = std::move(spare.back());
                           spare.pop_back();
                       }
                   }
                   // Parts differ by a row: each buffer has room for the longest, so that none is
                   // made again for one row more.
                   try {
                       rows.reserve(longestPart);
                       mapRange(mapper, first, last, rows);
                       std::unique_lock lock(appending);
                       const std::size_t appendedBefore = appended;
                       finished[part] = std::move(rows);
                       for (; appended < parts && finished[appended]; ++appended) {
                           auto &ready = *finished[appended];
                           out.insert(out.end(), std::make_move_iterator(ready.begin()),
                                      std::make_move_iterator(ready.end()));
                           ready.clear();
                           spare.push_back(std::move(ready));
                           finished[appended].reset();
                       }
                       // The rows mapped so far, in order, in spans of at least kReportedRows:
                       // giving memory back costs a system call per span and buffer, which on a
                       // virtual machine also interrupts the other processors (0.3 ms each
                       // measured here). Within the last span every part is handed over: the
                       // caller's memory and the rows' are both near their largest there.
                       constexpr std::size_t kReportedRows = 65'536;
                       const std::size_t mapped = appended == parts ? count : count * appended / parts;
                       if (partDone && mapped > reported &&
                           (mapped - reported >= kReportedRows || count - mapped < kReportedRows)) {
                           partDone(reported, mapped);
                           reported = mapped;
                       }
                       if (appended != appendedBefore) {
                           lock.unlock();
                           advanced.notify_all();
                       }
                   } catch (...) {
                       const std::lock_guard guard(appending);
                       failed = true;
                       advanced.notify_all();
                       throw;
                   }
               });
}

} // namespace tv::mapping::detail
