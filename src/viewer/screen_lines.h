#pragma once

#include <cstddef>
#include <cstdint>

#include "document/memory_file.h"
#include "shared/short_string.h"

namespace tessary::viewer {

// How the page renderer reads the lines of a screen; the search reads them the same
// way, so it finds only what a screen shows.

// The text window's width in columns.
inline constexpr std::size_t kWindowWidth = 76;

// Offsets come from the index; adding in 32-bit wrap-around keeps a damaged index
// from overflowing a signed sum.
inline std::int32_t OffsetPlus(std::int32_t offset, std::int32_t bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) +
                                   static_cast<std::uint32_t>(bytes));
}

// Reads the line at the file's position and returns how far the position moved: its
// length as read plus the line end, also for a line the reader had to shorten. The
// end of the document (or an offset before its start, which only a damaged index
// gives) reads as a page line, which ends the screen.
inline std::int32_t ReadScreenLine(document::LineCursor& file, TextLine& line) {
  if (file.AtEnd() || file.Position() < 0) {
    line.Assign("@");
    return 0;
  }
  return file.ReadLine(line);
}

// A line below the first one of a screen is cut to the window's width. When the
// 77th character is ">", it closes a link and is not shown, so it stays.
inline void CutToWindow(TextLine& line) {
  if (line.Length() > kWindowWidth) {
    line.Truncate(line[kWindowWidth] == '>' ? kWindowWidth + 1 : kWindowWidth);
  }
}

}  // namespace tessary::viewer
