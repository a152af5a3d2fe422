/*
 * Repeats write() from the first unsent byte until the count is reached or an error that waiting
 * cannot cure ends the loop.
 */
#include "platform/terminal/host/terminal_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tessary::platform {

bool WriteAll(int fd, const char* bytes, std::size_t count) noexcept {
  constexpr int kWaitMs = 100;
  constexpr int kMostWaits = 10;
  const int savedErrno = errno;  // the handler must leave errno as it found it
  int waits = 0;
  std::size_t written = 0;
  while (written < count) {
    const ssize_t n = ::write(fd, bytes + written, count - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The budget spans the whole call and progress does not renew it: 10 waits of 100 ms, then the
    // next EAGAIN gives up.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits++ < kMostWaits) {
      pollfd descriptor{fd, POLLOUT, 0};
      ::poll(&descriptor, 1, kWaitMs);
      continue;
    }
    break;
  }
  errno = savedErrno;
  return written == count;
}

}  // namespace tessary::platform
