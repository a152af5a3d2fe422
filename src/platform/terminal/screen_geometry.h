#pragma once

#include "platform/video.h"

namespace tessary::platform {

// Where the 80 x rows screen sits in the terminal: centred in a larger one.
struct ScreenGeometry {
  int terminalColumns = kScreenColumns;
  int terminalRows = 25;
  int screenRows = 25;

  bool Fits() const { return terminalColumns >= kScreenColumns && terminalRows >= screenRows; }
  // Zero-based terminal column and row of the screen's top-left cell.
  int Left() const { return (terminalColumns - kScreenColumns) / 2; }
  int Top() const { return (terminalRows - screenRows) / 2; }

  // The mouse driver's pixel position of a terminal cell (1-based): the cell's
  // place on the screen, 8 pixels per cell. Cells left of or above the screen give
  // negative values, which the driver clips to its limits.
  int DriverX(int terminalColumn) const { return (terminalColumn - 1 - Left()) * 8; }
  int DriverY(int terminalRow) const { return (terminalRow - 1 - Top()) * 8; }

  friend bool operator==(const ScreenGeometry&, const ScreenGeometry&) = default;
};

}  // namespace tessary::platform
