#pragma once

#include <cstdint>
#include <optional>

namespace tessary::platform {

// Where the input decoder takes its bytes from: the terminal, or a string in a test.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next input byte: one already pending, or one that arrives within timeoutMs.
  // With a timeout of 0 it only looks at what is pending and never waits.
  virtual std::optional<std::uint8_t> Next(int timeoutMs) = 0;
};

}  // namespace tessary::platform
