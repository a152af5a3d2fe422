#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace tessary::platform {

// An output stream over a file descriptor, for the author tools' standard output and
// error. The standard streams would do, but including them sets up every standard
// stream and the classic locale at each start of the program, the viewer's too:
// a sixth of a millisecond before the first screen.
class DescriptorStream : public std::ostream {
 public:
  explicit DescriptorStream(int fd);
  ~DescriptorStream() override;
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd);
    // Sends what is held; false when the descriptor did not take it all.
    bool Drain();

   protected:
    int_type overflow(int_type byte) override;
    int sync() override;

   private:
    int fd_;
    std::array<char, 8192> held_{};
  };
  Buffer buffer_;
};

}  // namespace tessary::platform
