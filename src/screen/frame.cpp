#include "screen/frame.h"

namespace tessary::screen {

namespace {

void PutAt(TextConsole& console, int column, int row, std::uint8_t character) {
  console.MoveCursor(column, row);
  console.WriteChar(static_cast<char>(character));
}

}  // namespace

void DrawFrame(TextConsole& console, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2,
               std::uint8_t y2, FrameStyle style, TextAttribute attribute) {
  // Only the five styles of the table have characters.
  if (style < 1 || style > FrameCharacters.size()) return;
  const FrameCharacterSet& set = FrameCharacters[style - 1];

  const TextAttribute kept = console.CurrentAttribute;
  console.CurrentAttribute = attribute;
  // Signed bounds: a frame one cell wide or high has no sides to draw.
  for (int column = x1 + 1; column <= x2 - 1; ++column) {
    PutAt(console, column, y1, set.horizontal);
    PutAt(console, column, y2, set.horizontal);
  }
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    PutAt(console, x1, row, set.vertical);
    PutAt(console, x2, row, set.vertical);
  }
  PutAt(console, x1, y1, set.topLeft);
  PutAt(console, x2, y1, set.topRight);
  PutAt(console, x2, y2, set.bottomRight);
  PutAt(console, x1, y2, set.bottomLeft);
  console.CurrentAttribute = kept;
}

}  // namespace tessary::screen
