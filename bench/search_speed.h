#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessary::bench {

// SearchText timed in this process on the emulated machine, over a generated
// document held in memory (100-line pages of ordinary text, the text sought on the
// last page), beside `grep -ic` for the same text over the same document written to
// a file: medians of a few runs.
struct SearchSpeed {
  std::size_t bytes = 0;
  int pages = 0;
  double foundSeconds = 0;     // the text on the last page: the whole document
  double notFoundSeconds = 0;  // a text that is nowhere: the whole document
  // grep -ic for the text on the last page, less its time over a file of one line.
  std::optional<double> grepSeconds;
};

// With `accents`, "é" stands in every line and the document is searched as UTF-8,
// for a text with letters beyond ASCII in the other case ("FINAL NÉEDLE"). `grep`
// is the command that starts grep (with the locale it needs), empty for none.
std::optional<SearchSpeed> MeasureSearchSpeed(std::size_t documentBytes, bool accents,
                                              const std::vector<std::string>& grep,
                                              const std::string& directory);

}  // namespace tessary::bench
