#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessary::bench {

// The page lookup timed in this process over a document loaded as the viewer loads
// it with a kept index: medians of a few runs.
struct LookupSpeed {
  std::uint32_t records = 0;
  double loadMilliseconds = 0;   // the document and its index read into memory
  double buildMilliseconds = 0;  // PageLookup::Build over the loaded index
  // What the viewer's start waits for: starting the build in the background.
  double startMilliseconds = 0;
  double findNanoseconds = 0;  // one Find, averaged over names from all of the index
  std::size_t tableBytes = 0;
  std::size_t documentBytes = 0;
  std::size_t indexBytes = 0;
};

// The index is collected in memory from the document. Nullopt when the document
// cannot be loaded or has no page.
std::optional<LookupSpeed> MeasurePageLookup(const std::string& documentPath);

}  // namespace tessary::bench
