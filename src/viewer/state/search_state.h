#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/video.h"

namespace tessary::viewer {

// A place in the text as the viewer draws it: the document offset where a text line
// starts, and a column of the line as drawn (link marks left out), counted from 0.
struct TextPosition {
  std::int32_t lineOffset = 0;
  std::size_t column = 0;
  friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

// A screen cell (1-based) that shows a character of a found text, and the byte it
// holds (beside a character code page 437 lacks, a stand-in).
struct MarkedCell {
  int column = 0;
  int row = 0;
  std::uint8_t character = 0;
  friend bool operator==(const MarkedCell&, const MarkedCell&) = default;
};

// A screen cell as it was before a search drew over it.
struct SavedCell {
  int column = 0;
  int row = 0;
  platform::Cell cell;
};

// The search of the viewer state: what was searched for last, where it was found,
// and what the search has drawn over, to put back with the next key.
struct SearchState {
  // The last text searched for; empty before the first search.
  std::string text;
  // Where it was found last, and the offset of the screen that showed it.
  std::optional<TextPosition> lastMatch;
  std::int32_t matchScreen = 0;
  // The prompt last used was "?": "n" goes on backwards and "N" forwards.
  bool backwards = false;

  // Cells to draw in the match look when the screen at pendingScreen starts, and a
  // message for the key summary row then (empty for none).
  std::vector<MarkedCell> pendingMark;
  std::int32_t pendingScreen = 0;
  std::string pendingMessage;
  // Cells drawn in the match look, as they were before.
  std::vector<SavedCell> drawnMark;
  // The key summary row as it was under a prompt or a message; empty when shown.
  std::vector<platform::Cell> savedKeyRow;
};

}  // namespace tessary::viewer
