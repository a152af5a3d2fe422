#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/terminal/display/screen_frame.h"
#include "platform/video.h"

namespace tessary::platform {

// What the terminal draws for one cell of a frame (whole rows of kScreenColumns
// cells): the byte's code page 437 glyph, or the cell's extra character.
struct CellGlyph {
  char32_t character = U' ';
  // 1: one cell. 2: a wide character, which covers the next cell too. 0: the right
  // half of the wide character before it, which draws nothing of its own.
  int cells = 1;
  friend bool operator==(const CellGlyph&, const CellGlyph&) = default;
};

// The glyph of cell `index`. An extra character is drawn only as one the terminal
// takes in the cells the frame gives it (one, or two with a continuation after it,
// by the C library's widths, which the terminal library lays out by): any other,
// and every control, draws as U+FFFD, so that nothing shifts the cells after it and
// nothing acts on the terminal. A continuation without its wide character before
// it draws its byte's glyph.
CellGlyph GlyphOf(std::span<const Cell> frame, std::size_t index);

// The runs, each grown to hold whole wide characters (a run never begins on the
// right half of one nor ends on its left half), those that then touch joined.
std::vector<CellRun> WholeCharacterRuns(std::span<const CellRun> runs, std::span<const Cell> frame);

}  // namespace tessary::platform
