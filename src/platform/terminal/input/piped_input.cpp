#include "platform/terminal/input/piped_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tessary::platform {

namespace {

// What a pipe may hold, asked for so that a fast writer fills it in fewer, larger
// pieces (a pipe holds 64 KiB at first; an unprivileged process may ask for 1 MiB).
constexpr int kPipeBytes = 1 << 20;

}  // namespace

PipedInput::PipedInput(int fd, Wait wait) : fd_(fd), wait_(std::move(wait)) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return;
  if (S_ISREG(info.st_mode)) {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    const std::int64_t left = info.st_size - (position > 0 ? position : 0);
    sizeLeft_ = left > 0 ? left : 0;
  } else if (S_ISFIFO(info.st_mode)) {
    ::fcntl(fd_, F_SETPIPE_SZ, kPipeBytes);  // only a wish: the pipe works either way
  }
}

PipedInput::~PipedInput() {
  Release();
}

void PipedInput::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::size_t> PipedInput::Read(std::span<std::uint8_t> out) {
  sizeLeft_.reset();  // said only before the first read
  while (fd_ >= 0) {
    if (!wait_(fd_)) break;
    const ssize_t count = ::read(fd_, out.data(), out.size());
    if (count > 0) return static_cast<std::size_t>(count);
    if (count == 0) break;
    // Interrupted, or a descriptor left non-blocking with nothing there yet.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    Release();
    return std::nullopt;
  }
  Release();
  return 0;
}

InputStream::Arrival PipedInput::ReadArrived(std::span<std::uint8_t> out) {
  sizeLeft_.reset();
  while (fd_ >= 0) {
    // A look first: the descriptor stays blocking for the reads that wait.
    pollfd ready{fd_, POLLIN, 0};
    const int count = ::poll(&ready, 1, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) return {Arrival::Kind::Nothing, 0};
    const ssize_t bytes = count < 0 ? -1 : ::read(fd_, out.data(), out.size());
    if (bytes > 0) return {Arrival::Kind::Bytes, static_cast<std::size_t>(bytes)};
    if (bytes == 0) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {Arrival::Kind::Nothing, 0};
    Release();
    return {Arrival::Kind::Failed, 0};
  }
  Release();
  return {Arrival::Kind::End, 0};
}

}  // namespace tessary::platform
