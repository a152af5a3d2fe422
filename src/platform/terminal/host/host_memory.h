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

// The figures of this process and system, read from getrlimit and /proc.
MemoryFigures ReadMemoryFigures();

}  // namespace tessary::platform
