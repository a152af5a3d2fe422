/*
 * Polls, then reads a single byte, latching end of input so that later calls return at once.
 */
#include "platform/terminal/input/fd_byte_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tessary::platform {

std::optional<std::uint8_t> FdByteSource::Next(int timeoutMs) {
  if (closed_) return std::nullopt;
  pollfd descriptor{fd_, POLLIN, 0};
  if (::poll(&descriptor, 1, timeoutMs) <= 0) return std::nullopt;
  std::uint8_t byte = 0;
  const ssize_t count = ::read(fd_, &byte, 1);
  if (count > 0) return byte;
  // EAGAIN and EINTR mean only no byte this time, so a later call retries.
  if (count == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;
  return std::nullopt;
}

}  // namespace tessary::platform
