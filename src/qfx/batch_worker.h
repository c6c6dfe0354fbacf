// The state a writing thread keeps from batch to batch.
#pragma once

#include "qfx/batch_text.h"
#include "qfx/day_occurrences.h"
#include "qfx/fitid.h"

namespace tv::qfx::detail {

// What a thread needs to produce batches: made on that thread, so that its digest state comes
// from the thread's own heap arena. Contexts made side by side by one thread shared cache lines,
// and the threads writing them in turn were slower together than one thread alone. A line of its
// own, too: the taking thread's lies beside the runner's lock.
struct alignas(64) BatchWorker {
    Sha256 sha;
    BatchText key;              // the FITID key being hashed
    DayOccurrences occurrences; // the repeats of the batch's day so far
};

} // namespace tv::qfx::detail
