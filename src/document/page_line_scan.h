#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "document/memory_file.h"
#include "text/short_string.h"

namespace tessary::document {

// The ways of counting lines: byte by byte, 16 bytes at a time (SSE2), 32 bytes
// at a time (AVX2).
enum class LineScanWay { Portable, Sse2, Wide };

// Reads a loaded document's lines from its start exactly as ReadLine does, stopping
// at each page line. The lines in between are only counted, 64 bytes at a time
// from the chunks' memory, never copied: only a line that could be a page line,
// one after which the next line does not start right away (an end-of-file mark at
// its start), and the line that runs over the end of a chunk go through ReadLine
// itself. Both follow line_end.h. So the index is built at the speed of memory,
// and its result is ReadLine's by construction.
class PageLineScan {
 public:
  // Reads from `start` on, which must be where a line begins: the document's start,
  // or the first line after a byte-order mark.
  explicit PageLineScan(MemoryFile& document, std::int32_t start = 0)
      : document_(document), position_(start) {}

  // Reads lines up to and including the next page line; false when the document
  // ended first. `lines` is the number of lines read, the page line included.
  bool NextPageLine(std::uint32_t& lines);
  // Called once every so many steps of the scan (a step reads one line or skips at
  // most one chunk), so that long work can act on a signal: a scan of one huge page
  // calls it too.
  void SetAttend(std::function<void()> attend) { attend_ = std::move(attend); }
  // The page line found last.
  const TextLine& PageLine() const { return line_; }
  // The position after the last line read, as ReadLine leaves it.
  std::int32_t Position() const { return position_; }
  bool AtEnd() const { return position_ >= document_.RecordCount(); }

  // Counts that way from now on, for every scan, when this build and processor
  // have it (true); otherwise keeps the way it had (false). The fastest way the
  // processor has is the default.
  static bool UseScan(LineScanWay way);
  static void UseFastestScan();

 private:
  // From a line start, counts the lines that are certainly not page lines and moves
  // past them; stops at the first line ReadLine has to read, or near a chunk's end.
  void SkipPlainLines(std::uint32_t& lines);

  MemoryFile& document_;
  std::int32_t position_;
  TextLine line_;
  std::function<void()> attend_;
  std::uint32_t stepsSinceAttend_ = 0;
};

}  // namespace tessary::document
