#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessary::bench {

// The choice of a document's encoding timed in this process over the document
// loaded into a MemoryFile, chunk by chunk as at start-up: median of a few runs.
struct EncodingSpeed {
  double seconds = 0;
  bool utf8 = false;  // what it chose
};

// A document's load from the file system's cache as the viewer does it, with its
// encoding decided from the bytes as they are read, beside the load alone
// (MemoryFile::Open): medians of runs taken in turn.
struct DecidedLoad {
  double aloneSeconds = 0;
  double decidedSeconds = 0;
  bool utf8 = false;
};
std::optional<DecidedLoad> MeasureDecidedLoad(const std::string& bytes);

// Over the bytes as they are, or with "é" put in after every 40th byte, so that the
// whole document is read as UTF-8 and every sequence is checked.
std::optional<EncodingSpeed> MeasureEncodingSpeed(const std::string& bytes);
std::string WithAccents(const std::string& bytes);

}  // namespace tessary::bench
