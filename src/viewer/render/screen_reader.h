#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/memory_file.h"
#include "text/short_string.h"
#include "text/text_encoding.h"
#include "viewer/render/screen_layout.h"

namespace tessary::viewer {

// Offsets come from the index; adding in 32-bit wrap-around keeps a damaged index
// from overflowing a signed sum.
inline std::int32_t OffsetPlus(std::int32_t offset, std::int32_t bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) +
                                   static_cast<std::uint32_t>(bytes));
}

// One page line of a screen as the renderer draws it.
struct ScreenLine {
  // The line as shown, link marks included: the screen's first line as read, every
  // later one cut to the window's width. Valid until the reader's next call.
  std::string_view text;
  // Where the line starts in the document, and the bytes it takes there with its
  // line end (its full length, also when the reader delivered it shortened).
  std::int32_t offset = 0;
  std::int32_t bytes = 0;
  // Its place on the screen, 0 for the line under the heading.
  int index = 0;
};

// What a screen takes of the document.
struct ScreenExtent {
  std::int32_t bytesShown = 0;
  std::uint8_t linesShown = 0;
  // Whether the page goes on after the screen, so that "Next" is offered.
  bool pageGoesOn = false;
};

// Reads the lines of the screen that starts at startOffset, as every screen of a
// page is read: each line cut to the window's width in cells (in a UTF-8 document
// a line holds up to 80 characters, and is cut between two of them), a ">" just
// after the cut kept as it may close a link; at most linesPerScreen of them, up to the next page
// line or the document's end (an offset before the document's start, which only a damaged index
// gives, reads as its end). It keeps its own position in the file, so it can be read alongside
// other readers. Everything that decides what a screen shows and where the next one starts
// (rendering, search, the tools) reads through here.
class ScreenReader {
 public:
  ScreenReader(const document::MemoryFile& file, const ScreenLayout& layout,
               std::int32_t startOffset, text::TextEncoding encoding);

  // The next line of the screen; nothing once the screen is complete.
  std::optional<ScreenLine> NextLine();

  // Of the lines delivered so far: their count and the bytes they take.
  std::uint8_t LinesShown() const { return linesShown_; }
  std::int32_t BytesShown() const { return bytesShown_; }
  // Where the line after the last one delivered starts: once the screen is
  // complete, where "Next" leads.
  std::int32_t NextScreenOffset() const { return OffsetPlus(startOffset_, bytesShown_); }
  // Reads the rest of the screen, then tells whether the page goes on after it: a
  // further line that is neither a page line nor the document's end (the empty
  // line that a final end-of-file mark forms is its end). The line count of the
  // index is not asked: it holds only 8 bits, and misses the last line of a
  // document without the mark.
  bool PageGoesOn();

 private:
  const document::MemoryFile& file_;
  ScreenLayout layout_;
  std::int32_t startOffset_;
  std::int32_t bytesShown_ = 0;
  std::uint8_t linesShown_ = 0;
  bool complete_ = false;
  bool endedOnPageLine_ = false;
  text::TextEncoding encoding_;
  TextLine line_;
  std::string utf8Line_;  // the line of a UTF-8 document, which may be longer
};

// Reads the whole screen at startOffset and tells what it takes.
ScreenExtent MeasureScreen(const document::MemoryFile& file, const ScreenLayout& layout,
                           std::int32_t startOffset, text::TextEncoding encoding);

}  // namespace tessary::viewer
