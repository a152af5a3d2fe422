#pragma once

#include <cstdint>

#include "platform/video.h"

namespace tessary::screen {

// The byte a cell holds beside a character that code page 437 lacks; the character
// itself is the cell's extra one.
inline constexpr std::uint8_t kStandInByte = '?';

// The cell that shows a character one cell wide: its code page 437 byte where the
// code page has it, else the stand-in byte with the character beside it.
platform::Cell CellShowing(char32_t character, std::uint8_t attribute);

// Joins a combining mark to the cell before it where the two compose into one
// character one cell wide, as the console writes them; false where they do not
// (the mark is then dropped). The cell keeps its attribute.
bool JoinMark(platform::Cell& before, char32_t mark);

}  // namespace tessary::screen
