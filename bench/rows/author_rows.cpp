// The author's loop: a save shown in the terminal without a key, and the go-to
// prompt's completion over many page names.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "compared_figures.h"
#include "completion_speed.h"
#include "reload_speed.h"
#include "rows.h"

namespace tessary::bench {

namespace {

// The two limits below decide whether a goal is met, while the table prints the goals from
// separate texts, "< 200" and "< 50". Change both together.
constexpr std::uint32_t kManyPages = 140000;
constexpr int kSaves = 15;
constexpr double kMostReloadMs = 200;
constexpr double kMostFirstTabMs = 50;

}  // namespace

// Adds up to four rows: one for each document size, then two for completion. Each part fails by
// itself, so a missing figure still leaves its row with a reason.
void MeasureAuthorLoop(const Setup& setup, FigureTable& table) {
  table.Section("author's loop: a save to the redrawn screen (medians of " +
                std::to_string(kSaves) + " saves by rename), and g's completion in-process");
  // The sizes are powers of two: 1u << 20 is 1048576 bytes, and 32u << 20 is 33554432.
  for (const auto& [label, bytes] :
       {std::pair<const char*, std::uint64_t>{"1 MB", 1u << 20}, {"32 MB", 32u << 20}}) {
    const std::string what = std::string("save to redrawn screen, ") + label;
    const std::optional<double> ms = MedianReloadMs(setup.binary, bytes, kSaves);
    if (!ms) {
      table.Missing(what, "the save never showed", "< 200");
      // The other size is still measured after a failure.
      continue;
    }
    table.Add(Goal(what, *ms, "ms", 1, "< 200", *ms < kMostReloadMs, "no key typed"));
  }
  const std::optional<CompletionSpeed> speed = MeasureCompletion(kManyPages);
  const std::string at = std::to_string(kManyPages) + " pages";
  if (!speed) {
    table.Missing("g: first Tab, " + at, "index not made", "< 50");
    return;
  }
  // The first Tab includes putting the names in order, so that share is given beside it as a note.
  table.Add(Goal("g: first Tab, " + at, speed->firstTabMilliseconds, "ms", 2, "< 50",
                 speed->firstTabMilliseconds < kMostFirstTabMs,
                 "names put in order: " + Format(speed->orderMilliseconds, 2) + " ms"));
  // A later Tab has no goal to meet and is only shown, in microseconds where the first is in
  // milliseconds.
  table.Add(Shown(
      "g: a later Tab, " + at, speed->completeMicroseconds, "us", 2,
      "the order holds " + Format(static_cast<double>(speed->orderBytes) / kMiB, 1) + " MiB"));
}

}  // namespace tessary::bench
