#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary::platform {

// What bounds the memory this process can still get, in bytes; nullopt where a
// figure is unknown or unlimited.
struct MemoryFigures {
  std::optional<std::uint64_t> addressSpaceLimit;  // RLIMIT_AS
  std::optional<std::uint64_t> addressSpaceUsed;   // VmSize
  std::optional<std::uint64_t> dataLimit;          // RLIMIT_DATA
  std::optional<std::uint64_t> dataUsed;           // VmData
  std::optional<std::uint64_t> available;          // MemAvailable of the system
};

// The smallest of the room left under each limit and the memory available. With
// nothing known it is unbounded (SIZE_MAX), so that no document is refused for a
// figure that could not be read.
std::size_t LargestFreeBlockFrom(const MemoryFigures& figures);

// A "Name: value kB" line of /proc/meminfo or /proc/self/status, in bytes.
std::optional<std::uint64_t> KilobyteField(std::string_view text, std::string_view name);

// The system's available memory (MemAvailable), read again only once the last
// reading is kFreshMs old. It moves over seconds, while a start asks for it for the
// document and again for its index a fraction of a millisecond later, and each
// reading costs the kernel as much as mapping a small document.
class AvailableMemory {
 public:
  static constexpr std::int64_t kFreshMs = 100;
  using Clock = std::int64_t (*)();  // milliseconds that never go back
  using Reader = std::optional<std::uint64_t> (*)();

  // /proc/meminfo's MemAvailable, in bytes.
  static std::optional<std::uint64_t> ReadFromSystem();

  explicit AvailableMemory(Clock clock, Reader read = ReadFromSystem)
      : clock_(clock), read_(read) {}

  std::optional<std::uint64_t> Bytes();

 private:
  Clock clock_;
  Reader read_;
  std::optional<std::int64_t> readAtMs_;
  std::optional<std::uint64_t> bytes_;
};

// The figures of this process (from getrlimit and /proc) and of the system.
MemoryFigures ReadMemoryFigures(AvailableMemory& available);

}  // namespace tessary::platform
