#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/state/search_state.h"

namespace tessary::viewer {

// The text window's place on the screen: its top-left cell (1-based) and its size.
struct WindowArea {
  int left = 3;
  int top = 3;
  int width = 76;
  int height = 20;
};

// Where a found text stands once ShowPage has drawn its screen. The console writes
// the heading and then each line as drawn (plain text cut at the window's right
// edge), from the window's top-left cell, each line from the start of the row below
// the one the line before began on (which a line that fills its row has already
// reached), scrolling only past its bottom;
// this follows it byte by byte, or in a UTF-8 document character by character (a
// wide character in two cells, one of no width in none). The text is `length`
// bytes from `column` of line `lineIndex`. A byte that acts instead of showing (CR,
// LF, backspace, bell, in either encoding, as the renderer reads them), a character
// that scrolled out of the window or that later text wrote over has no cell.
//
// `pieceEnds[n]`, where given, says where the pieces of line n end (its plain texts
// and link texts, in order): the renderer writes each piece on its own, so in a
// UTF-8 document a sequence that one piece leaves unfinished shows as its bytes and
// never joins the next piece's bytes into one character. None: one piece.
using PieceEnds = std::vector<std::size_t>;
std::vector<MarkedCell> CellsOfMatch(const WindowArea& window, std::string_view heading,
                                     const std::vector<std::string>& lines,
                                     const std::vector<PieceEnds>& pieceEnds, std::size_t lineIndex,
                                     std::size_t column, std::size_t length, bool utf8);

}  // namespace tessary::viewer
