#pragma once

#include <cstdint>

#include "platform/terminal/input/byte_source.h"

namespace tessary::platform {

// Input bytes from a file descriptor (the terminal), read one at a time: what the
// viewer has not asked for stays in the terminal, so that keys typed ahead of its
// end reach the program that reads the terminal next.
class FdByteSource : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}
  std::optional<std::uint8_t> Next(int timeoutMs) override;
  // The descriptor reached its end or failed: the terminal is gone.
  bool Closed() const { return closed_; }

 private:
  int fd_;
  bool closed_ = false;
};

}  // namespace tessary::platform
