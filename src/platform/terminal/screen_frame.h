#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/mouse_hardware.h"
#include "platform/video.h"

namespace tessary::platform {

// What the terminal should show: the cells of the screen, row after row, with the
// software mouse pointer drawn over the cell under it. Video memory itself never
// holds the pointer.
std::vector<Cell> ComposeFrame(const VideoState& video, const MouseHardware& mouse);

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

// The screen as plain text for the normal screen after exit: the rows from the top
// down to the last one that is not blank, each as its glyphs in UTF-8 without
// trailing blanks, one line each. Empty for a blank screen.
std::string ScreenText(std::span<const Cell> cells, int columns);

}  // namespace tessary::platform
