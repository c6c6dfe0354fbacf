// ICU reports running out of memory as a status (or, from `new` on its classes, as a null
// pointer). In the mapping that is out of memory like any other allocation and is thrown as
// std::bad_alloc: taken for an invalid pattern or an unreadable date instead, it would change the
// rows of one mapping thread alone, and the statement would depend on which thread mapped what.
#pragma once

#include <unicode/utypes.h>

#include <new>

namespace tv::mapping {

inline void throwIfOutOfMemory(UErrorCode status) {
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
}

// `made`, or std::bad_alloc when ICU could not allocate it.
template <class Pointer> Pointer madeOrThrow(Pointer made) {
    if (!made) throw std::bad_alloc();
    return made;
}

} // namespace tv::mapping
