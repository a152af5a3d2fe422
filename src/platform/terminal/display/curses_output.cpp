#include "platform/terminal/display/curses_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace tessary::platform {

CursesOutput::CursesOutput(int terminalFd) : terminalFd_(terminalFd) {
  // Above the standard three, and closed in every child program.
  cursesFd_ = ::fcntl(terminalFd, F_DUPFD_CLOEXEC, 3);
  if (cursesFd_ < 0) return;
  stream_ = ::fdopen(cursesFd_, "w");
  if (stream_ == nullptr) {
    ::close(cursesFd_);
    cursesFd_ = -1;
    return;
  }
  // A file in memory counts against the limit on file sizes, and a write past it
  // would end the process: under a limit that a presentation could reach (the
  // largest terminal curses is given, drawn whole, writes a few MiB), curses writes
  // to the terminal.
  constexpr rlim_t kLargestPresentation = rlim_t{64} << 20;
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 ||
      (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kLargestPresentation)) {
    return;
  }
  memoryFd_ = ::memfd_create("tessary-output", MFD_CLOEXEC);
}

CursesOutput::~CursesOutput() {
  if (capturing_) EndCapture();
  if (stream_ != nullptr) std::fclose(stream_);  // closes cursesFd_
  if (memoryFd_ >= 0) ::close(memoryFd_);
}

bool CursesOutput::BeginCapture() {
  if (memoryFd_ < 0 || capturing_) return false;
  if (::lseek(memoryFd_, 0, SEEK_SET) != 0) return false;
  if (::dup3(memoryFd_, cursesFd_, O_CLOEXEC) < 0) return false;
  capturing_ = true;
  return true;
}

std::string_view CursesOutput::EndCapture() {
  captured_.clear();
  if (!capturing_) return captured_;
  capturing_ = false;
  // The terminal first, whatever became of the bytes.
  while (::dup3(terminalFd_, cursesFd_, O_CLOEXEC) < 0 && errno == EINTR) {
  }
  const off_t length = ::lseek(memoryFd_, 0, SEEK_CUR);
  if (length <= 0) return captured_;
  captured_.resize(static_cast<std::size_t>(length));
  std::size_t read = 0;
  while (read < captured_.size()) {
    const ssize_t n = ::pread(memoryFd_, captured_.data() + read, captured_.size() - read,
                              static_cast<off_t>(read));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    read += static_cast<std::size_t>(n);
  }
  captured_.resize(read);
  // A whole redraw of a very large terminal is not kept in memory until the next.
  constexpr off_t kKeptBytes = off_t{1} << 20;
  if (length > kKeptBytes) ::ftruncate(memoryFd_, 0);
  return captured_;
}

}  // namespace tessary::platform
