#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessary::bench {

// One run of a program to its end, with its output thrown away.
struct MeasuredRun {
  double seconds = 0;           // from the start to the end
  std::uint64_t peakBytes = 0;  // the most it had resident (the kernel's ru_maxrss)
  int status = -1;              // its exit code; -1 when a signal ended it
};

// Runs argv in the directory and waits for it; nullopt when it could not start.
std::optional<MeasuredRun> RunMeasured(const std::vector<std::string>& argv,
                                       const std::string& directory);

// Writes a document of that many short pages, each linking to the next (the last
// to the home page), one in a thousand with a program link as well: about 33 bytes
// a page. False when it cannot be written.
bool WriteChainDocument(const std::string& path, std::uint32_t pages);

}  // namespace tessary::bench
