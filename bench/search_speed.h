#pragma once

#include <cstddef>
#include <optional>

namespace tessary::bench {

// FindText timed in this process on the emulated machine, over a generated document
// of about 32 MiB held in memory (100-line pages of ordinary text, the text sought
// on the last page): medians of a few runs.
struct SearchSpeed {
  std::size_t bytes = 0;
  int pages = 0;
  double foundSeconds = 0;     // the text on the last page
  double notFoundSeconds = 0;  // a text that is nowhere: the whole document and back
};

std::optional<SearchSpeed> MeasureSearchSpeed();

}  // namespace tessary::bench
