#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/mouse_driver.h"
#include "platform/terminal/display/colour_map.h"
#include "platform/video.h"

namespace tessary::platform {

// The cells of video memory, row after row.
std::vector<Cell> ScreenCells(const VideoState& video);

// What the terminal should show: the cells of the screen, row after row, with the
// software mouse pointer drawn over the cell under it. Video memory itself never
// holds the pointer.
std::vector<Cell> ComposeFrame(const VideoState& video, const MouseDriver& mouse);

// How a cell shows on a terminal of that depth: its glyph and its style. A blank (a
// space, 00h or FFh, or a cell its attribute hides) shows nothing but its
// background: its foreground, brightness and blink are invisible, so its look
// leaves them out, and all blanks have the same glyph. What a blank does show
// stays: underline, and in reverse video the foreground, which then fills it.
struct CellLook {
  std::uint8_t character = ' ';
  CellStyle style;
  char32_t extra = kNoExtraCharacter;  // a cell with an extra character is no blank
  friend bool operator==(const CellLook&, const CellLook&) = default;
};
CellLook LookOf(Cell cell, ColourDepth depth);

// What the terminal is to show: `wanted`, except that where a wanted cell looks as
// the cell shown there now, the shown one stays, so that a change nobody can see
// is never sent. Every cell of the result looks as the wanted one. When the sizes
// differ, nothing is shown yet: the result is `wanted`.
std::vector<Cell> KeptLooks(std::span<const Cell> shown, std::vector<Cell> wanted,
                            ColourDepth depth);

// A stretch of cells of one row that differ between two frames (zero-based).
struct CellRun {
  int row = 0;
  int column = 0;
  int length = 0;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The runs of cells of `after` that differ from `before`, in screen order. Both
// hold whole rows of `columns` cells; when their sizes differ every cell counts as
// changed.
std::vector<CellRun> ChangedRuns(std::span<const Cell> before, std::span<const Cell> after,
                                 int columns);

// The runs with gaps of at most `gap` cells between them on a row joined into one.
// The terminal library fills a short gap itself from what it drew there before,
// rather than move the cursor over it; drawn as part of the run, the gap's blanks
// can take the colours of the cells around them.
std::vector<CellRun> JoinRuns(std::span<const CellRun> runs, int gap);

// The attributes to draw a stretch of a row in, each cell looking as it is. A cell
// that is not a blank keeps its attribute. A blank takes the attribute of the cell
// before it, else of the next cell of the stretch that is not a blank, whenever a
// blank looks the same in it: so text with blanks in one colour needs no change
// of colours for the blanks.
std::vector<std::uint8_t> DrawingAttributes(std::span<const Cell> cells, ColourDepth depth);

// The screen as plain text for the normal screen after exit: the rows from the top
// down to the last one that is not blank, each as its glyphs in UTF-8 without
// trailing blanks, one line each. Empty for a blank screen.
std::string ScreenText(std::span<const Cell> cells, int columns);

}  // namespace tessary::platform
