#pragma once

#include <cstdint>

#include "document/memory_file.h"
#include "shared/short_string.h"

namespace tessary::document {

// Reads a loaded document's lines from its start exactly as ReadLine does, stopping
// at each page line. The lines in between are only counted, 64 bytes at a time
// from the chunks' memory, never copied: only a line that could be a page line,
// one that begins with a terminator (ReadLine then skips a byte), and the line
// that runs over the end of a chunk go through ReadLine itself. So the index is
// built at the speed of memory, and its result is ReadLine's by construction.
class PageLineScan {
 public:
  explicit PageLineScan(MemoryFile& document) : document_(document) {}

  // Reads lines up to and including the next page line; false when the document
  // ended first. `lines` is the number of lines read, the page line included.
  bool NextPageLine(std::uint32_t& lines);
  // The page line found last.
  const TextLine& PageLine() const { return line_; }
  // The position after the last line read, as ReadLine leaves it.
  std::int32_t Position() const { return position_; }
  bool AtEnd() const { return position_ >= document_.RecordCount(); }

  // Whether the count may take 32 bytes at a time where the processor can (it
  // may, unless a test says otherwise); true when it does so now.
  static bool AllowWideScan(bool allowed);

 private:
  // From a line start, counts the lines that are certainly not page lines and moves
  // past them; stops at the first line ReadLine has to read, or near a chunk's end.
  void SkipPlainLines(std::uint32_t& lines);

  MemoryFile& document_;
  std::int32_t position_ = 0;
  TextLine line_;
};

}  // namespace tessary::document
