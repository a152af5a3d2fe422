/*
 * Estimates how many bytes the process may still get. ReadMemoryFigures gathers the limits from
 * getrlimit and the rest from the kernel's text files, which KilobyteField searches line by line.
 * LargestFreeBlockFrom then reduces the figures to one number. A figure that is missing stays
 * nullopt on the way and sets no bound at the end.
 */
#include "platform/terminal/host/host_memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <string>

namespace tessary::platform {

namespace {

// Usage past the limit gives 0 instead of wrapping round: a limit of 100 with 130 used leaves 0.
// An unknown usage counts as 0, so the whole limit remains; no limit means no bound.
std::optional<std::uint64_t> RoomUnder(std::optional<std::uint64_t> limit,
                                       std::optional<std::uint64_t> used) {
  if (!limit) return std::nullopt;
  const std::uint64_t taken = used.value_or(0);
  return *limit > taken ? *limit - taken : 0;
}

// A failed call and an unlimited resource look the same to the caller: neither bounds anything.
std::optional<std::uint64_t> SoftLimit(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// A kernel's text file, read whole with plain reads (a stream costs more to set up
// than the kernel takes to write the text).
std::string ReadWholeFile(const char* path) {
  // Stays empty when the file cannot be opened, so that a search in it finds no field.
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

// With a limit of 1000, 400 used and 500 available, the bounds are 600 and 500, and the result is
// 500.
std::size_t LargestFreeBlockFrom(const MemoryFigures& figures) {
  std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
  for (const std::optional<std::uint64_t>& bound :
       {RoomUnder(figures.addressSpaceLimit, figures.addressSpaceUsed),
        RoomUnder(figures.dataLimit, figures.dataUsed), figures.available}) {
    if (bound) room = std::min(room, *bound);
  }
  // Clamped first, since size_t may be narrower than 64 bits and the cast would then drop the high
  // bits.
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(room, std::numeric_limits<std::size_t>::max()));
}

// For MemAvailable, a line "MemAvailable: 2048 kB" gives 2097152.
std::optional<std::uint64_t> KilobyteField(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  while (at < text.size()) {
    // The last line may lack its newline: find then gives npos, and the end of the text is taken.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // The colon must follow the name directly, so that a longer name with the same beginning does
    // not match.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':') {
      continue;
    }
    std::size_t digit = name.size() + 1;
    while (digit < line.size() && line[digit] == ' ') ++digit;
    if (digit >= line.size() || line[digit] < '0' || line[digit] > '9') return std::nullopt;
    std::uint64_t kilobytes = 0;
    for (; digit < line.size() && line[digit] >= '0' && line[digit] <= '9'; ++digit) {
      if (kilobytes > std::numeric_limits<std::uint64_t>::max() / 10240) return std::nullopt;
      kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(line[digit] - '0');
    }
    return kilobytes * 1024;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> AvailableMemory::ReadFromSystem() {
  return KilobyteField(ReadWholeFile("/proc/meminfo"), "MemAvailable");
}

std::optional<std::uint64_t> AvailableMemory::Bytes() {
  const std::int64_t now = clock_();
  // A reading made at 1000 ms still serves at 1099 and is replaced at 1100. One that gave nothing
  // is kept as long, so a failure is not retried on each call.
  if (!readAtMs_ || now - *readAtMs_ >= kFreshMs) {
    bytes_ = read_();
    readAtMs_ = now;
  }
  return bytes_;
}

MemoryFigures ReadMemoryFigures(AvailableMemory& available) {
  MemoryFigures figures;
  figures.addressSpaceLimit = SoftLimit(RLIMIT_AS);
  figures.dataLimit = SoftLimit(RLIMIT_DATA);
  // What is used counts only against a limit: without one (as mostly) the process's
  // status is not read.
  if (figures.addressSpaceLimit || figures.dataLimit) {
    const std::string status = ReadWholeFile("/proc/self/status");
    figures.addressSpaceUsed = KilobyteField(status, "VmSize");
    figures.dataUsed = KilobyteField(status, "VmData");
  }
  // Asked for whether or not there are limits, as the system's free memory bounds the process in
  // either case.
  figures.available = available.Bytes();
  return figures;
}

}  // namespace tessary::platform
