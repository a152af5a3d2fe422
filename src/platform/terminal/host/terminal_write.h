#pragma once

#include <cstddef>

namespace tessary::platform {

// Writes all of the bytes to the descriptor, going on after a short write and after
// an interrupted one; a descriptor that cannot take more for now (non-blocking) is
// waited for, a second at the most. False when the bytes could not all be written.
// Async-signal-safe: the fatal signal handler restores the terminal with it.
bool WriteAll(int fd, const char* bytes, std::size_t count) noexcept;

}  // namespace tessary::platform
