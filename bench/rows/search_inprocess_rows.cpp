// SearchText in-process over documents held in memory, beside grep.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "compared_figures.h"
#include "peer_programs.h"
#include "rows.h"
#include "search_speed.h"

namespace tessary::bench {

// Plain and accented text are each measured at both sizes. A document that fails costs only its
// own rows, since the loop goes on to the next.
void MeasureSearchInProcess(const Setup& setup, FigureTable& table) {
  table.Section(
      "search: SearchText in-process over a document held in memory, from its start to a "
      "match on the last page, against grep -ic for the same text over the same file (its "
      "time less its time on a file of one line), medians");
  for (const std::size_t megabytes : {std::size_t{32}, std::size_t{256}}) {
    for (const bool accents : {false, true}) {
      // grep folds letters beyond ASCII only in a UTF-8 locale.
      std::vector<std::string> grep;
      // Without both env and grep the command stays empty, and MeasureSearchSpeed then writes no
      // file and times no grep; our own figures are still measured.
      if (setup.grep && setup.env)
        grep = {*setup.env, accents ? "LC_ALL=C.UTF-8" : "LC_ALL=C", *setup.grep};
      const std::string label =
          std::string(accents ? "UTF-8, " : "") + std::to_string(megabytes) + " MB";
      const std::optional<SearchSpeed> speed =
          MeasureSearchSpeed(megabytes << 20, accents, grep, setup.directory);
      if (!speed) {
        table.Missing("search, " + label, "the document was not loaded or the search went wrong");
        continue;
      }
      // The size is that of the document as built, which can run a little over the megabytes asked
      // for.
      const double mib = static_cast<double>(speed->bytes) / kMiB;
      for (const SearchSpeed::Found& found : speed->found) {
        const std::string what = "found on the last page, \"" + found.text + "\", " + label;
        const double mbs = mib / found.seconds;
        std::string beside = std::to_string(speed->pages) + " pages";
        // Empty when grep was not run or when its time did not exceed its start; the row then
        // carries no goal.
        if (!found.grepSeconds) {
          table.Add(Shown(what, mbs, "MB/s", 0, beside + ", grep: n/a"));
          continue;
        }
        const double grepMbs = mib / *found.grepSeconds;
        // The size cancels out, leaving grep's seconds over ours: 0.010 s against 0.016 s gives
        // 0.625, which meets the goal of 0.5.
        const double ratio = mbs / grepMbs;
        beside += ", grep -ic: " + Format(grepMbs, 0) + " MB/s, " + Format(ratio, 2) + " x grep";
        table.Add(Goal(what, mbs, "MB/s", 0, ">= 0.5 x grep", ratio >= 0.5, beside));
      }
      table.Add(Shown("  not found (the whole document), " + label, speed->notFoundSeconds * 1000,
                      "ms", 1));
      table.Add(
          Shown("  not found backwards, " + label, speed->notFoundBackSeconds * 1000, "ms", 1));
    }
  }
}

}  // namespace tessary::bench
