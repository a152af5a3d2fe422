/*
 * Hands out buffered bytes one at a time, polling and reading the descriptor only once the buffer
 * is empty.
 */
#include "platform/terminal/input/fd_byte_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tessary::platform {

std::optional<std::uint8_t> FdByteSource::Next(int timeoutMs) {
  if (begin_ < end_) return buffer_[begin_++];
  if (closed_) return std::nullopt;
  pollfd descriptor{fd_, POLLIN, 0};
  // A hangup also makes poll return 1, so the read below gets to see it.
  if (::poll(&descriptor, 1, timeoutMs) <= 0) return std::nullopt;
  const ssize_t count = ::read(fd_, buffer_.data(), buffer_.size());
  if (count > 0) {
    begin_ = 0;
    end_ = static_cast<std::size_t>(count);
    return buffer_[begin_++];
  }
  // End of file is final; EAGAIN and EINTR leave the source open for a later call.
  if (count == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;
  return std::nullopt;
}

}  // namespace tessary::platform
