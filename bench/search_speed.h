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
  // A text found on the last page: the whole document read.
  struct Found {
    std::string text;
    double seconds = 0;
    // grep -ic for the same text, less its time over a file of one line.
    std::optional<double> grepSeconds;
  };
  // "FINAL NEEDLE", whose first two letters stand together in few places, and "THE
  // FINAL NEEDLE", whose "th" stands in every line.
  std::vector<Found> found;
  double notFoundSeconds = 0;      // a text that is nowhere: the whole document
  double notFoundBackSeconds = 0;  // the same searched backwards
};

// With `accents`, "\u00e9" stands in every line and the document is searched as
// UTF-8, for texts with a letter beyond ASCII in the other case ("N\u00c9EDLE").
// `grep` is the command that starts grep (with the locale it needs), empty for none.
// Ordinary English in pages: the licence text at `licencePath` repeated until the
// document holds `bytes` (never less), a page line ("@Part N") before every 60 of
// its lines, then a last page ("@Last") that holds "the final needle", CR LF line
// ends and the end-of-file mark. Empty when the licence cannot be read.
std::string LicenceDocument(std::size_t bytes, const std::string& licencePath);

std::optional<SearchSpeed> MeasureSearchSpeed(std::size_t documentBytes, bool accents,
                                              const std::vector<std::string>& grep,
                                              const std::string& directory);

}  // namespace tessary::bench
