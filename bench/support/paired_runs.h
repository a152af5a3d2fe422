#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessary::bench {

// Every comparison with a peer program takes this many runs of each, at least.
inline constexpr int kPairedRuns = 15;

// The middle and the spread of some samples: the median, and the 10th and 90th
// percentiles (the values that a tenth of the samples lie below and above).
struct Summary {
  double median = 0;
  double low = 0;   // 10th percentile
  double high = 0;  // 90th percentile
  std::size_t count = 0;
};
std::optional<Summary> Summarise(std::vector<double> samples);

// "2.95 (2.80-3.20)": the median and the spread, that many decimals.
std::string Describe(const Summary& summary, int decimals);

// One run of a program; nullopt when it did not give its figure.
using Run = std::function<std::optional<double>()>;

struct PairedSamples {
  std::vector<double> ours;
  std::vector<double> peer;
};

// Starts the two in turns, ours first (ours, peer, ours, peer...), `runs` times
// each, so that whatever drifts over the run (the caches, the clock, the other
// work of the machine) falls on both alike. A run that gives no figure adds no
// sample.
PairedSamples Alternate(int runs, const Run& ours, const Run& peer);

}  // namespace tessary::bench
