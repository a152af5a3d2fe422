/*
 * Runs two programs in turns and reduces their samples to a median and a spread. Alternate gathers
 * the samples, Summarise sorts and condenses them, and Describe puts the result into words.
 */
#include "paired_runs.h"

#include <algorithm>
#include <cmath>

#include "figure_table.h"

namespace tessary::bench {

namespace {

// The sample at that fraction of the sorted ones, between neighbours where it falls
// between them.
double Percentile(const std::vector<double>& sorted, double fraction) {
  // Needs at least one sample, which Summarise makes sure of. With 15 samples the fraction 0.1
  // falls at 1.4: the second smallest plus 0.4 of the step to the third.
  const double at = fraction * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // Keeps the neighbour inside the samples when the position is the last one, as with a single
  // sample.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double share = at - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * share;
}

}  // namespace

std::optional<Summary> Summarise(std::vector<double> samples) {
  if (samples.empty()) return std::nullopt;
  std::sort(samples.begin(), samples.end());
  Summary summary;
  summary.median = Percentile(samples, 0.5);
  summary.low = Percentile(samples, 0.1);
  summary.high = Percentile(samples, 0.9);
  summary.count = samples.size();
  return summary;
}

std::string Describe(const Summary& summary, int decimals) {
  return Format(summary.median, decimals) + " (" + Format(summary.low, decimals) + "-" +
         Format(summary.high, decimals) + ")";
}

PairedSamples Alternate(int runs, const Run& ours, const Run& peer) {
  PairedSamples samples;
  for (int run = 0; run < runs; ++run) {
    // Each side is kept on its own, so after a failed run the lists differ in length and equal
    // positions need not come from the same turn.
    if (const std::optional<double> figure = ours()) samples.ours.push_back(*figure);
    if (const std::optional<double> figure = peer()) samples.peer.push_back(*figure);
  }
  return samples;
}

}  // namespace tessary::bench
