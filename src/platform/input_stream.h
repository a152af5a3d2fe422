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

  // What ReadArrived found.
  struct Arrival {
    enum class Kind { Bytes, Nothing, End, Failed };
    Kind kind = Kind::Nothing;
    std::size_t count = 0;  // of Bytes
  };
  // Reads what has already come into `out` (not empty), never waiting: Nothing when
  // no byte is there yet; End and Failed release the stream as Read's 0 and nullopt
  // do. A stream that cannot tell reads as Read does.
  virtual Arrival ReadArrived(std::span<std::uint8_t> out) {
    const std::optional<std::size_t> count = Read(out);
    if (!count) return {Arrival::Kind::Failed, 0};
    if (*count == 0) return {Arrival::Kind::End, 0};
    return {Arrival::Kind::Bytes, *count};
  }

  // Ends the input where it is, as its end would (the user had enough of it): every
  // later read gives 0.
  virtual void Stop() {}

  // The bytes still to come when that is known before reading (a regular file), so
  // that an input too large is refused without reading it; nullopt for a pipe.
  virtual std::optional<std::int64_t> SizeLeft() const { return std::nullopt; }
};

}  // namespace tessary::platform
