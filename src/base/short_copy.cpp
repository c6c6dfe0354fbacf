#include "base/short_copy.h"

namespace tv::base {

// Out of line so that the compiler's bounds checks never meet a memcpy of unknown size inlined
// into a caller whose copies are all short.
char *copyLong(char *out, const char *from, std::size_t size) {
    std::memcpy(out, from, size);
    return out + size;
}

} // namespace tv::base
