/*
 * Turns measured summaries into rows for the figure table, with the comparison text and the
 * verdict already worked out. AgainstPeer judges our median by its ratio to the peer's,
 * WithinLimit by a fixed limit; both put our spread and the peer's figure in the text beside it.
 */
#include "compared_figures.h"

#include <utility>

namespace tessary::bench {

Figure Goal(std::string what, double value, std::string unit, int decimals, std::string goal,
            bool met, std::string beside) {
  // Filled in the order of the fields, where `beside` comes before `goal`, the reverse of the
  // parameters. Both are strings, so a swap would still compile.
  return Figure{std::move(what), value, std::move(unit), decimals, std::move(beside),
                std::move(goal), met};
}

Figure Shown(std::string what, double value, std::string unit, int decimals, std::string beside) {
  return Figure{std::move(what), value, std::move(unit), decimals, std::move(beside), {}, {}};
}

namespace {

std::string Spread(const Summary& ours, int decimals) {
  return "p10-p90 " + Format(ours.low, decimals) + "-" + Format(ours.high, decimals);
}

std::string PeerText(const std::string& peer, const std::optional<Summary>& theirs, int decimals) {
  return peer + " " + (theirs ? Describe(*theirs, decimals) : std::string("n/a"));
}

}  // namespace

Figure AgainstPeer(std::string what, const Summary& ours, const std::string& peer,
                   const std::optional<Summary>& theirs, std::string unit, int decimals,
                   double mostRatio) {
  std::string beside = Spread(ours, decimals) + "; " + PeerText(peer, theirs, decimals);
  // Stays without a value when the peer has no figure or a median of zero, which cannot be divided
  // by; the table then prints "?".
  std::optional<bool> met;
  if (theirs && theirs->median > 0) {
    const double ratio = ours.median / theirs->median;
    beside += "; " + Format(ratio, 2) + " x";
    // Judged on the exact ratio, not the printed one: 1.204 shows as "1.20 x" but misses a goal of
    // 1.2.
    met = ratio <= mostRatio;
  }
  return Figure{std::move(what),
                ours.median,
                std::move(unit),
                decimals,
                std::move(beside),
                "<= " + Format(mostRatio, 1) + " x " + peer,
                met};
}

Figure WithinLimit(std::string what, const Summary& ours, const std::string& peer,
                   const std::optional<Summary>& theirs, std::string unit, int decimals,
                   double limit, const std::string& besideMore) {
  std::string beside = Spread(ours, decimals) + "; " + PeerText(peer, theirs, decimals);
  if (!besideMore.empty()) beside += "; " + besideMore;
  // The verdict rests on our median alone, so it is given even when the peer's figure is "n/a". A
  // median equal to the limit meets it.
  return Figure{
      std::move(what),          ours.median,         std::move(unit), decimals, std::move(beside),
      "<= " + Format(limit, 1), ours.median <= limit};
}

}  // namespace tessary::bench
