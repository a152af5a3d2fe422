#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tessary::platform {

// Bytes that come one after another and are read once: the program's standard
// input when a document is piped to it.
class InputStream {
 public:
  virtual ~InputStream() = default;

  // Reads what comes next into `out` (not empty), waiting until something comes:
  // the count of bytes read, 0 at the end of the input, nullopt when reading fails.
  // After 0 or nullopt the stream is released and every later call gives 0.
  virtual std::optional<std::size_t> Read(std::span<std::uint8_t> out) = 0;

  // The bytes still to come when that is known before reading (a regular file), so
  // that an input too large is refused without reading it; nullopt for a pipe.
  virtual std::optional<std::int64_t> SizeLeft() const { return std::nullopt; }
};

}  // namespace tessary::platform
