#pragma once

#include <array>
#include <cstdint>

#include "screen/text_console.h"
#include "text/text_attribute.h"

namespace tessary::screen {

// A frame's character style, 1 to 5; DrawFrame draws nothing for any other value.
using FrameStyle = std::uint8_t;

inline constexpr FrameStyle kSingleLineFrame = 1;
inline constexpr FrameStyle kDoubleLineFrame = 2;
inline constexpr FrameStyle kDoubleHorizontalFrame = 3;
inline constexpr FrameStyle kDoubleVerticalFrame = 4;
inline constexpr FrameStyle kSolidBlockFrame = 5;

// The six code page 437 characters of one style, in this order.
struct FrameCharacterSet {
  std::uint8_t horizontal;
  std::uint8_t vertical;
  std::uint8_t topLeft;
  std::uint8_t topRight;
  std::uint8_t bottomRight;
  std::uint8_t bottomLeft;
};

// Styles 1 to 5 at indexes 0 to 4.
inline constexpr std::array<FrameCharacterSet, 5> FrameCharacters = {{
    {0xC4, 0xB3, 0xDA, 0xBF, 0xD9, 0xC0},  // single line
    {0xCD, 0xBA, 0xC9, 0xBB, 0xBC, 0xC8},  // double line
    {0xCD, 0xB3, 0xD5, 0xB8, 0xBE, 0xD4},  // double horizontal, single vertical
    {0xC4, 0xBA, 0xD6, 0xB7, 0xBD, 0xD3},  // single horizontal, double vertical
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // solid block
}};

// Draws a frame through the console: positions are 1-based and relative to the
// active window. The sides come first (top and bottom in pairs, column by column,
// then left and right in pairs, row by row), then the corners top-left, top-right,
// bottom-right, bottom-left; so a bottom-right corner on the window's bottom-right
// cell scrolls the window before the bottom-left corner is written. Leaves
// CurrentAttribute as it was and the cursor after the last corner.
void DrawFrame(TextConsole& console, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2,
               std::uint8_t y2, FrameStyle style, TextAttribute attribute);

}  // namespace tessary::screen
