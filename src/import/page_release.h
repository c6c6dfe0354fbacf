// Giving a buffer's pages back to the system while the buffer lives on: a sheet that is mapped
// once and then given up returns what its mapped rows and its spare room hold, which lowers the
// peak of a million-row conversion by about a fifth.
#pragma once

namespace tv::import {

// Gives the whole pages inside [begin, end) back to the system, for a buffer part whose contents
// will not be read again; on Linux they read as zeros if they are. Elsewhere it does nothing.
// Only advice: a refusal leaves the memory in use.
void releasePages(const void *begin, const void *end) noexcept;

} // namespace tv::import
