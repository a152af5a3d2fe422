#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/terminal/input/byte_source.h"

namespace tessary::platform {

// Input bytes from a file descriptor (the terminal), read in blocks as they come.
class FdByteSource : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}
  std::optional<std::uint8_t> Next(int timeoutMs) override;
  // The descriptor reached its end or failed: the terminal is gone.
  bool Closed() const { return closed_; }

 private:
  int fd_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool closed_ = false;
};

}  // namespace tessary::platform
