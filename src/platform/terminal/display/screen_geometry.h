#pragma once

#include "platform/video.h"

namespace tessary::platform {

// The size of the terminal in cells.
struct TerminalSize {
  int columns = kScreenColumns;
  int rows = 25;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The most of a terminal that curses is given: room for the largest screen with a
// wide margin round it, more than any real terminal shows. A larger terminal (tens
// of thousands of cells a side, which curses cannot hold) shows the screen centred
// in that much of it, at its top left, so that nothing grows with its size.
inline constexpr int kMostTerminalColumns = 512;
inline constexpr int kMostTerminalRows = 256;

// The size that curses is told for a terminal of that size.
constexpr TerminalSize HeldSize(TerminalSize size) {
  return {size.columns < kMostTerminalColumns ? size.columns : kMostTerminalColumns,
          size.rows < kMostTerminalRows ? size.rows : kMostTerminalRows};
}

// Where the 80 x rows screen sits in the terminal: centred in a larger one.
struct ScreenGeometry {
  int terminalColumns = kScreenColumns;
  int terminalRows = 25;
  int screenRows = 25;

  bool Fits() const { return terminalColumns >= kScreenColumns && terminalRows >= screenRows; }
  // Zero-based terminal column and row of the screen's top-left cell.
  int Left() const { return (terminalColumns - kScreenColumns) / 2; }
  int Top() const { return (terminalRows - screenRows) / 2; }

  // The 1-based screen column and row of a terminal cell (1-based); outside the
  // screen they are below 1 or beyond its size.
  int ScreenColumn(int terminalColumn) const { return terminalColumn - Left(); }
  int ScreenRow(int terminalRow) const { return terminalRow - Top(); }

  // The mouse driver's pixel position of a terminal cell (1-based): the cell's
  // place on the screen, 8 pixels per cell. Cells left of or above the screen give
  // negative values, which the driver clips to its limits.
  int DriverX(int terminalColumn) const { return (terminalColumn - 1 - Left()) * 8; }
  int DriverY(int terminalRow) const { return (terminalRow - 1 - Top()) * 8; }

  friend bool operator==(const ScreenGeometry&, const ScreenGeometry&) = default;
};

}  // namespace tessary::platform
