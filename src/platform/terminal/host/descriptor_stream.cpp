/*
 * Bytes written to the stream gather in a fixed array and go to the descriptor through WriteAll
 * when the array is full, on a flush and at destruction.
 */
#include "platform/terminal/host/descriptor_stream.h"

#include "platform/terminal/host/terminal_write.h"

namespace tessary::platform {

DescriptorStream::Buffer::Buffer(int fd) : fd_(fd) {
  setp(held_.data(), held_.data() + held_.size());
}

bool DescriptorStream::Buffer::Drain() {
  const auto count = static_cast<std::size_t>(pptr() - pbase());
  const bool written = count == 0 || WriteAll(fd_, pbase(), count);
  setp(held_.data(), held_.data() + held_.size());
  return written;
}

DescriptorStream::Buffer::int_type DescriptorStream::Buffer::overflow(int_type byte) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  *pptr() = traits_type::to_char_type(byte);
  pbump(1);
  return byte;
}

int DescriptorStream::Buffer::sync() {
  return Drain() ? 0 : -1;
}

// The base is built before buffer_, so it starts with none and gets it here; rdbuf also clears the
// badbit that a null buffer sets.
DescriptorStream::DescriptorStream(int fd) : std::ostream(nullptr), buffer_(fd) {
  rdbuf(&buffer_);
}

DescriptorStream::~DescriptorStream() {
  flush();
}

}  // namespace tessary::platform
