/*
 * Builds the grid of cells the terminal should show, finds the stretches of it that need
 * redrawing, and turns a grid into text. No state is kept between calls. The functions share one
 * layout, whole rows one after another in a flat list, so a cell sits at row * columns + column.
 */
#include "platform/terminal/screen_frame.h"

#include "platform/cp437.h"

namespace tessary::platform {

std::vector<Cell> ComposeFrame(const VideoState& video, const MouseHardware& mouse) {
  const int rows = video.Rows();
  std::vector<Cell> frame;
  frame.reserve(static_cast<std::size_t>(rows) * kScreenColumns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      frame.push_back(video.ReadCell(column, row));
    }
  }
  if (mouse.PointerVisible() && mouse.PointerType() == 0) {
    // Positions are in pixels, 8 to a cell: X 100 and Y 50 give column 12, row 6. A pointer past
    // the last column or row is not drawn.
    const int column = mouse.X() / 8;
    const int row = mouse.Y() / 8;
    if (column < kScreenColumns && row < rows) {
      Cell& cell = frame[static_cast<std::size_t>(row) * kScreenColumns + column];
      // The attribute goes in the high byte: attribute 07h with character 41h is passed as 0741h,
      // and the result is split the same way.
      const auto shown =
          mouse.PointerCell(static_cast<std::uint16_t>(cell.attribute << 8 | cell.character));
      cell = Cell{static_cast<std::uint8_t>(shown & 0xFF), static_cast<std::uint8_t>(shown >> 8)};
    }
  }
  return frame;
}

std::vector<CellRun> ChangedRuns(std::span<const Cell> before, std::span<const Cell> after,
                                 int columns) {
  std::vector<CellRun> runs;
  if (columns <= 0) return runs;
  // Checked before any comparison, so `before` is not indexed when its size differs.
  const bool whole = before.size() != after.size();
  const int rows = static_cast<int>(after.size()) / columns;
  for (int row = 0; row < rows; ++row) {
    int start = -1;
    // The extra step past the last column counts as unchanged and closes a run that reaches the
    // edge, so no run spans two rows. Changes in columns 3, 4 and 79 of 80 give start 3 length 2,
    // then start 79 length 1.
    for (int column = 0; column <= columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * columns + column;
      const bool changed = column < columns && (whole || before[at] != after[at]);
      if (changed && start < 0) start = column;
      if (!changed && start >= 0) {
        runs.push_back(CellRun{row, start, column - start});
        start = -1;
      }
    }
  }
  return runs;
}

namespace {
// Code page 437 shows 00h and FFh as empty cells, just like a space.
bool IsBlank(std::uint8_t character) {
  return character == ' ' || character == 0x00 || character == 0xFF;
}
}  // namespace

std::string ScreenText(std::span<const Cell> cells, int columns) {
  if (columns <= 0) return {};
  const int rows = static_cast<int>(cells.size()) / columns;
  std::string text;
  std::string pendingLines;  // blank rows, kept until a later row shows something
  for (int row = 0; row < rows; ++row) {
    const Cell* line = cells.data() + static_cast<std::size_t>(row) * columns;
    int end = columns;
    while (end > 0 && IsBlank(line[end - 1].character)) --end;
    // For rows of text, blank, text, blank the result has three lines: the second row's break is
    // added with the third row, the fourth's never.
    if (end == 0) {
      pendingLines += '\n';
      continue;
    }
    text += pendingLines;
    pendingLines.clear();
    for (int column = 0; column < end; ++column)
      AppendUtf8(text, Cp437Glyph(line[column].character));
    text += '\n';
  }
  return text;
}

}  // namespace tessary::platform
