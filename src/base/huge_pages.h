// Advice on pages of buffers already made: huge pages for a buffer's whole 2 MiB pages. Only
// advice: where the system refuses, the pages are the usual small ones.
#pragma once

#include "base/huge_page_allocator.h"

#include <cstddef>

namespace tv::base {

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes). Only advice: a
// refusal changes nothing but speed.
void adviseHugePages(void *data, std::size_t bytes) noexcept;

} // namespace tv::base
