#pragma once

#include <functional>

#include "platform/input_stream.h"

namespace tessary::platform {

// The document on standard input: a pipe, or a file redirected there, read through
// a descriptor of its own that a child program does not inherit.
class PipedInput : public InputStream {
 public:
  // Called before each read with the descriptor: returns once it has bytes or has
  // ended, or false to end the input there (the user broke the reading off).
  using Wait = std::function<bool(int fd)>;

  // Takes over fd, which it closes once the input has ended.
  PipedInput(int fd, Wait wait);
  ~PipedInput() override;
  PipedInput(const PipedInput&) = delete;
  PipedInput& operator=(const PipedInput&) = delete;

  std::optional<std::size_t> Read(std::span<std::uint8_t> out) override;
  Arrival ReadArrived(std::span<std::uint8_t> out) override;
  void Stop() override { Release(); }
  // The descriptor while the input lasts, for a wait that watches it; -1 after.
  int Descriptor() const { return fd_; }
  // A regular file's bytes from the descriptor's position on; nullopt for a pipe.
  std::optional<std::int64_t> SizeLeft() const override { return sizeLeft_; }

 private:
  void Release();

  int fd_;
  Wait wait_;
  std::optional<std::int64_t> sizeLeft_;
};

}  // namespace tessary::platform
