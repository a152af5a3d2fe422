#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessary::bench {

// BuildIndex timed in this process on the emulated machine, over the document
// loaded into a MemoryFile: medians of a few runs.
struct IndexSpeed {
  double buildSeconds = 0;    // BuildIndex: records, progress screen, file written
  double collectSeconds = 0;  // CollectPageRecords alone: no screen, no file
  // Renaming a just-written new index over the existing one, the last step of a
  // build (the file system may write the new file out before the rename returns).
  double renameSeconds = 0;
  std::uint32_t records = 0;
};

// The index is written beside the document as basePath + ".ndx", over itself again
// in the later runs. Nullopt when the
// document cannot be loaded or the index not saved.
std::optional<IndexSpeed> MeasureIndexSpeed(const std::string& documentPath,
                                            const std::string& basePath);

}  // namespace tessary::bench
