// Errors as values. Only the members that std::expected shares are used, so the alias can move to
// std::expected once every supported compiler has it.
#pragma once

#include <tl/expected.hpp>

namespace tv {

template <class T, class E> using Result = tl::expected<T, E>;
using tl::unexpected;

} // namespace tv
