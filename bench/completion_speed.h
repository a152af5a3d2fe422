#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessary::bench {

// The go-to prompt's completion timed in this process over an index of one-line
// pages named "Topic 2" to "Topic N" after a home page: medians of a few runs.
struct CompletionSpeed {
  std::uint32_t pages = 0;
  // Putting the names in order, which the first Tab of a run waits for.
  double orderMilliseconds = 0;
  // One completion once they are: the slowest of several starts typed (a start
  // most names share, one of a few, a whole name, one in another letter case, one
  // that no name has), each averaged over many rounds.
  double completeMicroseconds = 0;
  // The first Tab of a run: the order made, then one completion.
  double firstTabMilliseconds = 0;
  std::size_t orderBytes = 0;  // what the order holds, names included
};

// Nullopt when the index cannot be made.
std::optional<CompletionSpeed> MeasureCompletion(std::uint32_t pages = 140000);

}  // namespace tessary::bench
